// Pooling, normalisation and the engine's small rules, on known numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vector_index/embedder.h"
#include "vector_index/pooling.h"

namespace {

using namespace vector_index;

TEST(MeanPool, AveragesTokenRowsAndIgnoresWhatLiesBeyond) {
  // The rows lie one after another in a flat buffer, so column j of row i is at i * kVectorDim +
  // j.
  std::vector<float> values(3 * kVectorDim, 0.0f);
  for (std::size_t j = 0; j < kVectorDim; ++j) {
    values[j] = 1.0f;                     // row 0
    values[kVectorDim + j] = 3.0f;        // row 1
    values[2 * kVectorDim + j] = 100.0f;  // row 2, beyond n = 2
  }
  // One column differs from the rest of its row: (1 + 7) / 2 = 4 there against (1 + 3) / 2 = 2
  // elsewhere. Mixing up columns or rows would show in one of the two results.
  values[kVectorDim + 5] = 7.0f;
  const auto pooled = mean_pool(values, 2);
  ASSERT_EQ(pooled.size(), kVectorDim);
  EXPECT_FLOAT_EQ(pooled[0], 2.0f);
  EXPECT_FLOAT_EQ(pooled[5], 4.0f);
  // Index 383 requires kVectorDim to be at least 384; a smaller dimension would read past the end
  // of the result.
  EXPECT_FLOAT_EQ(pooled[383], 2.0f);
}

TEST(MeanPool, ValuesPastTheEndCountAsZero) {
  std::vector<float> values(kVectorDim + 2, 6.0f);  // one full row and two values of the second
  // The divisor stays at the two rows asked for, although the second is incomplete. The buffer
  // ends after column 1 of that row, so the mean drops from column 2 on.
  const auto pooled = mean_pool(values, 2);
  ASSERT_EQ(pooled.size(), kVectorDim);
  EXPECT_FLOAT_EQ(pooled[0], 6.0f);  // (6 + 6) / 2
  EXPECT_FLOAT_EQ(pooled[1], 6.0f);
  EXPECT_FLOAT_EQ(pooled[2], 3.0f);  // (6 + 0) / 2
  EXPECT_FLOAT_EQ(pooled[383], 3.0f);
}

TEST(Normalize, KnownVectorsAndTheNormFloor) {
  struct Case {
    const char* name;
    std::vector<float> in;
    std::vector<float> out;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The fourth case fixes the floor: 1e-9 comes out as 0.1, so the divisor was 1e-8 and not the
  // norm itself. The same floor turns the all-zero vector into 0 / 1e-8 = 0, where dividing by its
  // own norm would give NaN.
  const Case cases[] = {
      {"3-4-5", {3.0f, 4.0f}, {0.6f, 0.8f}},
      {"already unit", {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
      {"all zero stays zero", {0.0f, 0.0f}, {0.0f, 0.0f}},
      {"tiny norm divided by the floor", {1e-9f, 0.0f}, {0.1f, 0.0f}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = normalize(c.in);
    // This has to stop the test on a mismatch, because the loop below indexes `c.out` by the size
    // of `out`.
    ASSERT_EQ(out.size(), c.out.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.out[i], 1e-6f);
  }
  // A norm that is not a number also divides by the floor.
  const auto with_nan = normalize(std::vector<float>{nan, 1e-9f});
  // NaN stays in its own place and does not spread. Dividing by the NaN norm would make the second
  // value NaN too, while the floor gives 1e-9 / 1e-8 = 0.1.
  EXPECT_TRUE(std::isnan(with_nan[0]));
  EXPECT_NEAR(with_nan[1], 0.1f, 1e-6f);
}

TEST(EngineRules, IntraOpThreadsAreCappedAtEightAndFourWhenUnknown) {
  // An unknown count arrives as zero. One thread is kept as one, so the 4 does not act as a lower
  // bound.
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
  // A run costs its row count times its longest row, since shorter rows are padded to that length.
  // In the third case 3 x 20 = 60 just meets the budget, and the row of 25 would raise it to 4 x
  // 25 = 100, so it opens the next run. Equal lengths keep their order, which makes the plan
  // predictable.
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
  // The returned lookup answers for ORT_DYLIB_PATH alone and holds a pointer, not a copy, so
  // `existing` must stay alive while it is used.
  auto env = [](const char* value) {
    return [value](const char* name) -> const char* { return std::string(name) == "ORT_DYLIB_PATH" ? value : nullptr; };
  };
  // The two searches stand for a library found and not found, which keeps the outcome independent
  // of what is installed on the machine.
  auto found = [] { return std::optional<std::filesystem::path>("/somewhere/libonnxruntime.so.1"); };
  auto nothing = [] { return std::optional<std::filesystem::path>(); };

  EXPECT_TRUE(check_ort_library(env(existing.c_str()), nothing));
  // A variable that names a missing file does not end the check; the search still gets its turn,
  // just as when the variable is unset.
  EXPECT_TRUE(check_ort_library(env("/no/such/lib.so"), found));
  EXPECT_TRUE(check_ort_library(env(nullptr), found));
  const auto missing = check_ort_library(env("/no/such/lib.so"), nothing);
  ASSERT_FALSE(missing);
  // A result of 0 from a backward search that starts at 0 means the message opens with this
  // sentence; what follows it is left free.
  EXPECT_EQ(
      missing.error().to_string().rfind("ONNX Runtime library not found, AI semantic indexing is unavailable. ", 0),
      0u);
  EXPECT_NE(missing.error().to_string().find("ORT_DYLIB_PATH"), std::string::npos);
  // A value that is not valid UTF-8 must lead to the same kind of failure as a missing file.
  EXPECT_FALSE(check_ort_library(env("\xff\xfe"), nothing));
}

}  // namespace
