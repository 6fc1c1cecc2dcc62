// The readers of stored file state and text, on the read-only connection.
#include "common/text.h"
#include "vector_index/chars.h"
#include "vector_index/file_stamp.h"
#include "vector_index/stored_state.h"
#include "vector_index/vector_index.h"

namespace vector_index {

// The lock covers only the database read; the files are stamped after it is released, so slow
// disks do not hold up other readers.
std::vector<std::filesystem::path> VectorIndex::filter_files_needing_fulltext(
    const std::vector<std::filesystem::path>& paths) const {
  StoredState state;
  {
    std::lock_guard lock(read_mutex_);
    auto read = read_stored_state(read_conn_);
    // A failed read is not reported: the state stays empty, and every path then counts as needing
    // full text.
    if (read) state = std::move(read).value();
  }
  std::vector<std::filesystem::path> needing;
  for (const auto& path : paths) {
    const auto stored = state.find(common::path_text(path));
    const auto stamp = stamp_of(path, *files_);
    const std::uint64_t modified_at = stamp ? stamp->modified_at : 0;
    if (stored == state.end() || stored->second.stage != kStageFulltext || stored->second.modified_at != modified_at) {
      needing.push_back(path);
    }
  }
  return needing;
}

std::optional<std::string> VectorIndex::get_file_text(const std::filesystem::path& path, std::size_t max_chars) const {
  std::lock_guard lock(read_mutex_);
  auto stmt = read_conn_.prepare(
      "SELECT chunk_text FROM file_chunks WHERE file_path = ?1 AND chunk_index >= 0 ORDER BY chunk_index");
  if (!stmt || !stmt->bind(1, std::string_view(common::path_text(path)))) return std::nullopt;
  std::string text;
  std::size_t held = 0;
  for (;;) {
    auto row = stmt->step();
    // An error in stepping ends the loop like the last row does, and the text gathered so far is
    // used. The limit is checked between chunks, so the last one may overshoot: with max_chars 10,
    // "hello" and "world!" bring `held` to 6 and then 13, and the final prefix cuts the result to
    // "hello\nworl".
    if (!row || !row.value() || held >= max_chars) break;
    const auto chunk = stmt->column_text(0);
    if (!chunk) continue;
    const std::string_view trimmed = chars::trim(*chunk);
    text.append(trimmed);
    text += '\n';
    held += chars::count(trimmed) + 1;
  }
  const std::string_view whole = chars::trim(text);
  // Covers a file without full-text chunks, one whose chunks are all blank, and max_chars 0.
  if (whole.empty()) return std::nullopt;
  return std::string(chars::prefix(whole, max_chars));
}

}  // namespace vector_index
