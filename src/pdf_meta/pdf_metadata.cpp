#include "pdf_meta/pdf_metadata.h"

#include "pdf_meta/info_dict.h"

#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace pdf_meta {
namespace {

// A regular file within the size limit: a FIFO or device would block the reader.
bool readable_size(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const auto size = std::filesystem::file_size(path, ec);
  return !ec && size <= kMaxPdfBytes;
}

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

std::optional<PdfMetadata> extract_pdf_metadata(const std::filesystem::path& path) {
  if (!readable_size(path)) return std::nullopt;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    return read_document(pdf);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace pdf_meta
