// PDF text strings as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace pdf_meta {

// FE FF: UTF-16 big-endian (FF FE: little-endian) after the mark, a last odd byte ignored,
// empty when not valid UTF-16. EF BB BF: UTF-8 after the mark. Otherwise UTF-8 when the
// bytes are UTF-8 with at least one non-ASCII character, else PDFDocEncoding.
std::string decode_pdf_text_string(std::string_view bytes);

}  // namespace pdf_meta
