/*
 * Cuts the head of a text into chunks. A short head becomes one chunk; otherwise its lines go
 * through `LineWalk`, which joins short lines and splits long ones, and `thin_out` then caps the
 * number. The walk holds views into the input, while the chunks are strings of their own.
 */
#include "vector_index/chunking.h"

#include "vector_index/chars.h"

namespace vector_index {
namespace {

// Lines split at "\n"; a final line break starts no empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The line walk: a current chunk built from whole lines, flushed once it is large enough.
class LineWalk {
 public:
  void add(std::string_view line) {
    const std::size_t c = chars::count(line);
    if (c >= kChunkChars) {
      add_long(line);
    } else {
      add_short(line, c);
    }
  }

  std::vector<std::string> finish() {
    emit_trimmed(current_);
    // Empties the walk, so this is its last call.
    return std::move(chunks_);
  }

 private:
  void add_long(std::string_view line) {
    // Gathered lines go out first, whatever their size, to keep the chunks in text order. Clearing
    // both members means that no overlap is carried across a long line.
    if (!lines_.empty()) {
      emit_trimmed(current_);
      current_.clear();
      lines_.clear();
    }
    const auto cuts = chars::boundaries(line);
    for (std::size_t k = 0; k + 1 < cuts.size(); k += kChunkChars) {
      // The last cut is the line's end, so the final piece may be shorter: 1200 characters have
      // 1201 cuts and give pieces of 500, 500 and 200.
      const std::size_t end = cuts[std::min(k + kChunkChars, cuts.size() - 1)];
      const std::string_view piece = line.substr(cuts[k], end - cuts[k]);
      if (!chars::is_blank(piece)) chunks_.emplace_back(piece);
    }
  }

  void add_short(std::string_view line, std::size_t c) {
    const std::size_t m = chars::count(current_);
    // With 320 characters gathered, a line of 200 makes 520 and starts a new chunk. With 299
    // gathered even a line of 499 is still joined, so a chunk can exceed 500.
    if (!lines_.empty() && m >= kChunkMinChars && m + c >= kChunkChars) {
      emit_trimmed(current_);
      // The view points into the input text, so it survives the reassignment of both members
      // below.
      const std::string_view overlap = lines_.back();
      lines_ = {overlap};
      current_ = std::string(overlap);
    }
    if (!current_.empty()) current_ += '\n';
    current_ += line;
    lines_.push_back(line);
  }

  void emit_trimmed(std::string_view text) {
    const std::string_view trimmed = chars::trim(text);
    if (!trimmed.empty()) chunks_.emplace_back(trimmed);
  }

  std::string current_;
  std::vector<std::string_view> lines_;  // views into the input text
  std::vector<std::string> chunks_;
};

// At most 32 chunks: the first 8, the last 8 and 16 spread over the middle.
std::vector<std::string> thin_out(std::vector<std::string> chunks) {
  const std::size_t n = chunks.size();
  if (n <= kMaxChunksPerFile) return chunks;
  const std::size_t spread = kMaxChunksPerFile - 2 * kChunkEdgeCount;
  std::vector<std::string> kept;
  kept.reserve(kMaxChunksPerFile);
  for (std::size_t i = 0; i < kChunkEdgeCount; ++i) kept.push_back(std::move(chunks[i]));
  for (std::size_t k = 0; k < spread; ++k) {
    // Multiplying before dividing spreads the picks: for 40 chunks the middle 24 give indexes 8,
    // 9, 11 and so on up to 30. The middle has more than 16 chunks here, so no index repeats and
    // none is moved from twice.
    kept.push_back(std::move(chunks[kChunkEdgeCount + (n - 2 * kChunkEdgeCount) * k / spread]));
  }
  for (std::size_t i = n - kChunkEdgeCount; i < n; ++i) kept.push_back(std::move(chunks[i]));
  return kept;
}

}  // namespace

std::vector<std::string> chunk_text(std::string_view text) {
  const std::string_view head = chars::prefix(text, kChunkInputChars);
  if (chars::count(head) <= kChunkChars) {
    const std::string_view trimmed = chars::trim(head);
    if (trimmed.empty()) return {};
    return {std::string(trimmed)};
  }
  LineWalk walk;
  // Trimmed before counting, so trailing spaces or the `\r` of a CRLF ending do not make a line
  // count as long; indentation stays.
  for (std::string_view line : split_lines(head)) walk.add(chars::trim_end(line));
  return thin_out(walk.finish());
}

}  // namespace vector_index
