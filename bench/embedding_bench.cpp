// Throughput of the embedding engine with the full-shape model, against the best the same
// ONNX Runtime reaches on one large float MatMul with the same session settings (the peak).
// Two workloads through encode_passage_batch in calls of 32 texts: passages of about 200 tokens,
// and passages of mixed length (16 to 512 tokens). The model's useful work (padding excluded)
// per second is compared with the peak. Writes the uniform token batches to a JSON file so the
// peer (onnxruntime-node, bench/ort_node_peer.js) runs the same inputs.
//
// Usage: embedding_bench FULL_SHAPE_MODEL MATMUL_MODEL TOKENIZER_JSON CORPUS_TXT BATCHES_OUT.json [batches]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "platform/available_parallelism.h"
#include "vector_index/embedder.h"

namespace {

using Clock = std::chrono::steady_clock;
using vector_index::Tokenizer;

constexpr std::size_t kCallSize = 32;
constexpr int kProbeSide = 2048;  // matmul.onnx multiplies two 2048 x 2048 matrices

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::size_t passage_tokens(const Tokenizer& tok, const std::string& text) {
  auto enc = tok.encode("passage: " + text, true);
  return enc ? std::min<std::size_t>(enc.value().ids.size(), vector_index::kPassageTokenLimit) : 0;
}

// One passage of at least `target` tokens made of consecutive corpus lines from `next`.
std::string make_passage(const Tokenizer& tok, const std::vector<std::string>& lines, std::size_t& next,
                         std::size_t target) {
  std::string text;
  do {
    text += lines[next++ % lines.size()] + " ";
  } while (passage_tokens(tok, text) < target);
  return text;
}

// Multiply-adds of the real model's shape (12 layers, hidden 384, 12 heads, feed-forward 1536)
// for one sequence of `tokens`, counted as 2 operations each.
double model_flops(std::size_t tokens) {
  const double h = 384, ffn = 1536, layers = 12, t = static_cast<double>(tokens);
  const double dense = 2.0 * t * (4 * h * h + 2 * h * ffn);
  const double attention = 2.0 * 2.0 * t * t * h;
  return layers * (dense + attention);
}

// The MatMul probe through the same runtime.
class Probe {
 public:
  explicit Probe(const char* matmul_model) {
    auto runtime = vector_index::ort::Runtime::open(std::getenv("ORT_DYLIB_PATH"));
    if (!runtime) fail(runtime.error());
    // The engine's thread count with the runtime's own default of spinning threads, the same
    // for every engine setting compared.
    auto options = vector_index::engine_session_options();
    options.allow_spinning = true;
    auto session = vector_index::ort::Session::create(*runtime.value(), matmul_model, options);
    if (!session) fail(session.error().text);
    session_.emplace(std::move(session).value());
    (void)gflops();
  }

  // GFLOP/s of one product.
  double gflops() {
    const std::vector<vector_index::ort::Int64Input> inputs = {{"input_ids", {1, 1}, &one_}};
    const auto start = Clock::now();
    if (auto out = session_->run(inputs); !out) fail(out.error());
    return 2.0 * kProbeSide * kProbeSide * kProbeSide / seconds_since(start) / 1e9;
  }

 private:
  [[noreturn]] static void fail(const std::string& text) {
    std::fprintf(stderr, "matmul probe: %s\n", text.c_str());
    std::exit(1);
  }
  std::vector<std::int64_t> one_ = {1};
  std::optional<vector_index::ort::Session> session_;
};

struct Workload {
  const char* name;
  std::vector<std::vector<std::string>> calls;
};

struct Measured {
  double passages_per_second;
  double gflops;         // median of the calls
  double probe_gflops;   // median of the probes
  double share_of_peak;  // median of each call's rate over the probe run just before it
  double mean_tokens;
};

// Each call follows one probe run, so that a change in the machine's load hits both alike.
Measured run_workload(const vector_index::SharedEmbedder& engine, const Workload& work, Probe& probe) {
  const Tokenizer& tok = *engine.tokenizer();
  (void)engine.encode_passage_batch(work.calls.front());
  std::vector<double> rates, probes, shares;
  std::size_t passages = 0, tokens = 0;
  double total_seconds = 0;
  for (const auto& call : work.calls) {
    double flops = 0;
    for (const auto& text : call) {
      const std::size_t n = passage_tokens(tok, text);
      flops += model_flops(n);
      tokens += n;
    }
    probes.push_back(probe.gflops());
    const auto start = Clock::now();
    auto vectors = engine.encode_passage_batch(call);
    const double seconds = seconds_since(start);
    if (!vectors) {
      std::fprintf(stderr, "%s\n", vectors.error().to_string().c_str());
      std::exit(1);
    }
    rates.push_back(flops / seconds / 1e9);
    shares.push_back(rates.back() / probes.back());
    total_seconds += seconds;
    passages += call.size();
  }
  return {static_cast<double>(passages) / total_seconds, median(rates), median(probes), median(shares),
          static_cast<double>(tokens) / static_cast<double>(passages)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s MODEL MATMUL_MODEL TOKENIZER CORPUS BATCHES_OUT [batches]\n", argv[0]);
    return 2;
  }
  if (!std::getenv("ORT_DYLIB_PATH")) setenv("ORT_DYLIB_PATH", SORVANTA_ORT_LIBRARY, 1);
  const int calls = argc > 6 ? std::atoi(argv[6]) : 8;

  auto engine = vector_index::load_embedder(argv[1], argv[3], platform::host_file_system());
  if (!engine) {
    std::fprintf(stderr, "%s\n", engine.error().to_string().c_str());
    return 1;
  }
  const Tokenizer& tok = *engine.value().tokenizer();
  const auto lines = bench::corpus_lines(argv[4]);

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

  std::size_t next = 0;
  std::mt19937 rng(5);
  std::uniform_int_distribution<std::size_t> mixed_length(16, 512);
  Workload uniform{"uniform ~200 tokens", {}}, mixed{"mixed 16-512 tokens", {}};
  for (int c = 0; c < calls; ++c) {
    uniform.calls.emplace_back();
    mixed.calls.emplace_back();
    for (std::size_t i = 0; i < kCallSize; ++i) {
      uniform.calls.back().push_back(make_passage(tok, lines, next, 200));
      mixed.calls.back().push_back(make_passage(tok, lines, next, mixed_length(rng)));
    }
  }

  // The uniform calls' token rows for the peer.
  nlohmann::json out = nlohmann::json::array();
  for (const auto& call : uniform.calls) {
    std::vector<std::vector<std::uint32_t>> rows;
    for (const auto& text : call) {
      auto ids = tok.encode("passage: " + text, true).value().ids;
      if (ids.size() > vector_index::kPassageTokenLimit) ids.resize(vector_index::kPassageTokenLimit);
      rows.push_back(std::move(ids));
    }
    out.push_back(rows);
  }
  std::ofstream(argv[5]) << out.dump();

  const auto options = vector_index::engine_session_options();
  Probe probe(argv[2]);
  const Measured u = run_workload(engine.value(), uniform, probe);
  const Measured m = run_workload(engine.value(), mixed, probe);

  std::printf("available parallelism: %u; intra-op threads: %d; spinning: %s\n", platform::available_parallelism(),
              options.intra_op_threads, options.allow_spinning ? "on" : "off");
  for (const auto* w : {&u, &m}) {
    std::printf(
        "%s: %.2f passages/s, mean tokens %.1f, %.2f GFLOP/s; matmul probe (2048^3) %.2f GFLOP/s; "
        "%.0f%% of the probe\n",
        w == &u ? uniform.name : mixed.name, w->passages_per_second, w->mean_tokens, w->gflops, w->probe_gflops,
        100.0 * w->share_of_peak);
  }
  std::printf("sorvanta passages/s: %.2f\n", u.passages_per_second);
  std::printf("tokenizer: %.2f MB/s\n", tok_mbps);
  std::printf("intra-op threads: %d\n", options.intra_op_threads);
  return 0;
}
