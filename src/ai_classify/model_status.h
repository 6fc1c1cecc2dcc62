// The answer of `ai_model_status`: whether the model file is there and how large it is.
#pragma once

#include <cstdint>
#include <string>

#include "common/json.h"

namespace ai_classify {

struct ModelStatus {
  bool loaded = false;          // model.onnx has a size other than 0
  std::string model_path;       // the model folder, invalid UTF-8 replaced
  std::uint64_t model_size = 0;  // 0 when missing
};

void to_json(common::Json& j, const ModelStatus& status);

// Reads the model file's size; never fails. Any thread.
ModelStatus get_model_status();

}  // namespace ai_classify
