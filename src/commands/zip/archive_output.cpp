/*
 * Gives libzip a source to write an archive into, backed by a replacement file that must outlive
 * it. Writes pass through `Output::write`, which gathers adjoining pieces in memory and writes
 * them out when the next piece does not fit or lies elsewhere. ZIP_SOURCE_BEGIN_WRITE resets the
 * state, and ZIP_SOURCE_COMMIT_WRITE writes what is still gathered, so the file is complete only
 * after it. Towards reads the source looks empty.
 */
#include "commands/zip/archive_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

namespace commands {
namespace {

// libzip writes an entry's data 8 KiB at a time and its headers a field at a time; the bytes
// are gathered here up to `kGather` and written with one call, so that writing a large archive
// takes a thousand system calls instead of hundreds of thousands.
constexpr std::size_t kGather = std::size_t{1} << 20;

struct Output {
  explicit Output(platform::ReplacementFile& to) : file(to) {}

  platform::ReplacementFile& file;
  std::uint64_t offset = 0;    // where the next write goes
  std::uint64_t end = 0;       // how many bytes were written
  std::vector<char> gathered;  // the bytes at [gathered_at, gathered_at + size), not written yet
  std::uint64_t gathered_at = 0;
  zip_error_t error{};

  zip_int64_t fail(int zip_code, int system_code) {
    zip_error_set(&error, zip_code, system_code);
    return -1;
  }

  bool write_at(const char* bytes, std::size_t len, std::uint64_t at) {
    // Lets `flush` run with nothing gathered without touching the file.
    if (len == 0) return true;
    if (const auto ec = file.write_at(std::string_view(bytes, len), at)) {
      fail(ZIP_ER_WRITE, ec.category() == std::generic_category() ? ec.value() : EIO);
      return false;
    }
    return true;
  }

  bool flush() {
    const bool written = write_at(gathered.data(), gathered.size(), gathered_at);
    // Cleared even when the write failed. `gathered_at` stays as it was, so the caller must move
    // it before gathering again.
    gathered.clear();
    return written;
  }

  zip_int64_t write(const void* data, zip_uint64_t len) {
    const auto* bytes = static_cast<const char*>(data);
    const std::uint64_t gathered_end = gathered_at + gathered.size();
    // With bytes 0 to 130 gathered, going back to 14 to write 12 bytes ends at 26, inside the
    // range, so they are replaced in memory without a system call.
    if (offset >= gathered_at && offset + len <= gathered_end) {
      std::memcpy(gathered.data() + (offset - gathered_at), bytes, len);  // a header written again
    } else if (offset == gathered_end && gathered.size() + len <= kGather) {
      gathered.insert(gathered.end(), bytes, bytes + len);
    } else {
      // Either the piece would exceed `kGather` or it starts outside the gathered range. The old
      // bytes go out first, so that a later overlapping write lands on top of them.
      if (!flush()) return -1;
      gathered_at = offset;
      // A piece of `kGather` bytes or more gains nothing from gathering and is written directly.
      if (len < kGather) {
        gathered.insert(gathered.end(), bytes, bytes + len);
      } else if (!write_at(bytes, len, offset)) {
        return -1;
      } else {
        // An empty range right behind the piece, so that the next write in sequence is gathered.
        gathered_at = offset + len;
      }
    }
    offset += len;
    // Rewriting an earlier header leaves `end` alone; `seek` needs it for positions counted from
    // the end.
    if (offset > end) end = offset;
    return static_cast<zip_int64_t>(len);
  }

  zip_int64_t seek(void* data, zip_uint64_t len) {
    const zip_int64_t at = zip_source_seek_compute_offset(offset, end, data, len, &error);
    if (at < 0) return -1;
    offset = static_cast<std::uint64_t>(at);
    return 0;
  }

  zip_int64_t stat(void* data) {
    auto* st = static_cast<zip_stat_t*>(data);
    zip_stat_init(st);
    st->valid = ZIP_STAT_SIZE;
    // libzip takes an empty source for an empty archive and does not look for a directory in it.
    st->size = 0;
    return 0;
  }
};

zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t command) {
  auto* out = static_cast<Output*>(state);
  switch (command) {
    // Up to `kGather` bytes may still be in memory here; a failure must reach libzip, or it would
    // take the archive as written.
    case ZIP_SOURCE_COMMIT_WRITE: return out->flush() ? 0 : -1;  // put in place by the caller
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_ROLLBACK_WRITE:  // removed by the caller
    case ZIP_SOURCE_REMOVE: return 0;
    case ZIP_SOURCE_READ: return 0;
    // The read side has length 0, so position 0 is the only one accepted.
    case ZIP_SOURCE_SEEK: return zip_source_seek_compute_offset(0, 0, data, len, &out->error) < 0 ? -1 : 0;
    case ZIP_SOURCE_TELL: return 0;
    case ZIP_SOURCE_STAT: return out->stat(data);
    case ZIP_SOURCE_BEGIN_WRITE:
      // Empties the file so that no bytes of an earlier attempt remain beyond a shorter archive's
      // end.
      if (const auto ec = out->file.truncate(0)) {
        return out->fail(ZIP_ER_WRITE, ec.category() == std::generic_category() ? ec.value() : EIO);
      }
      out->offset = out->end = out->gathered_at = 0;
      out->gathered.clear();
      return 0;
    case ZIP_SOURCE_WRITE: try { return out->write(data, len);
      } catch (const std::bad_alloc&) {  // never through libzip
        return out->fail(ZIP_ER_MEMORY, 0);
      }
    case ZIP_SOURCE_SEEK_WRITE: return out->seek(data, len);
    case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(out->offset);
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&out->error, data, len);
    case ZIP_SOURCE_FREE: delete out; return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
          ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
          ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, ZIP_SOURCE_SUPPORTS, -1);
    default: return out->fail(ZIP_ER_OPNOTSUPP, 0);
  }
}

}  // namespace

zip_source_t* archive_output_source(platform::ReplacementFile& file, zip_error_t* error) {
  auto* out = new (std::nothrow) Output(file);
  if (out == nullptr) {
    zip_error_set(error, ZIP_ER_MEMORY, 0);
    return nullptr;
  }
  zip_error_init(&out->error);
  zip_source_t* source = zip_source_function_create(callback, out, error);
  // No ZIP_SOURCE_FREE follows a failed creation. The file itself is only borrowed and stays with
  // the caller.
  if (source == nullptr) delete out;
  return source;
}

}  // namespace commands
