/*
 * Gives libzip the content of files on disk while it writes an archive. GuardedFile reads a file
 * as libzip asks for it, while DeflatedFile passes on pieces that DeflateAhead has already
 * compressed; source_callback drives either through the same open, read, stat and close calls. The
 * libzip source owns the entry object and deletes it on ZIP_SOURCE_FREE. Failures go two ways:
 * into the object's zip_error_t for libzip, and into an error_code shared with the caller, which
 * outlives the object.
 */
#include "commands/zip/file_source.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/stat.h>
#include <zlib.h>

#include "commands/zip/deflate_ahead.h"
#include "platform/bounded_read.h"

namespace commands {
namespace {

// The permission bits as libzip's own file source gives them.
zip_file_attributes_t permission_attributes(const struct stat& st) {
  zip_file_attributes_t attributes;
  zip_file_attributes_init(&attributes);
  attributes.valid = ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
  attributes.host_system = ZIP_OPSYS_UNIX;
  // The Unix mode fills the upper 16 bits, and bit 0 is the DOS read-only flag, set when the owner
  // may not write. Mode 0100644 gives 0x81A40000, and 0100444 gives 0x81240001.
  attributes.external_file_attributes = (static_cast<zip_uint32_t>(st.st_mode) << 16) |
                                        ((st.st_mode & S_IWUSR) != 0 ? 0 : 1);
  return attributes;
}

zip_int64_t give_attributes(const zip_file_attributes_t& attributes, zip_error_t& error, void* data, zip_uint64_t len) {
  if (len < sizeof(zip_file_attributes_t)) {
    zip_error_set(&error, ZIP_ER_INVAL, 0);
    return -1;
  }
  *static_cast<zip_file_attributes_t*>(data) = attributes;
  return sizeof(zip_file_attributes_t);
}

// Only the first failure is kept for the caller, so later ones cannot hide the cause. libzip reads
// the system part as an errno, so a code from a category other than the generic one is passed as
// 0. The result is -1, ready to be returned to libzip.
zip_int64_t keep_failure(std::error_code& first, zip_error_t& error, int zip_code, const std::error_code& ec) {
  if (!first) first = ec;
  zip_error_set(&error, zip_code, ec.category() == std::generic_category() ? ec.value() : 0);
  return -1;
}

// `size` is what the caller's stat said when the entry was added, `reported` what the file said on
// opening. The two can differ if the file changed in between.
struct GuardedFile {
  std::filesystem::path path;
  std::uint64_t size = 0;
  platform::FileSystem* files = nullptr;
  std::shared_ptr<std::error_code> failure;
  platform::RegularFile file;
  std::uint64_t reported = 0;  // the size the open file reported
  std::uint64_t read = 0;
  zip_file_attributes_t attributes{};
  zip_error_t error{};

  zip_int64_t fail(int zip_code, const std::error_code& ec) { return keep_failure(*failure, error, zip_code, ec); }

  // Starts the count afresh, so the source can be opened and read again after a close.
  zip_int64_t open() {
    auto opened = open_content(path, *files);
    if (!opened) return fail(ZIP_ER_OPEN, opened.error());
    file = std::move(opened.value());
    reported = file.size();
    read = 0;
    return 0;
  }

  zip_int64_t read_into(void* data, zip_uint64_t len) {
    std::size_t got = 0;
    if (auto ec = file.read(static_cast<unsigned char*>(data), len, got)) {
      return fail(ZIP_ER_READ, ec);
    }
    read += got;
    // A file that reports size 0 may still deliver content without end, so its running total is
    // capped. The test follows the read, and the chunk that passes the limit is not handed to
    // libzip.
    if (reported == 0 && read > platform::kUnsizedReadLimit) {
      return fail(ZIP_ER_READ, platform::make_error_code(platform::ReadErrc::unsized_too_long));
    }
    return static_cast<zip_int64_t>(got);
  }

  void close() { file = platform::RegularFile(); }

  // Answers from the size stored when the entry was added, so it also works while the file is not
  // open.
  zip_int64_t stat(void* data) {
    auto* st = static_cast<zip_stat_t*>(data);
    zip_stat_init(st);
    st->size = size;
    st->valid |= ZIP_STAT_SIZE;
    return sizeof(zip_stat_t);
  }
};

// An entry whose content `DeflateAhead` deflates (and encrypts, when it does): libzip is told it
// is Deflate (AES-256) already and copies it, with the CRC and sizes once the last piece is read.
struct DeflatedFile {
  std::shared_ptr<DeflateAhead> ahead;
  std::size_t entry = 0;
  std::size_t pieces = 0;
  std::uint64_t size = 0;  // as added, until the pieces are read
  std::shared_ptr<std::error_code> failure;
  // Null before the first read, after close() and once all pieces are used up.
  std::shared_ptr<const DeflatedPiece> piece;
  std::size_t at = 0;  // bytes of `piece` given
  // Counts pieces taken, failed ones included; compared with `pieces` to find the end, and no
  // longer 0 once the source can't be reopened.
  std::size_t taken = 0;
  std::uint32_t crc = 0;
  std::uint64_t read = 0;
  std::uint64_t written = 0;
  bool ended = false;
  zip_file_attributes_t attributes{};
  zip_error_t error{};

  zip_int64_t fail(int zip_code, const std::error_code& ec) { return keep_failure(*failure, error, zip_code, ec); }

  zip_int64_t open() {
    if (taken == 0) return 0;
    zip_error_set(&error, ZIP_ER_INTERNAL, 0);  // the pieces are gone once read
    return -1;
  }

  // Takes the next piece; false with libzip's error set when it cannot be had.
  bool next_piece() {
    piece = ahead->take(entry);
    if (!piece) {
      zip_error_set(&error, ZIP_ER_INTERNAL, 0);
      return false;
    }
    // Counted before the error is looked at, so that a failure in the first piece reads as 1 and
    // is reported as a failed open, and later ones as failed reads.
    ++taken;
    at = 0;
    if (piece->error) {
      fail(taken == 1 ? ZIP_ER_OPEN : ZIP_ER_READ, piece->error);
      return false;
    }
    // Joins the CRC so far with that of the next piece, for which zlib needs the piece's
    // uncompressed length, not its deflated one. The result is right only if the pieces come in
    // file order.
    crc = static_cast<std::uint32_t>(crc32_combine(crc, piece->crc, static_cast<z_off_t>(piece->read)));
    read += piece->read;
    return true;
  }

  zip_int64_t read_into(void* data, zip_uint64_t len) {
    // A loop, because an empty piece must not lead to a return of 0, which libzip takes as the
    // end. Pieces of 10, 0 and 5 bytes read with a len of 8 give 8, 2, 5 and then 0.
    while (!piece || at == piece->data.size()) {
      piece.reset();
      if (taken == pieces) {
        ended = true;
        return 0;
      }
      if (!next_piece()) return -1;
    }
    const std::size_t count = static_cast<std::size_t>(std::min<zip_uint64_t>(len, piece->data.size() - at));
    std::memcpy(data, piece->data.data() + at, count);
    at += count;
    written += count;
    return static_cast<zip_int64_t>(count);
  }

  // Leaves `taken` alone, so a source that has been read stays unusable for a second pass.
  void close() { piece.reset(); }

  zip_int64_t stat(void* data) const {
    auto* st = static_cast<zip_stat_t*>(data);
    zip_stat_init(st);
    st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD;
    st->comp_method = ZIP_CM_DEFLATE;
    if (ahead->encrypts()) {
      st->valid |= ZIP_STAT_ENCRYPTION_METHOD;
      st->encryption_method = ZIP_EM_AES_256;
    }
    // Until the end this is the size from the caller's stat; afterwards it is the number of bytes
    // really read, which differs if the file grew or shrank meanwhile.
    st->size = ended ? read : size;
    if (ended) {
      // Valid only after read_into has returned 0 at the end, so libzip has to ask again after
      // copying to get them.
      st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
      st->crc = crc;
      st->comp_size = written;
    }
    return sizeof(zip_stat_t);
  }
};

// libzip's source protocol over one of the entry types above.
template <class File>
zip_int64_t source_callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* file = static_cast<File*>(userdata);
  switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
      // The -1 ends the variable argument list. Seeking is not offered, so libzip reads the
      // content from front to back.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: return give_attributes(file->attributes, file->error, data, len);
    case ZIP_SOURCE_OPEN: return file->open();
    case ZIP_SOURCE_READ: try { return file->read_into(data, len);
      } catch (const std::bad_alloc&) {  // never through libzip
        zip_error_set(&file->error, ZIP_ER_MEMORY, 0);
        return -1;
      }
    case ZIP_SOURCE_CLOSE: file->close(); return 0;
    case ZIP_SOURCE_STAT: return file->stat(data);
    // Hands out whatever error was stored last, which is why each path that returns -1 has to set
    // it first.
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&file->error, data, len);
    // The last call for this object: nothing may use `file` afterwards.
    case ZIP_SOURCE_FREE:
      zip_error_fini(&file->error);
      delete file;
      return 0;
    default: zip_error_set(&file->error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

// A libzip source that owns `file`; null (and `file` freed) when libzip cannot make one.
template <class File>
zip_source_t* function_source(zip_t* archive, File* file) {
  // Has to come first, since libzip already calls back with ZIP_SOURCE_SUPPORTS while it creates
  // the source.
  zip_error_init(&file->error);
  zip_source_t* source = zip_source_function(archive, source_callback<File>, file);
  if (source == nullptr) {
    zip_error_fini(&file->error);
    delete file;
  }
  return source;
}

}  // namespace

error::Result<platform::RegularFile, std::error_code> open_content(const std::filesystem::path& path,
                                                                   platform::FileSystem& files) {
  auto opened = files.open_regular(path);
  if (!opened) return opened;
  // Checks the open descriptor rather than the path, so the file judged is the very one that will
  // be read.
  if (auto ec = platform::refuse_pseudo_file(opened.value().descriptor())) return error::err(ec);
  return opened;
}

zip_source_t* guarded_file_source(zip_t* archive, const std::filesystem::path& path, const struct stat& st,
                                  platform::FileSystem& files, std::shared_ptr<std::error_code> failure) {
  auto* file = new GuardedFile;
  file->path = path;
  file->size = static_cast<std::uint64_t>(st.st_size);
  // Kept as a plain pointer, so `files` must outlive the source. `failure` must not be null, as
  // fail() dereferences it.
  file->files = &files;
  file->failure = std::move(failure);
  file->attributes = permission_attributes(st);
  return function_source(archive, file);
}

zip_source_t* deflated_file_source(zip_t* archive, std::shared_ptr<DeflateAhead> ahead, std::size_t entry,
                                   const struct stat& st, std::shared_ptr<std::error_code> failure) {
  auto* file = new DeflatedFile;
  file->ahead = std::move(ahead);
  file->entry = entry;
  file->size = static_cast<std::uint64_t>(st.st_size);
  // `ahead` was moved from above, so the call goes through the member. This count, taken from the
  // size in `st`, is where read_into ends the content.
  file->pieces = file->ahead->piece_count(file->size);
  file->failure = std::move(failure);
  file->attributes = permission_attributes(st);
  // What libzip's Deflate at level 6 adds: version 2.0 and the level bits of a normal level.
  file->attributes.valid |= ZIP_FILE_ATTRIBUTES_VERSION_NEEDED | ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
  file->attributes.version_needed = 20;
  // The mask 0x0006 selects bits 1 and 2, and the flags of 0 say that both are clear; other bits
  // are left to libzip.
  file->attributes.general_purpose_bit_mask = 0x0006;
  file->attributes.general_purpose_bit_flags = 0;
  // What libzip's AES encryption adds: version 5.1.
  if (file->ahead->encrypts()) file->attributes.version_needed = 51;
  return function_source(archive, file);
}

}  // namespace commands
