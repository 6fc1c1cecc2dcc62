/*
 * Decodes Base64 through a lookup table built at compile time. Each four characters fill 24 bits
 * of a buffer and leave as three bytes; a padded last group is finished after the loop.
 */
#include "vector_index/tokenizer/base64.h"

#include <array>
#include <cstdint>

namespace vector_index {

namespace {

constexpr std::array<std::int8_t, 256> make_table() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = -1;
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto kTable = make_table();

}  // namespace

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // The length is a nonzero multiple of 4 here, so the second-last character exists.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t buffer = 0;
    const std::size_t data_chars = text.size() - padding;
    for (std::size_t i = 0; i < data_chars; ++i) {
        // "=" has no table entry, so one anywhere but in the counted padding fails the decode.
        const std::int8_t v = kTable[static_cast<unsigned char>(text[i])];
        if (v < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        if (i % 4 == 3) {
            out += static_cast<char>((buffer >> 16) & 0xFF);
            out += static_cast<char>((buffer >> 8) & 0xFF);
            out += static_cast<char>(buffer & 0xFF);
            buffer = 0;
        }
    }
    // Three characters leave 18 bits, of which the low 2 are dropped: "TWE=" gives "Ma". Two leave
    // 12 bits, and the low 4 are dropped: "TQ==" gives "M".
    if (padding == 1) {
        out += static_cast<char>((buffer >> 10) & 0xFF);
        out += static_cast<char>((buffer >> 2) & 0xFF);
    } else if (padding == 2) {
        out += static_cast<char>((buffer >> 4) & 0xFF);
    }
    return out;
}

}  // namespace vector_index
