// Tokenizer throughput in MB/s of UTF-8 input, on the generated test tokenizer and a mix of the
// reference texts (seven languages, emoji, long passages).
//
//   cmake --build build --target tokenizer_bench && build/tokenizer_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "vector_index/tokenizer.h"

namespace {

const std::filesystem::path kModels = SORVANTA_TEST_MODELS_DIR;

const vector_index::Tokenizer& tokenizer() {
  // The static is filled on the first call and then shared by the encoding benchmarks, which call
  // this before their timed loops, so loading stays out of their figures.
  static const auto loaded = vector_index::Tokenizer::from_file(kModels / "tokenizer.json",
                                                                platform::host_file_system());
  if (!loaded) {
    // A failed load has no tokenizer to return a reference to, so the process prints the error and
    // ends.
    std::fprintf(stderr, "%s\n", loaded.error().to_string().c_str());
    std::exit(1);
  }
  return loaded.value();
}

std::vector<std::string> texts() {
  std::ifstream in(kModels / "tokenizer_reference.json");
  const auto reference = nlohmann::json::parse(in);
  std::vector<std::string> out;
  // A case without a `text` string throws here, before timing starts.
  for (const auto& item : reference.at("cases")) out.push_back(item.at("text").get<std::string>());
  return out;
}

std::int64_t total_bytes(const std::vector<std::string>& batch) {
  std::int64_t bytes = 0;
  for (const auto& text : batch) bytes += static_cast<std::int64_t>(text.size());
  return bytes;
}

void BM_EncodeEach(benchmark::State& state) {
  const auto& tok = tokenizer();
  const auto inputs = texts();
  for (auto _ : state) {
    for (const auto& text : inputs) benchmark::DoNotOptimize(tok.encode(text, true));
  }
  // The library wants the total over the whole run: 1,000 iterations over 40,000 bytes count as
  // 40,000,000.
  state.SetBytesProcessed(state.iterations() * total_bytes(inputs));
}
BENCHMARK(BM_EncodeEach);

void BM_EncodeBatchOf32(benchmark::State& state) {
  const auto& tok = tokenizer();
  const auto all = texts();
  std::vector<std::string> batch;
  // Texts repeat in order until there are 32; with ten texts, entries 10 to 19 are texts 0 to 9
  // again. The prefix counts towards the reported bytes.
  for (std::size_t i = 0; batch.size() < 32; ++i) batch.push_back("passage: " + all[i % all.size()]);
  for (auto _ : state) benchmark::DoNotOptimize(tok.encode_batch(batch, 512));
  state.SetBytesProcessed(state.iterations() * total_bytes(batch));
}
BENCHMARK(BM_EncodeBatchOf32);

// Calls `from_file` directly, because `tokenizer()` would load only once.
void BM_Load(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        vector_index::Tokenizer::from_file(kModels / "tokenizer.json", platform::host_file_system()));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
