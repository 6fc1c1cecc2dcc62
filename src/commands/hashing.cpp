/*
 * Streams a regular file through BLAKE3 or SHA-256 and returns the digest as hexadecimal text.
 * `calculate_hash` checks the path and picks the algorithm; both digest functions hand a callback
 * to `read_in_chunks`, which opens and reads the file while the callback updates the hasher. Each
 * call has its own hasher, so calls share no digest state, and the digest is finalised only after
 * the whole read has succeeded.
 */
#include "commands/hashing.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <blake3.h>
#include <sys/stat.h>
#include <openssl/evp.h>

#include "commands/path_check.h"
#include "common/text.h"
#include "platform/bounded_read.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

using error::AppError;
using error::AppResult;

using Feed = std::function<void(const unsigned char*, std::size_t)>;

// Passes the file's contents to `feed` piece by piece.
AppResult<error::Unit> read_in_chunks(const std::filesystem::path& path, const Feed& feed) {
  auto fd = platform::open_regular_for_reading(path);
  if (!fd) return error::err(AppError::from_error_code(fd.error()));
  struct stat st {};
  // The size comes from the open descriptor, not the path, so it belongs to the file being read
  // even if the path is replaced meanwhile.
  if (::fstat(fd->get(), &st) != 0) return error::err(AppError::from_errno(errno));
  const auto ec = platform::read_to_end(fd->get(), static_cast<std::uint64_t>(st.st_size),
                                        [&](const unsigned char* data, std::size_t size) {
                                          feed(data, size);
                                          // An empty error code tells the reader that the piece
                                          // was accepted. `feed` returns nothing, so a callback
                                          // that can fail has to record that itself, as
                                          // `sha256_of` does.
                                          return std::error_code{};
                                        });
  if (ec) return error::err(AppError::from_error_code(ec));
  return error::Unit{};
}

template <std::size_t N>
std::string to_hex(const std::array<unsigned char, N>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * N);
  for (unsigned char b : bytes) {
    // High half first: 0xaf gives 10 and then 15, written as "af".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0f]);
  }
  return out;
}

// Lets `unique_ptr` release the OpenSSL context on each return path of `sha256_of`.
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

void to_json(common::Json& j, const HashResult& r) {
  // Replaces whatever `j` held, so no earlier keys remain.
  j = common::Json::object();
  j["path"] = r.path;
  j["algorithm"] = r.algorithm;
  j["hex"] = r.hex;
}

AppResult<std::string> blake3_of(const std::filesystem::path& path) {
  blake3_hasher hasher;
  blake3_hasher_init(&hasher);
  auto read = read_in_chunks(path, [&](const unsigned char* data, std::size_t size) {
    blake3_hasher_update(&hasher, data, size);
  });
  if (!read) return error::err(std::move(read).error());
  std::array<unsigned char, BLAKE3_OUT_LEN> digest{};
  blake3_hasher_finalize(&hasher, digest.data(), digest.size());
  return to_hex(digest);
}

AppResult<std::string> sha256_of(const std::filesystem::path& path) {
  const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    return error::err(AppError::Other("SHA-256 is not available"));
  }
  bool ok = true;
  auto read = read_in_chunks(path, [&](const unsigned char* data, std::size_t size) {
    // After one failed update the remaining pieces are skipped, though the file is still read to
    // its end. The failure is reported below, unless the read itself failed, which takes
    // precedence.
    ok = ok && EVP_DigestUpdate(ctx.get(), data, size) == 1;
  });
  if (!read) return error::err(std::move(read).error());
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  // The order matters: finalising is skipped after a failed update, and `length` is compared only
  // once OpenSSL has set it.
  if (!ok || EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != digest.size()) {
    return error::err(AppError::Other("SHA-256 computation failed"));
  }
  return to_hex(digest);
}

AppResult<HashResult> calculate_hash(const std::string& path, const std::string& algorithm) {
  // A refused path returns here, before the file is opened.
  if (auto refusal = refuse_path(path)) return error::err(*refusal);
  std::string name = common::to_lower(algorithm);
  auto hex = name == "sha256" ? sha256_of(path) : blake3_of(path);
  if (!hex) return error::err(std::move(hex).error());
  return HashResult{path, std::move(name), std::move(hex).value()};
}

}  // namespace commands
