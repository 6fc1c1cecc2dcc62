// A raw-byte prefilter for the case-insensitive text search: finds the places in unchanged
// UTF-8 bytes where a line may hold a lower-cased term, without lower-casing the text. It never
// misses a place where the text, lower-cased one character at a time (full Unicode mapping,
// final and medial sigma alike), holds the term; it may point at places that do not match, so
// the caller still decides on the line with the exact comparison.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text_util {

class TermPrefilter {
 public:
  // `term` is lower-cased already. Built once per search; afterwards read-only, so any number
  // of threads may search with it at once.
  explicit TermPrefilter(std::string_view term);

  const std::string& term() const { return term_; }

  // The longest run of bytes one place spans, less one: how much of a block to keep in front of
  // the next so that no place is split between the two.
  std::size_t overlap() const { return overlap_; }

  // Searches one piece of text, which must outlive it.
  class Scan {
   public:
    Scan(const TermPrefilter& filter, std::string_view bytes);

    // The first place at or after `from` (a byte offset into the piece: one byte of a possible
    // match, on its line); npos when there is none. Calls must not go back: each `from` at
    // least the one before.
    std::size_t next(std::size_t from);

   private:
    const TermPrefilter& filter_;
    std::string_view bytes_;
    std::vector<std::size_t> raw_next_;                     // per raw needle: its next occurrence, or npos
    std::size_t folded_next_ = std::string_view::npos - 1;  // not looked up yet
  };

 private:
  std::string term_;
  bool ascii_mode_ = true;                // search `folded_needle_` with ASCII letters in either case
  std::string folded_needle_;             // ASCII, lower case
  std::size_t rare_ = 0;                  // the needle byte looked for first
  std::vector<std::string> raw_needles_;  // non-ASCII byte runs searched as they are
  std::vector<std::size_t> raw_rare_;
  std::size_t overlap_ = 0;
};

}  // namespace text_util
