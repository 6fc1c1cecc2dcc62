/*
 * Seals one entry: `start` fills the head and keys both contexts, then each `seal` continues at
 * `offset_`, so pieces must come in order.
 */
#include "commands/zip/aes_sealer.h"

#include <algorithm>

#include <openssl/rand.h>

namespace commands {

bool AesSealer::start(std::string_view passphrase) {
  constexpr std::size_t kSaltSize = winzip_aes::salt_size(kKeySize);
  if (RAND_bytes(head_.data(), static_cast<int>(kSaltSize)) != 1) return false;
  winzip_aes::Keys keys;
  if (!winzip_aes::derive(passphrase, head_.data(), kKeySize, keys)) return false;
  std::copy_n(keys.check(), winzip_aes::kCheckSize, head_.begin() + kSaltSize);
  return cipher_.init(keys.cipher_key(), kKeySize) && code_.init(keys.code_key(), kKeySize);
}

bool AesSealer::seal(unsigned char* data, std::size_t size) {
  // Encryption comes first because the code covers the encrypted bytes.
  if (!cipher_.apply(data, size, offset_) || !code_.update(data, size)) return false;
  offset_ += size;
  return true;
}

}  // namespace commands
