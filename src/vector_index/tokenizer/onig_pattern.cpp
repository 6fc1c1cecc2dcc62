/*
 * Compiles regular expressions with Oniguruma and replaces their matches in UTF-8 text. compile
 * sets up the library once and wraps the compiled regex in an OnigPattern that owns it; the
 * constructor is private, so replace_all runs only after that setup. Each replace_all call
 * allocates its own region and match parameters and shares just the compiled regex, walking the
 * text match by match under a step limit and a length limit.
 */
#include "vector_index/tokenizer/onig_pattern.h"

#include <oniguruma.h>

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

#include "vector_index/tokenizer/limits.h"
#include "common/utf8.h"

namespace vector_index {

namespace utf8 = common::utf8;  // ill-formed bytes here read as one U+FFFD each

namespace {

// std::call_once lets several threads compile their first pattern together: one does the setup
// while the others wait.
void initialize_oniguruma() {
  static std::once_flag once;
  std::call_once(once, [] {
    OnigEncoding encodings[] = {ONIG_ENCODING_UTF8};
    onig_initialize(encodings, 1);
  });
}

// The 1 makes Oniguruma free the region struct itself along with its arrays.
struct RegionFree {
  void operator()(OnigRegion* region) const { onig_region_free(region, 1); }
};
using RegionPtr = std::unique_ptr<OnigRegion, RegionFree>;

struct MatchParamFree {
  void operator()(OnigMatchParam* param) const { onig_free_match_param(param); }
};
using MatchParamPtr = std::unique_ptr<OnigMatchParam, MatchParamFree>;

namespace limits = tokenizer_limits;

// `pos` may equal text.size(), which gives the end pointer that Oniguruma takes in place of a
// length.
const OnigUChar* bytes(std::string_view text, std::size_t pos) {
  return reinterpret_cast<const OnigUChar*>(text.data()) + pos;
}

}  // namespace

void OnigPattern::Free::operator()(re_pattern_buffer* regex) const { onig_free(regex); }

TokResult<OnigPattern> OnigPattern::compile(std::string_view pattern) {
  initialize_oniguruma();
  OnigRegex regex = nullptr;
  OnigErrorInfo info{};
  const int rc = onig_new(&regex, bytes(pattern, 0), bytes(pattern, pattern.size()), ONIG_OPTION_NONE,
                          ONIG_ENCODING_UTF8, ONIG_SYNTAX_RUBY, &info);
  if (rc != ONIG_NORMAL) {
    OnigUChar message[ONIG_MAX_ERROR_MESSAGE_LEN];
    onig_error_code_to_str(message, rc, &info);
    if (regex) onig_free(regex);
    return tok_error("invalid regex pattern \"" + std::string(pattern) +
                     "\": " + reinterpret_cast<const char*>(message));
  }
  return OnigPattern(regex);
}

TokResult<std::string> OnigPattern::replace_all(std::string_view text, std::string_view replacement,
                                                std::size_t max_bytes) const {
  RegionPtr region(onig_region_new());
  MatchParamPtr param(onig_new_match_param());
  if (!region || !param) return tok_error("out of memory");
  onig_initialize_match_param(param.get());
  std::string out;
  out.reserve(std::min(text.size(), max_bytes));
  std::size_t pos = 0;   // start of the text not yet copied
  std::size_t from = 0;  // where the next search starts
  // Runs once more at from == text.size(), since a pattern can match empty at the very end:
  // replacing "x*" by "-" in "ab" gives "-a-b-".
  while (from <= text.size()) {
    // Set anew for each search from the bytes still ahead: 1,000 bytes allow 100,000 + 64 * 1,000
    // = 164,000 steps.
    const unsigned long steps = limits::kRegexStepsSlack + limits::kRegexStepsPerByte * (text.size() - from);
    onig_set_retry_limit_in_search_of_match_param(param.get(), steps);
    // The whole text is passed and just the start moves, so lookbehind and anchors still see what
    // precedes `from`.
    const int found = onig_search_with_param(regex_.get(), bytes(text, 0), bytes(text, text.size()), bytes(text, from),
                                             bytes(text, text.size()), region.get(), ONIG_OPTION_NONE, param.get());
    // ONIG_MISMATCH is negative too, so it must be tested before the errors.
    if (found == ONIG_MISMATCH) break;
    if (found < 0) return tok_error("the pattern needs too much work on this text");
    const auto begin = static_cast<std::size_t>(region->beg[0]);
    const auto end = static_cast<std::size_t>(region->end[0]);
    out.append(text, pos, begin - pos);
    out += replacement;
    pos = end;
    if (end == begin) {
      // An empty match: keep the next character and search after it.
      if (end == text.size()) break;
      // Without this step the next search would find the same empty match again. A whole character
      // is copied, so the replacement never lands inside one.
      const std::size_t len = utf8::step(text, end, utf8::Invalid::ReplaceEachByte).length;
      out.append(text, end, len);
      pos = end + len;
    }
    if (out.size() > max_bytes) return tok_error(fmt::format("normalized text grows past {} bytes", max_bytes));
    from = pos;
    onig_region_clear(region.get());
  }
  out.append(text, pos, std::string_view::npos);
  // The tail behind the last match has not been measured yet.
  if (out.size() > max_bytes) return tok_error(fmt::format("normalized text grows past {} bytes", max_bytes));
  return out;
}

}  // namespace vector_index
