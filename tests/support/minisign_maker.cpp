/*
 * Packs raw key or signature bytes into a blob, encodes it as Base64, sets it among text lines and
 * encodes the whole text again. Keys come from make_minisign_keys, which also starts libsodium, so
 * it goes before any signing. The same key id enters both texts, which lets a reader pair a
 * signature with its key.
 */
#include "support/minisign_maker.h"

#include <fmt/format.h>

#include "common/base64.h"

namespace testsupport {
namespace {

std::string bytes_of(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

std::string key_id_hex(const std::array<std::uint8_t, 8>& id) {
  std::string out;
  // Goes from the last byte to the first, so an id of bytes 01 02 03 04 05 06 07 08 prints as
  // 0807060504030201.
  for (auto it = id.rbegin(); it != id.rend(); ++it) out += fmt::format("{:02X}", *it);
  return out;
}

std::string detached(const std::string& message, const MinisignKeys& keys) {
  std::array<std::uint8_t, crypto_sign_BYTES> sig{};
  crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       keys.secret_key.data());
  return bytes_of(sig.data(), sig.size());
}

}  // namespace

std::string to_base64(const std::string& bytes) { return common::base64_encode(bytes); }

MinisignKeys make_minisign_keys() {
  // A repeated call answers 1, not 0, so only a negative result counts as failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium");
  MinisignKeys keys;
  randombytes_buf(keys.key_id.data(), keys.key_id.size());
  crypto_sign_keypair(keys.public_key.data(), keys.secret_key.data());
  return keys;
}

std::string MinisignKeys::public_key_setting() const {
  const std::string blob = "Ed" + bytes_of(key_id.data(), key_id.size()) +
                           bytes_of(public_key.data(), public_key.size());
  return to_base64(fmt::format("untrusted comment: minisign public key {}\n{}\n", key_id_hex(key_id), to_base64(blob)));
}

std::string MinisignKeys::sign(const std::string& content, const std::string& trusted_comment,
                               const std::string& algorithm) const {
  std::string message = content;
  if (algorithm == "ED") {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                       nullptr, 0);
    // From here the 64 hash bytes are what gets signed; any other `algorithm` signs the content
    // itself.
    message = bytes_of(hash.data(), hash.size());
  }
  const std::string signature = detached(message, *this);
  const std::string blob = algorithm + bytes_of(key_id.data(), key_id.size()) + signature;
  // Signs the 64 raw signature bytes joined with the trusted comment, so a change to either one
  // breaks this second signature.
  const std::string global = detached(signature + trusted_comment, *this);
  return to_base64(fmt::format("untrusted comment: signature from minisign secret key\n{}\ntrusted comment: {}\n{}\n",
                               to_base64(blob), trusted_comment, to_base64(global)));
}

}  // namespace testsupport
