// Where the model files live and when they count as present.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/file_ops_fwd.h"

namespace vector_index {

inline constexpr std::string_view kModelFileName = "model.onnx";
inline constexpr std::string_view kTokenizerFileName = "tokenizer.json";
inline constexpr std::string_view kPartialSuffix = ".partial";
inline constexpr std::uint64_t kModelSizeFloor = 10'485'760;   // 10 MiB
inline constexpr std::uint64_t kTokenizerSizeFloor = 102'400;  // 100 KiB
// Ceilings of a download, far above the real files (model.onnx about 470 MB, tokenizer.json
// about 17 MB): a server that announces or sends more is refused before it fills the disk.
// The tokenizer's is the most its reader accepts.
inline constexpr std::uint64_t kModelSizeCeiling = 4ULL << 30;       // 4 GiB
inline constexpr std::uint64_t kTokenizerSizeCeiling = 64ULL << 20;  // 64 MiB

struct ModelFileStatus {
  bool model_downloaded = false;      // model.onnx holds at least 10 MiB
  bool tokenizer_downloaded = false;  // tokenizer.json holds at least 100 KiB
  std::uint64_t model_size = 0;       // 0 when missing or unreadable
  std::uint64_t tokenizer_size = 0;
};

// ~/.sorvanta/models/multilingual-e5-small, the home folder being HOME, else USERPROFILE,
// else /tmp. Nothing is created. Any thread.
std::filesystem::path get_model_dir();

// The size of a regular file, read through `files`; 0 when it is missing or unreadable.
std::uint64_t file_size_or_zero(const std::filesystem::path& path, platform::FileSystem& files);

// Reads the two files' sizes in the model folder through `files`; never fails. Any thread.
ModelFileStatus get_model_status(platform::FileSystem& files);

}  // namespace vector_index
