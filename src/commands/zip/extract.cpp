/*
 * Unpacks every entry of an open libzip archive below one destination folder. For each index,
 * extract_all checks the stored name, makes the folders and hands a file to extract_file, which
 * fills a pending file through copy_entry and ContentWriter and commits it under its name only
 * once the content has passed. Unsafe names and symbolic links in the way skip an entry; another
 * failure ends the run and leaves earlier files in place. exceeds_limits reads only the directory,
 * and extract_all does not call it, so a caller that wants the limits asks first.
 */
#include "commands/zip/extract.h"

#include <cerrno>

#include <fmt/format.h>
#include <unistd.h>
#include <zlib.h>

#include "commands/zip/entry_names.h"
#include "commands/zip/raw_decoders.h"
#include "commands/zip/zip_handle.h"
#include "platform/contained_dir.h"

namespace commands {
namespace {

using Failure = ExtractFailure;
using Stage = ExtractFailure::Stage;

Failure write_failure(const std::error_code& ec) { return {Stage::Write, error::AppError::from_error_code(ec).text()}; }

// ELOOP means a symbolic link stands where a folder or file should go; both users of this test
// skip the entry instead of failing.
bool is_link_in_way(const std::error_code& ec) { return ec == std::errc::too_many_symbolic_link_levels; }

// Where one file's content goes: its pending file, never more than the declared size.
class ContentWriter {
 public:
  ContentWriter(int fd, std::uint64_t declared) : fd_(fd), declared_(declared) {}

  bool write(std::string_view chunk) {
    // Subtracting cannot wrap, because written_ never passes declared_. With 10 declared and 8
    // written, a chunk of 3 exceeds the 2 left and is refused whole, while a chunk of 2 passes.
    if (chunk.size() > declared_ - written_) {
      failure_ = "the entry holds more than its declared size";
      return false;
    }
    // The CRC and the count cover the chunk before it reaches the file, so they mean something
    // only while write() has returned true.
    crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size());
    written_ += chunk.size();
    while (!chunk.empty()) {
      // The system may take only part of a chunk: if 40000 of 65536 bytes go out, the loop comes
      // round with the other 25536. An interrupted call is repeated.
      const ssize_t n = ::write(fd_, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failure_ = error::describe_errno(errno);
        system_failure_ = true;
        return false;
      }
      chunk.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  const std::string& failure() const { return failure_; }
  bool system_failure() const { return system_failure_; }
  std::uint64_t written() const { return written_; }
  std::uint32_t crc() const { return static_cast<std::uint32_t>(crc_); }

 private:
  int fd_;
  std::uint64_t declared_;
  std::uint64_t written_ = 0;
  uLong crc_ = crc32_z(0, nullptr, 0);
  std::string failure_;
  // Separates an error of the system from an entry that is too long; copy_entry turns it into
  // Stage::Write or Stage::Read.
  bool system_failure_ = false;
};

// Traditional zip encryption has only a short password check, which a wrong password can pass by
// chance. It then shows up later as a CRC or decompression error, so these codes count too, though
// plain damage can cause them as well.
bool is_password_failure(int code) {
  return code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_CRC || code == ZIP_ER_COMPRESSED_DATA;
}

ZipFilePtr open_entry(zip_t* archive, zip_uint64_t index, zip_flags_t flags, const char* password) {
  return ZipFilePtr(password != nullptr ? zip_fopen_index_encrypted(archive, index, flags, password)
                                        : zip_fopen_index(archive, index, flags));
}

// A failed open leaves no file handle, so the reason is read from the archive, before another
// libzip call can replace it.
Failure open_failure(zip_t* archive, bool encrypted) {
  const int code = zip_error_code_zip(zip_get_error(archive));
  return {Stage::Open, zip_text(archive), encrypted && code == ZIP_ER_WRONGPASSWD};
}

// Copies the content of entry `index` into `out`.
error::Result<error::Unit, Failure> copy_entry(zip_t* archive, const zip_stat_t& st, ContentWriter& out,
                                                const char* password) {
  const bool encrypted = st.encryption_method != ZIP_EM_NONE;
  const auto method = static_cast<std::uint16_t>(st.comp_method);
  // If raw is true, libzip hands over compressed bytes, decrypted if need be, and decode_raw
  // expands them here. Otherwise the flags are 0 and libzip decompresses too.
  const bool raw = encrypted ? can_decode_raw(method) : has_raw_decoder(method);
  ZipFilePtr file = open_entry(archive, st.index, raw ? ZIP_FL_COMPRESSED : 0, password);
  if (!file) return error::err(open_failure(archive, encrypted));
  auto read_failure = [&] {
    const int code = zip_error_code_zip(zip_file_get_error(file.get()));
    return Failure{Stage::Read, zip_file_text(file.get()), encrypted && is_password_failure(code)};
  };
  auto sink_failure = [&] {
    return Failure{out.system_failure() ? Stage::Write : Stage::Read, out.failure(), false};
  };
  if (raw) {
    const RawSource source = [&](char* buffer, std::size_t size) {
      return static_cast<std::int64_t>(zip_fread(file.get(), buffer, size));
    };
    // The stop reason names the side that ended the decoding: Source asks libzip for the error,
    // Sink asks the writer, and Corrupt may come from a wrong key when the entry is encrypted.
    const auto stop = decode_raw(method, st.size, source, [&](std::string_view c) { return out.write(c); });
    if (stop == DecodeStop::Source) return error::err(read_failure());
    if (stop == DecodeStop::Sink) return error::err(sink_failure());
    if (stop == DecodeStop::Corrupt) return error::err(Failure{Stage::Read, "Compressed data invalid", encrypted});
    // AES entries of the second kind carry no CRC: their authentication code was checked.
    const bool crc_checked = !encrypted || st.crc != 0;
    // libzip does not check the CRC of content it hands over compressed, so that happens here. The
    // writer already refuses surplus bytes, so a size mismatch means too few: 90 decoded of 100
    // declared fails.
    if (out.written() != st.size || (crc_checked && out.crc() != st.crc)) {
      return error::err(Failure{Stage::Read, "CRC error", encrypted});
    }
    return error::Unit{};
  }
  std::string buffer(64 * 1024, '\0');
  // There is no comparison of size or CRC after this loop: libzip checks the data it decompresses
  // itself, and does so at the end, so reading must go on until it returns 0.
  while (true) {
    const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
    if (got < 0) return error::err(read_failure());
    if (got == 0) return error::Unit{};
    if (!out.write(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return error::err(sink_failure());
  }
}

// Extracts one file entry into its folder.
error::Result<error::Unit, Failure> extract_file(zip_t* archive, const zip_stat_t& st, int folder,
                                                  const std::string& name, const char* password) {
  auto pending = platform::ContainedDir::create_pending(folder);
  if (!pending) return error::err(write_failure(pending.error()));
  ContentWriter out(pending.value().fd(), st.size);
  auto copied = copy_entry(archive, st, out, password);
  if (!copied) return copied;
  const std::error_code ec = platform::ContainedDir::commit(pending.value(), name);
  // A link at the final name counts as a skipped entry, so the extraction goes on.
  if (ec && !is_link_in_way(ec)) return error::err(write_failure(ec));
  return error::Unit{};
}

}  // namespace

std::optional<std::string> exceeds_limits(zip_t* archive, std::uint64_t archive_size, const ExtractLimits& limits) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.max_entries) {
    return fmt::format("the archive holds more than {} entries", limits.max_entries);
  }
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    if ((st.valid & ZIP_STAT_SIZE) == 0) continue;
    // total stays at or below max_total, so the subtraction cannot wrap whatever sizes are
    // declared. With a maximum of 100 and 70 counted, an entry of 40 exceeds the 30 left.
    if (st.size > limits.max_total - total) {
      return fmt::format("the archive would expand to more than {} bytes", limits.max_total);
    }
    total += st.size;
  }
  // Whole-number division: at a max_ratio of 100, a 1000-byte archive may declare 100999 bytes
  // (100) but not 101000 (101). Totals up to ratio_floor are exempt, and the minimum of 1 avoids
  // dividing by zero.
  if (total > limits.ratio_floor && total / std::max<std::uint64_t>(archive_size, 1) > limits.max_ratio) {
    return fmt::format("the archive would expand more than {} times its size", limits.max_ratio);
  }
  return std::nullopt;
}

error::Result<error::Unit, ExtractFailure> extract_all(zip_t* archive, const std::filesystem::path& dest,
                                                       const char* password) {
  auto root = platform::ContainedDir::open(dest);
  if (!root) return error::err(write_failure(root.error()));
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
      return error::err(Failure{Stage::Open, zip_text(archive)});
    }
    const std::string stored = st.name != nullptr ? st.name : "";
    auto path = safe_entry_path(stored);
    if (!path) continue;
    auto folder = root.value().make_folders(path->folders);
    if (!folder && is_link_in_way(folder.error())) continue;
    if (!folder) return error::err(write_failure(folder.error()));
    // Tested only after make_folders, so that an entry for an empty folder still creates it.
    if (is_folder_entry(stored)) continue;
    auto done = extract_file(archive, st, folder.value().get(), path->name, password);
    if (!done) return done;
  }
  return error::Unit{};
}

}  // namespace commands
