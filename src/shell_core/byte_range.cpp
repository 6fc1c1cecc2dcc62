/*
 * Parses a Range header into inclusive byte positions for a file of known size. `answer_range`
 * first discards headers it does not handle, which selects the whole file, then resolves the
 * suffix or first-last form against the size and finally applies the chunk limit. `content_range`
 * formats the resulting range for the reply.
 */
#include "shell_core/byte_range.h"

#include <charconv>

#include <fmt/format.h>

namespace shell_core {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<std::uint64_t> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text must be digits: a sign, trailing characters or a value beyond 64 bits gives
  // nothing, and the caller falls back to the whole file.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

RangeAnswer answer_range(std::optional<std::string_view> header, std::uint64_t size, std::uint64_t max_chunk) {
  const RangeAnswer whole{};
  if (!header) return whole;
  std::string_view spec = trim(*header);
  constexpr std::string_view kUnit = "bytes=";
  if (spec.substr(0, kUnit.size()) != kUnit) return whole;
  spec = trim(spec.substr(kUnit.size()));
  if (spec.find(',') != std::string_view::npos) return whole;
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  const auto first_text = trim(spec.substr(0, dash));
  const auto last_text = trim(spec.substr(dash + 1));

  ByteRange range;
  bool bounded = true;
  if (first_text.empty()) {  // suffix: the last n bytes
    const auto n = number(last_text);
    if (!n) return whole;
    if (*n == 0 || size == 0) return {RangeKind::Unsatisfiable, {}};
    // With size 1000, "bytes=-200" gives 800-999, and "bytes=-5000" starts at 0 instead of
    // wrapping below zero.
    range.first = *n >= size ? 0 : size - *n;
    range.last = size - 1;
  } else {
    const auto first = number(first_text);
    if (!first) return whole;
    std::optional<std::uint64_t> last;
    if (!last_text.empty()) {
      last = number(last_text);
      if (!last || *last < *first) return whole;
    }
    if (*first >= size) return {RangeKind::Unsatisfiable, {}};
    range.first = *first;
    // `size` is above `first` here, so `size - 1` cannot wrap. With size 1000, "bytes=900-2000"
    // gives 900-999.
    range.last = last ? std::min(*last, size - 1) : size - 1;
    // An open-ended "bytes=a-" is exempt from the chunk limit, while the suffix form keeps
    // `bounded` true and is cut.
    bounded = last.has_value();
  }
  // A `max_chunk` of 0 means no limit. With a limit of 100, 0-499 becomes 0-99.
  if (bounded && max_chunk > 0 && range.length() > max_chunk) range.last = range.first + max_chunk - 1;
  return {RangeKind::Partial, range};
}

std::string content_range(const ByteRange& range, std::uint64_t size) {
  return fmt::format("bytes {}-{}/{}", range.first, range.last, size);
}

}  // namespace shell_core
