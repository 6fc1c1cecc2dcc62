// Trimming a page's text the way the reader expects: Unicode white space and line breaks.
#pragma once

#include <string_view>

namespace pdfglean {

// `text` (UTF-8) without white space and line breaks at either end; invalid bytes count as text.
std::string_view trim_page_text(std::string_view text);

}  // namespace pdfglean
