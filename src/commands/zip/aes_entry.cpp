/*
 * Decrypts one AES entry in a single forward pass over its stored bytes. `start` comes first: it
 * consumes the salt and check bytes, derives the keys and works out how much data lies before the
 * trailing code. `read` then hands out decrypted pieces, and `finish` runs through whatever `read`
 * left. Both end in `check_code`, and a failure stays in `status_`, which stops later reads.
 */
#include "commands/zip/aes_entry.h"

#include <algorithm>
#include <vector>

#include <openssl/crypto.h>
#include <zip.h>

#include "commands/zip/winzip_aes.h"

namespace commands {
namespace {

using winzip_aes::kCheckSize;
using winzip_aes::kCodeSize;

// In bytes. A method that is not AES also gets 32, so `is_aes` has to tell them apart beforehand.
std::size_t key_size_of(std::uint16_t method) {
  switch (method) {
    case ZIP_EM_AES_128: return 16;
    case ZIP_EM_AES_192: return 24;
    default: return 32;
  }
}

}  // namespace

bool is_aes(std::uint16_t encryption_method) {
  return encryption_method == ZIP_EM_AES_128 || encryption_method == ZIP_EM_AES_192 ||
         encryption_method == ZIP_EM_AES_256;
}

struct AesEntry::Crypto {
  winzip_aes::CounterCipher cipher;
  winzip_aes::AuthCode code;
  std::uint64_t offset = 0;  // of the next data byte

  bool init(const winzip_aes::Keys& keys) {
    return cipher.init(keys.cipher_key(), keys.key_size) && code.init(keys.code_key(), keys.key_size);
  }

  // Checks, then decrypts, the next `size` bytes of data in place.
  bool open(unsigned char* data, std::size_t size) {
    // The code covers the encrypted bytes, so it must take them before `apply` overwrites them in
    // place.
    if (!code.update(data, size) || !cipher.apply(data, size, offset)) return false;
    offset += size;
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

// Defined here because `unique_ptr` needs the complete `Crypto` to delete it.
AesEntry::~AesEntry() = default;

std::int64_t AesEntry::read_raw(char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t got = raw_(buffer + done, size - done);
    // `raw_` may give less than asked, hence the loop; an end before `size` bytes counts as a
    // failure.
    if (got <= 0) return -1;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

AesEntry::Status AesEntry::start() {
  const std::size_t salt_size = winzip_aes::salt_size(key_size_);
  // With a 32-byte key this is 16 + 2 + 10 = 28 bytes; a shorter entry would make the subtraction
  // for `data_left_` wrap around.
  if (raw_size_ < salt_size + kCheckSize + kCodeSize) return status_ = Status::SourceFailed;
  std::array<unsigned char, winzip_aes::kMaxKeySize / 2 + kCheckSize> head{};
  if (read_raw(reinterpret_cast<char*>(head.data()), salt_size + kCheckSize) < 0) return status_ = Status::SourceFailed;
  winzip_aes::Keys keys;
  const bool made = winzip_aes::derive(password_, head.data(), key_size_, keys);
  // Two bytes let about one wrong password in 65,536 through; the authentication code then reports
  // it as Damaged.
  const bool matches = made && CRYPTO_memcmp(keys.check(), head.data() + salt_size, kCheckSize) == 0;
  if (!matches) return status_ = Status::WrongPassword;
  if (!crypto_->init(keys)) return status_ = Status::SourceFailed;
  data_left_ = raw_size_ - salt_size - kCheckSize - kCodeSize;
  return status_;
}

std::int64_t AesEntry::read(char* buffer, std::size_t size) {
  if (status_ != Status::Ready) return -1;
  // The end is announced only once the code matched, so data handed out earlier is unverified
  // until this 0.
  if (data_left_ == 0) return check_code() == Status::Ready ? 0 : -1;
  // Capped so that a large `size` never reads into the code behind the data.
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size, data_left_));
  const std::int64_t got = raw_(buffer, want);
  if (got <= 0) {
    status_ = Status::SourceFailed;
    return -1;
  }
  auto* bytes = reinterpret_cast<unsigned char*>(buffer);
  const auto count = static_cast<std::size_t>(got);
  if (!crypto_->open(bytes, count)) {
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
    // Only the code needs these bytes, so they are not decrypted.
    if (got <= 0 ||
        !crypto_->code.update(reinterpret_cast<unsigned char*>(scratch.data()), static_cast<std::size_t>(got))) {
      status_ = Status::SourceFailed;
      break;
    }
    data_left_ -= static_cast<std::uint64_t>(got);
  }
  return status_ == Status::Ready ? check_code() : status_;
}

AesEntry::Status AesEntry::check_code() {
  // The stored code can be read, and the computed one finalised, only once; later calls repeat the
  // first outcome.
  if (checked_) return status_;
  checked_ = true;
  std::array<unsigned char, kCodeSize> stored{};
  if (read_raw(reinterpret_cast<char*>(stored.data()), stored.size()) < 0) return status_ = Status::SourceFailed;
  std::array<unsigned char, kCodeSize> computed{};
  if (!crypto_->code.final(computed)) return status_ = Status::SourceFailed;
  if (CRYPTO_memcmp(computed.data(), stored.data(), kCodeSize) != 0) status_ = Status::Damaged;
  return status_;
}

}  // namespace commands
