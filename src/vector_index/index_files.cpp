// `index_files_batch`: decide which files changed, encode each distinct new chunk once, then
// replace the changed files' rows in one transaction.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "services/hashing.h"
#include "common/text.h"
#include "vector_index/chars.h"
#include "vector_index/chunking.h"
#include "vector_index/file_stamp.h"
#include "vector_index/stored_state.h"
#include "vector_index/vector_blob.h"
#include "vector_index/vector_index.h"

namespace vector_index {
namespace {

using error::AppResult;

// A file whose chunks are replaced.
struct FileWork {
  std::string file_path;
  std::string content_hash;
  std::string file_type;
  std::string content_preview;
  std::vector<std::string> chunks;
  std::vector<std::string> chunk_digests;  // SHA-256 of each chunk, same order
  std::string text_source;
  std::uint64_t modified_at = 0;
  std::uint64_t file_size = 0;
  bool keep_metadata_row = false;  // the stored PDF metadata row (-1) has the file's time
};

// A file whose text is unchanged: only its time is updated.
struct Touch {
  std::string file_path;
  std::uint64_t modified_at = 0;
};

struct Plan {
  std::vector<Touch> touches;
  std::vector<FileWork> works;  // may hold files whose text yields no chunk: their chunks only go
};

FileWork make_work(const IndexItem& item, std::string path_text, std::string hash, const FileStamp& stamp,
                   bool keep_metadata_row) {
  FileWork work;
  work.file_path = std::move(path_text);
  work.content_hash = std::move(hash);
  work.file_type = file_type_of(item.path);
  // Only valid UTF-8 is stored: the readers' LIKE (like_match.cpp) compares it byte by byte.
  const std::string repaired = common::is_valid_utf8(item.text) ? std::string() : common::lossy_utf8(item.text);
  const std::string_view text = repaired.empty() ? std::string_view(item.text) : std::string_view(repaired);
  work.content_preview = std::string(chars::prefix(text, kPreviewChars));
  work.chunks = chunk_text(text);
  for (const auto& chunk : work.chunks) work.chunk_digests.push_back(commands::sha256_hex(chunk));
  work.text_source = item.text_source;
  work.modified_at = stamp.modified_at;
  work.file_size = stamp.size;
  work.keep_metadata_row = keep_metadata_row;
  return work;
}

// The ordered tests: unchanged, metadata row stays, blank text, same text, changed.
Plan decide(const std::vector<IndexItem>& items, const StoredState& state, platform::FileSystem& files) {
  Plan plan;
  for (const auto& item : items) {
    const auto stamp = stamp_of(item.path, files);
    if (!stamp) continue;
    std::string path_text = common::path_text(item.path);
    const auto stored = state.find(path_text);
    const StoredFile* row = stored == state.end() ? nullptr : &stored->second;
    bool keep_metadata_row = false;
    if (row && row->modified_at == stamp->modified_at) {
      if (row->stage == kStageFulltext) continue;
      keep_metadata_row = row->stage == kStageMetadata;
    }
    if (chars::is_blank(item.text)) continue;
    std::string hash = commands::sha256_hex(item.text);
    if (row && row->content_hash == hash && row->stage == kStageFulltext) {
      plan.touches.push_back({std::move(path_text), stamp->modified_at});
      continue;
    }
    plan.works.push_back(make_work(item, std::move(path_text), std::move(hash), *stamp, keep_metadata_row));
  }
  return plan;
}

using BlobByDigest = std::unordered_map<std::string, std::vector<std::uint8_t>>;

// Each distinct chunk text once, shortest first so that each call pads little, 32 per call.
AppResult<BlobByDigest> encode_distinct(const std::vector<FileWork>& works, const VectorIndex& index) {
  struct Pending {
    const std::string* text;
    const std::string* digest;
    std::size_t chars;
  };
  std::vector<Pending> pending;
  std::unordered_set<std::string_view> seen;
  for (const auto& work : works) {
    for (std::size_t i = 0; i < work.chunks.size(); ++i) {
      if (seen.insert(work.chunk_digests[i]).second) {
        pending.push_back({&work.chunks[i], &work.chunk_digests[i], chars::count(work.chunks[i])});
      }
    }
  }
  std::stable_sort(pending.begin(), pending.end(),
                   [](const Pending& a, const Pending& b) { return a.chars < b.chars; });

  BlobByDigest blobs;
  for (std::size_t start = 0; start < pending.size(); start += kEncodeGroup) {
    const std::size_t end = std::min(start + kEncodeGroup, pending.size());
    std::vector<std::string> texts;
    for (std::size_t i = start; i < end; ++i) texts.push_back(*pending[i].text);
    auto vectors = index.encode_passage_batch(texts);
    if (!vectors) return error::err(std::move(vectors).error());
    if (vectors->size() != texts.size()) {
      return error::err(error::AppError::Other("Model returned a different number of vectors than texts"));
    }
    for (std::size_t i = start; i < end; ++i) {
      blobs[*pending[i].digest] = vector_to_blob(vectors.value()[i - start], index.use_int8());
    }
  }
  return blobs;
}

AppResult<error::Unit> write_work(sql::Connection& conn, const FileWork& work, const BlobByDigest& blobs,
                                  std::int64_t indexed_at) {
  for (std::size_t i = 0; i < work.chunks.size(); ++i) {
    auto r = conn.run_cached(
        "INSERT OR REPLACE INTO file_chunks (file_path, chunk_index, vector, content_hash, modified_at, file_size, "
        "indexed_at, file_type, content_preview, chunk_text) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
        work.file_path, static_cast<std::int64_t>(i), blobs.at(work.chunk_digests[i]), work.content_hash,
        work.modified_at, work.file_size, indexed_at, work.file_type, work.content_preview, work.chunks[i]);
    if (!r) return r;
  }
  return conn.run_cached(
      "INSERT OR REPLACE INTO file_meta (file_path, content_hash, modified_at, stage, text_source) "
      "VALUES (?1, ?2, ?3, 'fulltext', ?4)",
      work.file_path, work.content_hash, work.modified_at, work.text_source);
}

AppResult<error::Unit> delete_old_chunks(sql::Connection& conn, const FileWork& work) {
  if (work.keep_metadata_row) {
    return conn.run_cached("DELETE FROM file_chunks WHERE file_path = ?1 AND chunk_index >= 0", work.file_path);
  }
  return conn.run_cached("DELETE FROM file_chunks WHERE file_path = ?1", work.file_path);
}

// Touches, then each file's old chunks out and new rows in. A commit point comes only after a
// whole file, so a crash never leaves a file recorded as done with part of its chunks.
AppResult<BatchCount> write_plan(sql::Connection& conn, const Plan& plan, const BlobByDigest& blobs,
                                 std::int64_t indexed_at) {
  auto tx = sql::Transaction::begin(conn);
  if (!tx) return error::err(std::move(tx).error());
  for (const auto& touch : plan.touches) {
    auto r = conn.run_cached("UPDATE file_meta SET modified_at = ?1 WHERE file_path = ?2", touch.modified_at,
                             touch.file_path);
    if (!r) return error::err(std::move(r).error());
  }
  BatchCount count{0, 0};
  std::size_t since_commit = 0;
  for (const auto& work : plan.works) {
    if (auto r = delete_old_chunks(conn, work); !r) return error::err(std::move(r).error());
    if (work.chunks.empty()) continue;
    if (auto r = write_work(conn, work, blobs, indexed_at); !r) return error::err(std::move(r).error());
    count.first += 1;
    count.second += work.chunks.size();
    since_commit += work.chunks.size();
    if (since_commit >= kCommitEvery) {
      if (auto r = tx->commit_and_continue(); !r) return error::err(std::move(r).error());
      since_commit = 0;
    }
  }
  if (auto r = tx->commit(); !r) return error::err(std::move(r).error());
  return count;
}

}  // namespace

AppResult<BatchCount> VectorIndex::index_files_batch(const std::vector<IndexItem>& items) {
  const auto now = unix_now();
  if (!now) return error::err(now.error());
  std::lock_guard lock(conn_mutex_);
  auto state = read_stored_state(conn_);
  if (!state) return error::err(std::move(state).error());
  const Plan plan = decide(items, state.value(), *files_);
  if (plan.touches.empty() && plan.works.empty()) return BatchCount{0, 0};
  // Encoding comes first: when it fails, nothing has been written and every file keeps its rows.
  auto blobs = encode_distinct(plan.works, *this);
  if (!blobs) return error::err(std::move(blobs).error());
  return write_plan(conn_, plan, blobs.value(), now.value());
}

}  // namespace vector_index
