/*
 * Checks what start-up takes from its surroundings: the language named by the locale variables,
 * the saved list of index roots, and the place of the ONNX Runtime library on disk. The tests that
 * read or write the registry file share one path under the test home, so they remove its folder
 * before use and then compare the bytes on disk with the roots held in memory. The library tests
 * lay out temporary folder trees and hand the candidate folders of one call to the search done by
 * the next.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "services/index_registry.h"
#include "platform/locale.h"
#include "support/fault_fs.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "vector_index/ort_runtime.h"

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

using testsupport::ScopedEnv;

TEST(PreferredLanguage, LocaleNamesBecomeLanguageTags) {
  struct Case {
    const char* locale;
    std::optional<std::string> tag;
  };
  // The codeset after the dot and the modifier after the @ are dropped, and the underscore becomes
  // a hyphen: de_DE@euro gives de-DE. C, C.UTF-8, POSIX and the empty name stand for no language,
  // so they give no tag rather than a default one.
  const Case cases[] = {
      {"zh_CN.UTF-8", "zh-CN"},
      {"en_US.UTF-8", "en-US"},
      {"de_DE@euro", "de-DE"},
      {"ja_JP.eucJP", "ja-JP"},
      {"fr", "fr"},
      {"C", std::nullopt},
      {"C.UTF-8", std::nullopt},
      {"POSIX", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::locale_to_language_tag(c.locale), c.tag) << c.locale;
}

TEST(PreferredLanguage, VariablesInOrderOfPrecedence) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::optional<std::string> tag;
  };
  // LANGUAGE is a list parted by colons whose first entry counts, so ko_KR:en gives ko-KR. An
  // empty value is passed over as if unset, which lets LC_ALL answer in the second row. A variable
  // that is set but names no language still ends the search: with LC_ALL=C the German LANG is not
  // consulted.
  const Case cases[] = {
      {{{"LANGUAGE", "ko_KR:en"}, {"LANG", "de_DE.UTF-8"}}, "ko-KR"},
      {{{"LANGUAGE", ""}, {"LC_ALL", "es_ES.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "es-ES"},
      {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "ja-JP"},
      {{{"LANG", "zh_TW.UTF-8"}}, "zh-TW"},
      {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Answers from the row's map, so the process environment plays no part. Like the real getenv
    // it gives null for an absent name, and the returned pointer stays valid because the map
    // outlives the call.
    auto getenv = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(platform::preferred_language(getenv), c.tag);
  }
}

TEST(IndexRegistryFile, MissingOrDamagedFileGivesAnEmptyRegistry) {
  const fs::path file = commands::IndexRegistry::registry_path();
  ASSERT_EQ(file, testsupport::test_home() / ".sorvanta" / "index_roots.json");
  fs::remove_all(file.parent_path());
  EXPECT_TRUE(commands::IndexRegistry::load_from_disk().roots.empty());
  EXPECT_FALSE(fs::exists(file.parent_path())) << "loading creates nothing";

  // A damaged file is kept aside, so the next registration cannot destroy it.
  for (const char* text : {"{\"a\":1}", "[\"/a\", 3]", "[\"/a\"", "", "\"/a\"", "[\"/a\"] x"}) {
    // The rows are an object, an array with a number in it, an unclosed array, an empty file, a
    // bare string and an array with bytes after it. Nothing is salvaged: the valid "/a" in ["/a",
    // 3] is lost to memory as well. Clearing the folder makes sure that the .bad copy found below
    // comes from this row.
    fs::remove_all(file.parent_path());
    write_file(file, text);
    auto registry = commands::IndexRegistry::load_from_disk();
    EXPECT_TRUE(registry.roots.empty()) << text;
    EXPECT_TRUE(registry.loaded.empty());
    EXPECT_FALSE(fs::exists(file)) << text;
    // The suffix is appended to the full name, giving index_roots.json.bad, and the bytes are kept
    // exactly as they were.
    EXPECT_EQ(read_file(fs::path(file.string() + ".bad")), text);
  }
  // The order of the file is preserved, not sorted: /b stays before /a.
  write_file(file, "[\"/b\", \"/a\"]");
  EXPECT_EQ(commands::IndexRegistry::load_from_disk().roots, (std::vector<std::string>{"/b", "/a"}));
}

TEST(IndexRegistryFile, SavesAPrettyArrayWithoutTrailingNewline) {
  const fs::path file = commands::IndexRegistry::registry_path();
  fs::remove_all(file.parent_path());
  commands::IndexRegistry registry;
  registry.add_root("/Users/a/Docs");
  registry.add_root("/x/\"quoted\"");
  // A root that is already listed is not added twice, so three calls leave two entries.
  registry.add_root("/Users/a/Docs");
  EXPECT_EQ(read_file(file), "[\n  \"/Users/a/Docs\",\n  \"/x/\\\"quoted\\\"\"\n]");
  EXPECT_EQ(commands::IndexRegistry::load_from_disk().roots, registry.roots);
  registry.remove_root("/Users/a/Docs");
  registry.remove_root("/x/\"quoted\"");
  // Removing the last root writes an empty array; the file itself stays.
  EXPECT_EQ(read_file(file), "[]");
}

TEST(IndexRegistryFile, ASaveThatFailsAtAnyStepKeepsTheOldFileAndTheRootInMemory) {
  const fs::path file = commands::IndexRegistry::registry_path();
  fs::remove_all(file.parent_path());
  write_file(file, "[\n  \"/a\"\n]");
  for (const auto& c : testsupport::kReplaceFaults) {
    SCOPED_TRACE(c.what);
    // The fault is armed before the load, yet /a must still be read, so the failing calls are ones
    // that loading can do without.
    auto files = std::make_shared<testsupport::FaultFs>();
    files->fail_every(c.call, c.errnum);
    auto registry = commands::IndexRegistry::load_from_disk(files);
    registry.add_root("/b");
    // The root stays usable in memory although its save failed. As the old bytes survive, each
    // pass of the loop starts from the same file.
    EXPECT_EQ(registry.roots, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(read_file(file), "[\n  \"/a\"\n]");
  }
}

TEST(IndexRegistryFile, InstancesSharingAHomeKeepEachOthersRoots) {
  using Roots = std::vector<std::string>;
  const fs::path file = commands::IndexRegistry::registry_path();
  fs::remove_all(file.parent_path());
  auto first = commands::IndexRegistry::load_from_disk();  // two instances started together
  auto second = commands::IndexRegistry::load_from_disk();
  first.add_root("/a");
  // This instance loaded its list before /a was written. Saving that list with /b added would wipe
  // out /a, so the change has to be applied to what the file holds now.
  second.add_root("/b");
  EXPECT_EQ(commands::IndexRegistry::load_from_disk().roots, (Roots{"/a", "/b"}));
  EXPECT_EQ(second.roots, (Roots{"/a", "/b"})) << "the list in memory becomes the file's";
  // A removal follows the same rule: first has not seen /b yet, but must keep it in the file and
  // take it into memory.
  first.remove_root("/a");
  EXPECT_EQ(commands::IndexRegistry::load_from_disk().roots, Roots{"/b"});
  EXPECT_EQ(first.roots, Roots{"/b"});
}

TEST(IndexRegistryFile, WithoutHomeTheWorkingFolderHoldsIt) {
  // Without HOME the path is relative, so the place it names depends on the working directory of
  // the process.
  ScopedEnv no_home("HOME", nullptr);
  EXPECT_EQ(commands::IndexRegistry::registry_path(), fs::path(".") / ".sorvanta" / "index_roots.json");
}

TEST(OrtRuntime, PresetVariableIsKeptEvenWhenItNamesNoFile) {
  ScopedEnv preset("ORT_DYLIB_PATH", "/nowhere/libonnxruntime.so.1");
  vector_index::setup_ort_runtime();
  EXPECT_STREQ(std::getenv("ORT_DYLIB_PATH"), "/nowhere/libonnxruntime.so.1");
}

// The program and the library as a bundle and an install into a prefix lay them out.
TEST(OrtRuntime, FindsTheLibraryInTheResourceFolder) {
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
    // This folder is empty and unrelated to the prefix, so a hit can only come from the position
    // of the executable: from bin/sorvanta, for example, one level up and down into lib/sorvanta.
    TempDir cwd;
    auto found = vector_index::find_ort_library(vector_index::ort_candidate_dirs(exe, cwd.path()));
    ASSERT_TRUE(found) << library;
    EXPECT_EQ(*found, lib);
  }
}

TEST(OrtRuntime, BesideTheExecutableComesFirst) {
  TempDir root;
  const fs::path exe = root.path() / "build" / "sorvanta";
  // Both places hold a library, so only the order of the candidates decides which one is returned.
  write_file(root.path() / "build" / "libonnxruntime.so.1", "");
  write_file(root.path() / ".deps" / "onnxruntime" / "lib" / "libonnxruntime.so.1", "");
  auto found = vector_index::find_ort_library(vector_index::ort_candidate_dirs(exe, std::nullopt));
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, root.path() / "build" / "libonnxruntime.so.1");
}

TEST(OrtRuntime, BootstrapFolderIsSearchedFromTheBuildFolders) {
  const fs::path root = "/src/sorvanta";
  // The first program lies one folder below the root and the second two, so the candidates must
  // reach up by both distances. Only the list is examined, so none of these folders has to exist.
  for (const fs::path& exe : {root / "build" / "x", root / "build" / "asan" / "x"}) {
    const auto dirs = vector_index::ort_candidate_dirs(exe, std::nullopt);
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), root / ".deps" / "onnxruntime" / "lib"), dirs.end()) << exe;
  }
}
