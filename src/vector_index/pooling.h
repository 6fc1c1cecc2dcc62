// The arithmetic that turns the model's token vectors into one unit-length embedding.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vector_index {

inline constexpr std::size_t kVectorDim = 384;
inline constexpr float kNormFloor = 1e-8f;

// Averages the first `tokens` rows of 384 values in `values` (row-major). Values past the
// end of the list count as 0; values after `tokens` rows are ignored. Always 384 values;
// each sum is divided by `tokens` as a 32-bit float.
std::vector<float> mean_pool(std::span<const float> values, std::size_t tokens);

// `values` divided by their L2 norm, or by 1e-8 when the norm is smaller or not a number.
// Same length as the input (empty stays empty).
std::vector<float> normalize(std::span<const float> values);

}  // namespace vector_index
