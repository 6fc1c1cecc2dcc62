#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vector_index {

// Standard Base64 (with padding, whitespace not allowed) to bytes; nothing when the text is not Base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace vector_index
