/*
 * Turns file contents or bytes in memory into lower-case hexadecimal digests. The functions that
 * take a file share one path: read_in_chunks hands each piece to a feed callback, the callback
 * updates a running hash state, and the digest is finalized only after the whole read has
 * succeeded. A feed returns nothing, so a failure while hashing has to leave it through a captured
 * variable. sha256_hex skips this path and hashes its bytes in one call.
 */
#include "services/hashing.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <blake3.h>
#include <openssl/evp.h>

#include "platform/bounded_read.h"
#include "platform/file_ops.h"
#include "platform/regular_file.h"

namespace commands {
namespace {

using error::AppError;
using error::AppResult;

using Feed = std::function<void(const unsigned char*, std::size_t)>;

// Passes the open file's contents to `feed` piece by piece.
AppResult<error::Unit> read_in_chunks(platform::RegularFile& file, const Feed& feed) {
  // Checked on the open descriptor rather than the path, so the answer is about the very file that
  // is read next; a refused file feeds nothing.
  if (auto ec = platform::refuse_pseudo_file(file.descriptor())) return error::err(AppError::from_error_code(ec));
  // The callback reports success for each piece, so a feed cannot stop the read early.
  const auto ec = file.read_to_end([&](const unsigned char* data, std::size_t size) {
    feed(data, size);
    return std::error_code{};
  });
  if (ec) return error::err(AppError::from_error_code(ec));
  return error::Unit{};
}

// The same for the file at `path`, opened through `files`.
AppResult<error::Unit> read_in_chunks(const std::filesystem::path& path, platform::FileSystem& files,
                                      const Feed& feed) {
  auto file = files.open_regular(path);
  if (!file) return error::err(AppError::from_error_code(file.error()));
  return read_in_chunks(file.value(), feed);
}

template <std::size_t N>
std::string to_hex(const std::array<unsigned char, N>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * N);
  for (unsigned char b : bytes) {
    // High half first: 0xaf gives 10 and 15, so "af"; 0x05 gives "05", which keeps the length at 2
    // * N.
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0f]);
  }
  return out;
}

// Lets a unique_ptr release the context on every return path; OpenSSL contexts must go back
// through their own free function.
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The BLAKE3 digest of what `read` feeds.
AppResult<std::string> blake3_of_read(const std::function<AppResult<error::Unit>(const Feed&)>& read) {
  blake3_hasher hasher;
  blake3_hasher_init(&hasher);
  auto done = read([&](const unsigned char* data, std::size_t size) { blake3_hasher_update(&hasher, data, size); });
  // Leaves before finalizing, so a file read only in part never yields a digest.
  if (!done) return error::err(std::move(done).error());
  std::array<unsigned char, BLAKE3_OUT_LEN> digest{};
  blake3_hasher_finalize(&hasher, digest.data(), digest.size());
  return to_hex(digest);
}

}  // namespace

AppResult<std::string> blake3_of(const std::filesystem::path& path, platform::FileSystem& files) {
  return blake3_of_read([&](const Feed& feed) { return read_in_chunks(path, files, feed); });
}

AppResult<std::string> blake3_of_open(platform::RegularFile file) {
  // `file` belongs to this call and is captured by reference, which holds because blake3_of_read
  // runs the callback before it returns.
  return blake3_of_read([&](const Feed& feed) { return read_in_chunks(file, feed); });
}

AppResult<std::string> sha256_of(const std::filesystem::path& path, platform::FileSystem& files) {
  const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    return error::err(AppError::Other("SHA-256 is not available"));
  }
  // Stays false after the first failed update; later pieces are still read but no longer hashed,
  // and the failure is reported below.
  bool ok = true;
  auto read = read_in_chunks(path, files, [&](const unsigned char* data, std::size_t size) {
    ok = ok && EVP_DigestUpdate(ctx.get(), data, size) == 1;
  });
  if (!read) return error::err(std::move(read).error());
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  if (!ok || EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != digest.size()) {
    return error::err(AppError::Other("SHA-256 computation failed"));
  }
  return to_hex(digest);
}

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return to_hex(digest);
}

}  // namespace commands
