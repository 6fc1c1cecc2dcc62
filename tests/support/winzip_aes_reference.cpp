/*
 * Builds the expected stored bytes of one WinZip AES-256 entry from OpenSSL primitives, and
 * separately walks an archive's central directory to find where the stored bytes of its entries
 * lie.
 */
#include "support/winzip_aes_reference.h"

#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace testsupport {
namespace {

// Reads from the highest byte down: 50 4b 05 06 gives 0x06054b50. at() throws on a read past the
// end.
std::uint32_t le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(s.at(at + static_cast<std::size_t>(i)));
  return v;
}

}  // namespace

std::string winzip_aes256_stored(const std::string& passphrase, const std::string& salt, const std::string& plain) {
  // Bytes 0-31 are the AES key, 32-63 the HMAC key and 64-65 the check bytes.
  unsigned char keys[66];
  PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), static_cast<int>(passphrase.size()),
                         reinterpret_cast<const unsigned char*>(salt.data()), 16, 1000, sizeof keys, keys);
  // Every counter block at once: block i holds i + 1, little-endian.
  const std::size_t blocks = (plain.size() + 15) / 16;
  std::string stream(blocks * 16, '\0');
  for (std::size_t b = 0; b < blocks; ++b) {
    for (std::size_t i = 0, n = b + 1; i < 8; ++i, n >>= 8) stream[b * 16 + i] = static_cast<char>(n & 0xff);
  }
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // ECB over the counter blocks yields the key stream; OpenSSL's own CTR mode counts big-endian
  // and would give different bytes.
  EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, keys, nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  int out = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(stream.data());
  EVP_EncryptUpdate(ctx, bytes, &out, bytes, static_cast<int>(stream.size()));
  EVP_CIPHER_CTX_free(ctx);
  std::string data = plain;
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(data[i] ^ stream[i]);
  unsigned char code[20];
  unsigned int code_size = 0;
  // The code covers the encrypted bytes, and 10 of its 20 bytes are stored.
  HMAC(EVP_sha1(), keys + 32, 32, reinterpret_cast<const unsigned char*>(data.data()), data.size(), code, &code_size);
  return salt + std::string(reinterpret_cast<char*>(keys + 64), 2) + data +
         std::string(reinterpret_cast<char*>(code), 10);
}

std::vector<StoredRegion> stored_regions(const std::string& archive) {
  // Without a comment the end record is exactly the last 22 bytes.
  if (archive.size() < 22 || le(archive, archive.size() - 22, 4) != 0x06054b50) throw std::runtime_error("no end");
  const std::size_t count = le(archive, archive.size() - 22 + 10, 2);
  std::size_t at = le(archive, archive.size() - 22 + 16, 4);
  std::vector<StoredRegion> regions;
  for (std::size_t i = 0; i < count; ++i) {
    if (le(archive, at, 4) != 0x02014b50) throw std::runtime_error("bad central entry");
    const std::size_t name = le(archive, at + 28, 2);
    const std::size_t local = le(archive, at + 42, 4);
    StoredRegion region;
    region.name = archive.substr(at + 46, name);
    region.size = le(archive, at + 20, 4);
    // The local header has its own name and extra lengths, and its extra field may differ from the
    // central one.
    region.offset = local + 30 + le(archive, local + 26, 2) + le(archive, local + 28, 2);
    regions.push_back(region);
    at += 46 + name + le(archive, at + 30, 2) + le(archive, at + 32, 2);
  }
  return regions;
}

}  // namespace testsupport
