#include "commands/zip/deflate_ahead.h"

#include <algorithm>
#include <mutex>
#include <new>

#include <openssl/crypto.h>
#include <tbb/task_arena.h>
#include <zlib.h>

#include "commands/zip/aes_sealer.h"
#include "commands/zip/file_source.h"
#include "platform/regular_file.h"

namespace commands {
namespace {

// zlib's default level, as libzip is asked for; libzip's memory level.
constexpr int kLevel = 6;
constexpr int kMemLevel = 9;

// One zlib state and one read buffer per thread, reused from piece to piece.
class Deflater {
 public:
  Deflater() = default;
  ~Deflater() {
    if (ready_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  std::vector<unsigned char> buffer = std::vector<unsigned char>(kDeflatePiece);

  // Raw Deflate of `size` bytes of `buffer` into `out` after `front` bytes left for the caller:
  // ends with the final block when `last`, else on a byte boundary; `out` has room for `back`
  // bytes more. False when zlib fails.
  bool deflate_into(std::size_t size, bool last, std::vector<unsigned char>& out, std::size_t front, std::size_t back) {
    if (!reset()) return false;
    out.reserve(front + deflateBound(&stream_, size) + 16 + back);
    out.resize(front + deflateBound(&stream_, size) + 16);
    stream_.next_in = buffer.data();
    stream_.avail_in = static_cast<uInt>(size);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    while (true) {
      stream_.next_out = out.data() + front + stream_.total_out;
      stream_.avail_out = static_cast<uInt>(out.size() - front - stream_.total_out);
      const int code = deflate(&stream_, flush);
      if (code == Z_STREAM_END || (!last && code == Z_OK && stream_.avail_out != 0)) break;
      if (code != Z_OK && code != Z_BUF_ERROR) return false;
      out.resize(out.size() * 2);
    }
    out.resize(front + stream_.total_out);
    return true;
  }

 private:
  bool reset() {
    if (ready_) return deflateReset(&stream_) == Z_OK;
    ready_ = deflateInit2(&stream_, kLevel, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
    return ready_;
  }

  z_stream stream_{};
  bool ready_ = false;
};

Deflater& this_thread_deflater() {
  thread_local Deflater deflater;
  return deflater;
}

enum State : int { kWaiting, kRunning, kDeflated, kDone };

std::error_code crypto_failure() { return std::make_error_code(std::errc::io_error); }

}  // namespace

// Output buffers of whole pieces given back once the writer has copied them, so that the next
// pieces deflate into memory already mapped instead of faulting in a fresh MiB each.
class DeflateAhead::Buffers {
 public:
  explicit Buffers(std::size_t keep) : keep_(keep) { free_.reserve(keep_); }  // `give` never allocates

  std::vector<unsigned char> take() {
    std::lock_guard lock(mutex_);
    if (free_.empty()) return {};
    std::vector<unsigned char> buffer = std::move(free_.back());
    free_.pop_back();
    return buffer;
  }

  void give(std::vector<unsigned char>&& buffer) {
    if (buffer.capacity() < kDeflatePiece) return;
    std::lock_guard lock(mutex_);
    if (free_.size() >= keep_) return;
    buffer.clear();
    free_.push_back(std::move(buffer));
  }

 private:
  std::size_t keep_;
  std::mutex mutex_;
  std::vector<std::vector<unsigned char>> free_;
};

// A file being deflated: opened once, by the first of its pieces to run.
struct DeflateAhead::Source {
  std::filesystem::path path;
  std::uint64_t size = 0;
  platform::FileSystem* files = nullptr;
  std::mutex mutex;
  bool tried = false;
  platform::RegularFile file;
  std::error_code error;

  // The file, opened by the first caller; its `read_at` is safe from any thread.
  const platform::RegularFile& open(std::error_code& ec) {
    std::lock_guard lock(mutex);
    if (!tried) {
      tried = true;
      auto opened = open_content(path, *files);
      if (opened) {
        file = std::move(opened.value());
      } else {
        error = opened.error();
      }
    }
    ec = error;
    return file;
  }
};

struct DeflateAhead::Job {
  Job() = default;
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  ~Job() {
    if (buffers) buffers->give(std::move(piece.data));
  }

  std::shared_ptr<Buffers> buffers;
  std::size_t entry = 0;
  std::shared_ptr<Source> source;  // dropped once deflated, closing the file after its last piece
  std::shared_ptr<Chain> chain;    // when encrypting; dropped once encrypted
  std::uint64_t offset = 0;
  std::size_t length = 0;
  bool last = false;
  bool skipped = false;
  std::atomic<int> state{kWaiting};
  DeflatedPiece piece;

  bool claim() {
    int waiting = kWaiting;
    return state.compare_exchange_strong(waiting, kRunning);
  }

  void run(bool skip);

  // Encrypts the deflated piece (the next of its file) with `sealer`; false when it cannot.
  bool seal(AesSealer& sealer, std::string_view passphrase) {
    const std::size_t front = offset == 0 ? AesSealer::kHeadSize : 0;
    if (offset == 0) {
      if (!sealer.start(passphrase)) return false;
      std::copy(sealer.head().begin(), sealer.head().end(), piece.data.begin());
    }
    if (!sealer.seal(piece.data.data() + front, piece.data.size() - front)) return false;
    if (!last) return true;
    std::array<unsigned char, AesSealer::kCodeSize> code{};
    if (!sealer.finish(code)) return false;
    piece.data.insert(piece.data.end(), code.begin(), code.end());
    return true;
  }

  void finish() {
    chain.reset();
    state.store(kDone);
    state.notify_all();
  }

  bool done() const { return state.load() == kDone; }

  void wait() {
    for (int now = state.load(); now != kDone; now = state.load()) state.wait(now);
  }

 private:
  void deflate_piece() {
    const platform::RegularFile& file = source->open(piece.error);
    if (piece.error) return;
    Deflater& deflater = this_thread_deflater();
    std::size_t got = 0;
    piece.error = file.read_at(deflater.buffer.data(), length, offset, got);
    if (piece.error) return;
    piece.read = got;
    piece.crc = static_cast<std::uint32_t>(crc32(0, deflater.buffer.data(), static_cast<uInt>(got)));
    const std::size_t front = chain && offset == 0 ? AesSealer::kHeadSize : 0;
    const std::size_t back = chain && last ? AesSealer::kCodeSize : 0;
    if (got >= kDeflatePiece / 2) piece.data = buffers->take();
    if (!deflater.deflate_into(got, last, piece.data, front, back)) {
      piece.data.clear();
      piece.error = std::make_error_code(std::errc::not_enough_memory);
    }
  }
};

// The pieces of one file to encrypt, in order, and the one sealer they share. Whichever thread
// finds the first of them deflated encrypts it and goes on with the next ones that are.
struct DeflateAhead::Chain {
  std::string_view passphrase;  // borrowed from the DeflateAhead, which outlives every job
  std::mutex mutex;
  std::deque<std::shared_ptr<Job>> pieces;  // queued, not encrypted yet
  bool sealing = false;
  bool broken = false;  // a piece failed: the ones after it are not encrypted
  AesSealer sealer;

  void add(std::shared_ptr<Job> job) {
    std::lock_guard lock(mutex);
    pieces.push_back(std::move(job));
  }

  // Called once `job` is deflated (or skipped).
  void deflated(Job& job) {
    std::unique_lock lock(mutex);
    job.state.store(kDeflated);
    if (sealing) return;  // the thread sealing sees it
    sealing = true;
    while (!pieces.empty() && pieces.front()->state.load() == kDeflated) {
      std::shared_ptr<Job> next = std::move(pieces.front());
      pieces.pop_front();
      lock.unlock();
      seal(*next);
      next->finish();
      lock.lock();
    }
    sealing = false;
  }

 private:
  void seal(Job& job) {
    broken = broken || job.skipped || job.piece.error;
    if (broken) return;
    try {
      if (job.seal(sealer, passphrase)) return;
      job.piece.error = crypto_failure();
    } catch (const std::bad_alloc&) {
      job.piece.error = std::make_error_code(std::errc::not_enough_memory);
    }
    job.piece.data.clear();
    broken = true;
  }
};

void DeflateAhead::Job::run(bool skip) {
  skipped = skip;
  try {
    if (!skip) deflate_piece();
  } catch (const std::bad_alloc&) {
    piece.data.clear();
    piece.error = std::make_error_code(std::errc::not_enough_memory);
  }
  source.reset();
  if (chain) {
    std::shared_ptr<Chain> own = chain;  // `finish` may drop the job's own
    own->deflated(*this);
  } else {
    finish();
  }
}

DeflateAhead::DeflateAhead(std::size_t piece, std::size_t window, std::string passphrase)
    : piece_(std::clamp<std::size_t>(piece, 1, kDeflatePiece)),
      window_(window != 0 ? window
                          : std::clamp<std::size_t>(
                                4 * static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()), 8, 64)),
      passphrase_(std::move(passphrase)),
      buffers_(
          std::make_shared<Buffers>(window_ + 2 * static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()))) {}

DeflateAhead::~DeflateAhead() {
  stopping_.store(true);
  group_.wait();
  if (!passphrase_.empty()) OPENSSL_cleanse(passphrase_.data(), passphrase_.size());
}

std::size_t DeflateAhead::piece_count(std::uint64_t size) const {
  return static_cast<std::size_t>(std::max<std::uint64_t>(1, (size + piece_ - 1) / piece_));
}

std::size_t DeflateAhead::add(const std::filesystem::path& path, std::uint64_t size, platform::FileSystem& files) {
  auto source = std::make_shared<Source>();
  source->path = path;
  source->size = size;
  source->files = &files;
  entries_.push_back(std::move(source));
  fill_window();
  return entries_.size() - 1;
}

// Room while the queued pieces hold less than `window_` whole pieces' bytes and number fewer
// than `kSmallPieces` times that.
bool DeflateAhead::window_has_room() const {
  return queued_.empty() || (queued_bytes_ < window_ * piece_ && queued_.size() < kSmallPieces * window_);
}

void DeflateAhead::fill_window() {
  while (next_entry_ < entries_.size() && window_has_room()) {
    auto& source = entries_[next_entry_];
    auto job = std::make_shared<Job>();
    job->buffers = buffers_;
    job->entry = next_entry_;
    job->source = source;
    job->offset = next_offset_;
    job->length = static_cast<std::size_t>(std::min<std::uint64_t>(piece_, source->size - next_offset_));
    next_offset_ += job->length;
    job->last = next_offset_ >= source->size;
    chain_piece(job);
    if (job->last) {
      source.reset();
      ++next_entry_;
      next_offset_ = 0;
    }
    queued_bytes_ += job->length;
    queued_.push_back(job);
    group_.run([job, this] {
      if (job->claim()) job->run(stopping_.load());
    });
  }
}

// Joins `job` to its file's chain when encrypting: a new chain at the file's first piece.
void DeflateAhead::chain_piece(const std::shared_ptr<Job>& job) {
  if (passphrase_.empty()) return;
  if (job->offset == 0) {
    chain_ = std::make_shared<Chain>();
    chain_->passphrase = passphrase_;
  }
  job->chain = chain_;
  chain_->add(job);
  if (job->last) chain_.reset();
}

std::shared_ptr<DeflateAhead::Job> DeflateAhead::pop_front() {
  std::shared_ptr<Job> job = std::move(queued_.front());
  queued_.pop_front();
  queued_bytes_ -= job->length;
  return job;
}

// Entries before `entry` were left out of the archive: their pieces are not needed.
void DeflateAhead::drop_before(std::size_t entry) {
  while (!queued_.empty() && queued_.front()->entry < entry) pop_front();
  for (; next_entry_ < std::min(entry, entries_.size()); ++next_entry_) {
    entries_[next_entry_].reset();
    next_offset_ = 0;
  }
}

// Deflates the first queued piece that no pool thread has started, so that the writer's thread
// works too while it waits; false when there is none.
bool DeflateAhead::help_ahead() {
  for (const auto& job : queued_) {
    if (job->claim()) {
      job->run(stopping_.load());
      return true;
    }
  }
  return false;
}

std::shared_ptr<const DeflatedPiece> DeflateAhead::take(std::size_t entry) {
  drop_before(entry);
  fill_window();
  if (queued_.empty() || queued_.front()->entry != entry) return nullptr;
  std::shared_ptr<Job> job = pop_front();
  fill_window();
  if (job->claim()) job->run(false);
  while (!job->done() && help_ahead()) {
  }
  job->wait();
  return {job, &job->piece};
}

}  // namespace commands
