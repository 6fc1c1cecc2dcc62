// Throughput of the embedding engine with the full-shape model: passages per second of
// encode_passage_batch (batches of 32, about 200 tokens each), the model's floating-point work
// per passage against a matrix-multiply probe, and tokenizer MB/s. Writes the token batches
// to a JSON file so the peer (onnxruntime-node, bench/ort_node_peer.js) runs the same inputs.
//
// Usage: embedding_bench FULL_SHAPE_MODEL TOKENIZER_JSON CORPUS_TXT BATCHES_OUT.json [batches]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "vector_index/embedder.h"

namespace {

using Clock = std::chrono::steady_clock;
using vector_index::Tokenizer;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<std::string> read_lines(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Passages of about `target` tokens, made of consecutive corpus lines.
std::vector<std::string> make_passages(const Tokenizer& tok, const std::vector<std::string>& lines, std::size_t count,
                                       std::size_t target) {
  std::vector<std::string> passages;
  std::size_t next = 0;
  while (passages.size() < count) {
    std::string text;
    while (true) {
      text += lines[next++ % lines.size()] + " ";
      auto enc = tok.encode("passage: " + text, true);
      if (!enc || enc.value().ids.size() >= target) break;
    }
    passages.push_back(text);
  }
  return passages;
}

// GFLOP/s of a cache-blocked float matrix multiply on every core (an achievable-peak probe).
double matmul_probe_gflops() {
  constexpr int n = 512, bs = 64;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  const auto start = Clock::now();
  constexpr int reps = 3;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([] {
      std::vector<float> a(n * n, 1.0f), b(n * n, 0.5f), c(n * n, 0.0f);
      for (int r = 0; r < reps; ++r) {
        for (int ii = 0; ii < n; ii += bs)
          for (int kk = 0; kk < n; kk += bs)
            for (int i = ii; i < ii + bs; ++i)
              for (int k = kk; k < kk + bs; ++k) {
                const float av = a[i * n + k];
                for (int j = 0; j < n; ++j) c[i * n + j] += av * b[k * n + j];
              }
      }
      volatile float sink = c[7];
      (void)sink;
    });
  }
  for (auto& th : pool) th.join();
  const double flops = 2.0 * n * n * n * reps * threads;
  return flops / seconds_since(start) / 1e9;
}

// Multiply-adds of the real model's shape (12 layers, hidden 384, 12 heads, feed-forward 1536)
// for one sequence of `tokens`, counted as 2 operations each.
double model_flops(std::size_t tokens) {
  const double h = 384, ffn = 1536, layers = 12, t = static_cast<double>(tokens);
  const double dense = 2.0 * t * (4 * h * h + 2 * h * ffn);
  const double attention = 2.0 * 2.0 * t * t * h;
  return layers * (dense + attention);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s MODEL TOKENIZER CORPUS BATCHES_OUT [batches]\n", argv[0]);
    return 2;
  }
  if (!std::getenv("ORT_DYLIB_PATH")) setenv("ORT_DYLIB_PATH", SORVANTA_ORT_LIBRARY, 1);
  const int batches = argc > 5 ? std::atoi(argv[5]) : 8;
  constexpr std::size_t kBatch = 32;

  auto engine = vector_index::load_embedder(argv[1], argv[2]);
  if (!engine) {
    std::fprintf(stderr, "%s\n", engine.error().to_string().c_str());
    return 1;
  }
  const Tokenizer& tok = *engine.value().tokenizer();
  const auto lines = read_lines(argv[3]);

  // Tokenizer throughput over the corpus.
  std::size_t bytes = 0;
  const auto tok_start = Clock::now();
  for (int r = 0; r < 5; ++r) {
    for (const auto& line : lines) {
      bytes += line.size();
      (void)tok.encode(line, true);
    }
  }
  const double tok_mbps = static_cast<double>(bytes) / seconds_since(tok_start) / 1e6;

  const auto passages = make_passages(tok, lines, kBatch * static_cast<std::size_t>(batches), 200);
  nlohmann::json out = nlohmann::json::array();
  std::size_t total_tokens = 0;
  double flops = 0;
  for (int b = 0; b < batches; ++b) {
    std::vector<std::vector<std::uint32_t>> rows;
    for (std::size_t i = 0; i < kBatch; ++i) {
      auto enc = tok.encode("passage: " + passages[b * kBatch + i], true);
      auto ids = enc.value().ids;
      if (ids.size() > 512) ids.resize(512);
      total_tokens += ids.size();
      flops += model_flops(ids.size());
      rows.push_back(std::move(ids));
    }
    out.push_back(rows);
  }
  std::ofstream(argv[4]) << out.dump();

  std::vector<std::string> warm(passages.begin(), passages.begin() + kBatch);
  (void)engine.value().encode_passage_batch(warm);
  const auto start = Clock::now();
  for (int b = 0; b < batches; ++b) {
    std::vector<std::string> batch(passages.begin() + b * kBatch, passages.begin() + (b + 1) * kBatch);
    auto v = engine.value().encode_passage_batch(batch);
    if (!v) {
      std::fprintf(stderr, "%s\n", v.error().to_string().c_str());
      return 1;
    }
  }
  const double elapsed = seconds_since(start);
  const double n = static_cast<double>(kBatch * batches);
  const double probe = matmul_probe_gflops();
  std::printf("passages: %.0f, mean tokens: %.1f\n", n, static_cast<double>(total_tokens) / n);
  std::printf("sorvanta passages/s: %.2f\n", n / elapsed);
  std::printf("model work per passage: %.2f GFLOP; achieved %.2f GFLOP/s\n", flops / n / 1e9, flops / elapsed / 1e9);
  std::printf("matmul probe: %.2f GFLOP/s; model run at %.0f%% of it\n", probe, 100.0 * flops / elapsed / 1e9 / probe);
  std::printf("tokenizer: %.2f MB/s\n", tok_mbps);
  std::printf("intra-op threads: %d\n", vector_index::intra_op_thread_count(std::thread::hardware_concurrency()));
  return 0;
}
