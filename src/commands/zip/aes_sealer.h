// Encrypting one entry's stored data as the WinZip AES extension writes it with AES-256: a
// random salt and two check bytes before the data, the data encrypted, the authentication
// code after it. The data is given in order, in pieces of any size.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "commands/zip/winzip_aes.h"

namespace commands {

class AesSealer {
 public:
  static constexpr std::size_t kKeySize = 32;
  static constexpr std::size_t kHeadSize = winzip_aes::salt_size(kKeySize) + winzip_aes::kCheckSize;
  static constexpr std::size_t kCodeSize = winzip_aes::kCodeSize;

  // Draws the salt and derives the keys from `passphrase` (borrowed for the call); false when
  // OpenSSL fails. Once per entry, before the rest.
  bool start(std::string_view passphrase);
  // The salt and the check bytes, stored before the data.
  const std::array<unsigned char, kHeadSize>& head() const { return head_; }
  // Encrypts the next `size` bytes of the data in place and adds them to the code.
  bool seal(unsigned char* data, std::size_t size);
  // The code, stored after the data, once the last piece is sealed.
  bool finish(std::array<unsigned char, kCodeSize>& code) { return code_.final(code); }

 private:
  std::array<unsigned char, kHeadSize> head_{};
  winzip_aes::CounterCipher cipher_;
  winzip_aes::AuthCode code_;
  std::uint64_t offset_ = 0;
};

}  // namespace commands
