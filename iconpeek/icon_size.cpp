/*
 * Reads a size from text and cuts it to a whole bitmap edge; unreadable text becomes the default,
 * an out-of-range number becomes nothing.
 */
#include "iconpeek/icon_size.h"

#include <locale.h>
#include <stdlib.h>

#include <cctype>
#include <cmath>
#include <string>

namespace iconpeek {

double parse_size(std::string_view text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return kDefaultSize;
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const std::string copy(text);
  char* end = nullptr;
  const double value = strtod_l(copy.c_str(), &end, c_locale);
  // "12px" stops the parse early and gives the default, while "inf" parses whole and is refused
  // later by bitmap_edge.
  if (end != copy.c_str() + copy.size()) return kDefaultSize;
  return value;
}

std::optional<int> bitmap_edge(double size) {
  if (!std::isfinite(size)) return std::nullopt;
  const double whole = std::trunc(size);
  // 1024.9 was cut to 1024 and passes; 0.9 became 0 and gives nothing.
  if (whole < 1 || whole > kMaxEdge) return std::nullopt;
  return static_cast<int>(whole);
}

}  // namespace iconpeek
