/*
 * Parses minisign keys and signatures and checks a file against them. Both kinds of input are
 * Base64 twice over: the outer layer yields the lines of a minisign file, and its key and
 * signature lines are Base64 again. A caller feeds the file to SignatureCheck in order through
 * update, then calls finish once with the parsed key and signature. The trusted comment is proven
 * only when finish succeeds; the untrusted comment is covered by no signature.
 */
#include "updater/minisign.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "common/base64.h"
#include "common/text.h"

namespace updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::size_t kHashBytes = crypto_generichash_BYTES_MAX;  // BLAKE2b-512

// The static runs sodium_init once, even with several threads; a result of 1 means it was already
// initialised and counts as success.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Canonical Base64, surrounding white space ignored; nothing when it does not decode.
std::optional<std::string> from_base64(std::string_view text) {
  while (!text.empty() && std::strchr(" \t\r\n", text.back()) != nullptr) text.remove_suffix(1);
  while (!text.empty() && std::strchr(" \t\r\n", text.front()) != nullptr) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  return common::base64_decode(text);
}

// Reads exactly N bytes, so the caller must have checked the length of `bytes` first.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
  std::memcpy(out.data(), bytes.data(), N);
}

}  // namespace

// For the bytes 01 02 03 04 05 06 07 08 the text is "0807060504030201".
std::string key_id_text(const KeyId& id) {
  std::string out;
  for (auto it = id.rbegin(); it != id.rend(); ++it) out += fmt::format("{:02X}", *it);
  return out;
}

error::Result<PublicKey, std::string> parse_public_key(std::string_view base64_file) {
  const auto file = from_base64(base64_file);
  if (!file) return error::err(std::string("the update public key is not Base64"));
  const auto lines = common::split_lines(*file);
  if (lines.size() < 2 || lines[0].substr(0, kUntrusted.size()) != kUntrusted) {
    return error::err(std::string("the update public key is not a minisign public key"));
  }
  const auto blob = from_base64(lines[1]);
  // The layout is a 2-byte algorithm mark, the 8-byte key id and the 32-byte key, 42 bytes in all.
  // The exact size makes the fixed offsets below valid.
  if (!blob || blob->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || blob->substr(0, 2) != "Ed") {
    return error::err(std::string("the update public key is not a minisign Ed25519 key"));
  }
  PublicKey key;
  copy_into(key.key_id, std::string_view(*blob).substr(2, 8));
  copy_into(key.key, std::string_view(*blob).substr(10));
  return key;
}

error::Result<Signature, std::string> parse_signature(std::string_view base64_file) {
  const auto file = from_base64(base64_file);
  if (!file) return error::err(std::string("the update signature is not Base64"));
  const auto lines = common::split_lines(*file);
  if (lines.size() < 4 || lines[0].substr(0, kUntrusted.size()) != kUntrusted ||
      lines[2].substr(0, kTrusted.size()) != kTrusted) {
    return error::err(std::string("the update signature is not a minisign signature"));
  }
  const auto blob = from_base64(lines[1]);
  // The same layout with a 64-byte signature, so 74 bytes.
  if (!blob || blob->size() != 2 + 8 + crypto_sign_BYTES) {
    return error::err(std::string("the update signature is not a minisign signature"));
  }
  if (blob->substr(0, 2) != "ED") {
    return error::err(std::string("the update signature is not prehashed (ED); other forms are not accepted"));
  }
  const auto global = from_base64(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) {
    return error::err(std::string("the update signature's global signature is malformed"));
  }
  Signature sig;
  copy_into(sig.key_id, std::string_view(*blob).substr(2, 8));
  copy_into(sig.signature, std::string_view(*blob).substr(10));
  // The prefix is left off because the global signature covers only the text after it.
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  copy_into(sig.global_signature, *global);
  return sig;
}

error::Result<error::Unit, std::string> check_key_id(const PublicKey& key, const Signature& signature) {
  if (key.key_id != signature.key_id) {
    return error::err(fmt::format("the update is signed with key {}, not with the configured key {}",
                                  key_id_text(signature.key_id), key_id_text(key.key_id)));
  }
  return error::Unit{};
}

// A constructor cannot return an error, so finish asks sodium_ready again and reports a failure
// there.
SignatureCheck::SignatureCheck() {
  sodium_ready();
  // The output length is part of the BLAKE2b parameters, so finish must ask for the same
  // kHashBytes.
  crypto_generichash_init(&state_, nullptr, 0, kHashBytes);
}

// How the file is divided into blocks does not change the hash, but their order does.
void SignatureCheck::update(std::string_view bytes) {
  crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

error::Result<error::Unit, std::string> SignatureCheck::finish(const PublicKey& key, const Signature& signature) {
  if (!sodium_ready()) return error::err(std::string("libsodium could not be initialised"));
  // Compared before any cryptography, so a file signed with another key gets a message naming both
  // ids rather than a plain mismatch.
  if (auto same = check_key_id(key, signature); !same) return same;
  std::array<unsigned char, kHashBytes> hash{};
  crypto_generichash_final(&state_, hash.data(), hash.size());
  // The signed message is the 64-byte hash, not the file itself, which is why the file need not be
  // held in memory.
  if (crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data()) != 0) {
    return error::err(std::string("the update's signature does not match its content"));
  }
  // The global signature is made over the 64 raw signature bytes followed directly by the comment,
  // which ties the comment to this one signature.
  std::string signed_comment(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
  signed_comment += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size(),
                                  key.key.data()) != 0) {
    return error::err(std::string("the update signature's trusted comment does not verify"));
  }
  return error::Unit{};
}

}  // namespace updater
