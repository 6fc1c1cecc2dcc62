/*
 * Reads the model file's size once and derives the loaded flag from it, so an empty file counts as
 * missing.
 */
#include "commands/classify/ai_model_status.h"

#include "common/text.h"
#include "vector_index/model_files.h"

namespace ai_classify {

ModelStatus ai_model_status(platform::FileSystem& files) {
  const auto dir = vector_index::get_model_dir();
  const auto size = vector_index::file_size_or_zero(dir / vector_index::kModelFileName, files);
  return {size != 0, common::path_text(dir), size};
}

}  // namespace ai_classify
