// Text of ZIP-based documents: office (docx, xlsx, pptx), OFD and XPS.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "doc_types/document_kind.h"
#include "platform/file_ops_fwd.h"

namespace text_extract {

// No new entry is read once the text holds this many bytes.
inline constexpr std::size_t kMaxZipTextBytes = 1'000'000;
// At most this much of one entry's uncompressed content is read.
inline constexpr std::size_t kMaxZipEntryBytes = 16 * 1024 * 1024;
// At most this much uncompressed content is read from one document in all, so an archive of
// many large entries that hold markup but no text cannot keep a worker busy without end.
inline constexpr std::size_t kMaxZipDocumentBytes = 128 * 1024 * 1024;

// True when the entry named `name` holds text of a document of `kind`.
bool is_text_entry(doc_types::DocumentKind kind, std::string_view name);

// The text of the matching XML entries in natural order of their names, each followed by
// "\n"; nothing when the file is no readable archive, an entry fails to read, or no text is
// found. Not trimmed. The archive is opened through `files`.
std::optional<std::string> extract_zip_xml_text(const std::filesystem::path& path, doc_types::DocumentKind kind,
                                                platform::FileSystem& files);

}  // namespace text_extract
