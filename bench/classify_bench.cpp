// Classification throughput: `list_all_files` and the `ai_classify_files` body over generated
// text documents that no rule settles, so every file is read and embedded. Prints files per
// second, the share of the run spent in the embedding engine, the events sent and the peak
// resident memory.
//
// Usage: classify_bench MODEL_ONNX TOKENIZER_JSON CORPUS_TXT [files]
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "commands/classify/ai_classify_files.h"
#include "commands/classify/list_all_files.h"
#include "vector_index/vector_index.h"

namespace {

namespace fs = std::filesystem;

// Text files of 4 to 20 corpus lines in 100 folders, named so that no keyword rule applies.
void make_documents(const fs::path& root, const std::vector<std::string>& lines, std::size_t files) {
  // Runs on across all files, so consecutive documents take consecutive corpus lines and the
  // corpus starts over when it is used up.
  std::size_t next = 0;
  for (std::size_t i = 0; i < files; ++i) {
    const auto folder = root / ("set" + std::to_string(i % 100));
    fs::create_directories(folder);
    std::ofstream out(folder / ("doc" + std::to_string(i) + ".txt"));
    out << "document " << i << "\n";
    // Since 7 and 17 share no factor, 17 consecutive files take each length from 4 to 20 once:
    // files 0, 1, 2 and 3 get 4, 11, 18 and 8 lines.
    const std::size_t count = 4 + (i * 7) % 17;
    for (std::size_t k = 0; k < count; ++k) out << lines[next++ % lines.size()] << "\n";
  }
}

// Counts events of either payload kind and drops their content, so the sink adds next to no work
// to the timed run.
class CountingSink final : public commands::EventSink {
 public:
  // Mutable because receive is const, and atomic so that no increment is lost if events arrive
  // from several threads.
  mutable std::atomic<std::size_t> events{0};

 protected:
  void receive(std::string_view, const common::Json&) const override { ++events; }
  void receive(std::string_view, const common::JsonText&) const override { ++events; }
};

// On Linux ru_maxrss is in KiB and is a high-water mark: it never falls, so a later reading
// includes every earlier peak.
long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: classify_bench MODEL_ONNX TOKENIZER_JSON CORPUS_TXT [files]\n");
    return 2;
  }
  const std::size_t files = argc > 4 ? std::stoul(argv[4]) : 10'000;
  // Declared before the index and the state, so it is destroyed after them and the folder goes
  // only once they have released the database.
  bench::TempFolder dir("sorvanta-classify-bench");
  const auto root = dir.path / "docs";
  make_documents(root, bench::corpus_lines(argv[3]), files);

  auto opened = vector_index::VectorIndex::open(dir.path / "index.db", argv[1], argv[2], true,
                                                platform::shared_host_file_system());
  if (!opened) {
    std::fprintf(stderr, "open failed: %s\n", opened.error().to_string().c_str());
    return 1;
  }
  auto index = std::move(opened).value();
  double embed_s = 0;
  // Wraps the index's own embedder to add up the time of each call in embed_s. The raw pointer
  // keeps the encoder from sharing ownership of the index it is handed to.
  index->replace_passage_encoder([&, raw = index.get()](const std::vector<std::string>& texts) {
    error::AppResult<std::vector<vector_index::Embedding>> out = std::vector<vector_index::Embedding>{};
    embed_s += bench::seconds([&] { out = raw->embedder().encode_passage_batch(texts); });
    return out;
  });
  auto state = commands::make_vector_index_state({});
  state->registry.adopt_files(platform::shared_host_file_system());
  state->registry.roots = {root.string()};
  // The key is the same root string that is listed and set as the only root, so the entry for that
  // root is the index with the timed encoder.
  state->registry.loaded[root.string()] = index;
  CountingSink sink;
  // Taken after the model is opened and the documents are written, so both already count in this
  // figure.
  const long rss_before = peak_rss_kib();

  // Starts as an error only because the result needs some state before the timed lambda assigns
  // it.
  error::Result<std::vector<ai_classify::FileTriple>, std::string> listed = error::err(std::string("not run"));
  const double list_s = bench::seconds(
      [&] { listed = commands::list_all_files(root.string(), platform::host_file_system()); });
  if (!listed) {
    std::fprintf(stderr, "%s\n", listed.error().c_str());
    return 1;
  }
  ai_classify::ClassifyPlan plan;
  // The listing is moved into the call, so this work can run only once, unlike the repeated
  // timings of best_of.
  const double run_s = bench::seconds([&] {
    plan = commands::ai_classify_files(state, sink, std::nullopt, std::move(listed).value(), std::string("by-type"),
                                       platform::host_file_system());
  });

  std::size_t placed = 0;
  for (const auto& [key, items] : plan.categories) placed += items.size();
  std::printf("files %zu (placed %zu, unclassified %zu), categories %zu, events %zu\n", files, placed,
              plan.unclassified.size(), plan.categories.size(), sink.events.load());
  std::printf("list_all_files %.3f s\n", list_s);
  std::printf("ai_classify_files %.2f s = %.1f files/s\n", run_s, static_cast<double>(files) / run_s);
  // embed_s was gathered inside run_s, so this is a part of it: 6 s of embedding in an 8 s run
  // prints 75.0 %.
  std::printf("embedding %.2f s = %.1f %% of the run\n", embed_s, 100.0 * embed_s / run_s);
  std::printf("peak resident memory %.1f MiB (%.1f MiB before listing)\n", peak_rss_kib() / 1024.0,
              rss_before / 1024.0);
  return 0;
}
