// The pieces of the WinZip AES extension shared by reading and writing an entry: keys derived
// from the password and the entry's salt, AES in counter mode as the extension uses it (the
// counter little-endian, the first block numbered 1), and the authentication code (HMAC-SHA1
// of the encrypted data, its first 10 bytes). The stored bytes are salt, check bytes, data, code.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <openssl/evp.h>

namespace commands::winzip_aes {

inline constexpr std::size_t kBlock = 16;
inline constexpr std::size_t kCheckSize = 2;
inline constexpr std::size_t kCodeSize = 10;
inline constexpr std::size_t kMaxKeySize = 32;

constexpr std::size_t salt_size(std::size_t key_size) { return key_size / 2; }

// The cipher key, the code key and the two check bytes, in that order.
struct Keys {
  std::array<unsigned char, 2 * kMaxKeySize + kCheckSize> bytes{};
  std::size_t key_size = 0;

  ~Keys();
  const unsigned char* cipher_key() const { return bytes.data(); }
  const unsigned char* code_key() const { return bytes.data() + key_size; }
  const unsigned char* check() const { return bytes.data() + 2 * key_size; }
};

// PBKDF2-HMAC-SHA1 (1000 rounds) of `password` and `salt` (`salt_size(key_size)` bytes), by
// Nettle, whose rounds cost half of OpenSSL's: once per entry, it is most of what a small
// entry costs to write. Always true.
bool derive(std::string_view password, const unsigned char* salt, std::size_t key_size, Keys& keys);

// AES in the extension's counter mode; one entry, one thread at a time.
class CounterCipher {
 public:
  // False when OpenSSL cannot set up the key (`key_size` 16, 24 or 32).
  bool init(const unsigned char* key, std::size_t key_size);
  // XORs into `data` the key stream of bytes [offset, offset + size) of the entry's data: the
  // same bytes whatever the entry is cut into.
  bool apply(unsigned char* data, std::size_t size, std::uint64_t offset);

 private:
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher_{nullptr, EVP_CIPHER_CTX_free};
  std::vector<unsigned char> stream_;  // counter blocks, then their key stream
};

// The authentication code over the encrypted data, given in order.
class AuthCode {
 public:
  bool init(const unsigned char* key, std::size_t key_size);
  bool update(const unsigned char* data, std::size_t size);
  // The code's 10 bytes, once the last data is given.
  bool final(std::array<unsigned char, kCodeSize>& code);

 private:
  std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac_{nullptr, EVP_MAC_free};
  std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context_{nullptr, EVP_MAC_CTX_free};
};

}  // namespace commands::winzip_aes
