// Dot products of one query with a block of `kLanes` stored vectors laid out lane by lane:
// component d of the block's vector r is at `block[d * kLanes + r]`. Every lane adds its
// products in component order with one rounding per multiply and one per add, exactly as the
// plain loop of `blob_dot` does, so each score has the same bits as that loop's; the lanes
// run side by side in vector registers (AVX2 when the processor has it, else portable vector
// code).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vector_index {

inline constexpr std::size_t kLanes = 16;

// out[r] = (sum over d < dims of block[d * kLanes + r] * query[d]) / 127.
void lane_dot_int8(const std::int8_t* block, const float* query, std::size_t dims, float* out);

// out[r] = sum over d < dims of block[d * kLanes + r] * query[d].
void lane_dot_f32(const float* block, const float* query, std::size_t dims, float* out);

// The portable forms, which the two above use when the processor has no AVX2.
void lane_dot_int8_portable(const std::int8_t* block, const float* query, std::size_t dims, float* out);
void lane_dot_f32_portable(const float* block, const float* query, std::size_t dims, float* out);

}  // namespace vector_index
