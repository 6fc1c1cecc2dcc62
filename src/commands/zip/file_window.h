// Reads of an open archive at offsets for the checks made before libzip opens it. A size or
// offset read from the file is checked against the file's length before anything is read, so
// no buffer is ever sized from a number the file gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/regular_file.h"

namespace commands {

class FileWindow {
 public:
  // `file` is borrowed: it must stay open while the window is used. Its length is taken now
  // (0 when its status cannot be read). Reads leave the file offset alone.
  explicit FileWindow(const platform::RegularFile& file);
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;

  std::uint64_t length() const { return length_; }

  // The `size` bytes at `offset`, valid until the next call; nothing when they do not all lie
  // within the length or cannot be read. Reads ahead in blocks of 64 KiB.
  std::optional<std::string_view> bytes(std::uint64_t offset, std::size_t size);
  // The first read that failed, if any: what the window answered since is no verdict on the
  // file's bytes.
  const std::error_code& error() const { return error_; }

 private:
  const platform::RegularFile& file_;
  std::error_code error_;
  std::uint64_t length_ = 0;
  std::string block_;
  std::uint64_t block_at_ = 0;
};

}  // namespace commands
