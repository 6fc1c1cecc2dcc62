#include "commands/zip/aes_entry.h"

#include <algorithm>
#include <vector>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zip.h>

namespace commands {
namespace {

constexpr std::size_t kBlock = 16;
constexpr std::size_t kCheckSize = 2;
constexpr std::size_t kCodeSize = 10;
constexpr int kIterations = 1000;

std::size_t key_size_of(std::uint16_t method) {
  switch (method) {
    case ZIP_EM_AES_128: return 16;
    case ZIP_EM_AES_192: return 24;
    default: return 32;
  }
}

const EVP_CIPHER* cipher_of(std::size_t key_size) {
  if (key_size == 16) return EVP_aes_128_ecb();
  if (key_size == 24) return EVP_aes_192_ecb();
  return EVP_aes_256_ecb();
}

// The counter block as WinZip writes it: little-endian, the first block numbered 1.
void increment(std::array<unsigned char, kBlock>& counter) {
  for (auto& byte : counter) {
    if (++byte != 0) return;
  }
}

}  // namespace

bool is_aes(std::uint16_t encryption_method) {
  return encryption_method == ZIP_EM_AES_128 || encryption_method == ZIP_EM_AES_192 ||
         encryption_method == ZIP_EM_AES_256;
}

struct AesEntry::Crypto {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher{EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free};
  std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac{EVP_MAC_fetch(nullptr, "HMAC", nullptr), EVP_MAC_free};
  std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> code{nullptr, EVP_MAC_CTX_free};
  std::array<unsigned char, kBlock> counter{};
  std::vector<unsigned char> blocks;         // counter blocks of one chunk, then their key stream
  std::array<unsigned char, kBlock> left{};  // key stream bytes not used yet
  std::size_t left_size = 0;

  bool init(std::size_t key_size, const unsigned char* key, const unsigned char* mac_key) {
    if (!cipher || !mac) return false;
    if (EVP_EncryptInit_ex(cipher.get(), cipher_of(key_size), nullptr, key, nullptr) != 1) return false;
    EVP_CIPHER_CTX_set_padding(cipher.get(), 0);
    code.reset(EVP_MAC_CTX_new(mac.get()));
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    return code && EVP_MAC_init(code.get(), mac_key, key_size, params) == 1;
  }

  // XORs the key stream into `data`.
  bool apply(unsigned char* data, std::size_t size) {
    std::size_t done = std::min(size, left_size);
    for (std::size_t i = 0; i < done; ++i) data[i] ^= left[kBlock - left_size + i];
    left_size -= done;
    if (done == size) return true;
    const std::size_t count = (size - done + kBlock - 1) / kBlock;
    blocks.resize(count * kBlock);
    for (std::size_t b = 0; b < count; ++b) {
      increment(counter);
      std::copy(counter.begin(), counter.end(), blocks.begin() + static_cast<std::ptrdiff_t>(b * kBlock));
    }
    int out = 0;
    if (EVP_EncryptUpdate(cipher.get(), blocks.data(), &out, blocks.data(), static_cast<int>(blocks.size())) != 1) {
      return false;
    }
    const std::size_t rest = size - done;
    for (std::size_t i = 0; i < rest; ++i) data[done + i] ^= blocks[i];
    left_size = blocks.size() - rest;
    std::copy(blocks.end() - static_cast<std::ptrdiff_t>(left_size), blocks.end(),
              left.end() - static_cast<std::ptrdiff_t>(left_size));
    return true;
  }
};

AesEntry::AesEntry(std::uint16_t encryption_method, std::string_view password, const RawSource& raw,
                   std::uint64_t raw_size)
    : crypto_(std::make_unique<Crypto>()),
      key_size_(key_size_of(encryption_method)),
      password_(password),
      raw_(raw),
      raw_size_(raw_size) {}

AesEntry::~AesEntry() = default;

std::int64_t AesEntry::read_raw(char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t got = raw_(buffer + done, size - done);
    if (got <= 0) return -1;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

AesEntry::Status AesEntry::start() {
  const std::size_t salt_size = key_size_ / 2;
  if (raw_size_ < salt_size + kCheckSize + kCodeSize) return status_ = Status::SourceFailed;
  std::array<unsigned char, 16 + kCheckSize> head{};
  if (read_raw(reinterpret_cast<char*>(head.data()), salt_size + kCheckSize) < 0) return status_ = Status::SourceFailed;
  std::array<unsigned char, 2 * 32 + kCheckSize> keys{};
  const std::size_t derived = 2 * key_size_ + kCheckSize;
  const bool made = PKCS5_PBKDF2_HMAC_SHA1(password_.data(), static_cast<int>(password_.size()), head.data(),
                                           static_cast<int>(salt_size), kIterations, static_cast<int>(derived),
                                           keys.data()) == 1;
  const bool matches = made && CRYPTO_memcmp(keys.data() + 2 * key_size_, head.data() + salt_size, kCheckSize) == 0;
  const bool ready = matches && crypto_->init(key_size_, keys.data(), keys.data() + key_size_);
  OPENSSL_cleanse(keys.data(), keys.size());
  if (!matches) return status_ = Status::WrongPassword;
  if (!ready) return status_ = Status::SourceFailed;
  data_left_ = raw_size_ - salt_size - kCheckSize - kCodeSize;
  return status_;
}

std::int64_t AesEntry::read(char* buffer, std::size_t size) {
  if (status_ != Status::Ready) return -1;
  if (data_left_ == 0) return check_code() == Status::Ready ? 0 : -1;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size, data_left_));
  const std::int64_t got = raw_(buffer, want);
  if (got <= 0) {
    status_ = Status::SourceFailed;
    return -1;
  }
  auto* bytes = reinterpret_cast<unsigned char*>(buffer);
  const auto count = static_cast<std::size_t>(got);
  if (EVP_MAC_update(crypto_->code.get(), bytes, count) != 1 || !crypto_->apply(bytes, count)) {
    status_ = Status::SourceFailed;
    return -1;
  }
  data_left_ -= count;
  return got;
}

AesEntry::Status AesEntry::finish() {
  std::vector<char> scratch(64 * 1024);
  while (status_ == Status::Ready && data_left_ > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(scratch.size(), data_left_));
    const std::int64_t got = raw_(scratch.data(), want);
    if (got <= 0 || EVP_MAC_update(crypto_->code.get(), reinterpret_cast<unsigned char*>(scratch.data()),
                                   static_cast<std::size_t>(got)) != 1) {
      status_ = Status::SourceFailed;
      break;
    }
    data_left_ -= static_cast<std::uint64_t>(got);
  }
  return status_ == Status::Ready ? check_code() : status_;
}

AesEntry::Status AesEntry::check_code() {
  if (checked_) return status_;
  checked_ = true;
  std::array<unsigned char, kCodeSize> stored{};
  if (read_raw(reinterpret_cast<char*>(stored.data()), stored.size()) < 0) return status_ = Status::SourceFailed;
  std::array<unsigned char, EVP_MAX_MD_SIZE> full{};
  std::size_t full_size = 0;
  if (EVP_MAC_final(crypto_->code.get(), full.data(), &full_size, full.size()) != 1 || full_size < kCodeSize) {
    return status_ = Status::SourceFailed;
  }
  if (CRYPTO_memcmp(full.data(), stored.data(), kCodeSize) != 0) status_ = Status::Damaged;
  return status_;
}

}  // namespace commands
