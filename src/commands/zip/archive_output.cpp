#include "commands/zip/archive_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

namespace commands {
namespace {

struct Output {
  int fd;
  std::uint64_t offset = 0;  // where the next write goes
  std::uint64_t end = 0;     // how many bytes were written
  zip_error_t error{};

  zip_int64_t fail(int zip_code, int system_code) {
    zip_error_set(&error, zip_code, system_code);
    return -1;
  }

  zip_int64_t write(const void* data, zip_uint64_t len) {
    const auto* bytes = static_cast<const char*>(data);
    zip_uint64_t done = 0;
    while (done < len) {
      const ssize_t n = ::pwrite(fd, bytes + done, len - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return fail(ZIP_ER_WRITE, n < 0 ? errno : EIO);
      done += static_cast<zip_uint64_t>(n);
    }
    offset += len;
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
    st->size = 0;
    return 0;
  }
};

zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t command) {
  auto* out = static_cast<Output*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_COMMIT_WRITE:    // put in place by the caller
    case ZIP_SOURCE_ROLLBACK_WRITE:  // removed by the caller
    case ZIP_SOURCE_REMOVE: return 0;
    case ZIP_SOURCE_READ: return 0;
    case ZIP_SOURCE_SEEK: return zip_source_seek_compute_offset(0, 0, data, len, &out->error) < 0 ? -1 : 0;
    case ZIP_SOURCE_TELL: return 0;
    case ZIP_SOURCE_STAT: return out->stat(data);
    case ZIP_SOURCE_BEGIN_WRITE:
      if (::ftruncate(out->fd, 0) != 0) return out->fail(ZIP_ER_WRITE, errno);
      out->offset = out->end = 0;
      return 0;
    case ZIP_SOURCE_WRITE: return out->write(data, len);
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

zip_source_t* archive_output_source(int fd, zip_error_t* error) {
  auto* out = new (std::nothrow) Output{fd};
  if (out == nullptr) {
    zip_error_set(error, ZIP_ER_MEMORY, 0);
    return nullptr;
  }
  zip_error_init(&out->error);
  zip_source_t* source = zip_source_function_create(callback, out, error);
  if (source == nullptr) delete out;
  return source;
}

}  // namespace commands
