// Minisign key pairs and signatures made in a test with libsodium, in the files' own text
// forms, each Base64-encoded whole as update settings and manifests carry them (tests only).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <sodium.h>

namespace testsupport {

struct MinisignKeys {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_key{};

  // Base64 of the public-key file ("untrusted comment: ..." and the key line).
  std::string public_key_setting() const;
  // Base64 of a signature file for `content`. `algorithm` "ED" hashes first (BLAKE2b-512).
  std::string sign(const std::string& content, const std::string& trusted_comment = "timestamp:0\tfile:pkg",
                   const std::string& algorithm = "ED") const;
};

// A fresh key pair with a random key id.
MinisignKeys make_minisign_keys();

// Standard Base64 of `bytes`.
std::string to_base64(const std::string& bytes);

}  // namespace testsupport
