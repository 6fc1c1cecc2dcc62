#include "ai_classify/model_status.h"

#include "common/text.h"
#include "vector_index/model_files.h"

namespace ai_classify {

void to_json(common::Json& j, const ModelStatus& status) {
  j = common::Json::object();
  j["loaded"] = status.loaded;
  j["model_path"] = status.model_path;
  j["model_size"] = status.model_size;
}

ModelStatus get_model_status() {
  const auto dir = vector_index::get_model_dir();
  const auto size = vector_index::file_size_or_zero(dir / vector_index::kModelFileName);
  return {size != 0, common::path_text(dir), size};
}

}  // namespace ai_classify
