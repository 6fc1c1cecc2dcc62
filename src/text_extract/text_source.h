// Which method produced an extracted text; its label is stored with the text in the index.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace text_extract {

enum class TextSource {
  PdfKit,  // printed by the PDF helper
  ZipXml,  // the XML entries of a ZIP-based document
  Plain,   // a plain-text file read directly
};

constexpr std::string_view text_source_label(TextSource source) {
  switch (source) {
    case TextSource::PdfKit: return "pdfkit";
    case TextSource::ZipXml: return "zip_xml";
    case TextSource::Plain: return "plain";
  }
  return "plain";
}

using ExtractedText = std::pair<std::string, TextSource>;

}  // namespace text_extract
