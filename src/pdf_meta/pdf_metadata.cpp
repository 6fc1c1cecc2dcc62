#include "pdf_meta/pdf_metadata.h"

#include "pdf_meta/info_dict.h"
#include "platform/file_ops.h"
#include "platform/regular_file.h"

#include <cstdio>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace pdf_meta {
namespace {

std::uint64_t count_pages(QPDF& pdf) {
  try {
    return QPDFPageDocumentHelper(pdf).getAllPages().size();
  } catch (const std::exception&) {
    return 0;
  }
}

PdfMetadata read_document(QPDF& pdf) {
  PdfMetadata meta;
  meta.page_count = count_pages(pdf);
  QPDFObjectHandle trailer = pdf.getTrailer();
  if (trailer.hasKey("/Encrypt")) return meta;
  QPDFObjectHandle info = trailer.getKey("/Info");
  if (!info.isDictionary()) return meta;
  meta.title = get_dict_string(info, "/Title");
  meta.author = get_dict_string(info, "/Author");
  meta.subject = get_dict_string(info, "/Subject");
  meta.keywords = get_dict_string(info, "/Keywords");
  meta.creator = get_dict_string(info, "/Creator");
  meta.producer = get_dict_string(info, "/Producer");
  return meta;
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
  if (!file || file.value().size > kMaxPdfBytes) return std::nullopt;
  std::FILE* stream = ::fdopen(file.value().fd.get(), "rb");
  if (stream == nullptr) return std::nullopt;
  file.value().fd.release();  // the stream owns it now
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str(), stream, /*close_file=*/true);
    return read_document(pdf);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace pdf_meta
