#include "vector_index/vector_cache.h"

#include <algorithm>
#include <thread>
#include <unordered_map>

#include "vector_index/vector_blob.h"

namespace vector_index {
namespace {

constexpr std::size_t kRowsPerThread = 20000;  // below this a second thread costs more than it saves
constexpr std::size_t kMaxThreads = 4;

using Best = std::vector<std::optional<std::pair<std::uint32_t, float>>>;  // per path: (chunk, score)

}  // namespace

error::AppResult<error::Unit> VectorCache::refresh(sql::Connection& conn) {
  const auto version = conn.single_count("PRAGMA data_version");
  if (version && version_ == version) return error::Unit{};
  version_.reset();
  paths_.clear();
  rows_.clear();
  bytes_.clear();
  auto stmt = conn.prepare("SELECT file_path, chunk_index, vector FROM file_chunks WHERE chunk_index >= 0");
  if (!stmt) return error::err(std::move(stmt).error());
  std::unordered_map<std::string, std::uint32_t> path_ids;
  for (;;) {
    auto row = stmt->step();
    if (!row) {
      paths_.clear(), rows_.clear(), bytes_.clear();
      return error::err(std::move(row).error());
    }
    if (!row.value()) break;
    auto path = stmt->column_text(0).value_or("");
    const auto [id, fresh] = path_ids.try_emplace(path, static_cast<std::uint32_t>(paths_.size()));
    if (fresh) paths_.push_back(std::move(path));
    const auto blob = stmt->column_blob(2);
    rows_.push_back(Row{id->second, static_cast<std::uint32_t>(stmt->column_int(1).value_or(0)), bytes_.size(),
                        blob.size()});
    bytes_.insert(bytes_.end(), blob.begin(), blob.end());
  }
  version_ = version;
  return error::Unit{};
}

void VectorCache::best_in(std::size_t begin, std::size_t end, std::span<const float> query, bool use_int8,
                          float floor, Best& best) const {
  for (std::size_t i = begin; i < end; ++i) {
    const auto& row = rows_[i];
    const float score = blob_dot(std::span(bytes_).subspan(row.offset, row.size), query, use_int8);
    if (!(score >= floor)) continue;  // NaN never ranks
    auto& slot = best[row.path];
    if (!slot || score > slot->second) slot = std::pair{row.chunk, score};
  }
}

std::vector<ChunkHit> VectorCache::best_per_file(std::span<const float> query, bool use_int8, float floor) const {
  const std::size_t threads = std::clamp<std::size_t>(rows_.size() / kRowsPerThread, 1, kMaxThreads);
  std::vector<Best> partial(threads, Best(paths_.size()));
  const std::size_t stride = (rows_.size() + threads - 1) / threads;
  {
    std::vector<std::jthread> workers;
    for (std::size_t t = 1; t < threads; ++t)
      workers.emplace_back([&, t] {
        best_in(std::min(t * stride, rows_.size()), std::min((t + 1) * stride, rows_.size()), query, use_int8, floor,
                partial[t]);
      });
    best_in(0, std::min(stride, rows_.size()), query, use_int8, floor, partial[0]);
  }
  // Ranges merge in row order: a later range wins only with a strictly higher score.
  Best& best = partial[0];
  for (std::size_t t = 1; t < threads; ++t)
    for (std::size_t p = 0; p < paths_.size(); ++p)
      if (partial[t][p] && (!best[p] || partial[t][p]->second > best[p]->second)) best[p] = partial[t][p];

  std::vector<ChunkHit> hits;
  for (std::size_t p = 0; p < paths_.size(); ++p)
    if (best[p]) hits.push_back(ChunkHit{paths_[p], best[p]->first, best[p]->second, std::nullopt});
  return hits;
}

}  // namespace vector_index
