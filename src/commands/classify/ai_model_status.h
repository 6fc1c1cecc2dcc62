// Command `ai_model_status` (async; runs on the blocking pool, since it reads the disk): whether
// the model file is there and how large it is.
#pragma once

#include <cstdint>
#include <string>

#include "common/json_record.h"
#include "platform/file_ops_fwd.h"

namespace ai_classify {

struct ModelStatus {
  bool loaded = false;           // model.onnx has a size other than 0
  std::string model_path;        // the model folder, invalid UTF-8 replaced
  std::uint64_t model_size = 0;  // 0 when missing
};

// Reads the model file's size through `files`; never fails. Any thread.
ModelStatus ai_model_status(platform::FileSystem& files);

}  // namespace ai_classify

template <>
struct common::JsonRecord<ai_classify::ModelStatus> {
  using R = ai_classify::ModelStatus;
  static constexpr std::string_view name = "struct ModelStatus";
  static constexpr auto fields = std::tuple{required("loaded", &R::loaded), required("model_path", &R::model_path),
                                            required("model_size", &R::model_size)};
};
