// Decoders for entry methods that the system's libzip cannot read itself: LZMA (method 14),
// xz (95) and Zstandard (93); and stored, Deflate and BZip2 data, for encrypted entries
// decrypted here (the system's libzip checks their CRC wrongly). They take the entry's stored
// bytes and give its content.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace commands {

inline constexpr std::uint16_t kMethodBzip2 = 12;
inline constexpr std::uint16_t kMethodLzma = 14;
inline constexpr std::uint16_t kMethodZstd = 93;
inline constexpr std::uint16_t kMethodXz = 95;

// Whether `method` is one of the three above.
bool has_raw_decoder(std::uint16_t method);
// Whether `decode_raw` reads `method`: those three, stored (0), Deflate (8) and BZip2 (12).
bool can_decode_raw(std::uint16_t method);

// Gives up to `size` stored bytes into `buffer`: the count, 0 at the end, -1 on failure.
using RawSource = std::function<std::int64_t(char* buffer, std::size_t size)>;
// Takes decoded bytes; false stops decoding (the taker keeps its own reason).
using DecodedSink = std::function<bool(std::string_view chunk)>;

// Why decoding stopped early.
enum class DecodeStop { Source, Sink, Corrupt };

// Decodes the entry's stored bytes from `source` into `sink`. `expected` is the declared
// content size (an LZMA stream may end without an end marker once it is reached).
std::optional<DecodeStop> decode_raw(std::uint16_t method, std::uint64_t expected, const RawSource& source,
                                     const DecodedSink& sink);

}  // namespace commands
