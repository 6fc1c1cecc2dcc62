// The engine's small rules.
#include "vector_index/embedder.h"

#include <gtest/gtest.h>

namespace {

using namespace vector_index;

TEST(EngineRules, IntraOpThreadsAreCappedAtEightAndFourWhenUnknown) {
  // Zero stands for a count that could not be determined and gives 4. A known count of 1 stays 1,
  // so 4 is a fallback and not a minimum.
  EXPECT_EQ(intra_op_thread_count(0), 4);
  EXPECT_EQ(intra_op_thread_count(1), 1);
  EXPECT_EQ(intra_op_thread_count(8), 8);
  EXPECT_EQ(intra_op_thread_count(64), 8);
}

TEST(EngineRules, PassageRunsAreOrderedByLengthAndBoundedInPaddedTokens) {
  struct Case {
    const char* name;
    std::vector<std::size_t> lengths;
    std::size_t budget;
    std::vector<std::vector<std::size_t>> runs;
  };
  // The inner lists hold indexes into `lengths`, shortest row first. With a budget of 60, rows 0,
  // 3 and 2 cost 3 x 20 = 60 and still fit; adding row 4 would cost 4 x 25 = 100, so a new run
  // starts, and rows 4 and 1 cost 2 x 30 = 60.
  const Case cases[] = {
      {"one run when it fits", {5, 3, 4}, 100, {{1, 2, 0}}},
      {"equal lengths keep the call order", {4, 4, 2, 4}, 100, {{2, 0, 1, 3}}},
      {"cut where rows x longest would pass the budget", {10, 30, 20, 10, 25}, 60, {{0, 3, 2}, {4, 1}}},
      {"a row longer than the budget runs alone", {512, 3, 600}, 100, {{1}, {0}, {2}}},
      {"nothing to run", {}, 100, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plan_passage_runs(c.lengths, c.budget), c.runs);
  }
}

TEST(EngineRules, LibraryCheckUsesTheVariableThenTheSearch) {
  const std::string existing = SORVANTA_SOURCE_DIR "/CMakeLists.txt";
  auto env = [](const char* value) {
    return [value](const char* name) -> const char* { return std::string(name) == "ORT_DYLIB_PATH" ? value : nullptr; };
  };
  auto found = [] { return std::optional<std::filesystem::path>("/somewhere/libonnxruntime.so.1"); };
  auto nothing = [] { return std::optional<std::filesystem::path>(); };

  // CMakeLists.txt is no library, yet it passes: the check asks whether the named file exists and
  // does not load it.
  EXPECT_TRUE(check_ort_library(platform::host_file_system(), env(existing.c_str()), nothing));
  EXPECT_TRUE(check_ort_library(platform::host_file_system(), env("/no/such/lib.so"), found));
  EXPECT_TRUE(check_ort_library(platform::host_file_system(), env(nullptr), found));
  const auto missing = check_ort_library(platform::host_file_system(), env("/no/such/lib.so"), nothing);
  ASSERT_FALSE(missing);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // message begins with this text.
  EXPECT_EQ(
      missing.error().to_string().rfind("ONNX Runtime library not found, AI semantic indexing is unavailable. ", 0),
      0u);
  EXPECT_NE(missing.error().to_string().find("ORT_DYLIB_PATH"), std::string::npos);
  // These bytes are not valid UTF-8. Such a value must end in the ordinary error when the search
  // finds nothing either.
  EXPECT_FALSE(check_ort_library(platform::host_file_system(), env("\xff\xfe"), nothing));
}

}  // namespace
