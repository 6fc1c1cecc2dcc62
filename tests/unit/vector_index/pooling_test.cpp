// Pooling and normalisation, on known numbers.
#include "vector_index/pooling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace vector_index;

TEST(MeanPool, AveragesTokenRowsAndIgnoresWhatLiesBeyond) {
  // Row i starts at i * kVectorDim. The third row is filled with a large value so that reading one
  // row too many would show at once.
  std::vector<float> values(3 * kVectorDim, 0.0f);
  for (std::size_t j = 0; j < kVectorDim; ++j) {
    values[j] = 1.0f;                     // row 0
    values[kVectorDim + j] = 3.0f;        // row 1
    values[2 * kVectorDim + j] = 100.0f;  // row 2, beyond n = 2
  }
  // Column 5 becomes (1 + 7) / 2 = 4 while its neighbours stay at (1 + 3) / 2 = 2, which proves
  // that columns are averaged separately.
  values[kVectorDim + 5] = 7.0f;
  const auto pooled = mean_pool(values, 2);
  ASSERT_EQ(pooled.size(), kVectorDim);
  EXPECT_FLOAT_EQ(pooled[0], 2.0f);
  EXPECT_FLOAT_EQ(pooled[5], 4.0f);
  EXPECT_FLOAT_EQ(pooled[383], 2.0f);
}

TEST(MeanPool, ValuesPastTheEndCountAsZero) {
  std::vector<float> values(kVectorDim + 2, 6.0f);  // one full row and two values of the second
  // Two rows are asked for and the sum is divided by two, even though the buffer ends early in the
  // second.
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
  // The tiny case shows a floor of 1e-8, as 1e-9 / 1e-8 = 0.1. An all-zero vector is divided by it
  // too and so stays zero instead of turning into NaN.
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
    // Must stop the test on a mismatch, since the loop reads both vectors up to the size of `out`.
    ASSERT_EQ(out.size(), c.out.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.out[i], 1e-6f);
  }
  // A norm that is not a number also divides by the floor.
  const auto with_nan = normalize(std::vector<float>{nan, 1e-9f});
  // The first value is NaN by itself; the second stays a number only because the divisor is the
  // floor and not the NaN norm.
  EXPECT_TRUE(std::isnan(with_nan[0]));
  EXPECT_NEAR(with_nan[1], 0.1f, 1e-6f);
}

}  // namespace
