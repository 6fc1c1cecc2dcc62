/*
 * Feeds libzip the bytes of an open archive through a callback. The file moves into a heap state
 * that libzip passes back with each command; reads and seeks share its `offset` and stay within
 * the `length` taken at creation. A failure is kept in `error`, where libzip fetches it with
 * ZIP_SOURCE_ERROR.
 */
#include "commands/zip/archive_input.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <system_error>
#include <utility>

namespace commands {
namespace {

struct ArchiveInput {
  explicit ArchiveInput(platform::RegularFile from) : file(std::move(from)) {
    struct stat st {};
    // If the size cannot be had, `length` stays 0 and the archive reads as empty.
    if (::fstat(file.descriptor(), &st) == 0 && st.st_size > 0) length = static_cast<std::uint64_t>(st.st_size);
  }

  platform::RegularFile file;
  std::uint64_t length = 0;
  std::uint64_t offset = 0;
  zip_error_t error{};

  zip_int64_t read(void* data, zip_uint64_t len) {
    // With `length` 100 and `offset` 90, a request for 64 bytes gets 10. The comparison keeps the
    // unsigned subtraction from wrapping.
    const std::uint64_t want = offset < length ? std::min<std::uint64_t>(len, length - offset) : 0;
    if (want == 0) return 0;
    std::size_t got = 0;
    if (const auto ec = file.read_at(static_cast<unsigned char*>(data), static_cast<std::size_t>(want), offset, got)) {
      // libzip expects an errno value here; codes of other categories are not errno numbers, so
      // they become EIO.
      zip_error_set(&error, ZIP_ER_READ, ec.category() == std::generic_category() ? ec.value() : EIO);
      return -1;
    }
    offset += got;
    return static_cast<zip_int64_t>(got);
  }

  zip_int64_t seek(void* data, zip_uint64_t len) {
    const zip_int64_t at = zip_source_seek_compute_offset(offset, length, data, len, &error);
    if (at < 0) return -1;
    offset = static_cast<std::uint64_t>(at);
    return 0;
  }

  zip_int64_t stat(void* data, zip_uint64_t len) {
    if (len < sizeof(zip_stat_t)) {
      zip_error_set(&error, ZIP_ER_INVAL, 0);
      return -1;
    }
    auto* st = static_cast<zip_stat_t*>(data);
    zip_stat_init(st);
    st->valid = ZIP_STAT_SIZE;
    st->size = length;
    return sizeof(zip_stat_t);
  }
};

zip_int64_t input_callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t command) {
  auto* in = static_cast<ArchiveInput*>(state);
  switch (command) {
    // Each opening starts again at the first byte.
    case ZIP_SOURCE_OPEN: in->offset = 0; return 0;
    case ZIP_SOURCE_READ: return in->read(data, len);
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_SEEK: return in->seek(data, len);
    case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(in->offset);
    case ZIP_SOURCE_STAT: return in->stat(data, len);
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&in->error, data, len);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&in->error);
      // Once the source exists, this is where the state ends, and the file it owns with it.
      delete in;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // Seek and tell are announced because libzip finds the directory at the archive's end; -1
      // closes the list.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default: zip_error_set(&in->error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

}  // namespace

zip_source_t* archive_input_source(platform::RegularFile file, zip_error_t* error) {
  auto* in = new (std::nothrow) ArchiveInput(std::move(file));
  if (in == nullptr) {
    zip_error_set(error, ZIP_ER_MEMORY, 0);
    return nullptr;
  }
  zip_error_init(&in->error);
  zip_source_t* source = zip_source_function_create(input_callback, in, error);
  // Without a source no ZIP_SOURCE_FREE will come, so the state is released here.
  if (source == nullptr) {
    zip_error_fini(&in->error);
    delete in;
  }
  return source;
}

}  // namespace commands
