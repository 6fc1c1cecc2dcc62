/*
 * Builds a ZIP archive in a replacement file and puts it in place only once it is complete.
 * `create` ties the output file to a libzip archive, the add methods register entries, and
 * `finish` has libzip write them and then commits the file. Files of known size go through
 * `ahead_`, which delivers them deflated and, with a passphrase, encrypted; the others are left to
 * libzip. The content sources share `source_failure_`, so `finish` can report why a file could not
 * be read. After a successful `finish` the archive handle is gone and nothing more can be added.
 */
#include "commands/zip/zip_writer.h"

#include <cerrno>

#include <openssl/crypto.h>
#include <sys/stat.h>

#include "commands/zip/archive_output.h"
#include "commands/zip/file_source.h"

namespace commands {
namespace {

// The time whose local MS-DOS fields (as libzip writes them) show the current UTC time.
std::time_t utc_as_local_now() {
  // `mktime` reads the UTC fields as local time. In a zone two hours ahead, 12:00 UTC becomes the
  // moment when local clocks show 12:00, and converting that back to local fields gives 12:00
  // again.
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // `gmtime_r` leaves 0 here, which would shift the result in summer; -1 lets `mktime` decide
  // whether daylight saving applies.
  utc.tm_isdst = -1;
  return std::mktime(&utc);
}

error::AppError writer_error(zip_t* archive) { return error::AppError::Io(zip_text(archive)); }

// zlib's default level; libzip takes 0 as its own default, the slowest level.
constexpr zip_uint32_t kDeflateLevel = 6;

}  // namespace

void wipe(std::string& secret) {
  // Overwritten before `clear`, which need only reset the length and may leave the characters in
  // memory.
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

// `ahead_` gets the member `passphrase_`, since the parameter has been moved from by then;
// `passphrase_` must therefore be declared before `ahead_` in the class.
ZipWriter::ZipWriter(std::unique_ptr<platform::ReplacementFile> output, ZipPtr archive, std::string passphrase,
                     platform::FileSystem& files)
    : output_(std::move(output)),
      files_(&files),
      archive_(std::move(archive)),
      passphrase_(std::move(passphrase)),
      mtime_(utc_as_local_now()),
      ahead_(std::make_shared<DeflateAhead>(kDeflatePiece, 0, passphrase_)) {
  // Records the identity of the temporary file and, if the destination already existed, of the
  // file to be replaced.
  own_files_.push_back(file_id(output_->temporary_status()));
  if (output_->replaced_status()) own_files_.push_back(file_id(*output_->replaced_status()));
}

ZipWriter::~ZipWriter() {
  wipe(passphrase_);
  archive_.reset();                 // before the file it writes to goes
  // `output_` is null in a writer that has been moved from.
  if (output_) output_->discard();  // before contents still read ahead are waited for
}

error::AppResult<ZipWriter> ZipWriter::create(const std::filesystem::path& dest, platform::FileSystem& files,
                                              std::string passphrase) {
  auto created = files.create_replacement(dest);
  if (!created) {
    wipe(passphrase);
    return error::err(error::AppError::from_error_code(created.error()));
  }
  // Held on the heap so that the object the archive's source is made from keeps its address when
  // the writer is moved.
  auto output = std::make_unique<platform::ReplacementFile>(std::move(created.value()));
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = archive_output_source(*output, &error);
  ZipPtr archive(source != nullptr ? zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr);
  if (!archive) {
    // libzip takes over the source only when opening succeeds; after a failure it is still ours to
    // free.
    if (source != nullptr) zip_source_free(source);
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    wipe(passphrase);
    return error::err(error::AppError::Io(text));
  }
  zip_error_fini(&error);
  return ZipWriter(std::move(output), std::move(archive), std::move(passphrase), files);
}

// An entry encrypted already is marked as AES without a password, so that libzip copies it.
error::AppResult<error::Unit> ZipWriter::settle(zip_int64_t index, Encrypt encrypt) {
  const auto at = static_cast<zip_uint64_t>(index);
  if (zip_file_set_mtime(archive_.get(), at, mtime_, 0) != 0) return error::err(writer_error(archive_.get()));
  // Only `ByLibzip` hands over the passphrase; `Already` sets the AES mark with a null password,
  // and `No` leaves the entry unmarked.
  const char* password = encrypt == Encrypt::ByLibzip ? passphrase_.c_str() : nullptr;
  if (encrypt != Encrypt::No && zip_file_set_encryption(archive_.get(), at, ZIP_EM_AES_256, password) != 0) {
    return error::err(writer_error(archive_.get()));
  }
  return error::Unit{};
}

error::AppResult<error::Unit> ZipWriter::add_folder(const std::string& name) {
  const zip_int64_t index = zip_dir_add(archive_.get(), name.c_str(), ZIP_FL_ENC_UTF_8);
  if (index < 0) return error::err(writer_error(archive_.get()));
  return settle(index, Encrypt::No);
}

error::AppResult<error::Unit> ZipWriter::add_file(const std::filesystem::path& source, const std::string& name,
                                                  platform::FileSystem& files) {
  auto st = probe(source, files);
  // Opening the file now reports an unreadable one when it is added, not only in `finish`.
  if (!st) return error::err(st.error());
  return add_probed(source, name, st.value(), files);
}

error::AppResult<struct stat> ZipWriter::probe(const std::filesystem::path& source, platform::FileSystem& files) {
  auto readable = open_content(source, files);
  if (!readable) return error::err(error::AppError::from_error_code(readable.error()));
  struct stat st {};
  // Asks the open descriptor, not the path, so the metadata belongs to the very file that passed
  // `open_content`.
  if (::fstat(readable.value().descriptor(), &st) != 0) return error::err(error::AppError::from_errno(errno));
  return st;
}

error::AppResult<error::Unit> ZipWriter::add_probed(const std::filesystem::path& source, const std::string& name,
                                                    const struct stat& st, platform::FileSystem& files) {
  // A file that reports no size may still hold bytes (up to the unsized limit): libzip reads
  // and deflates it to its end, as it does an empty one.
  const bool sized = st.st_size > 0;
  // The 0 for a file without a size is a filler: `entry` is used only on the sized branch.
  const std::size_t entry = sized ? ahead_->add(source, static_cast<std::uint64_t>(st.st_size), files) : 0;
  zip_source_t* content = sized ? deflated_file_source(archive_.get(), ahead_, entry, st, source_failure_)
                                : guarded_file_source(archive_.get(), source, st, files, source_failure_);
  if (content == nullptr) return error::err(writer_error(archive_.get()));
  const zip_int64_t index = zip_file_add(archive_.get(), name.c_str(), content, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // `zip_file_add` owns the source only when it succeeds.
    zip_source_free(content);
    return error::err(writer_error(archive_.get()));
  }
  if (!sized &&
      zip_set_file_compression(archive_.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0) {
    return error::err(writer_error(archive_.get()));
  }
  if (passphrase_.empty()) return settle(index, Encrypt::No);
  // Sized content comes out of `ahead_` encrypted already, so libzip must not encrypt it again;
  // the rest has only libzip to do it.
  return settle(index, sized ? Encrypt::Already : Encrypt::ByLibzip);
}

error::AppResult<error::Unit> ZipWriter::finish() {
  if (zip_get_num_entries(archive_.get(), 0) == 0) return finish_empty();
  // Here libzip reads the sources and writes the archive. On failure it leaves the archive open,
  // so `archive_` keeps it for the destructor to discard.
  if (zip_close(archive_.get()) != 0) {
    // The error kept by a source comes first, as it names the cause where libzip's text would tell
    // only of its own failure.
    if (*source_failure_) return error::err(error::AppError::from_error_code(*source_failure_));
    return error::err(writer_error(archive_.get()));
  }
  archive_.release();  // closed and freed by zip_close
  return put_in_place();
}

// libzip writes nothing for an archive without entries; an empty archive is its end record.
error::AppResult<error::Unit> ZipWriter::finish_empty() {
  // The other 18 bytes are zero: no entries, a directory of size 0 at offset 0, and no comment.
  static constexpr char kEndRecord[22] = {'P', 'K', 5, 6};
  // The archive is discarded before the file is written directly, and the file is then cut to 0 so
  // that it holds just these 22 bytes.
  archive_.reset();
  std::error_code ec = output_->truncate(0);
  if (!ec) ec = output_->write_at(std::string_view(kEndRecord, sizeof kEndRecord), 0);
  if (ec) return error::err(error::AppError::from_error_code(ec));
  return put_in_place();
}

error::AppResult<error::Unit> ZipWriter::put_in_place() {
  // Wiped before the commit, so the passphrase is gone whether or not that succeeds; the archive
  // is finished and no longer needs it.
  wipe(passphrase_);
  if (auto ec = files_->commit_replacement(*output_)) return error::err(error::AppError::from_error_code(ec));
  return error::Unit{};
}

}  // namespace commands
