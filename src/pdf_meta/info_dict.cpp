/*
 * Reads one string from a qpdf dictionary, decoding its bytes to UTF-8 before trimming, because in
 * UTF-16 a space takes two bytes and cannot be trimmed from the raw string.
 */
#include "pdf_meta/info_dict.h"

#include "common/text.h"
#include "pdf_meta/pdf_string.h"

namespace pdf_meta {

std::optional<std::string> get_dict_string(QPDFObjectHandle dictionary, const std::string& key) {
  if (!dictionary.isDictionary() || !dictionary.hasKey(key)) return std::nullopt;
  QPDFObjectHandle value = dictionary.getKey(key);
  if (value.isIndirect() || !value.isString()) return std::nullopt;
  const std::string text = decode_pdf_text_string(value.getStringValue());
  const auto trimmed = common::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace pdf_meta
