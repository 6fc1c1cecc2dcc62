// Standard Base64 (A–Z, a–z, 0–9, "+", "/", "=" padding).
#pragma once

#include <string>
#include <string_view>

namespace common {

std::string base64_encode(std::string_view bytes);

}  // namespace common
