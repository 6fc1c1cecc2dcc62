/*
 * Parses a page count by checking sign and digits first and then reading the magnitude unsigned,
 * so the full signed 64-bit range fits.
 */
#include "pdfglean/page_limit.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace pdfglean {

std::int64_t parse_page_limit(std::optional<std::string_view> text) {
  if (!text) return kDefaultPageLimit;
  std::string_view digits = *text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  const bool all_digits = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits.empty() || !all_digits) return kDefaultPageLimit;
  std::uint64_t magnitude = 0;
  // With only digits left, overflow is the one way this can fail.
  if (std::from_chars(digits.data(), digits.data() + digits.size(), magnitude).ec != std::errc()) {
    return kDefaultPageLimit;
  }
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative range reaches one further: 2^63 is accepted only with a minus sign.
  if (magnitude > kMax + (negative ? 1 : 0)) return kDefaultPageLimit;
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // Negating 2^63 as a signed value would overflow, so the minimum is returned directly.
  return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
}

}  // namespace pdfglean
