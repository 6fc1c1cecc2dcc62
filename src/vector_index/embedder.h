// The embedding engine: texts to 384-dimension unit vectors with the sentence-embedding
// model, run through ONNX Runtime. One engine per process (`SHARED_EMBEDDER`), shared by
// every index and by the classifier.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"
#include "vector_index/ort_api.h"
#include "vector_index/ort_runtime.h"
#include "vector_index/tokenizer.h"

namespace vector_index {

using Embedding = std::vector<float>;

inline constexpr std::size_t kPassageTokenLimit = 512;
inline constexpr int kGraphOptimizationLevel = 3;  // basic, extended and layout optimisations
inline constexpr std::string_view kQueryPrefix = "query: ";
inline constexpr std::string_view kPassagePrefix = "passage: ";

// The model session; every inference holds `mutex`.
struct ModelSession {
  explicit ModelSession(ort::Session s) : session(std::move(s)) {}
  std::mutex mutex;
  ort::Session session;
};

// The engine: the shared session and the shared tokenizer (read-only, so used without a
// lock). Copies share both. Encoding may run from any number of threads at once; inferences
// of the whole process run one at a time on the session.
class SharedEmbedder {
 public:
  SharedEmbedder(std::shared_ptr<ModelSession> session, std::shared_ptr<const Tokenizer> tokenizer)
      : session_(std::move(session)), tokenizer_(std::move(tokenizer)) {}

  // One text, used exactly as given (callers add "query: "), with special tokens, cut to its
  // first 512 tokens. An output of at most 384 values is taken as already pooled. Errors:
  // "Tokenizer encoding failed: {}", the runtime's own error text, or
  // "Model inference error (recovered, subsequent calls unaffected): Unknown panic".
  error::AppResult<Embedding> encode_text(std::string_view text) const;

  // Each text prefixed with "passage: " and cut to its first 512 tokens. The rows are run
  // ordered by length in groups (`plan_passage_runs`), each padded to its own longest row, so
  // a vector does not depend on the other texts of the call; one vector per text in input
  // order. An empty list answers at once without the model. Errors (for the whole batch): "Tokenizer batch encoding
  // failed: {}", the runtime's own text, "Model batch inference error (recovered, subsequent calls unaffected): Unknown
  // panic", "Model output size mismatch: {} < {} (batch={} max_seq={} dim={})" (of the inference that fell short).
  error::AppResult<std::vector<Embedding>> encode_passage_batch(const std::vector<std::string>& texts) const;

  const std::shared_ptr<ModelSession>& session() const { return session_; }
  const std::shared_ptr<const Tokenizer>& tokenizer() const { return tokenizer_; }

 private:
  // Runs the session on (rows, seq) tensors, pairing ids, mask and type ids with the
  // model's inputs in order; a fault becomes `fault_text`.
  error::AppResult<std::vector<float>> infer(std::vector<std::int64_t>& ids, std::vector<std::int64_t>& mask,
                                             std::vector<std::int64_t>& type_ids, std::size_t rows, std::size_t seq,
                                             std::string_view fault_text) const;

  std::shared_ptr<ModelSession> session_;
  std::shared_ptr<const Tokenizer> tokenizer_;
};

// The process-wide engine slot: empty until the first successful load, then filled once and
// never emptied or replaced.
struct SharedEmbedderSlot {
  std::mutex mutex;
  std::optional<SharedEmbedder> engine;
};
extern SharedEmbedderSlot SHARED_EMBEDDER;

// One inference of a passage call takes rows of similar length up to about this many padded
// tokens (rows x longest row); a longer call runs in several inferences.
inline constexpr std::size_t kRunTokens = 2048;

// The rows of one passage call grouped into inferences: row indices ordered by token count
// (shortest first, equal counts in call order), cut into runs whose padded size stays within
// `run_tokens` (a row longer than that runs alone). Every index appears exactly once.
std::vector<std::vector<std::size_t>> plan_passage_runs(const std::vector<std::size_t>& lengths,
                                                        std::size_t run_tokens = kRunTokens);

// Intra-op threads: the parallelism available to the process (its CPU affinity and cgroup
// quota, `platform::available_parallelism`), at most 8; 4 when it is unknown (0).
int intra_op_thread_count(unsigned available_threads);

// The library check made before every engine load: passes when ORT_DYLIB_PATH is valid
// UTF-8 and names something whose metadata can be read through `files`, or else when `locate`
// finds a library (the found path is not recorded; unset: `locate_ort_dylib` through `files`).
// Otherwise "ONNX Runtime library not found, AI semantic indexing is unavailable. {}" with the
// platform's hint.
error::AppResult<error::Unit> check_ort_library(
    platform::FileSystem& files,
    const std::function<const char*(const char*)>& getenv = [](const char* n) { return std::getenv(n); },
    const std::function<std::optional<std::filesystem::path>()>& locate = {});

// The engine's session settings: optimisation level 3, `intra_op_thread_count` of the
// available parallelism, intra-op threads that do not spin between inferences.
ort::SessionOptions engine_session_options();

// Builds a new engine from the files, without touching `SHARED_EMBEDDER`. Opens the library
// named by ORT_DYLIB_PATH (else the platform's default name). Errors: "ONNX Runtime
// 初始化失败（已拦截，其它功能不受影响）: Unknown panic" when the library cannot be opened
// (the reason goes to stderr), "failed to create ONNX session: {}", "failed to set ONNX
// optimization level: {}", "failed to set ONNX thread count: {}", "failed to load ONNX
// model: {}", "Failed to load tokenizer: {}". The tokenizer is read through `files`; ONNX Runtime
// opens the model itself.
error::AppResult<SharedEmbedder> load_embedder(const std::filesystem::path& model_path,
                                               const std::filesystem::path& tokenizer_path,
                                               platform::FileSystem& files);

// The engine for a new index: the library check, then the process-wide engine when one is
// loaded (the paths are then not read), else `load_embedder` whose success is kept in
// `SHARED_EMBEDDER`. A failure stores nothing, so the next call tries again. Any thread.
error::AppResult<SharedEmbedder> acquire_shared_embedder(const std::filesystem::path& model_path,
                                                         const std::filesystem::path& tokenizer_path,
                                                         platform::FileSystem& files);

}  // namespace vector_index
