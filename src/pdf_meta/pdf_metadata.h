// A PDF's descriptive metadata and the short search text made from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_ops_fwd.h"

namespace pdf_meta {

// Files larger than this give no metadata at all.
inline constexpr std::uint64_t kMaxPdfBytes = 52'428'800;

struct PdfMetadata {
  std::optional<std::string> title;
  std::optional<std::string> author;
  std::optional<std::string> subject;
  std::optional<std::string> keywords;
  std::optional<std::string> creator;
  std::optional<std::string> producer;
  std::uint64_t page_count = 0;

  // "Title: …", "Author: …", "Subject: …", "Keywords: …" for the fields present, then
  // "Pages: N", joined by "\n"; nothing when none of the four is present.
  std::optional<std::string> to_search_text() const;

  bool operator==(const PdfMetadata&) const = default;
};

// The document information dictionary of the PDF at `path` and its page count. Nothing when
// the file is over kMaxPdfBytes, not a regular file, or cannot be read as a PDF; an encrypted
// PDF gives its page count only. The file is opened through `files`.
std::optional<PdfMetadata> extract_pdf_metadata(const std::filesystem::path& path, platform::FileSystem& files);

}  // namespace pdf_meta
