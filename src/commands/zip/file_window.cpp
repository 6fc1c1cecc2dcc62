/*
 * Answers requests for byte ranges of an open file from one buffered block: a range wholly inside
 * the block costs no read, while one outside it refills the block starting at the requested
 * offset.
 */
#include "commands/zip/file_window.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/regular_file.h"

namespace commands {
namespace {

constexpr std::uint64_t kBlock = 64 * 1024;

}  // namespace

FileWindow::FileWindow(const platform::RegularFile& file) : file_(file) {
  struct stat st {};
  if (::fstat(file.descriptor(), &st) == 0 && st.st_size > 0) length_ = static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::string_view> FileWindow::bytes(std::uint64_t offset, std::size_t size) {
  // Testing `size` first keeps the subtraction from wrapping: with length 100 and size 22, offsets
  // up to 78 pass.
  if (size > length_ || offset > length_ - size) return std::nullopt;
  const bool held = offset >= block_at_ && offset - block_at_ <= block_.size() &&
                    size <= block_.size() - (offset - block_at_);
  if (!held) {
    // At least `kBlock` bytes, cut at the file's end: length 100000, offset 90000 and size 46 read
    // 10000 bytes.
    block_.resize(static_cast<std::size_t>(std::min(std::max<std::uint64_t>(size, kBlock), length_ - offset)));
    std::size_t got = 0;
    const auto ec = file_.read_at(reinterpret_cast<unsigned char*>(block_.data()), block_.size(), offset, got);
    // After a short read the block keeps only what arrived, so `held` cannot vouch for bytes that
    // were not read.
    block_.resize(got);
    block_at_ = offset;
    if (ec && !error_) error_ = ec;
    if (ec || got < size) return std::nullopt;
  }
  return std::string_view(block_).substr(static_cast<std::size_t>(offset - block_at_), size);
}

}  // namespace commands
