// Text entries of a PDF dictionary read with qpdf.
#pragma once

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif

#include <optional>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

namespace pdf_meta {

// The trimmed text of a string stored directly under `key` (not through a reference);
// nothing for a missing key, another kind of object, or a text that is empty once trimmed.
std::optional<std::string> get_dict_string(QPDFObjectHandle dictionary, const std::string& key);

}  // namespace pdf_meta
