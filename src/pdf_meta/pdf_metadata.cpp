#include "pdf_meta/pdf_metadata.h"

#include "common/text.h"
#include "pdf_meta/pdf_string.h"
#include "pdf_meta/qpdf_reader.h"
#include "platform/file_ops.h"
#include "platform/regular_file.h"

#include <cstdio>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace pdf_meta {
namespace {

// The trimmed text of a PDF text string; nothing for an absent one or one that is empty once
// trimmed.
std::optional<std::string> text_of(const std::optional<std::string>& bytes) {
  if (!bytes) return std::nullopt;
  const std::string text = decode_pdf_text_string(*bytes);
  const auto trimmed = common::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

std::optional<std::string> PdfMetadata::to_search_text() const {
  std::vector<std::string> lines;
  if (title) lines.push_back(fmt::format("Title: {}", *title));
  if (author) lines.push_back(fmt::format("Author: {}", *author));
  if (subject) lines.push_back(fmt::format("Subject: {}", *subject));
  if (keywords) lines.push_back(fmt::format("Keywords: {}", *keywords));
  if (lines.empty()) return std::nullopt;
  lines.push_back(fmt::format("Pages: {}", page_count));
  return fmt::format("{}", fmt::join(lines, "\n"));
}

std::optional<PdfMetadata> extract_pdf_metadata(const std::filesystem::path& path, platform::FileSystem& files) {
  // Only a regular file is opened, so a FIFO or a device never blocks the reader.
  auto file = files.open_regular(path);
  if (!file || file.value().size() > kMaxPdfBytes) return std::nullopt;
  const QpdfModule* qpdf = qpdf_module();
  if (qpdf == nullptr) return std::nullopt;
  // qpdf reads the stream itself: these reads are not the seam's.
  std::FILE* stream = ::fdopen(file.value().descriptor(), "rb");
  if (stream == nullptr) return std::nullopt;
  file.value().release().release();  // the stream owns it now
  RawPdf raw;
  if (!qpdf->read(stream, path.c_str(), raw)) return std::nullopt;
  PdfMetadata meta;
  meta.page_count = raw.page_count;
  meta.title = text_of(raw.info[0]);
  meta.author = text_of(raw.info[1]);
  meta.subject = text_of(raw.info[2]);
  meta.keywords = text_of(raw.info[3]);
  meta.creator = text_of(raw.info[4]);
  meta.producer = text_of(raw.info[5]);
  return meta;
}

}  // namespace pdf_meta
