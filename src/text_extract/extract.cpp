/*
 * Picks the reader by document kind and labels its text with the source it came from. Each
 * reader's result passes through `with_source`, which settles in one place what counts as no text.
 */
#include "text_extract/extract.h"

#include "common/text.h"
#include "doc_types/document_kind.h"
#include "text_extract/pdfglean_run.h"
#include "text_extract/plain_text.h"
#include "text_extract/zip_xml.h"

namespace text_extract {
namespace {

// The trimmed copy serves only the test; the text is handed on with its outer white space.
std::optional<ExtractedText> with_source(std::optional<std::string> text, TextSource source) {
  if (!text || common::trim_white_space(*text).empty()) return std::nullopt;
  return ExtractedText{std::move(*text), source};
}

}  // namespace

std::optional<ExtractedText> extract_text(const std::filesystem::path& path,
                                          const std::optional<std::filesystem::path>& tool,
                                          platform::FileSystem& files) {
  using doc_types::DocumentKind;
  const DocumentKind kind = doc_types::document_kind(path);
  switch (kind) {
    case DocumentKind::PlainText: return with_source(read_plain_text(path, files), TextSource::Plain);
    case DocumentKind::Unsupported: return std::nullopt;
    case DocumentKind::Pdf:
      // Without a helper the answer is nothing, and no child process is started.
      if (!tool) return std::nullopt;
      return with_source(pdfglean_via_tool(*tool, path, files), TextSource::PdfKit);
    // Takes all remaining kinds, so a kind added to the enum lands here and yields nothing until
    // `is_text_entry` knows its entries.
    default: return with_source(extract_zip_xml_text(path, kind, files), TextSource::ZipXml);
  }
}

std::optional<ExtractedText> extract_text_prefer_native(const std::filesystem::path& path,
                                                        const std::optional<std::filesystem::path>& tool,
                                                        platform::FileSystem& files) {
  return extract_text(path, tool, files);
}

}  // namespace text_extract
