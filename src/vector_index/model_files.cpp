/*
 * Resolves the model folder from the environment and judges by size alone whether the two model
 * files are present. Each get_model_status call resolves the folder again, so a changed HOME takes
 * effect at once.
 */
#include "vector_index/model_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

#include "platform/file_ops.h"

namespace vector_index {

namespace fs = std::filesystem;

fs::path get_model_dir() {
  fs::path home = "/tmp";
  if (const char* h = std::getenv("HOME")) {
    home = h;
  } else if (const char* p = std::getenv("USERPROFILE")) {
    home = p;
  }
  return home / ".sorvanta" / "models" / "multilingual-e5-small";
}

std::uint64_t file_size_or_zero(const fs::path& path, platform::FileSystem& files) {
  const auto st = files.status(path, true);
  // A directory or other non-regular file counts as 0, so it cannot reach a floor.
  return st && S_ISREG(st->st_mode) ? static_cast<std::uint64_t>(st->st_size) : 0;
}

ModelFileStatus get_model_status(platform::FileSystem& files) {
  const fs::path dir = get_model_dir();
  ModelFileStatus status;
  status.model_size = file_size_or_zero(dir / kModelFileName, files);
  status.tokenizer_size = file_size_or_zero(dir / kTokenizerFileName, files);
  // Floors are inclusive: 10,485,760 bytes count as present.
  status.model_downloaded = status.model_size >= kModelSizeFloor;
  status.tokenizer_downloaded = status.tokenizer_size >= kTokenizerSizeFloor;
  return status;
}

}  // namespace vector_index
