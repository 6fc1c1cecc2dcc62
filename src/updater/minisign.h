// Minisign keys and signatures, checked with libsodium: Ed25519 over the BLAKE2b-512 hash of
// the file ("ED"), then the global signature over the signature and its trusted comment.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <sodium.h>

#include "error/result.h"

namespace updater {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key{};
};

struct Signature {
  KeyId key_id{};
  std::array<std::uint8_t, crypto_sign_BYTES> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, crypto_sign_BYTES> global_signature{};
};

// The key id as minisign prints it: 16 upper-case hex digits, last byte first.
std::string key_id_text(const KeyId& id);

// A public key given as the Base64 of a minisign public-key file (comment line, key line).
error::Result<PublicKey, std::string> parse_public_key(std::string_view base64_file);

// A signature given as the Base64 of a minisign signature file. Only prehashed signatures
// ("ED") are read; the legacy form is refused.
error::Result<Signature, std::string> parse_signature(std::string_view base64_file);

// Hashes a file as it arrives, then checks its signature against a key.
class SignatureCheck {
 public:
  SignatureCheck();
  void update(std::string_view bytes);
  // Key id, the file's signature, then the global signature; consumes the hash state.
  error::Result<error::Unit, std::string> finish(const PublicKey& key, const Signature& signature);

 private:
  crypto_generichash_state state_{};
};

// Ok when `signature` was made by the key `key` names (key ids compared only).
error::Result<error::Unit, std::string> check_key_id(const PublicKey& key, const Signature& signature);

}  // namespace updater
