#include "common/base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace common {

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // EVP_EncodeBlock takes an int length: large inputs go in pieces of whole 3-byte groups.
  constexpr std::size_t kPiece = 3u << 20;
  while (!bytes.empty()) {
    const std::size_t n = std::min(kPiece, bytes.size());
    const std::size_t at = out.size();
    out.resize(at + (n + 2) / 3 * 4 + 1);  // the encoder adds a NUL
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + at),
                                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(n));
    out.resize(at + static_cast<std::size_t>(written));
    bytes.remove_prefix(n);
  }
  return out;
}

}  // namespace common
