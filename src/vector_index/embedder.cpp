/*
 * Loads the tokenizer and the ONNX Runtime session as one engine and turns text into normalized
 * vectors with it. A load checks for the library, builds the session, then reads the tokenizer;
 * the first success fills the shared slot that later calls copy from. Both encoders follow one
 * path: tokenize without a lock, widen the ids to 64 bits, run the session under its mutex through
 * infer, then average the token vectors and normalize. Failures, exceptions from the runtime
 * included, come back as error values with fixed texts.
 */
#include "vector_index/embedder.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "common/text.h"
#include "platform/available_parallelism.h"
#include "platform/file_ops.h"
#include "platform/names.h"
#include "vector_index/pooling.h"
#include "vector_index/tokenizer_text.h"

namespace vector_index {

SharedEmbedderSlot SHARED_EMBEDDER;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kInitFault = "ONNX Runtime 初始化失败（已拦截，其它功能不受影响）: Unknown panic";
// Which of these two texts infer returns is the caller's choice, and only for a thrown exception;
// an error the runtime reports itself keeps its own text.
constexpr std::string_view kQueryFault =
    "Model inference error (recovered, subsequent calls unaffected): Unknown panic";
constexpr std::string_view kBatchFault =
    "Model batch inference error (recovered, subsequent calls unaffected): Unknown panic";

// What to do when no library is found, in the words of the platform we run on.
std::string_view library_hint() {
  if (platform::kHost.os == "macos") {
    return "Please run scripts/fetch-onnxruntime-mac.sh and rebuild, or install onnxruntime via Homebrew, or set "
           "the ORT_DYLIB_PATH environment variable to point to the file.";
  }
  return "Please run scripts/bootstrap and rebuild, or set the ORT_DYLIB_PATH environment variable to point to "
         "the file.";
}

error::AppError other(std::string text) { return error::AppError::Other(std::move(text)); }

// Copies at most limit values as the 64-bit integers the session's inputs take. A shorter list is
// copied whole, so 700 values with limit 512 give 512, and 20 give 20.
std::vector<std::int64_t> widen(const std::vector<std::uint32_t>& values, std::size_t limit) {
  const std::size_t n = std::min(values.size(), limit);
  return std::vector<std::int64_t>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
}

// The library the binding opens: ORT_DYLIB_PATH as start-up left it, else the default name.
std::string runtime_library_path() {
  const char* preset = std::getenv("ORT_DYLIB_PATH");
  // A value that is not valid UTF-8 counts as unset, the same test check_ort_library makes, so the
  // check and the load agree on when the variable applies.
  if (preset != nullptr && common::is_valid_utf8(preset)) return preset;
  return std::string(platform::kHost.ort_library_names[0]);
}

// Opens the runtime library, then creates the session. A library that does not open and any
// exception thrown on the way give the same text; a failure the session reports is worded by the
// step it stopped at.
error::AppResult<ort::Session> build_session(const fs::path& model_path) {
  try {
    const std::string library = runtime_library_path();
    auto runtime = ort::Runtime::open(library);
    if (!runtime) {
      std::fprintf(stderr, "ONNX Runtime could not be opened (%s): %s\n", library.c_str(), runtime.error().c_str());
      return error::err(other(std::string(kInitFault)));
    }
    auto session = ort::Session::create(*runtime.value(), model_path, engine_session_options());
    if (!session) {
      const auto& e = session.error();
      std::string_view what;
      switch (e.step) {
        case ort::Session::Step::Options: what = "failed to create ONNX session: {}"; break;
        case ort::Session::Step::OptimizationLevel: what = "failed to set ONNX optimization level: {}"; break;
        case ort::Session::Step::ThreadCount: what = "failed to set ONNX thread count: {}"; break;
        case ort::Session::Step::Model: what = "failed to load ONNX model: {}"; break;
      }
      // The pattern is picked at run time, so fmt cannot check it while compiling: each text above
      // must keep exactly one placeholder.
      return error::err(other(fmt::format(fmt::runtime(what), e.text)));
    }
    return std::move(session).value();
  } catch (...) {
    return error::err(other(std::string(kInitFault)));
  }
}

}  // namespace

// Example with lengths {400, 10, 500, 450, 420} and 2048 tokens: sorted, the rows are 1, 0, 4, 3,
// 2. Row 3 still fits as the fourth, 4 x 450 = 1800, but row 2 would make 5 x 500 = 2500 and opens
// a new run. The result is {1, 0, 4, 3} and {2}.
std::vector<std::vector<std::size_t>> plan_passage_runs(const std::vector<std::size_t>& lengths,
                                                        std::size_t run_tokens) {
  std::vector<std::size_t> order(lengths.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The stable sort keeps rows of equal length in call order, so the same lengths are grouped the
  // same way each time.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lengths[a] < lengths[b]; });
  std::vector<std::vector<std::size_t>> runs;
  for (const std::size_t row : order) {
    // Sorted, so this row is the longest of its run: the run's padded size with it.
    const bool fits = !runs.empty() && (runs.back().size() + 1) * lengths[row] <= run_tokens;
    if (!fits) runs.emplace_back();
    runs.back().push_back(row);
  }
  return runs;
}

ort::SessionOptions engine_session_options() {
  ort::SessionOptions options;
  options.optimization_level = kGraphOptimizationLevel;
  options.intra_op_threads = intra_op_thread_count(platform::available_parallelism());
  // Inferences are one at a time and the caller tokenizes between them: spinning threads would
  // take the CPUs from that work and from the rest of the program.
  options.allow_spinning = false;
  return options;
}

// For example, 2 available threads give 2, and 16 give 8.
int intra_op_thread_count(unsigned available_threads) {
  if (available_threads == 0) return 4;
  return static_cast<int>(std::min(available_threads, 8u));
}

error::AppResult<error::Unit> check_ort_library(platform::FileSystem& files,
                                                const std::function<const char*(const char*)>& getenv,
                                                const std::function<std::optional<fs::path>()>& locate) {
  // A preset that is not valid UTF-8 or whose status cannot be read is no failure by itself: the
  // search below still decides.
  if (const char* preset = getenv("ORT_DYLIB_PATH"); preset != nullptr && common::is_valid_utf8(preset)) {
    if (files.status(preset, true)) return error::Unit{};
  }
  if (locate ? locate() : locate_ort_dylib(files)) return error::Unit{};
  return error::err(
      other(fmt::format("ONNX Runtime library not found, AI semantic indexing is unavailable. {}", library_hint())));
}

error::AppResult<SharedEmbedder> load_embedder(const fs::path& model_path, const fs::path& tokenizer_path,
                                               platform::FileSystem& files) {
  // The session comes first, so when both files are unusable the caller sees the session's error
  // and the tokenizer is not read.
  auto session = build_session(model_path);
  if (!session) return error::err(std::move(session).error());
  auto tokenizer = Tokenizer::from_file(tokenizer_path, files);
  if (!tokenizer)
    return error::err(other(fmt::format("Failed to load tokenizer: {}", tokenizer_error_text(tokenizer.error()))));
  return SharedEmbedder(std::make_shared<ModelSession>(std::move(session).value()),
                        std::make_shared<const Tokenizer>(std::move(tokenizer).value()));
}

error::AppResult<SharedEmbedder> acquire_shared_embedder(const fs::path& model_path, const fs::path& tokenizer_path,
                                                         platform::FileSystem& files) {
  if (auto check = check_ort_library(files); !check) return error::err(std::move(check).error());
  // The lock is held through the whole load, so callers arriving together wait and then share one
  // engine instead of each loading the model. The library check above runs before it, and also
  // when an engine is already loaded.
  std::lock_guard lock(SHARED_EMBEDDER.mutex);
  if (SHARED_EMBEDDER.engine) return *SHARED_EMBEDDER.engine;
  auto loaded = load_embedder(model_path, tokenizer_path, files);
  if (!loaded) return loaded;
  SHARED_EMBEDDER.engine = loaded.value();
  return loaded;
}

error::AppResult<std::vector<float>> SharedEmbedder::infer(std::vector<std::int64_t>& ids,
                                                           std::vector<std::int64_t>& mask,
                                                           std::vector<std::int64_t>& type_ids, std::size_t rows,
                                                           std::size_t seq, std::string_view fault_text) const {
  // The names never change after loading, so reading them needs no lock.
  const auto& names = session_->session.input_names();
  std::vector<std::int64_t>* buffers[] = {&ids, &mask, &type_ids};
  std::vector<ort::Int64Input> inputs;
  const std::vector<std::int64_t> shape = {static_cast<std::int64_t>(rows), static_cast<std::int64_t>(seq)};
  // Tensors are matched to the model's inputs by position, not by name: ids, mask, type ids. A
  // model with two inputs gets only ids and mask, and inputs after the third get nothing. All
  // three buffers must hold rows x seq values.
  for (std::size_t i = 0; i < names.size() && i < 3; ++i) inputs.push_back({names[i].c_str(), shape, buffers[i]});
  try {
    // Only the run itself is serialized; the tensors were prepared before the lock. The guard sits
    // inside the try block, so the mutex is released on an exception too.
    std::lock_guard lock(session_->mutex);
    auto output = session_->session.run(inputs);
    if (!output) return error::err(other(std::move(output).error()));
    return std::move(output).value();
  } catch (...) {
    return error::err(other(std::string(fault_text)));
  }
}

error::AppResult<Embedding> SharedEmbedder::encode_text(std::string_view text) const {
  // The model has positions for 512 tokens: a longer query is embedded from its first 512, as
  // a passage is, and no more of it is tokenized than gives them.
  auto encoding = tokenizer_->encode_head(text, kPassageTokenLimit);
  if (!encoding)
    return error::err(other(fmt::format("Tokenizer encoding failed: {}", tokenizer_error_text(encoding.error()))));
  const std::size_t n = encoding.value().ids.size();
  auto ids = widen(encoding.value().ids, n);
  auto mask = widen(encoding.value().attention_mask, n);
  auto type_ids = widen(encoding.value().type_ids, n);
  // A single row needs no padding, so n is both the sequence length here and the number of tokens
  // averaged below.
  auto output = infer(ids, mask, type_ids, 1, n, kQueryFault);
  if (!output) return error::err(std::move(output).error());
  const auto& values = output.value();
  // More values than one vector means one vector per token, which must be averaged first. With n =
  // 1 the output is 384 values either way, and the mean of one token is that token, so the
  // shortcut gives the same direction.
  if (values.size() <= kVectorDim) return normalize(values);
  return normalize(mean_pool(values, n));
}

error::AppResult<std::vector<Embedding>> SharedEmbedder::encode_passage_batch(
    const std::vector<std::string>& texts) const {
  if (texts.empty()) return std::vector<Embedding>{};

  struct Row {
    std::vector<std::int64_t> ids, mask, type_ids;
  };
  std::vector<Row> rows;
  std::vector<std::size_t> lengths;
  rows.reserve(texts.size());
  for (const auto& text : texts) {
    std::string prefixed(kPassagePrefix);
    prefixed += text;
    auto encoding = tokenizer_->encode(prefixed, true);
    if (!encoding) {
      return error::err(
          other(fmt::format("Tokenizer batch encoding failed: {}", tokenizer_error_text(encoding.error()))));
    }
    const auto& e = encoding.value();
    // The cut comes after tokenizing the whole prefixed text, so the prefix uses up part of the
    // 512 tokens. The same limit on all three lists keeps them aligned.
    rows.push_back({widen(e.ids, kPassageTokenLimit), widen(e.attention_mask, kPassageTokenLimit),
                    widen(e.type_ids, kPassageTokenLimit)});
    lengths.push_back(rows.back().ids.size());
  }

  std::vector<Embedding> embeddings(rows.size());
  for (const auto& run : plan_passage_runs(lengths)) {
    const std::size_t batch = run.size();
    std::size_t seq = 0;
    for (const std::size_t r : run) seq = std::max(seq, lengths[r]);
    // Zeros are the padding, with mask 0 marking it as not text. Rows of 3 and 5 tokens give batch
    // 2, seq 5 and 10 entries: the first row fills 0 to 2 and leaves 3 and 4 zero, the second
    // starts at 5.
    std::vector<std::int64_t> ids(batch * seq, 0), mask(batch * seq, 0), type_ids(batch * seq, 0);
    for (std::size_t slot = 0; slot < batch; ++slot) {
      const Row& row = rows[run[slot]];
      const auto at = static_cast<std::ptrdiff_t>(slot * seq);
      std::copy(row.ids.begin(), row.ids.end(), ids.begin() + at);
      std::copy(row.mask.begin(), row.mask.end(), mask.begin() + at);
      std::copy(row.type_ids.begin(), row.type_ids.end(), type_ids.begin() + at);
    }

    auto output = infer(ids, mask, type_ids, batch, seq, kBatchFault);
    if (!output) return error::err(std::move(output).error());
    const std::span<const float> values = output.value();
    // The loop below slices up to this size, so a shorter output must be refused first. For 2 rows
    // of 5 tokens it is 2 x 5 x 384 = 3840 values.
    const std::size_t expected = batch * seq * kVectorDim;
    if (values.size() < expected) {
      return error::err(other(fmt::format("Model output size mismatch: {} < {} (batch={} max_seq={} dim={})",
                                          values.size(), expected, batch, seq, kVectorDim)));
    }
    for (std::size_t slot = 0; slot < batch; ++slot) {
      auto block = values.subspan(slot * seq * kVectorDim, seq * kVectorDim);
      // The row's own length, not seq, is passed on, so padding vectors stay out of the mean.
      // run[slot] is the row's place in the call, which undoes the ordering by length.
      embeddings[run[slot]] = normalize(mean_pool(block, lengths[run[slot]]));
    }
  }
  return embeddings;
}

}  // namespace vector_index
