// The optional page-limit argument of pdfglean.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pdfglean {

constexpr std::int64_t kDefaultPageLimit = 20;

// A whole decimal number with an optional sign and nothing around it; anything else
// (absent, empty, not a number, beyond 64 bits) gives the default.
std::int64_t parse_page_limit(std::optional<std::string_view> text);

}  // namespace pdfglean
