// Indexing throughput: files and chunks per second of `index_files_batch` on a generated corpus
// of text files, with the time split into extracting (`text_extract::extract_text`), embedding (the
// engine's calls) and the rest (chunking, digests, SQLite writes), and the database size per
// chunk for int8 and float32 vectors.
//
// Usage: index_bench MODEL_ONNX TOKENIZER_JSON CORPUS_TXT [files] [batch] [stub]
// With "stub" the encoder returns a fixed vector without running the model, which measures the
// chunking and SQLite path alone.
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "text_extract/extract.h"
#include "vector_index/vector_index.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Files of 6 to 30 corpus lines each (a few hundred bytes to a few KB), each with its own
// first line so that no two files are identical.
std::vector<fs::path> make_corpus(const fs::path& dir, const std::vector<std::string>& lines, std::size_t files) {
  std::vector<fs::path> paths;
  std::size_t next = 0;
  for (std::size_t i = 0; i < files; ++i) {
    const auto p = dir / ("doc" + std::to_string(i) + ".txt");
    std::ofstream out(p);
    out << "document " << i << "\n";
    const std::size_t count = 6 + (i * 7) % 25;
    for (std::size_t k = 0; k < count; ++k) out << lines[next++ % lines.size()] << "\n";
    paths.push_back(p);
  }
  return paths;
}

std::uintmax_t size_after_checkpoint(const fs::path& db) {
  sqlite3* conn = nullptr;
  if (sqlite3_open(db.c_str(), &conn) == SQLITE_OK)
    sqlite3_exec(conn, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(conn);
  return fs::file_size(db);
}

int run(const char* model, const char* tokenizer, const std::vector<fs::path>& corpus, const fs::path& db,
        bool use_int8, std::size_t batch, bool stub) {
  auto opened = vector_index::VectorIndex::open(db, model, tokenizer, use_int8, platform::shared_host_file_system());
  if (!opened) {
    std::fprintf(stderr, "open failed: %s\n", opened.error().to_string().c_str());
    return 1;
  }
  auto handle = std::move(opened).value();
  auto& index = *handle;
  double embed_s = 0;
  index.replace_passage_encoder([&](const std::vector<std::string>& texts) {
    const auto start = Clock::now();
    auto out = stub ? error::AppResult<std::vector<vector_index::Embedding>>(
                          std::vector<vector_index::Embedding>(texts.size(), vector_index::Embedding(384, 0.05f)))
                    : index.embedder().encode_passage_batch(texts);
    embed_s += seconds_since(start);
    return out;
  });
  double extract_s = 0, batch_s = 0;
  std::size_t files = 0, chunks = 0;
  for (std::size_t start = 0; start < corpus.size(); start += batch) {
    auto t0 = Clock::now();
    std::vector<vector_index::IndexItem> items;
    for (std::size_t i = start; i < std::min(start + batch, corpus.size()); ++i) {
      auto text = text_extract::extract_text(corpus[i], std::nullopt, platform::host_file_system());
      if (text)
        items.push_back(
            {corpus[i], std::move(text->first), std::string(text_extract::text_source_label(text->second))});
    }
    extract_s += seconds_since(t0);
    t0 = Clock::now();
    auto done = index.index_files_batch(items);
    batch_s += seconds_since(t0);
    if (!done) {
      std::fprintf(stderr, "batch failed: %s\n", done.error().to_string().c_str());
      return 1;
    }
    files += done->first;
    chunks += done->second;
  }
  const double total = extract_s + batch_s;
  const double rest = batch_s - embed_s;
  std::printf("%s: %zu files, %zu chunks in %.2f s: %.1f files/s, %.1f chunks/s\n", use_int8 ? "int8" : "float32",
              files, chunks, total, files / total, chunks / total);
  std::printf("  extract %.2f s (%.1f%%), embed %.2f s (%.1f%%), chunk+digest+sqlite %.2f s (%.1f%%)\n", extract_s,
              100 * extract_s / total, embed_s, 100 * embed_s / total, rest, 100 * rest / total);
  handle.reset();  // closes both connections
  const auto bytes = size_after_checkpoint(db);
  std::printf("  database %.1f MB, %.0f bytes per chunk\n", bytes / 1e6, chunks ? double(bytes) / chunks : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s MODEL_ONNX TOKENIZER_JSON CORPUS_TXT [files] [batch]\n", argv[0]);
    return 2;
  }
  const std::size_t files = argc > 4 ? std::stoul(argv[4]) : 10000;
  const std::size_t batch = argc > 5 ? std::stoul(argv[5]) : 200;
  const bool stub = argc > 6 && std::string(argv[6]) == "stub";
  char tmpl[] = "/tmp/sorvanta-index-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path dir = tmpl;
  fs::create_directories(dir / "corpus");
  const auto corpus = make_corpus(dir / "corpus", bench::corpus_lines(argv[3]), files);
  std::printf("corpus: %zu files, batches of %zu, model %s\n", corpus.size(), batch, argv[1]);
  int rc = run(argv[1], argv[2], corpus, dir / "int8.db", true, batch, stub);
  if (rc == 0) rc = run(argv[1], argv[2], corpus, dir / "float32.db", false, batch, stub);
  fs::remove_all(dir);
  std::printf("peak memory %.0f MB\n", bench::status_kb("VmHWM:") / 1024.0);
  return rc;
}
