/*
 * Checks how the ONNX Runtime library is located. ort_candidate_dirs turns the program's path and
 * an optional working folder into an ordered list of folders, and find_ort_library takes that list
 * and returns the library from the earliest folder that has it. setup_ort_runtime must leave a
 * variable alone that is already set. The layouts are made of empty files in temporary folders, so
 * presence and order decide, not content.
 */
#include "vector_index/ort_runtime.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::write_file;

TEST(OrtRuntime, PresetVariableIsKeptEvenWhenItNamesNoFile) {
  ScopedEnv preset("ORT_DYLIB_PATH", "/nowhere/libonnxruntime.so.1");
  vector_index::setup_ort_runtime(platform::host_file_system());
  EXPECT_STREQ(std::getenv("ORT_DYLIB_PATH"), "/nowhere/libonnxruntime.so.1");
}

// The program and the library as a bundle and an install into a prefix lay them out.
TEST(OrtRuntime, FindsTheLibraryInTheResourceFolder) {
  // Each pair gives the program and the library relative to one prefix; the folder to search has
  // to be derived from the program's place alone.
  const std::pair<const char*, const char*> layouts[] = {
      {"MacOS/sorvanta", "Resources/onnxruntime/libonnxruntime.so.1"},
      {"bin/sorvanta", "lib/sorvanta/libonnxruntime.so.1"},
  };
  for (const auto& [program, library] : layouts) {
    TempDir prefix;
    const fs::path exe = prefix.path() / program;
    const fs::path lib = prefix.path() / library;
    write_file(exe, "");
    write_file(lib, "");
    // An empty working folder, so that a match can come only from the program's side of the
    // prefix.
    TempDir cwd;
    auto found = vector_index::find_ort_library(vector_index::ort_candidate_dirs(exe, cwd.path()),
                                                platform::host_file_system());
    ASSERT_TRUE(found) << library;
    EXPECT_EQ(*found, lib);
  }
}

TEST(OrtRuntime, BesideTheExecutableComesFirst) {
  TempDir root;
  const fs::path exe = root.path() / "build" / "sorvanta";
  // Both copies exist, and the one under .deps lies in a folder that is searched from build/ too,
  // so the result depends on the order of the candidates.
  write_file(root.path() / "build" / "libonnxruntime.so.1", "");
  write_file(root.path() / ".deps" / "onnxruntime" / "lib" / "libonnxruntime.so.1", "");
  auto found = vector_index::find_ort_library(vector_index::ort_candidate_dirs(exe, std::nullopt),
                                              platform::host_file_system());
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, root.path() / "build" / "libonnxruntime.so.1");
}

TEST(OrtRuntime, BootstrapFolderIsSearchedFromTheBuildFolders) {
  const fs::path root = "/src/sorvanta";
  // The second program sits one level deeper, so the search has to climb both one and two folders
  // up to reach the root. No files are made here: the list names candidates whether or not they
  // exist.
  for (const fs::path& exe : {root / "build" / "x", root / "build" / "asan" / "x"}) {
    const auto dirs = vector_index::ort_candidate_dirs(exe, std::nullopt);
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), root / ".deps" / "onnxruntime" / "lib"), dirs.end()) << exe;
  }
}
