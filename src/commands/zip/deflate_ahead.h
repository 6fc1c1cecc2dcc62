// File contents deflated ahead of the archive writer on the data-parallel pool, so that libzip
// copies entries already compressed instead of compressing them one after another.
//
// Each file is cut into pieces of `kDeflatePiece` bytes (1 MiB), each deflated on its own (raw Deflate,
// zlib level 6); a piece ends on a byte boundary (a sync flush) and the last one with the final
// block, so the pieces of a file joined in order are one Deflate stream. Pieces are read or
// deflated before the writer takes them while those not taken hold less than `pieces_ahead()`
// whole pieces (4 per pool thread, 8 to 64) of the files' bytes, and number fewer than 32 times
// that: many small files run ahead as far as a few large ones, so a slow piece does not leave
// the pool idle. Whatever the size of the tree or of its files, their output buffers hold about
// `pieces_ahead()` × 1 MiB at most, plus one piece's read buffer and one zlib state (about
// 400 KiB) per thread that deflates; the buffers of whole pieces are used again.
//
// Given a passphrase, the pieces also come encrypted as the WinZip AES extension stores an
// entry with AES-256 (see `AesSealer`): the thread that deflates a piece encrypts it too once
// the pieces before it in its file are encrypted (or the one that encrypts those goes on with
// it), so the key stream and the authentication code follow each file's bytes in order while
// the files are encrypted side by side.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <tbb/task_group.h>

#include "platform/file_ops.h"

namespace commands {

inline constexpr std::size_t kDeflatePiece = std::size_t{1} << 20;

// One piece deflated: what the writer copies, with the CRC and size of the bytes read.
struct DeflatedPiece {
  std::vector<unsigned char> data;  // encrypted: the file's first piece after the salt and check
                                    // bytes, its last one before the authentication code
  std::uint32_t crc = 0;
  std::uint64_t read = 0;  // short when the file shrank since it was added
  std::error_code error;   // the file could not be opened or read; `data` is then empty
};

class DeflateAhead {
 public:
  // `piece` and `window` (0: by the pool's threads) are for tests. A non-empty `passphrase`
  // encrypts every entry (kept until this is destroyed, then wiped).
  explicit DeflateAhead(std::size_t piece = kDeflatePiece, std::size_t window = 0, std::string passphrase = {});
  // Pieces not started are dropped; waits for those being deflated.
  ~DeflateAhead();
  DeflateAhead(const DeflateAhead&) = delete;
  DeflateAhead& operator=(const DeflateAhead&) = delete;

  // Queues the first `size` (> 0) bytes of the file at `path` as the next entry, read through
  // `open_content` (one open per entry) with `files`, borrowed until this is destroyed; starts
  // deflating when the window has room. Answers the entry's number.
  std::size_t add(const std::filesystem::path& path, std::uint64_t size, platform::FileSystem& files);

  // How many pieces an entry of `size` bytes has.
  std::size_t piece_count(std::uint64_t size) const;

  // The next piece of entry `entry`, deflated on the calling thread when no pool thread has
  // started it yet; while a pool thread deflates it, the calling thread deflates pieces queued
  // after it. Entries are taken in the order added, each piece once: pieces of earlier
  // entries still queued are dropped; nothing (a null pointer) when `entry`'s next piece is
  // not queued. One thread at a time, the one that adds.
  std::shared_ptr<const DeflatedPiece> take(std::size_t entry);

  std::size_t pieces_ahead() const { return window_; }
  bool encrypts() const { return !passphrase_.empty(); }

 private:
  struct Source;
  struct Job;
  struct Chain;
  class Buffers;
  static constexpr std::size_t kSmallPieces = 32;
  bool window_has_room() const;
  std::shared_ptr<Job> pop_front();
  void drop_before(std::size_t entry);
  bool help_ahead();
  void fill_window();
  void chain_piece(const std::shared_ptr<Job>& job);

  std::size_t piece_;
  std::size_t window_;
  std::string passphrase_;
  std::shared_ptr<Buffers> buffers_;
  std::shared_ptr<Chain> chain_;  // of the entry whose pieces are being queued, when encrypting
  std::vector<std::shared_ptr<Source>> entries_;
  std::size_t next_entry_ = 0;  // the first entry with pieces not queued yet
  std::uint64_t next_offset_ = 0;
  std::deque<std::shared_ptr<Job>> queued_;
  std::uint64_t queued_bytes_ = 0;  // read by the pieces in `queued_`
  std::atomic<bool> stopping_{false};
  tbb::task_group group_;
};

}  // namespace commands
