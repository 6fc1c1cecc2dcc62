/*
 * Walks two decoded names side by side, comparing digit runs as numbers and other characters by
 * code point. The first difference decides.
 */
#include "text_extract/natural_order.h"

#include <string>

#include "common/utf8.h"

namespace text_extract {
namespace {

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// The digit run starting at `i`, without its leading zeros; `i` moves past the run.
std::u32string_view digit_run(std::u32string_view s, std::size_t& i) {
  const std::size_t begin = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  std::u32string_view run = s.substr(begin, i - begin);
  while (!run.empty() && run.front() == U'0') run.remove_prefix(1);
  return run;
}

}  // namespace

std::strong_ordering natural_cmp(std::string_view a_text, std::string_view b_text) {
  const std::u32string a = common::utf8::decode(a_text, common::utf8::Invalid::ReplaceSubpart);
  const std::u32string b = common::utf8::decode(b_text, common::utf8::Invalid::ReplaceSubpart);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      const auto run_a = digit_run(a, i);
      const auto run_b = digit_run(b, j);
      // With leading zeros gone, the longer run is the larger number: "10" against "9" is 2 digits
      // against 1. Nothing is converted, so long runs cannot overflow.
      if (run_a.size() != run_b.size()) return run_a.size() <=> run_b.size();
      if (const auto order = run_a.compare(run_b); order != 0) return order <=> 0;
      // Equal runs may differ in length, as "007" and "7" do, hence separate indexes.
      continue;
    }
    if (a[i] != b[j]) return a[i] <=> b[j];
    ++i;
    ++j;
  }
  // At least one side is used up here, so "a" (0 left) sorts before "a1" (1 left).
  return (a.size() - i) <=> (b.size() - j);
}

}  // namespace text_extract
