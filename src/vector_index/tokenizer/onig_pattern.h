#pragma once
// A compiled Oniguruma regular expression (Ruby syntax, UTF-8), as tokenizer.json patterns use.

#include <memory>
#include <string>
#include <string_view>

#include "vector_index/tokenizer/result.h"

struct re_pattern_buffer;

namespace vector_index {

class OnigPattern {
 public:
  // A pattern that does not compile is an error carrying Oniguruma's message.
  static TokResult<OnigPattern> compile(std::string_view pattern);

  OnigPattern(OnigPattern&&) noexcept = default;
  OnigPattern& operator=(OnigPattern&&) noexcept = default;
  OnigPattern(const OnigPattern&) = delete;
  OnigPattern& operator=(const OnigPattern&) = delete;

  // `text` (well-formed UTF-8) with every non-overlapping match replaced by `replacement`, taken literally.
  // Fails when the result would pass `max_bytes`, or when a search needs more backtracking than
  // its bound (a number of steps per byte searched, tokenizer/limits.h), so that a pattern that
  // is slow on this text costs bounded time. Safe to call from several threads at once.
  TokResult<std::string> replace_all(std::string_view text, std::string_view replacement, std::size_t max_bytes) const;

 private:
  struct Free {
    void operator()(re_pattern_buffer* regex) const;
  };
  explicit OnigPattern(re_pattern_buffer* regex) : regex_(regex) {}

  std::unique_ptr<re_pattern_buffer, Free> regex_;
};

}  // namespace vector_index
