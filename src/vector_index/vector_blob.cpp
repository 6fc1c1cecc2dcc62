#include "vector_index/vector_blob.h"

#include <algorithm>
#include <bit>
#include <cmath>

// One rounding per multiply and per add, as the lane kernels (lane_dot.h) do; clang would
// otherwise fuse them where the processor has FMA (GCC does not in ISO mode).
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace vector_index {
namespace {

constexpr float kInt8Scale = 127.0f;

std::uint8_t quantize(float x) {
  const float scaled = std::round(x * kInt8Scale);  // std::round: half away from zero
  if (std::isnan(scaled)) return 0;
  const float clamped = std::clamp(scaled, -128.0f, 127.0f);
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(clamped));
}

float read_float_le(const std::uint8_t* p) {
  const std::uint32_t bits = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                             std::uint32_t{p[3]} << 24;
  return std::bit_cast<float>(bits);
}

}  // namespace

std::vector<std::uint8_t> vector_to_blob(std::span<const float> values, bool use_int8) {
  std::vector<std::uint8_t> blob;
  if (use_int8) {
    blob.reserve(values.size());
    for (float x : values) blob.push_back(quantize(x));
    return blob;
  }
  blob.reserve(values.size() * 4);
  for (float x : values) {
    const auto bits = std::bit_cast<std::uint32_t>(x);
    for (int shift = 0; shift < 32; shift += 8) blob.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
  return blob;
}

float blob_dot(std::span<const std::uint8_t> blob, std::span<const float> query, bool use_int8) {
  float sum = 0.0f;
  if (use_int8) {
    const std::size_t n = std::min(blob.size(), query.size());
    for (std::size_t i = 0; i < n; ++i) sum += static_cast<float>(static_cast<std::int8_t>(blob[i])) * query[i];
    return sum / kInt8Scale;
  }
  const std::size_t n = std::min(blob.size() / 4, query.size());
  for (std::size_t i = 0; i < n; ++i) sum += read_float_le(blob.data() + 4 * i) * query[i];
  return sum;
}

}  // namespace vector_index
