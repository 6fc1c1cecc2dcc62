// The size argument of iconpeek and the bitmap edge it gives.
#pragma once

#include <optional>
#include <string_view>

namespace iconpeek {

constexpr double kDefaultSize = 32;
// Larger than any icon a theme ships; keeps one run's memory small (1024² × 4 bytes).
constexpr int kMaxEdge = 1024;

// The whole text as a number (C locale, no surrounding spaces); 32 when it is not one.
double parse_size(std::string_view text);

// The bitmap's edge: `size` truncated toward zero, when it is finite and within 1..kMaxEdge.
std::optional<int> bitmap_edge(double size);

}  // namespace iconpeek
