// The stored vector formats: int8 (×127, rounded half away from zero, clamped) and
// little-endian float32, and the dot product read back by the index's format.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vector_index/vector_blob.h"

namespace {

using vector_index::blob_dot;
using vector_index::vector_to_blob;

TEST(VectorBlob, Int8ScalesRoundsHalfAwayFromZeroAndClamps) {
  struct Case {
    float x;
    std::int8_t stored;
  };
  const Case cases[] = {
      {0.0f, 0},      {1.0f, 127},   {-1.0f, -127},
      {0.5f, 64},  // 63.5 rounds away from zero
      {-0.5f, -64},   {0.1f, 13},    {-0.1f, -13},
      {2.0f, 127},    {-2.0f, -128}, {1.01f, 127},
      {-1.01f, -128}, {0.0039f, 0},  {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const auto blob = vector_to_blob(std::vector<float>{c.x}, true);
    ASSERT_EQ(blob.size(), 1u);
    EXPECT_EQ(static_cast<std::int8_t>(blob[0]), c.stored);
  }
}

TEST(VectorBlob, Float32IsLittleEndianIeeeInComponentOrder) {
  const auto blob = vector_to_blob(std::vector<float>{1.0f, -2.5f}, false);
  const std::vector<std::uint8_t> expected = {0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x20, 0xc0};
  EXPECT_EQ(blob, expected);
}

TEST(VectorBlob, A384ComponentVectorTakes384Or1536Bytes) {
  const std::vector<float> v(384, 0.05f);
  EXPECT_EQ(vector_to_blob(v, true).size(), 384u);
  EXPECT_EQ(vector_to_blob(v, false).size(), 1536u);
}

TEST(VectorBlob, RoundTripsThroughTheDotProduct) {
  std::vector<float> v(384);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::sin(static_cast<float>(i)) / 14.0f;
  float norm = 0;
  for (float x : v) norm += x * x;
  for (auto& x : v) x /= std::sqrt(norm);
  // Float: exact. Int8: within the rounding of 1/254 per component.
  EXPECT_NEAR(blob_dot(vector_to_blob(v, false), v, false), 1.0f, 1e-6f);
  EXPECT_NEAR(blob_dot(vector_to_blob(v, true), v, true), 1.0f, 0.01f);
}

TEST(VectorBlob, DecodingGoesByTheFormatAndPairsUpToTheShorter) {
  const auto f = vector_to_blob(std::vector<float>{0.5f, 0.25f}, false);
  EXPECT_FLOAT_EQ(blob_dot(f, std::vector<float>{2.0f}, false), 1.0f);
  auto trailing = f;
  trailing.push_back(0x7f);  // three stray bytes that fill no float are ignored
  trailing.push_back(0x7f);
  trailing.push_back(0x7f);
  EXPECT_FLOAT_EQ(blob_dot(trailing, std::vector<float>{2.0f, 4.0f, 8.0f}, false), 2.0f);
  const std::vector<std::uint8_t> bytes = {127, 0x81};  // 127 and -127
  EXPECT_FLOAT_EQ(blob_dot(bytes, std::vector<float>{1.0f, 1.0f, 5.0f}, true), 0.0f);
  EXPECT_FLOAT_EQ(blob_dot(bytes, std::vector<float>{1.0f}, true), 1.0f);
}

}  // namespace
