// Reading an entry encrypted with the WinZip AES extension (AE-1 and AE-2): its stored bytes
// are a salt, two check bytes, the encrypted data and a 10-byte authentication code. The
// system's libzip checks a CRC that AE-2 entries do not carry, so these entries are decrypted
// here and the libzip reader gives only their raw bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "commands/zip/raw_decoders.h"

namespace commands {

// Whether `encryption_method` (libzip's ZIP_EM_*) is one of the AES strengths.
bool is_aes(std::uint16_t encryption_method);

// The decrypted stored bytes of one entry. Not thread-safe; one entry, read once.
class AesEntry {
 public:
  enum class Status {
    Ready,          // `read` gives the data
    WrongPassword,  // the check bytes do not match
    Damaged,        // the check bytes matched but the authentication code does not
    SourceFailed,   // `raw` failed or ended early
  };

  // `raw` gives the entry's `raw_size` stored bytes, and is borrowed: it must outlive this.
  // `password` is borrowed until `start` returns; the keys derived from it live only in the
  // cipher and code contexts, freed with this object.
  AesEntry(std::uint16_t encryption_method, std::string_view password, const RawSource& raw, std::uint64_t raw_size);
  ~AesEntry();
  AesEntry(const AesEntry&) = delete;
  AesEntry& operator=(const AesEntry&) = delete;

  // Reads the salt and the check bytes: Ready, or why the entry cannot be read.
  Status start();
  // A RawSource: up to `size` decrypted bytes; 0 at the end once the authentication code
  // matched; -1 otherwise (`finish` then tells why).
  std::int64_t read(char* buffer, std::size_t size);
  // Reads the rest of the data and checks the authentication code (after the decoder stopped).
  Status finish();

 private:
  struct Crypto;
  std::int64_t read_raw(char* buffer, std::size_t size);
  Status check_code();

  std::unique_ptr<Crypto> crypto_;
  std::size_t key_size_;
  std::string_view password_;
  const RawSource& raw_;
  std::uint64_t raw_size_;
  std::uint64_t data_left_ = 0;
  Status status_ = Status::Ready;
  bool checked_ = false;
};

}  // namespace commands
