// ONNX Runtime through its C API, from a shared library opened at run time (never linked).
#pragma once

#include <onnxruntime_c_api.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "error/result.h"

namespace vector_index::ort {

// Owner of a dlopen handle; closes it at the end of its scope.
class DlHandle {
 public:
  DlHandle() = default;
  explicit DlHandle(void* handle) : handle_(handle) {}
  DlHandle(DlHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  DlHandle& operator=(DlHandle&& other) noexcept;
  DlHandle(const DlHandle&) = delete;
  DlHandle& operator=(const DlHandle&) = delete;
  ~DlHandle();

  void* get() const { return handle_; }
  // Gives up ownership: the library stays open for the rest of the process.
  void* release() { return std::exchange(handle_, nullptr); }

 private:
  void* handle_ = nullptr;
};

// Owner of one ONNX Runtime object, released through the API's matching Release function.
template <class T>
class Owned {
 public:
  using ReleaseFn = void(ORT_API_CALL*)(T*);

  Owned() = default;
  Owned(T* ptr, ReleaseFn release) : ptr_(ptr), release_(release) {}
  Owned(Owned&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)), release_(other.release_) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      reset();
      ptr_ = std::exchange(other.ptr_, nullptr);
      release_ = other.release_;
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  T* get() const { return ptr_; }
  void reset() {
    if (ptr_ != nullptr && release_ != nullptr) release_(ptr_);
    ptr_ = nullptr;
  }

 private:
  T* ptr_ = nullptr;
  ReleaseFn release_ = nullptr;
};

// The opened library, its API table and the process's one ONNX Runtime environment.
// Loaded once per library path and kept for the life of the process: the runtime's own
// threads and statics may outlive any owner we could give it.
class Runtime {
 public:
  // The runtime in the library at `path` (opened on first use). Fails when the library
  // cannot be opened, lacks `OrtGetApiBase`, or does not offer this build's API version;
  // the text says which (dlerror's words). Safe from any thread.
  static error::Result<const Runtime*, std::string> open(const std::string& path);

  const OrtApi& api() const { return *api_; }

  // The environment, created on first use; the runtime's error text when that fails.
  error::Result<OrtEnv*, std::string> env() const;

  // The error text of `status`, which is released. Null means success: empty text.
  std::string take_message(OrtStatus* status) const;

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

 private:
  Runtime(DlHandle library, const OrtApi* api) : library_(std::move(library)), api_(api) {}

  DlHandle library_;
  const OrtApi* api_;
  mutable std::mutex env_mutex_;
  mutable Owned<OrtEnv> env_;
};

// One input tensor of 64-bit integers: its name, its shape and its values (borrowed; must
// outlive the run).
struct Int64Input {
  const char* name;
  std::vector<std::int64_t> shape;
  std::vector<std::int64_t>* values;
};

// How a session runs: ONNX Runtime's graph optimisation level, its intra-op thread count, and
// whether those threads spin while waiting for work (faster hand-offs between operators, at
// the price of busy CPUs between runs).
struct SessionOptions {
  int optimization_level = 3;
  int intra_op_threads = 1;
  bool allow_spinning = true;
};

// A loaded model. Not thread-safe by itself: the caller serialises `run`.
class Session {
 public:
  // Builds a session from the model file with the options given; each step's failure is
  // reported through `fail(step, runtime text)`, the step being one of the Step values.
  enum class Step { Options, OptimizationLevel, ThreadCount, Model };
  struct BuildError {
    Step step;
    std::string text;
  };
  static error::Result<Session, BuildError> create(const Runtime& runtime, const std::filesystem::path& model,
                                                   const SessionOptions& options);

  // Input names in the model's order.
  const std::vector<std::string>& input_names() const { return input_names_; }

  // Runs the model with `inputs` and copies output 0 as 32-bit floats. Errors are the
  // runtime's texts, unchanged.
  error::Result<std::vector<float>, std::string> run(const std::vector<Int64Input>& inputs);

  Session(Session&&) noexcept = default;
  Session& operator=(Session&&) noexcept = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

 private:
  Session() = default;

  const Runtime* runtime_ = nullptr;
  Owned<OrtSession> session_;
  Owned<OrtMemoryInfo> memory_;
  std::vector<std::string> input_names_;
  std::string output_name_;
};

}  // namespace vector_index::ort
