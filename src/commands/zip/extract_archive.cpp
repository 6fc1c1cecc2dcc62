/*
 * Extracts an open archive below one folder, with all writing done through a platform::FileSystem.
 * extract_all walks the entries in index order; extract_file writes each into a replacement file,
 * and commit_entry names it once copy_entry has succeeded. copy_entry picks one of three ways to
 * the content: AES decryption here, decoding here of bytes libzip has decrypted, or libzip alone.
 * All of them end in ContentWriter, which bounds the size and keeps the CRC. exceeds_limits and
 * exceeds_free_space judge the directory's declared sizes beforehand, and extract_all calls
 * neither.
 */
#include "commands/zip/extract_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "commands/zip/aes_entry.h"
#include "commands/zip/entry_names.h"
#include "commands/zip/raw_decoders.h"
#include "commands/zip/zip_handle.h"
#include "platform/contained_dir.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

using Failure = ExtractFailure;
using Stage = ExtractFailure::Stage;

Failure write_failure(const std::error_code& ec) { return {Stage::Write, error::AppError::from_error_code(ec).text()}; }

constexpr std::string_view kAuthenticationFailed = "the entry is damaged (authentication failed)";

// Matches ELOOP both from making folders and from commit_entry, which returns it for a link at the
// file's own name. In both places the entry is skipped.
bool is_link_in_way(const std::error_code& ec) { return ec == std::errc::too_many_symbolic_link_levels; }

// Where one file's content goes: its replacement, never more than the declared size.
class ContentWriter {
 public:
  // The writer only refers to the file, which must therefore outlive it; extract_file declares the
  // file first for that.
  ContentWriter(platform::ReplacementFile& file, std::uint64_t declared) : file_(file), declared_(declared) {}

  bool write(std::string_view chunk) {
    // written_ never passes declared_, so the subtraction cannot wrap, as a sum with a huge chunk
    // size could. A chunk that does not fit is refused whole and leaves the file, the count and
    // the CRC alone.
    if (chunk.size() > declared_ - written_) {
      failure_ = "the entry holds more than its declared size";
      return false;
    }
    crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size());
    // Counted before the file takes the chunk, so after a failed write the count may be ahead of
    // the file. The callers then give the entry up without looking at it.
    written_ += chunk.size();
    if (const auto ec = file_.write(chunk)) {
      failure_ = error::AppError::from_error_code(ec).text();
      system_failure_ = true;
      return false;
    }
    return true;
  }

  const std::string& failure() const { return failure_; }
  bool system_failure() const { return system_failure_; }
  std::uint64_t written() const { return written_; }
  std::uint32_t crc() const { return static_cast<std::uint32_t>(crc_); }

 private:
  platform::ReplacementFile& file_;
  std::uint64_t declared_;
  std::uint64_t written_ = 0;
  uLong crc_ = crc32_z(0, nullptr, 0);
  std::string failure_;
  bool system_failure_ = false;
};

// Applied only where libzip decrypts. There a wrong password can slip past the short check of
// traditional encryption and surface as a CRC or decompression error. copy_aes_entry does not use
// this, as it can tell the two apart.
bool is_password_failure(int code) {
  return code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_CRC || code == ZIP_ER_COMPRESSED_DATA;
}

// The flags decide what the reader delivers: 0 gives plain content, ZIP_FL_COMPRESSED gives
// decrypted but still compressed bytes, ZIP_FL_ENCRYPTED gives the bytes as stored. The result is
// null on failure, with the reason left in the archive.
ZipFilePtr open_entry(zip_t* archive, zip_uint64_t index, zip_flags_t flags, const char* password) {
  return ZipFilePtr(password != nullptr ? zip_fopen_index_encrypted(archive, index, flags, password)
                                        : zip_fopen_index(archive, index, flags));
}

Failure open_failure(zip_t* archive, bool encrypted) {
  const int code = zip_error_code_zip(zip_get_error(archive));
  return {Stage::Open, zip_text(archive), encrypted && code == ZIP_ER_WRONGPASSWD};
}

// An entry longer than declared is the archive's fault and becomes Stage::Read; only an error from
// the file itself is Stage::Write. Neither says anything about the password.
Failure sink_failure(const ContentWriter& out) {
  return {out.system_failure() ? Stage::Write : Stage::Read, out.failure(), false};
}

// The decoded content against the directory: its size, and its CRC unless the entry carries
// none (AES entries of the second kind, whose authentication code was checked instead).
error::Result<error::Unit, Failure> check_content(const zip_stat_t& st, const ContentWriter& out, bool crc_carried,
                                                  bool encrypted) {
  // The writer has already stopped surplus content, so a size mismatch means too little arrived:
  // 90 bytes of a declared 100 fail even when no CRC is carried.
  if (out.written() != st.size || (crc_carried && out.crc() != st.crc)) {
    return error::err(Failure{Stage::Read, "CRC error", encrypted});
  }
  return error::Unit{};
}

// An AES entry: its raw bytes from the reader, decrypted and decoded here. Only the check bytes
// decide that the passphrase is wrong; once they matched, a failed authentication code is damage.
error::Result<error::Unit, Failure> copy_aes_entry(zip_t* archive, const zip_stat_t& st, ContentWriter& out,
                                                   const char* password) {
  const auto method = static_cast<std::uint16_t>(st.comp_method);
  // Checked before opening, since libzip cannot step in here: it hands over ciphertext, and the
  // decrypted bytes exist only in this function.
  if (!can_decode_raw(method)) return error::err(Failure{Stage::Open, zip_code_text(ZIP_ER_COMPNOTSUPP)});
  ZipFilePtr file = open_entry(archive, st.index, ZIP_FL_ENCRYPTED, nullptr);
  if (!file) return error::err(open_failure(archive, false));
  // Never asks past the stored bytes: the system's libzip then fails stored entries on a CRC.
  std::uint64_t raw_left = st.comp_size;
  // For 100 stored bytes and a buffer of 64, the calls deliver up to 64, then 36, then 0 without
  // asking libzip again. A negative result passes through and leaves raw_left alone.
  const RawSource raw = [&](char* buffer, std::size_t size) -> std::int64_t {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size, raw_left));
    if (want == 0) return 0;
    const zip_int64_t got = zip_fread(file.get(), buffer, want);
    if (got > 0) raw_left -= static_cast<std::uint64_t>(got);
    return got;
  };
  const Failure wrong{Stage::Open, zip_code_text(ZIP_ER_WRONGPASSWD), true};
  // Covers two cases: libzip reported an error, whose text is used, or it reported none and the
  // stored bytes simply ran out, which is given as a premature end.
  auto unreadable = [&] {
    const bool reader_failed = zip_error_code_zip(zip_file_get_error(file.get())) != ZIP_ER_OK;
    return Failure{Stage::Read, reader_failed ? zip_file_text(file.get()) : zip_code_text(ZIP_ER_EOF)};
  };
  AesEntry aes(static_cast<std::uint16_t>(st.encryption_method), password, raw, st.comp_size);
  // start() has to report Ready before anything is decrypted. This is the only place in the
  // function that can blame the passphrase.
  if (const auto started = aes.start(); started != AesEntry::Status::Ready) {
    return error::err(started == AesEntry::Status::WrongPassword ? wrong : unreadable());
  }
  const RawSource decrypted = [&](char* buffer, std::size_t size) { return aes.read(buffer, size); };
  const auto stop = decode_raw(method, st.size, decrypted, [&](std::string_view c) { return out.write(c); });
  // A failed write to the file is reported at once, because the authentication code can say
  // nothing about the disk. The other stops wait for finish().
  if (stop == DecodeStop::Sink && out.system_failure()) return error::err(sink_failure(out));
  // A decoder that stopped early may have met damaged data: the authentication code tells.
  const auto ended = aes.finish();
  // The order of these tests sets which cause is named. Altered ciphertext can decode to garbage
  // or to too many bytes, so failed authentication comes before the decoder's own complaint. Only
  // when it passes are a short source, an overlong entry and invalid compressed data reported as
  // such.
  if (ended == AesEntry::Status::Damaged) return error::err(Failure{Stage::Read, std::string(kAuthenticationFailed)});
  if (ended == AesEntry::Status::SourceFailed || stop == DecodeStop::Source) return error::err(unreadable());
  if (stop == DecodeStop::Sink) return error::err(sink_failure(out));
  if (stop == DecodeStop::Corrupt) return error::err(Failure{Stage::Read, zip_code_text(ZIP_ER_COMPRESSED_DATA)});
  // A stored CRC of 0 is taken as none carried, so only the size is compared then. The last
  // argument is false because the passphrase has already proved right.
  return check_content(st, out, st.crc != 0, false);
}

// Copies the content of entry `index` into `out`.
error::Result<error::Unit, Failure> copy_entry(zip_t* archive, const zip_stat_t& st, ContentWriter& out,
                                               const char* password) {
  const bool encrypted = st.encryption_method != ZIP_EM_NONE;
  // Without a password an AES entry stays on the libzip path below, and its open decides what is
  // reported.
  if (encrypted && password != nullptr && is_aes(static_cast<std::uint16_t>(st.encryption_method))) {
    return copy_aes_entry(archive, st, out, password);
  }
  const auto method = static_cast<std::uint16_t>(st.comp_method);
  // Encrypted and plain entries use different tests to choose decode_raw over libzip's own
  // decompression.
  const bool raw = encrypted ? can_decode_raw(method) : has_raw_decoder(method);
  ZipFilePtr file = open_entry(archive, st.index, raw ? ZIP_FL_COMPRESSED : 0, password);
  if (!file) return error::err(open_failure(archive, encrypted));
  auto read_failure = [&] {
    const int code = zip_error_code_zip(zip_file_get_error(file.get()));
    return Failure{Stage::Read, zip_file_text(file.get()), encrypted && is_password_failure(code)};
  };
  if (raw) {
    const RawSource source = [&](char* buffer, std::size_t size) {
      return static_cast<std::int64_t>(zip_fread(file.get(), buffer, size));
    };
    const auto stop = decode_raw(method, st.size, source, [&](std::string_view c) { return out.write(c); });
    if (stop == DecodeStop::Source) return error::err(read_failure());
    if (stop == DecodeStop::Sink) return error::err(sink_failure(out));
    // With a wrong password that passed the first check, the decoder receives garbage, so for an
    // encrypted entry this may be a password failure.
    if (stop == DecodeStop::Corrupt) return error::err(Failure{Stage::Read, "Compressed data invalid", encrypted});
    return check_content(st, out, true, encrypted);
  }
  std::string buffer(64 * 1024, '\0');
  while (true) {
    // Reading continues until 0 because libzip compares the CRC of content it decompresses at the
    // end of the data; stopping at the declared size could miss that error.
    const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
    if (got < 0) return error::err(read_failure());
    if (got == 0) return error::Unit{};
    if (!out.write(std::string_view(buffer.data(), static_cast<std::size_t>(got))))
      return error::err(sink_failure(out));
  }
}

// Puts the finished `file` in place: only a regular file already at its name is replaced;
// ELOOP for a symbolic link there, EEXIST for anything else (nothing is replaced).
std::error_code commit_entry(platform::ReplacementFile& file, const platform::OpenFolder& folder,
                             const std::string& name, platform::FileSystem& files) {
  // The S_ISLNK test below needs the status of the name itself, not that of a link's target. Only
  // "no such file" counts as a free name; another error is returned, since it leaves unknown what
  // is there.
  auto there = files.status_in(folder, name, false);
  if (!there && there.error() != std::errc::no_such_file_or_directory) return there.error();
  // NoReplace rather than Replace, so that something created under this name since the check is
  // not overwritten.
  if (!there) return files.commit_replacement(file, platform::Commit::NoReplace);
  if (S_ISLNK(there->st_mode)) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
  if (!S_ISREG(there->st_mode)) return std::make_error_code(std::errc::file_exists);
  return files.commit_replacement(file, platform::Commit::Replace);
}

// Extracts one file entry into its folder: written whole under a hidden name there (see
// platform/replacement_file.h), then named.
error::Result<error::Unit, Failure> extract_file(zip_t* archive, const zip_stat_t& st,
                                                 const platform::OpenFolder& folder, const std::string& name,
                                                 const char* password, platform::FileSystem& files) {
  auto file = files.create_replacement_in(folder, name);
  if (!file) return error::err(write_failure(file.error()));
  // Nothing touches the final name until copy_entry has returned success, so a failure in between
  // leaves an existing file there as it was.
  ContentWriter out(file.value(), st.size);
  auto copied = copy_entry(archive, st, out, password);
  if (!copied) return copied;
  const std::error_code ec = commit_entry(file.value(), folder, name, files);
  if (ec && !is_link_in_way(ec)) return error::err(write_failure(ec));
  return error::Unit{};
}

// The free space an extraction leaves at least: 1 % of it, at most this.
constexpr std::uint64_t kMostSpare = std::uint64_t{1} << 30;

// The content size the directory declares for all entries together, at most UINT64_MAX.
std::uint64_t declared_total(zip_t* archive) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    if ((st.valid & ZIP_STAT_SIZE) == 0) continue;
    // Stops at the largest value instead of wrapping, since a wrapped sum could look small enough
    // to pass. Entries without a known size add nothing, and a negative count gives 0.
    if (st.size > UINT64_MAX - total) return UINT64_MAX;
    total += st.size;
  }
  return total;
}

// `path`, or its nearest ancestor that exists ("." for a relative path none of whose folders do).
std::filesystem::path nearest_existing(std::filesystem::path path, platform::FileSystem& files) {
  // Any failed status query moves one folder up, not just a missing path. If only /data exists,
  // /data/new/x ends at /data; the relative a/b goes to a, then to an empty path, which becomes
  // ".". The root is its own parent, hence the break.
  while (!path.empty() && !files.status(path, true)) {
    const std::filesystem::path up = path.parent_path();
    if (up == path) break;
    path = up;
  }
  return path.empty() ? "." : path;
}

}  // namespace

std::optional<std::string> exceeds_limits(zip_t* archive, const ExtractLimits& limits) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  // Comes before the sizes, so the walk in declared_total is never longer than max_entries. A
  // negative count is refused with the same text.
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.max_entries) {
    return fmt::format("the archive holds more than {} entries", limits.max_entries);
  }
  if (declared_total(archive) > limits.max_total) {
    return fmt::format("the archive would expand to more than {} bytes", limits.max_total);
  }
  return std::nullopt;
}

std::optional<std::string> exceeds_free_space(zip_t* archive, const std::filesystem::path& target,
                                              platform::FileSystem& files) {
  // The target may not have been created yet, so the question goes to the nearest folder that
  // exists.
  auto counts = files.space(nearest_existing(target, files));
  if (!counts) return std::nullopt;
  // Blocks are counted in units of the fragment size: 1000 available blocks of 4096 bytes are
  // 4096000 bytes.
  const std::uint64_t free = counts->available_blocks * counts->fragment_size;
  // With 50 GiB free, half a GiB is kept; with 200 GiB, one percent would be 2 GiB, so the cap of
  // 1 GiB applies. The spare is at most a hundredth of free, so free - spare below cannot wrap.
  const std::uint64_t spare = std::min<std::uint64_t>(free / 100, kMostSpare);
  const std::uint64_t total = declared_total(archive);
  if (total <= free - spare) return std::nullopt;
  return fmt::format("the archive would expand to {} bytes but only {} bytes are free, of which {} stay free", total,
                     free, spare);
}

error::Result<error::Unit, ExtractFailure> extract_all(zip_t* archive, const std::filesystem::path& dest,
                                                       const char* password, platform::FileSystem& files) {
  auto root = files.open_contained(dest);
  if (!root) return error::err(write_failure(root.error()));
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
      return error::err(Failure{Stage::Open, zip_text(archive)});
    }
    const std::string stored = st.name != nullptr ? st.name : "";
    auto path = safe_entry_path(stored);
    // An unsafe name drops just this entry, before any folder is made for it.
    if (!path) continue;
    auto folder = files.make_contained_folders(root.value(), path->folders);
    // Must come before the general test, or a single link inside the destination would end the
    // whole extraction.
    if (!folder && is_link_in_way(folder.error())) continue;
    if (!folder) return error::err(write_failure(folder.error()));
    // The folders are made by now, so a folder entry has nothing left to do, and empty folders are
    // kept.
    if (is_folder_entry(stored)) continue;
    // `folder` is moved from here and must not be used afterwards. The loop below extends the path
    // to match the opened folder: dest "out" with folders a and b gives out/a/b.
    platform::OpenFolder open{dest, {}, std::move(folder).value()};
    for (const auto& part : path->folders) open.path /= part;
    auto done = extract_file(archive, st, open, path->name, password, files);
    if (!done) return done;
  }
  return error::Unit{};
}

}  // namespace commands
