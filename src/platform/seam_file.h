// What every file the platform seam hands out shares, in the manner of LevelDB's file objects:
// the open descriptor and the seam that opened it, asked before each read, write and flush
// (`FileSystem::file_step`), so that a fault seam can fail any step of any file. A file made
// outside the seam (by a free function of platform/) asks nobody until the seam watches it.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/unique_fd.h"

namespace platform {

class FileSystem;

// The steps a seam is asked about.
enum class FileStep { Read, Write, Sync };

class SeamFile {
 public:
  SeamFile(SeamFile&&) noexcept = default;
  SeamFile& operator=(SeamFile&&) noexcept = default;
  SeamFile(const SeamFile&) = delete;
  SeamFile& operator=(const SeamFile&) = delete;

  bool valid() const { return fd_.valid(); }
  // The descriptor, for its status, and for a library that reads or writes it itself: those
  // steps are the library's, never asked of the seam.
  int descriptor() const { return fd_.get(); }

  // Asks the seam before `step` (of the file at `path`); by the seam that hands the file out.
  // `seam` is borrowed: it must outlive the file.
  void watch(FileSystem& seam, std::filesystem::path path);
  // What the seam answers to `step`; nothing when no seam watches. For a step the caller
  // takes on the descriptor itself (a copy in the kernel); the file's own methods ask already.
  std::error_code step(FileStep step) const;

 protected:
  SeamFile() = default;
  explicit SeamFile(UniqueFd fd) : fd_(std::move(fd)) {}
  ~SeamFile() = default;

  UniqueFd fd_;

 private:
  FileSystem* seam_ = nullptr;
  std::filesystem::path watched_path_;
};

// A file open for writing (see `FileSystem::open_for_writing`), closed with the object. One
// thread at a time.
class WritableFile : public SeamFile {
 public:
  WritableFile() = default;
  explicit WritableFile(UniqueFd fd) : SeamFile(std::move(fd)) {}
  // Writes all of `bytes` at the file offset (at the end for a file opened to append).
  std::error_code write(std::string_view bytes);
  // Flushes what was written to the disk (fsync).
  std::error_code sync();
};

}  // namespace platform
