// Search latency on a synthesised index: CHUNKS chunk rows (ten per file) with texts of twelve
// words of the test corpus and unit vectors, a few of them close to the queries' own embeddings, written
// straight into the database (nothing is embedded but the queries). Per query: the query
// embedding with the given model, the vector scan alone (`vector_search`) and the whole hybrid
// search (`search`, 50 results) with the embedding already made, so the search's time excludes
// it; medians and 95th percentiles, the first search (which loads the vectors) apart, and the
// process's peak memory.
//
// Usage: search_bench MODEL_ONNX TOKENIZER_JSON int8|float32 CHUNKS [queries]
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench_support.h"
#include "vector_index/vector_index.h"

namespace {

namespace fs = std::filesystem;
using vector_index::Embedding;

constexpr std::size_t kChunksPerFile = 10;
constexpr std::size_t kWordsPerChunk = 12;
constexpr std::size_t kVocabulary = 5000;
constexpr std::size_t kNearPerQuery = 40;  // stored vectors close to each query
constexpr std::size_t kResults = 50;

// The distinct words of the test models' corpus (several languages and scripts, beside the
// tokenizer), or made-up words when it is missing.
std::vector<std::string> make_words(const fs::path& tokenizer, std::mt19937& random) {
  std::vector<std::string> words;
  std::ifstream corpus(tokenizer.parent_path() / "spm_corpus.txt");
  std::unordered_set<std::string> seen;
  for (std::string word; corpus >> word;)
    if (seen.insert(word).second) words.push_back(word);
  if (words.size() >= 100) return words;
  static const char* syllables[] = {"ka", "lo",  "mi",  "ren", "tu", "sa", "vor", "ne",
                                    "pi", "dal", "quo", "bex", "ta", "ri", "mon", "el"};
  std::uniform_int_distribution<int> pick(0, 15), length(2, 4);
  while (words.size() < kVocabulary) {
    std::string w;
    for (int n = length(random); n > 0; --n) w += syllables[pick(random)];
    words.push_back(w);
  }
  return words;
}

Embedding unit(std::vector<float> v) {
  double norm = 0;
  for (float x : v) norm += double(x) * x;
  for (auto& x : v) x = static_cast<float>(x / std::sqrt(norm));
  return v;
}

Embedding noise(std::mt19937& random, std::size_t dims) {
  std::normal_distribution<float> normal;
  std::vector<float> v(dims);
  for (auto& x : v) x = normal(random);
  return unit(std::move(v));
}

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

// Writes the chunk rows through a connection of its own, every kNearPerQuery-th stretch of
// rows near one of the query embeddings.
void synthesise(const fs::path& db_path, std::size_t chunks, bool use_int8, const std::vector<Embedding>& queries,
                const std::vector<std::string>& words, std::mt19937& random) {
  sqlite3* db = nullptr;
  check(sqlite3_open(db_path.c_str(), &db), db, "open");
  check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(
            db,
            "INSERT INTO file_chunks (file_path, chunk_index, vector, content_hash, modified_at, file_size,"
            " indexed_at, file_type, content_preview, chunk_text) VALUES (?1, ?2, ?3, 'h', 1, 1, 1, 'txt', ?4, ?4)",
            -1, &insert, nullptr),
        db, "prepare");
  std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
  const std::size_t near_every = std::max<std::size_t>(chunks / (kNearPerQuery * queries.size()), 1);
  std::size_t near = 0;
  for (std::size_t i = 0; i < chunks; ++i) {
    Embedding v = noise(random, 384);
    if (i % near_every == 0) {
      const auto& q = queries[near++ % queries.size()];
      for (std::size_t d = 0; d < v.size(); ++d) v[d] = 0.8f * q[d] + 0.2f * v[d];
      v = unit(std::move(v));
    }
    const auto blob = vector_index::vector_to_blob(v, use_int8);
    std::string text;
    for (std::size_t w = 0; w < kWordsPerChunk; ++w) text += (w ? " " : "") + words[word(random)];
    const std::string path = "/bench/docs/file" + std::to_string(i / kChunksPerFile) + ".txt";
    sqlite3_bind_text(insert, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(i % kChunksPerFile));
    sqlite3_bind_blob(insert, 3, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, text.c_str(), -1, SQLITE_TRANSIENT);
    check(sqlite3_step(insert), db, "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
}

// The scan without the vectors in memory: every blob read from the table and scored by
// `blob_dot`, for comparison.
std::size_t plain_scan(const fs::path& db_path, bool use_int8, const Embedding& query) {
  sqlite3* db = nullptr;
  check(sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
  sqlite3_stmt* scan = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT file_path, chunk_index, vector FROM file_chunks WHERE chunk_index >= 0", -1,
                           &scan, nullptr),
        db, "prepare");
  std::size_t above = 0;
  while (sqlite3_step(scan) == SQLITE_ROW) {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(scan, 2));
    const std::span<const std::uint8_t> blob(data, static_cast<std::size_t>(sqlite3_column_bytes(scan, 2)));
    if (vector_index::blob_dot(blob, query, use_int8) >= 0.45f) ++above;
  }
  sqlite3_finalize(scan);
  sqlite3_close(db);
  return above;
}

double percentile(std::vector<double> ms, double p) {
  std::sort(ms.begin(), ms.end());
  return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * (ms.size() - 1) + 0.5))];
}

void report(const char* what, const std::vector<double>& ms) {
  std::printf("  %-34s median %8.2f ms   p95 %8.2f ms\n", what, percentile(ms, 0.5), percentile(ms, 0.95));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s MODEL_ONNX TOKENIZER_JSON int8|float32 CHUNKS [queries]\n", argv[0]);
    return 2;
  }
  const bool use_int8 = std::string(argv[3]) == "int8";
  const std::size_t chunks = std::stoul(argv[4]);
  const std::size_t query_count = argc > 5 ? std::stoul(argv[5]) : 40;
  bench::TempFolder dir("sorvanta-search-bench");
  const fs::path db = dir.path / "index.db";

  auto opened = vector_index::VectorIndex::open(db, argv[1], argv[2], use_int8, platform::shared_host_file_system());
  if (!opened) {
    std::fprintf(stderr, "open failed: %s\n", opened.error().to_string().c_str());
    return 1;
  }
  auto index = std::move(opened).value();
  std::mt19937 random(42);
  const auto words = make_words(argv[2], random);

  // The queries, two or three vocabulary words each, and their embeddings with the model.
  std::vector<std::string> texts;
  std::vector<Embedding> embeddings;
  std::vector<double> embed_ms;
  std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
  for (std::size_t q = 0; q < query_count; ++q) {
    std::string text = words[word(random)] + " " + words[word(random)] + (q % 2 ? " " + words[word(random)] : "");
    Embedding e;
    embed_ms.push_back(1e3 * bench::seconds([&] {
                         auto made = index->encode_text(std::string(vector_index::kQueryPrefix) + text);
                         if (!made) {
                           std::fprintf(stderr, "embedding failed: %s\n", made.error().to_string().c_str());
                           std::exit(1);
                         }
                         e = std::move(made).value();
                       }));
    texts.push_back(std::move(text));
    embeddings.push_back(std::move(e));
  }

  const double write_s = bench::seconds([&] { synthesise(db, chunks, use_int8, embeddings, words, random); });
  std::printf("%s, %zu chunks (%zu files), %zu queries; rows written in %.1f s\n", use_int8 ? "int8" : "float32",
              chunks, (chunks + kChunksPerFile - 1) / kChunksPerFile, query_count, write_s);

  std::size_t current = 0;
  index->replace_query_encoder([&](std::string_view) { return error::AppResult<Embedding>(embeddings[current]); });
  const auto search = [&](std::size_t q) {
    current = q;
    auto hits = index->search(texts[q], kResults);
    if (!hits) {
      std::fprintf(stderr, "search failed: %s\n", hits.error().to_string().c_str());
      std::exit(1);
    }
    return hits->size();
  };
  const long rss_before = bench::status_kb("VmRSS:");
  std::size_t first_hits = 0;
  const double first_ms = 1e3 * bench::seconds([&] { first_hits = search(0); });
  const long rss_loaded = bench::status_kb("VmRSS:");

  std::vector<double> scan_ms, text_ms, search_ms;
  std::size_t vector_hits = 0;
  for (std::size_t q = 0; q < query_count; ++q) {
    scan_ms.push_back(1e3 * bench::seconds([&] {
                        auto hits = index->vector_search(embeddings[q], 3 * kResults);
                        vector_hits += hits ? hits->size() : 0;
                      }));
    text_ms.push_back(1e3 * bench::seconds([&] { (void)index->fts_search(texts[q], 3 * kResults); }));
    search_ms.push_back(1e3 * bench::seconds([&] { search(q); }));
  }
  std::printf("  first search (loads the vectors)   %8.1f ms, %zu hits\n", first_ms, first_hits);
  report("query embedding (model)", embed_ms);
  report("vector scan (vector_search)", scan_ms);
  report("full-text lookup (fts_search)", text_ms);
  report("hybrid search, embedding excluded", search_ms);
  std::vector<double> plain_ms;
  for (std::size_t q = 0; q < std::min<std::size_t>(query_count, 5); ++q)
    plain_ms.push_back(1e3 * bench::seconds([&] { plain_scan(db, use_int8, embeddings[q]); }));
  report("plain scan of the table (reference)", plain_ms);
  std::printf(
      "  vector hits per query %.1f; memory: %.0f MB resident before the first search (model loaded),\n"
      "  %.0f MB after it (vectors loaded), %.0f MB peak\n",
      double(vector_hits) / query_count, rss_before / 1024.0, rss_loaded / 1024.0, bench::status_kb("VmHWM:") / 1024.0);
  return 0;
}
