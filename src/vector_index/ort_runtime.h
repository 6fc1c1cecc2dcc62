// Where the ONNX Runtime shared library is: found at start-up, recorded in ORT_DYLIB_PATH.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/file_ops_fwd.h"

namespace vector_index {

// Folders searched for the library, in order: beside the executable, an install's
// lib/sorvanta beside its bin/, the bundle's Resources/onnxruntime and Resources, ./onnxruntime, the project's
// .deps/onnxruntime/lib (where scripts/bootstrap puts it, seen from the working folder and from the build folders),
// then the system's library folders.
std::vector<std::filesystem::path> ort_candidate_dirs(const std::optional<std::filesystem::path>& exe,
                                                      const std::optional<std::filesystem::path>& cwd);

// The first library file found in `dirs`, looked for through `files`, or nothing.
std::optional<std::filesystem::path> find_ort_library(const std::vector<std::filesystem::path>& dirs,
                                                      platform::FileSystem& files);

// The first library found in the known places, or nothing (with one line on stderr).
std::optional<std::filesystem::path> locate_ort_dylib(platform::FileSystem& files);

// Keeps a preset ORT_DYLIB_PATH (even one naming no file); otherwise sets it to what
// `locate_ort_dylib` finds, or leaves it unset. Called once at start-up.
void setup_ort_runtime(platform::FileSystem& files);

}  // namespace vector_index
