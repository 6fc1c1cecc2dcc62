/*
 * Turns bytes into Base64 text and back with OpenSSL's block coder, piece by piece: each loop
 * takes a prefix off its input view and extends one output string. Decoding first puts the whole
 * text through a strict check, which also counts the padding. OpenSSL sees only text that passed,
 * and the count then trims the zero bytes it leaves at the end.
 */
#include "common/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace common {
namespace {

// EVP_EncodeBlock and EVP_DecodeBlock take an int length: large texts go in pieces of whole groups.
constexpr std::size_t kBytesPiece = 3u << 20;
// Matches kBytesPiece: 3145728 bytes encode to exactly 4194304 characters, so padding can arise
// only in the last piece and the pieces join into one valid text.
constexpr std::size_t kTextPiece = 4u << 20;

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_values() {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}
constexpr auto kValues = make_values();

// The cast keeps bytes above 127 from becoming negative indexes where char is signed.
int value_of(char c) { return kValues[static_cast<unsigned char>(c)]; }

// The number of "=" that end `text`, or nothing when `text` is not canonical Base64.
std::optional<std::size_t> checked_padding(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  if (padding > 2) return std::nullopt;
  const std::string_view data = text.substr(0, text.size() - padding);
  if (!std::all_of(data.begin(), data.end(), [](char c) { return value_of(c) >= 0; })) return std::nullopt;
  // With one "=", three characters carry 18 bits for 16, leaving 2 unused; with two, 12 bits for
  // 8, leaving 4. "QQ==" passes because Q is 16 (010000), while "QR==" is refused because R is 17
  // (010001).
  const int unused_bits = padding == 1 ? 0b11 : padding == 2 ? 0b1111 : 0;
  if (padding != 0 && (value_of(data.back()) & unused_bits) != 0) return std::nullopt;
  return padding;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const std::size_t n = std::min(kBytesPiece, bytes.size());
    const std::size_t at = out.size();
    out.resize(at + (n + 2) / 3 * 4 + 1);  // the encoder adds a NUL
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + at),
                                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(n));
    out.resize(at + static_cast<std::size_t>(written));
    bytes.remove_prefix(n);
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  const auto padding = checked_padding(text);
  if (!padding) return std::nullopt;
  std::string out;
  while (!text.empty()) {
    const std::size_t n = std::min(kTextPiece, text.size());
    const std::size_t at = out.size();
    out.resize(at + n / 4 * 3);
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data() + at),
                                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(n));
    if (written < 0 || static_cast<std::size_t>(written) != n / 4 * 3) return std::nullopt;
    text.remove_prefix(n);
  }
  // "TQ==" decodes to three bytes, "M" and two zeros, and loses the last two here.
  out.resize(out.size() - *padding);  // the decoder writes a zero byte for each "="
  return out;
}

}  // namespace common
