// What qpdf reads of a PDF, from a module of its own (`libsorvanta-qpdf.so` in the program's
// resource folder) opened when a PDF is first read: a process that reads none never maps qpdf
// and the TLS libraries it links.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace pdf_meta {

// The information dictionary's keys that are read, in `PdfMetadata`'s order.
inline constexpr std::array<const char*, 6> kInfoKeys = {"/Title",    "/Author",  "/Subject",
                                                         "/Keywords", "/Creator", "/Producer"};

struct RawPdf {
  std::uint64_t page_count = 0;  // 0 when the pages cannot be counted
  bool encrypted = false;
  // The bytes of each key's string when it is stored directly (not through a reference) in
  // the information dictionary of a PDF that is not encrypted.
  std::array<std::optional<std::string>, kInfoKeys.size()> info;
};

struct QpdfModule {
  // Reads the PDF open in `stream` (`name` for qpdf's messages) and closes the stream; false
  // when it cannot be read as a PDF.
  bool (*read)(std::FILE* stream, const char* name, RawPdf& out);
  // PDFDocEncoding bytes as UTF-8.
  std::string (*pdf_doc_to_utf8)(const std::string& bytes);
};

inline constexpr const char* kQpdfModuleFile = "libsorvanta-qpdf.so";
inline constexpr const char* kQpdfModuleEntry = "sorvanta_qpdf_module";

// The module, opened once from the resource folder; nothing when it cannot be opened.
const QpdfModule* qpdf_module();

}  // namespace pdf_meta
