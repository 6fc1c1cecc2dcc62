// The qpdf module behind `qpdf_reader.h`: built as a library of its own, never in the core.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QUtil.hh>

#include "pdf_meta/qpdf_reader.h"

namespace pdf_meta {
namespace {

// A damaged page tree gives 0 instead of failing the whole read, so the info strings can still be
// fetched.
std::uint64_t count_pages(QPDF& pdf) {
  try {
    return QPDFPageDocumentHelper(pdf).getAllPages().size();
  } catch (const std::exception&) {
    return 0;
  }
}

std::optional<std::string> direct_string(QPDFObjectHandle& dictionary, const char* key) {
  if (!dictionary.hasKey(key)) return std::nullopt;
  QPDFObjectHandle value = dictionary.getKey(key);
  if (value.isIndirect() || !value.isString()) return std::nullopt;
  return value.getStringValue();
}

// An exception from qpdf becomes false, and out may then be partly filled.
bool read(std::FILE* stream, const char* name, RawPdf& out) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // qpdf closes the stream from here on, so the caller must not.
    pdf.processFile(name, stream, /*close_file=*/true);
    out.page_count = count_pages(pdf);
    QPDFObjectHandle trailer = pdf.getTrailer();
    out.encrypted = trailer.hasKey("/Encrypt");
    if (out.encrypted) return true;
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) return true;
    // Slot i belongs to kInfoKeys[i], and extract_pdf_metadata reads the slots by number, so the
    // order of the keys must not change alone.
    for (std::size_t i = 0; i < kInfoKeys.size(); ++i) out.info[i] = direct_string(info, kInfoKeys[i]);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string pdf_doc_to_utf8(const std::string& bytes) { return QUtil::pdf_doc_to_utf8(bytes); }

}  // namespace
}  // namespace pdf_meta

// The C name can be looked up unmangled, and extern gives this const object external linkage. The
// pointers must follow the member order of QpdfModule.
extern "C" __attribute__((visibility("default")))
const pdf_meta::QpdfModule sorvanta_qpdf_module = {&pdf_meta::read, &pdf_meta::pdf_doc_to_utf8};
