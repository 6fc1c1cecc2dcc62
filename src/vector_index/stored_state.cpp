/*
 * Copies the `file_meta` table into a map keyed by path, stepping one SELECT until no row is left.
 */
#include "vector_index/stored_state.h"

namespace vector_index {

error::AppResult<StoredState> read_stored_state(sql::Connection& conn) {
  auto stmt = conn.prepare("SELECT file_path, content_hash, modified_at, stage FROM file_meta");
  if (!stmt) return error::err(std::move(stmt).error());
  StoredState state;
  for (;;) {
    auto row = stmt->step();
    if (!row) return error::err(std::move(row).error());
    if (!row.value()) return state;
    auto path = stmt->column_text(0);
    auto hash = stmt->column_text(1);
    auto time = stmt->column_int(2);
    auto stage = stmt->column_text(3);
    // The sign is checked before the cast below, which would turn -1 into the largest 64-bit
    // value.
    if (!path || !hash || !time || *time < 0 || !stage) continue;
    state[*path] = StoredFile{std::move(*hash), static_cast<std::uint64_t>(*time), std::move(*stage)};
  }
}

}  // namespace vector_index
