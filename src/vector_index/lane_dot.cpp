#include "vector_index/lane_dot.h"

#include <cstring>

// A fused multiply-add rounds once where the plain loop rounds twice: never contract.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define SORVANTA_LANE_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef SORVANTA_LANE_CLONES
#define SORVANTA_LANE_CLONES
#endif

namespace vector_index {
namespace {

using LaneFloats = float __attribute__((vector_size(kLanes * sizeof(float))));
using LaneBytes = std::int8_t __attribute__((vector_size(kLanes)));

constexpr float kLaneInt8Divisor = 127.0f;

}  // namespace

SORVANTA_LANE_CLONES void lane_dot_int8(const std::int8_t* block, const float* query, std::size_t dims, float* out) {
  LaneFloats sum{};
  for (std::size_t d = 0; d < dims; ++d) {
    LaneBytes bytes;
    std::memcpy(&bytes, block + d * kLanes, sizeof bytes);
    const LaneFloats product = __builtin_convertvector(bytes, LaneFloats) * query[d];
    sum = sum + product;
  }
  sum = sum / kLaneInt8Divisor;
  std::memcpy(out, &sum, sizeof sum);
}

SORVANTA_LANE_CLONES void lane_dot_f32(const float* block, const float* query, std::size_t dims, float* out) {
  LaneFloats sum{};
  for (std::size_t d = 0; d < dims; ++d) {
    LaneFloats values;
    std::memcpy(&values, block + d * kLanes, sizeof values);
    const LaneFloats product = values * query[d];
    sum = sum + product;
  }
  std::memcpy(out, &sum, sizeof sum);
}

}  // namespace vector_index
