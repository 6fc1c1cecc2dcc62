// The stored form of one chunk vector: 384 signed bytes (int8) or 1,536 bytes of
// little-endian 32-bit floats (float32), no header. Which one a database holds is its
// `quantization` metadata key, settled when the database is opened.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vector_index {

// int8: each component × 127, rounded half away from zero, clamped to -128..127 (NaN: 0).
// float32: each component's IEEE-754 bits, little-endian, in order.
std::vector<std::uint8_t> vector_to_blob(std::span<const float> values, bool use_int8);

// The dot product of a stored blob with a query vector, decoded by the index's format (not by
// the blob's length): int8 bytes are divided by 127; float32 trailing bytes that fill no
// float are ignored. Components pair up to the shorter of the two.
float blob_dot(std::span<const std::uint8_t> blob, std::span<const float> query, bool use_int8);

}  // namespace vector_index
