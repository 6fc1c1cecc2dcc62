// Standard Base64 (A–Z, a–z, 0–9, "+", "/", "=" padding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

std::string base64_encode(std::string_view bytes);

// The bytes of `text`; nothing unless it is canonical Base64: a multiple of four characters,
// all from the alphabet, "=" only as the one or two last characters, the unused bits of the
// last group zero. White space is not skipped.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace common
