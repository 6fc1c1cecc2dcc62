/*
 * Packs chosen paths into one archive, and opens archives for the commands that extract them.
 * `compress` sorts the paths into files and folders, test-opens the files, and only then creates
 * the `ZipWriter` that the later steps add to; the archive counts as made once `finish` succeeds.
 * `add_dir_to_zip` starts the set of folders being walked, which `add_dir` shares through its
 * recursion. `open_archive` lets `refuse_layout` read the opened file, then moves that same file
 * into libzip's source, so the checks and libzip work on one open file rather than on a path
 * looked up twice.
 */
#include "commands/zip/compress.h"

#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <tbb/parallel_for.h>

#include "commands/zip/archive_input.h"
#include "commands/zip/entry_overlap.h"
#include "commands/zip/file_source.h"
#include "common/text.h"
#include "platform/replacement_file.h"

namespace commands {
namespace {

namespace fs = std::filesystem;
using error::AppError;

// One path's kind, links followed: 'f' file, 'd' folder, 0 neither (nothing there counts as
// neither); the system's error when its status cannot be read for another reason.
error::Result<char, std::error_code> kind_of(const fs::path& path, platform::FileSystem& files) {
  auto st = files.status(path, true);
  if (!st) {
    const auto ec = st.error();
    // `not_a_directory` comes from a path that goes through a file, such as "a.txt/b", so nothing
    // can exist there either.
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return char{0};
    return error::err(ec);
  }
  if (S_ISDIR(st.value().st_mode)) return 'd';
  return S_ISREG(st.value().st_mode) ? 'f' : char{0};
}

std::string entry_text(const fs::path& path) { return common::lossy_utf8(path.native()); }

// The name of `path` below `base`.
std::string relative_name(const fs::path& base, const fs::path& path) {
  const std::string& full = path.native();
  // The cut is by length alone, so `path` must begin with the text of `base`: "/a/b" and
  // "/a/b/c/d" leave "/c/d", then "c/d" once the slash is gone. The `min` keeps `substr` from
  // throwing when `path` is the shorter.
  std::string rel = full.substr(std::min(full.size(), base.native().size()));
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  return common::lossy_utf8(rel);
}

// Opens each selected file on the data-parallel pool: the first that cannot be read fails.
error::AppResult<error::Unit> check_readable(const std::vector<fs::path>& selected, platform::FileSystem& files) {
  // Each task writes only its own slot, so no lock is needed, and the scan below reports the first
  // failure in selection order, whichever thread failed first.
  std::vector<std::error_code> results(selected.size());
  tbb::parallel_for(std::size_t{0}, selected.size(), [&](std::size_t i) {
    auto opened = open_content(selected[i], files);
    if (!opened) results[i] = opened.error();
  });
  for (const auto& ec : results) {
    if (ec) return error::err(AppError::from_error_code(ec));
  }
  return error::Unit{};
}

// Why the archive `archive` is refused before libzip reads it: its end records or directory
// (through `reader_error`), or entries whose data overlap; a read that failed on the way, as
// the system's text, since the checks cannot tell without it. Nothing when it is not.
std::optional<AppError> refuse_layout(const platform::RegularFile& archive, AppError (*reader_error)(std::string)) {
  FileWindow file(archive);
  auto directory = find_central_directory(file);
  // Asked before the result is looked at: a failed read can look like an archive without a
  // directory, which would pass as not refused.
  if (file.error()) return AppError::from_error_code(file.error());
  if (!directory) return reader_error(std::move(directory.error()));
  if (!directory.value()) return std::nullopt;
  auto overlap = overlapping_entries(file, *directory.value());
  if (file.error()) return AppError::from_error_code(file.error());
  if (overlap) return AppError::Io(*overlap);
  return std::nullopt;
}

using Ancestors = std::set<std::pair<dev_t, ino_t>>;

error::AppResult<error::Unit> add_dir(ZipWriter& writer, const fs::path& base, const fs::path& dir,
                                      platform::FileSystem& files, Ancestors& ancestors) {
  auto reader = files.read_dir(dir);
  if (!reader) return error::err(AppError::from_error_code(reader.error()));
  while (true) {
    auto next = reader.value().next();
    if (!next) return error::err(AppError::from_error_code(next.error().code));
    if (!next.value()) return error::Unit{};
    if (platform::is_replacement_temporary(next.value()->name)) continue;  // another write's archive
    const fs::path full = dir / next.value()->name;
    const std::string name = relative_name(base, full);
    // A failed status does not end the walk: the entry goes on to `add_file`, whose result
    // decides. So does anything else that is not a folder.
    auto st = files.status(full, true);
    if (st && is_one_of(st.value(), writer.own_files())) continue;
    if (st && S_ISDIR(st.value().st_mode)) {
      const std::pair key{st.value().st_dev, st.value().st_ino};
      // Device and inode identify a folder whatever path led to it. The set holds only the folders
      // on the way down to here, so two sibling links to one folder are both walked, while a link
      // to a parent is skipped and cannot recurse forever.
      if (ancestors.count(key) != 0) continue;  // a link back into a folder being walked
      if (auto added = writer.add_folder(name); !added) return added;
      ancestors.insert(key);
      auto inner = add_dir(writer, base, full, files, ancestors);
      // Taken out before the result is checked, so the set again matches the current path when the
      // walk goes on to the next entry.
      ancestors.erase(key);
      if (!inner) return inner;
      continue;
    }
    if (auto added = writer.add_file(full, name, files); !added) return added;
  }
}

}  // namespace

error::AppResult<error::Unit> add_dir_to_zip(ZipWriter& writer, const fs::path& base, const fs::path& dir,
                                             platform::FileSystem& files) {
  Ancestors ancestors;
  // The top folder has to be in the set too, or a link inside it pointing back to it would be
  // walked once more. When its status fails, `add_dir` still tries to list it and returns that
  // error.
  if (auto st = files.status(dir, true)) ancestors.insert({st.value().st_dev, st.value().st_ino});
  return add_dir(writer, base, dir, files, ancestors);
}

error::AppResult<std::string> compress(const std::vector<std::string>& paths, const std::string& dest,
                                       platform::FileSystem& files) {
  if (paths.empty()) return error::err(AppError::Other("No files selected"));
  std::vector<fs::path> selected_files;
  std::vector<fs::path> folders;
  for (const auto& text : paths) {
    const auto kind = kind_of(text, files);
    if (!kind) return error::err(AppError::from_error_code(kind.error()));
    if (kind.value() == 'f') selected_files.emplace_back(text);
    if (kind.value() == 'd') folders.emplace_back(text);
  }
  if (auto readable = check_readable(selected_files, files); !readable) return error::err(readable.error());
  auto writer = ZipWriter::create(dest, files);
  if (!writer) return error::err(writer.error());
  for (const auto& folder : folders) {
    // The folder is its own base, so its name is not part of the entries: "/x/docs/a/b.txt" is
    // stored as "a/b.txt".
    if (auto added = add_dir_to_zip(writer.value(), folder, folder, files); !added) return error::err(added.error());
  }
  for (const auto& file : selected_files) {
    const std::string name = entry_text(file.filename());
    if (auto added = writer.value().add_file(file, name, files); !added) return error::err(added.error());
  }
  if (auto finished = writer.value().finish(); !finished) return error::err(finished.error());
  return dest;
}

error::AppResult<ZipPtr> open_archive(const fs::path& path, platform::FileSystem& files,
                                      AppError (*reader_error)(std::string)) {
  auto opened = files.open_regular(path);
  if (!opened) return error::err(AppError::from_error_code(opened.error()));
  if (auto refused = refuse_layout(opened.value(), reader_error)) return error::err(std::move(*refused));
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = archive_input_source(std::move(opened.value()), &error);
  ZipPtr archive(source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
  if (!archive) {
    // libzip takes over the source only when the open succeeds; after a failure it is still ours
    // to free. The code is read before `zip_error_fini` clears the error.
    if (source != nullptr) zip_source_free(source);
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    return error::err(reader_error(zip_code_text(code)));
  }
  zip_error_fini(&error);
  return archive;
}

}  // namespace commands
