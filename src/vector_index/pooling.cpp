/*
 * Averages rows of token values into one vector and scales a vector by its length, in 32-bit
 * floats throughout.
 */
#include "vector_index/pooling.h"

#include <cmath>

namespace vector_index {

std::vector<float> mean_pool(std::span<const float> values, std::size_t tokens) {
  std::vector<float> sums(kVectorDim, 0.0f);
  for (std::size_t i = 0; i < tokens; ++i) {
    const std::size_t row = i * kVectorDim;
    if (row >= values.size()) break;
    // The last row may be partial: 400 values with 2 tokens add 16 values from row two.
    for (std::size_t j = 0; j < kVectorDim && row + j < values.size(); ++j) sums[j] += values[row + j];
  }
  const float divisor = static_cast<float>(tokens);
  for (float& s : sums) s /= divisor;
  return sums;
}

std::vector<float> normalize(std::span<const float> values) {
  float squares = 0.0f;
  for (float v : values) squares += v * v;
  const float norm = std::sqrt(squares);
  // NaN compares false with everything, so it needs its own test.
  const float divisor = (std::isnan(norm) || norm < kNormFloor) ? kNormFloor : norm;
  std::vector<float> out;
  out.reserve(values.size());
  for (float v : values) out.push_back(v / divisor);
  return out;
}

}  // namespace vector_index
