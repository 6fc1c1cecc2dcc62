/*
 * Provides key derivation, the key stream and the authentication code for AES-encrypted entries.
 * `derive` fills a `Keys`, whose parts then go to `CounterCipher::init` and `AuthCode::init`; both
 * must succeed before the other methods are used. The cipher can start at any offset and the same
 * XOR encrypts and decrypts, while the code depends on the encrypted bytes arriving in order.
 */
#include "commands/zip/winzip_aes.h"

#include <algorithm>
#include <cstring>

#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>

namespace commands::winzip_aes {
namespace {

constexpr int kIterations = 1000;

// ECB serves only to encrypt counter blocks made here: OpenSSL's own CTR mode counts big-endian,
// the extension little-endian. A size other than 16 or 24 is taken as 32.
const EVP_CIPHER* ecb_of(std::size_t key_size) {
  if (key_size == 16) return EVP_aes_128_ecb();
  if (key_size == 24) return EVP_aes_192_ecb();
  return EVP_aes_256_ecb();
}

// Counter blocks `first`, `first` + 1, ... into `blocks` (the counter is `index` + 1).
void fill_counters(unsigned char* blocks, std::size_t count, std::uint64_t first) {
  std::memset(blocks, 0, count * kBlock);
  for (std::size_t b = 0; b < count; ++b) {
    std::uint64_t counter = first + b + 1;
    // Lowest byte first, stopping when the rest is 0, as the blocks were zeroed before. Index 255
    // gives counter 256, stored as 00 01 and then zeros.
    for (std::size_t i = 0; i < 8 && counter != 0; ++i, counter >>= 8) {
      blocks[b * kBlock + i] = static_cast<unsigned char>(counter);
    }
  }
}

void xor_into(unsigned char* data, const unsigned char* stream, std::size_t size) {
  std::size_t i = 0;
  // Eight bytes at a time, through `memcpy` because neither pointer need be aligned; the loop
  // after it handles the last 0 to 7 bytes.
  for (; i + 8 <= size; i += 8) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, data + i, 8);
    std::memcpy(&b, stream + i, 8);
    a ^= b;
    std::memcpy(data + i, &a, 8);
  }
  for (; i < size; ++i) data[i] ^= stream[i];
}

}  // namespace

// Unlike a plain `memset`, this wipe is not optimised away just because the object is about to go.
Keys::~Keys() { OPENSSL_cleanse(bytes.data(), bytes.size()); }

// The HMAC state, which holds the password's, is wiped after.
bool derive(std::string_view password, const unsigned char* salt, std::size_t key_size, Keys& keys) {
  keys.key_size = key_size;
  hmac_sha1_ctx mac{};
  hmac_sha1_set_key(&mac, password.size(), reinterpret_cast<const std::uint8_t*>(password.data()));
  // For a 32-byte key this takes a 16-byte salt and derives 66 bytes, which fills `keys.bytes`
  // exactly; a larger key would overrun it.
  PBKDF2(&mac, hmac_sha1_update, hmac_sha1_digest, SHA1_DIGEST_SIZE, kIterations, salt_size(key_size), salt,
         2 * key_size + kCheckSize, keys.bytes.data());
  OPENSSL_cleanse(&mac, sizeof mac);
  return true;
}

bool CounterCipher::init(const unsigned char* key, std::size_t key_size) {
  cipher_.reset(EVP_CIPHER_CTX_new());
  if (!cipher_ || EVP_EncryptInit_ex(cipher_.get(), ecb_of(key_size), nullptr, key, nullptr) != 1) return false;
  EVP_CIPHER_CTX_set_padding(cipher_.get(), 0);
  return true;
}

bool CounterCipher::apply(unsigned char* data, std::size_t size, std::uint64_t offset) {
  // In steps of at most 64 KiB of key stream, so that the stream stays in the cache.
  constexpr std::size_t kStep = std::size_t{1} << 16;
  while (size > 0) {
    // Offset 20 and size 30 give skip 4, count 30 and 3 blocks, numbered 2 to 4; the XOR then
    // starts 4 bytes into the key stream. After a full first step the offset is on a block
    // boundary and skip is 0.
    const std::size_t skip = static_cast<std::size_t>(offset % kBlock);
    const std::size_t count = std::min(size, kStep - skip);
    const std::size_t blocks = (skip + count + kBlock - 1) / kBlock;
    stream_.resize(blocks * kBlock);
    fill_counters(stream_.data(), blocks, offset / kBlock);
    int out = 0;
    if (EVP_EncryptUpdate(cipher_.get(), stream_.data(), &out, stream_.data(), static_cast<int>(stream_.size())) != 1) {
      return false;
    }
    xor_into(data, stream_.data() + skip, count);
    data += count;
    size -= count;
    offset += count;
  }
  return true;
}

bool AuthCode::init(const unsigned char* key, std::size_t key_size) {
  mac_.reset(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
  if (!mac_) return false;
  context_.reset(EVP_MAC_CTX_new(mac_.get()));
  char digest[] = "SHA1";
  // Length 0 makes OpenSSL measure the digest name itself.
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
  return context_ && EVP_MAC_init(context_.get(), key, key_size, params) == 1;
}

bool AuthCode::update(const unsigned char* data, std::size_t size) {
  return EVP_MAC_update(context_.get(), data, size) == 1;
}

bool AuthCode::final(std::array<unsigned char, kCodeSize>& code) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> full{};
  std::size_t full_size = 0;
  // HMAC-SHA1 gives 20 bytes, of which the extension stores the first 10.
  if (EVP_MAC_final(context_.get(), full.data(), &full_size, full.size()) != 1 || full_size < kCodeSize) return false;
  std::copy_n(full.begin(), kCodeSize, code.begin());
  return true;
}

}  // namespace commands::winzip_aes
