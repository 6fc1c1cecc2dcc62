/*
 * Loads the ONNX Runtime library on demand, builds sessions from model files and runs them on
 * int64 tensors to get float vectors. Runtime::open gives one cached Runtime per path,
 * Session::create uses its API table and shared environment to load a model, and Session::run
 * feeds named inputs and copies out the first output. A non-null OrtStatus means failure and goes
 * through take_message, which frees it and returns its text. Objects the C API creates are paired
 * with their release function in Owned, so early returns free them too.
 */
#include "vector_index/ort_api.h"

#include <dlfcn.h>

#include <map>

#include <fmt/format.h>

namespace vector_index::ort {

DlHandle& DlHandle::operator=(DlHandle&& other) noexcept {
  // Without this check a self-move would close the library and then keep the closed handle.
  if (this != &other) {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

DlHandle::~DlHandle() {
  if (handle_ != nullptr) dlclose(handle_);
}

namespace {

std::string last_dl_error(std::string_view fallback) {
  // dlerror clears its pending message when read, so a second call would return null; the text is
  // copied here at once.
  const char* text = dlerror();
  return text != nullptr ? std::string(text) : std::string(fallback);
}

// Runtimes by library path. Never destroyed, like the runtimes themselves.
struct RuntimeCache {
  // Guards by_path and stays locked through a whole load, so threads asking for the same path load
  // it once.
  std::mutex mutex;
  std::map<std::string, const Runtime*> by_path;
};
RuntimeCache& runtime_cache() {
  static auto* cache = new RuntimeCache;
  return *cache;
}

}  // namespace

error::Result<const Runtime*, std::string> Runtime::open(const std::string& path) {
  auto& cache = runtime_cache();
  std::lock_guard lock(cache.mutex);
  // The key is the path as spelled, so two spellings of one file get separate Runtimes. Failures
  // are not stored, and a later call tries again.
  if (auto it = cache.by_path.find(path); it != cache.by_path.end()) return it->second;

  // Drops any older error, so the messages below belong to this load.
  dlerror();
  // RTLD_NOW makes unresolved symbols fail here, not at a later call; RTLD_LOCAL keeps the
  // library's symbols out of the lookup for other libraries.
  DlHandle library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (library.get() == nullptr) return error::err(last_dl_error("cannot open the library"));
  using GetApiBase = const OrtApiBase*(ORT_API_CALL*)();
  auto get_api_base = reinterpret_cast<GetApiBase>(dlsym(library.get(), "OrtGetApiBase"));
  if (get_api_base == nullptr) return error::err(last_dl_error("OrtGetApiBase is missing"));
  const OrtApiBase* base = get_api_base();
  // GetApi returns null when the library does not support the API version these headers were built
  // for.
  const OrtApi* api = base != nullptr ? base->GetApi(ORT_API_VERSION) : nullptr;
  if (api == nullptr) {
    return error::err(fmt::format("the library {} does not offer API version {}",
                                  base != nullptr ? base->GetVersionString() : "(unknown)", ORT_API_VERSION));
  }
  // The Runtime takes over the handle because api points into the library. On the error returns
  // above, the handle is still local and the library is closed.
  const Runtime* runtime = new Runtime(std::move(library), api);
  cache.by_path.emplace(path, runtime);
  return runtime;
}

error::Result<OrtEnv*, std::string> Runtime::env() const {
  std::lock_guard lock(env_mutex_);
  // Created on first use and then shared by all sessions of this Runtime. A failed creation leaves
  // env_ empty, so the next call tries again.
  if (env_.get() == nullptr) {
    OrtEnv* env = nullptr;
    if (OrtStatus* status = api_->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "sorvanta", &env)) {
      return error::err(take_message(status));
    }
    env_ = Owned<OrtEnv>(env, api_->ReleaseEnv);
  }
  return env_.get();
}

std::string Runtime::take_message(OrtStatus* status) const {
  if (status == nullptr) return {};
  // The text belongs to the status, so it is copied before the release.
  std::string text = api_->GetErrorMessage(status);
  api_->ReleaseStatus(status);
  return text;
}

namespace {

// Reads the names the session lists through `get` (input or output names).
template <class Getter>
error::Result<std::vector<std::string>, std::string> read_names(const Runtime& rt, const OrtSession* session,
                                                                std::size_t count, Getter get) {
  const OrtApi& api = rt.api();
  OrtAllocator* allocator = nullptr;
  if (OrtStatus* st = api.GetAllocatorWithDefaultOptions(&allocator)) return error::err(rt.take_message(st));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    char* name = nullptr;
    if (OrtStatus* st = get(session, i, allocator, &name)) return error::err(rt.take_message(st));
    names.emplace_back(name);
    // The name came from the allocator and is freed once copied. AllocatorFree returns a status as
    // well; take_message releases it and its text is dropped.
    rt.take_message(api.AllocatorFree(allocator, name));
  }
  return names;
}

}  // namespace

error::Result<Session, Session::BuildError> Session::create(const Runtime& rt, const std::filesystem::path& model,
                                                            const SessionOptions& settings) {
  const OrtApi& api = rt.api();
  // Tags each error with the stage that failed. An environment failure counts as Options, and a
  // rejected spinning setting as ThreadCount.
  auto fail = [](Step step, std::string text) { return error::err(BuildError{step, std::move(text)}); };

  auto env = rt.env();
  if (!env) return fail(Step::Options, env.error());
  OrtSessionOptions* raw_options = nullptr;
  if (OrtStatus* st = api.CreateSessionOptions(&raw_options)) return fail(Step::Options, rt.take_message(st));
  Owned<OrtSessionOptions> options(raw_options, api.ReleaseSessionOptions);
  if (OrtStatus* st = api.SetSessionGraphOptimizationLevel(
          options.get(), static_cast<GraphOptimizationLevel>(settings.optimization_level))) {
    return fail(Step::OptimizationLevel, rt.take_message(st));
  }
  if (OrtStatus* st = api.SetIntraOpNumThreads(options.get(), settings.intra_op_threads)) {
    return fail(Step::ThreadCount, rt.take_message(st));
  }
  if (OrtStatus* st = api.AddSessionConfigEntry(options.get(), "session.intra_op.allow_spinning",
                                                settings.allow_spinning ? "1" : "0")) {
    return fail(Step::ThreadCount, rt.take_message(st));
  }

  Session session;
  session.runtime_ = &rt;
  OrtSession* raw_session = nullptr;
  if (OrtStatus* st = api.CreateSession(env.value(), model.c_str(), options.get(), &raw_session)) {
    return fail(Step::Model, rt.take_message(st));
  }
  // From here on the local session owns the handle, so a later failure releases it.
  session.session_ = Owned<OrtSession>(raw_session, api.ReleaseSession);

  std::size_t input_count = 0;
  std::size_t output_count = 0;
  if (OrtStatus* st = api.SessionGetInputCount(raw_session, &input_count))
    return fail(Step::Model, rt.take_message(st));
  if (OrtStatus* st = api.SessionGetOutputCount(raw_session, &output_count)) {
    return fail(Step::Model, rt.take_message(st));
  }
  // Guards the read of output 0 and the front() call below. Further outputs are ignored.
  if (output_count == 0) return fail(Step::Model, "the model has no outputs");
  auto inputs = read_names(rt, raw_session, input_count, api.SessionGetInputName);
  if (!inputs) return fail(Step::Model, inputs.error());
  auto outputs = read_names(rt, raw_session, 1, api.SessionGetOutputName);
  if (!outputs) return fail(Step::Model, outputs.error());
  session.input_names_ = std::move(inputs).value();
  session.output_name_ = std::move(outputs.value().front());

  OrtMemoryInfo* memory = nullptr;
  // Describes ordinary CPU memory; run uses it to wrap the callers' buffers as tensors.
  if (OrtStatus* st = api.CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory)) {
    return fail(Step::Model, rt.take_message(st));
  }
  session.memory_ = Owned<OrtMemoryInfo>(memory, api.ReleaseMemoryInfo);
  return session;
}

error::Result<std::vector<float>, std::string> Session::run(const std::vector<Int64Input>& inputs) {
  const OrtApi& api = runtime_->api();
  // Owns the input tensors until run returns; value_ptrs and names only borrow, and entry i of
  // each describes the same input.
  std::vector<Owned<OrtValue>> values;
  std::vector<const OrtValue*> value_ptrs;
  std::vector<const char*> names;
  for (const auto& input : inputs) {
    OrtValue* value = nullptr;
    // The tensor refers to the caller's buffer without copying it, so the values must stay alive
    // and unchanged until Run is done. The length is in bytes: 128 values give 1024.
    if (OrtStatus* st = api.CreateTensorWithDataAsOrtValue(
            memory_.get(), input.values->data(), input.values->size() * sizeof(std::int64_t), input.shape.data(),
            input.shape.size(), ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64, &value)) {
      return error::err(runtime_->take_message(st));
    }
    values.emplace_back(value, api.ReleaseValue);
    value_ptrs.push_back(value);
    names.push_back(input.name);
  }

  const char* output_name = output_name_.c_str();
  OrtValue* raw_output = nullptr;
  // Null run options mean the defaults, and a null raw_output makes the runtime allocate the
  // result. Inputs are matched by name, so their order is free.
  if (OrtStatus* st = api.Run(session_.get(), nullptr, names.data(), value_ptrs.data(), value_ptrs.size(), &output_name,
                              1, &raw_output)) {
    return error::err(runtime_->take_message(st));
  }
  Owned<OrtValue> output(raw_output, api.ReleaseValue);

  OrtTensorTypeAndShapeInfo* raw_info = nullptr;
  if (OrtStatus* st = api.GetTensorTypeAndShape(output.get(), &raw_info)) {
    return error::err(runtime_->take_message(st));
  }
  Owned<OrtTensorTypeAndShapeInfo> info(raw_info, api.ReleaseTensorTypeAndShapeInfo);
  ONNXTensorElementDataType type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
  if (OrtStatus* st = api.GetTensorElementType(info.get(), &type)) return error::err(runtime_->take_message(st));
  // The data is read as float below, so any other element type, such as float16, must stop here or
  // its bytes would be misread.
  if (type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) {
    return error::err(
        fmt::format("output {} is not a 32-bit float tensor (element type {})", output_name_, static_cast<int>(type)));
  }
  std::size_t count = 0;
  // The count is the product of all dimensions: a 1 x 8 x 384 output gives 3072 floats in one flat
  // vector, without its shape.
  if (OrtStatus* st = api.GetTensorShapeElementCount(info.get(), &count)) {
    return error::err(runtime_->take_message(st));
  }
  void* data = nullptr;
  if (OrtStatus* st = api.GetTensorMutableData(output.get(), &data)) return error::err(runtime_->take_message(st));
  const float* first = static_cast<const float*>(data);
  // Copied because the data belongs to output, which is released on return.
  return std::vector<float>(first, first + count);
}

}  // namespace vector_index::ort
