/*
 * Settles where the ONNX Runtime library is loaded from by leaving its path in the process
 * environment. A usable preset ends the work at once; otherwise the executable's path and the
 * working folder are turned into an ordered folder list, and the first folder holding a known
 * library name wins. Building the list touches no disk; only the probing does.
 */
#include "vector_index/ort_runtime.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "common/text.h"
#include "platform/executable.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace vector_index {

namespace fs = std::filesystem;

std::vector<fs::path> ort_candidate_dirs(const std::optional<fs::path>& exe, const std::optional<fs::path>& cwd) {
  std::vector<fs::path> dirs;
  if (exe) {
    const fs::path exe_dir = exe->parent_path();
    dirs.push_back(exe_dir);
    // The root folder is its own parent, so the comparison keeps an executable sitting in / from
    // adding these.
    if (exe_dir.has_parent_path() && exe_dir.parent_path() != exe_dir) {
      dirs.push_back(exe_dir.parent_path() / platform::kInstalledResourceDir);
      dirs.push_back(exe_dir.parent_path() / "Resources" / "onnxruntime");
      dirs.push_back(exe_dir.parent_path() / "Resources");
      dirs.push_back(exe_dir.parent_path() / ".deps" / "onnxruntime" / "lib");
      // One level higher, for nested build folders: /p/build/bin/tool gives
      // /p/.deps/onnxruntime/lib.
      dirs.push_back(exe_dir.parent_path().parent_path() / ".deps" / "onnxruntime" / "lib");
    }
  }
  if (cwd) {
    dirs.push_back(*cwd / "onnxruntime");
    dirs.push_back(*cwd / ".deps" / "onnxruntime" / "lib");
  }
  dirs.emplace_back("/usr/local/opt/onnxruntime/lib");
  dirs.emplace_back("/opt/homebrew/opt/onnxruntime/lib");
  dirs.emplace_back("/usr/local/lib");
  dirs.emplace_back("/usr/lib/x86_64-linux-gnu");
  return dirs;
}

std::optional<fs::path> find_ort_library(const std::vector<fs::path>& dirs, platform::FileSystem& files) {
  for (const auto& dir : dirs) {
    // Every name is tried in one folder before the next, so folder order outranks name order.
    for (const auto name : platform::kHost.ort_library_names) {
      const fs::path candidate = dir / name;
      if (files.status(candidate, true)) return candidate;
    }
  }
  return std::nullopt;
}

std::optional<fs::path> locate_ort_dylib(platform::FileSystem& files) {
  const std::optional<fs::path> exe = platform::executable_path();
  std::error_code ec;
  std::optional<fs::path> cwd;
  // The error_code form does not throw; an unreadable working folder only drops its two
  // candidates.
  if (auto p = fs::current_path(ec); !ec) cwd = p;
  auto found = find_ort_library(ort_candidate_dirs(exe, cwd), files);
  if (!found) {
    std::fprintf(stderr, "%s not found; run scripts/bootstrap and rebuild, or set ORT_DYLIB_PATH\n",
                 std::string(platform::kHost.ort_library_names[0]).c_str());
  }
  return found;
}

void setup_ort_runtime(platform::FileSystem& files) {
  if (const char* preset = std::getenv("ORT_DYLIB_PATH"); preset && common::is_valid_utf8(preset)) return;
  // Overwriting (1) matters: a preset that is not valid UTF-8 is still set here and would
  // otherwise stay.
  if (auto found = locate_ort_dylib(files)) setenv("ORT_DYLIB_PATH", found->c_str(), 1);
}

}  // namespace vector_index
