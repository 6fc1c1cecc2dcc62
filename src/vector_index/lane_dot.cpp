/*
 * Scores sixteen interleaved vectors against one query by walking the components once and keeping
 * a running sum per lane. The two dispatching functions choose at run time between the AVX2 forms
 * and the portable ones. Both forms must multiply, add and divide in the same order, or a score
 * would depend on the processor. Callers supply dims * 16 block elements, dims query values and
 * room for sixteen floats in `out`.
 */
#include "vector_index/lane_dot.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// A fused multiply-add rounds once where the plain loop rounds twice: never contract (GCC
// does not in ISO mode; clang would where the processor has FMA).
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace vector_index {
namespace {

using LaneFloats = float __attribute__((vector_size(kLanes * sizeof(float))));
using LaneBytes = std::int8_t __attribute__((vector_size(kLanes)));

constexpr float kLaneInt8Divisor = 127.0f;

#if defined(__x86_64__)
static_assert(kLanes == 16, "the AVX2 forms hold 16 lanes in two registers");

// The static is initialised once, also when several threads arrive together, so later calls only
// read it.
bool lane_has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Without FMA in the target, multiply and add stay two rounded steps.
__attribute__((target("avx2"))) void lane_dot_int8_avx2(const std::int8_t* block, const float* query, std::size_t dims,
                                                        float* out) {
  // `low` sums lanes 0 to 7 and `high` lanes 8 to 15. The target attribute compiles AVX2
  // instructions even where the build's baseline lacks them, so this may be called only after
  // lane_has_avx2() has returned true.
  __m256 low = _mm256_setzero_ps(), high = _mm256_setzero_ps();
  for (std::size_t d = 0; d < dims; ++d) {
    const auto* lanes = reinterpret_cast<const __m128i*>(block + d * kLanes);
    const __m256 q = _mm256_broadcast_ss(query + d);
    // The load takes exactly eight bytes, so the last component never reads past the block. For d
    // = 2 the low half reads bytes 32 to 39 and the high half 40 to 47.
    const __m256 x_low = _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(_mm_loadl_epi64(lanes)));
    const __m256 x_high = _mm256_cvtepi32_ps(
        _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + d * kLanes + 8))));
    low = _mm256_add_ps(low, _mm256_mul_ps(x_low, q));
    high = _mm256_add_ps(high, _mm256_mul_ps(x_high, q));
  }
  const __m256 divisor = _mm256_set1_ps(kLaneInt8Divisor);
  _mm256_storeu_ps(out, _mm256_div_ps(low, divisor));
  _mm256_storeu_ps(out + 8, _mm256_div_ps(high, divisor));
}

__attribute__((target("avx2"))) void lane_dot_f32_avx2(const float* block, const float* query, std::size_t dims,
                                                       float* out) {
  __m256 low = _mm256_setzero_ps(), high = _mm256_setzero_ps();
  for (std::size_t d = 0; d < dims; ++d) {
    const __m256 q = _mm256_broadcast_ss(query + d);
    // Unaligned loads, so `block` needs no more than float alignment.
    low = _mm256_add_ps(low, _mm256_mul_ps(_mm256_loadu_ps(block + d * kLanes), q));
    high = _mm256_add_ps(high, _mm256_mul_ps(_mm256_loadu_ps(block + d * kLanes + 8), q));
  }
  _mm256_storeu_ps(out, low);
  _mm256_storeu_ps(out + 8, high);
}
#endif

}  // namespace

void lane_dot_int8_portable(const std::int8_t* block, const float* query, std::size_t dims, float* out) {
  LaneFloats sum{};
  for (std::size_t d = 0; d < dims; ++d) {
    LaneBytes bytes;
    // Copying avoids the alignment a direct load of the vector type would demand. Lane r of
    // component d lands in element r: d = 1, r = 3 comes from block[19].
    std::memcpy(&bytes, block + d * kLanes, sizeof bytes);
    const LaneFloats product = __builtin_convertvector(bytes, LaneFloats) * query[d];
    sum = sum + product;
  }
  // Divided once after the sum, as in the AVX2 form. Components 127 and -127 with query values 0.5
  // and 0.25 sum to 31.75, which gives 0.25.
  sum = sum / kLaneInt8Divisor;
  std::memcpy(out, &sum, sizeof sum);
}

void lane_dot_f32_portable(const float* block, const float* query, std::size_t dims, float* out) {
  // Starts at zero, so dims 0 yields sixteen zeros.
  LaneFloats sum{};
  for (std::size_t d = 0; d < dims; ++d) {
    LaneFloats values;
    std::memcpy(&values, block + d * kLanes, sizeof values);
    const LaneFloats product = values * query[d];
    sum = sum + product;
  }
  std::memcpy(out, &sum, sizeof sum);
}

void lane_dot_int8(const std::int8_t* block, const float* query, std::size_t dims, float* out) {
#if defined(__x86_64__)
  if (lane_has_avx2()) return lane_dot_int8_avx2(block, query, dims, out);
#endif
  lane_dot_int8_portable(block, query, dims, out);
}

void lane_dot_f32(const float* block, const float* query, std::size_t dims, float* out) {
#if defined(__x86_64__)
  if (lane_has_avx2()) return lane_dot_f32_avx2(block, query, dims, out);
#endif
  lane_dot_f32_portable(block, query, dims, out);
}

}  // namespace vector_index
