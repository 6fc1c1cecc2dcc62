/*
 * Unpacks an encrypted archive into a folder it creates for this run. The folder is made first and
 * `extract_into` fills it, so a refusal by `open_archive` or the limits comes when the folder
 * already exists. `decrypt_zip` owns the passphrase, lends it out as a C string for the
 * extraction, and wipes it before each return.
 */
#include "commands/zip/decrypt_zip.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include "commands/zip/compress.h"
#include "commands/zip/passphrase.h"
#include "commands/zip/zip_writer.h"
#include "common/text.h"

namespace commands {
namespace {

namespace fs = std::filesystem;
using error::AppError;

// Creates the first free "{stem}", "{stem} ({n})" in `parent`; never takes a name in use.
error::AppResult<fs::path> create_output_folder(const fs::path& archive, platform::FileSystem& files) {
  // Only the last extension goes: "a.zip" gives "a", "a.tar.zip" gives "a.tar".
  const std::string stem = archive.has_filename() ? common::lossy_utf8(archive.stem().native()) : "archive";
  fs::path parent = archive.parent_path();
  if (parent.empty()) parent = ".";
  if (auto ec = make_folders(parent, files)) return error::err(AppError::from_error_code(ec));
  for (unsigned n = 0;; ++n) {
    const fs::path candidate = parent / (n == 0 ? stem : fmt::format("{} ({})", stem, n));
    // Creating the folder is itself the test for a free name, so two runs at once cannot both get
    // the same one. With "a" and "a (1)" taken, the third try makes "a (2)".
    const std::error_code ec = files.make_dir(candidate);
    if (!ec) return candidate;
    if (ec != std::errc::file_exists) return error::err(AppError::from_error_code(ec));
  }
}

error::AppResult<std::string> extract_into(const std::string& archive, const fs::path& output, const char* passphrase,
                                           platform::FileSystem& files, const ExtractLimits& limits) {
  auto opened = open_archive(archive, files, &AppError::Io);
  if (!opened) return error::err(opened.error());
  zip_t* zip = opened.value().get();
  if (auto beyond = exceeds_limits(zip, limits)) return error::err(AppError::Io(*beyond));
  if (auto beyond = exceeds_free_space(zip, output, files)) return error::err(AppError::Io(*beyond));
  auto done = extract_all(zip, output, passphrase, files);
  if (done) return common::lossy_utf8(output.native());
  const auto& failure = done.error();
  if (failure.wrong_password || failure.stage == ExtractFailure::Stage::Open) files.remove_tree(output);
  if (failure.wrong_password) return error::err(AppError::Other("wrong_password"));
  return error::err(AppError::Io(failure.text));
}

}  // namespace

error::AppResult<std::string> decrypt_zip(const std::string& archive, std::string passphrase,
                                          platform::FileSystem& files, const ExtractLimits& limits) {
  // The passphrase is passed on as a C string, which would end at the first NUL and silently use a
  // shorter one.
  if (auto refused = refuse_passphrase_nul(passphrase)) {
    wipe(passphrase);
    return error::err(AppError::Other(*refused));
  }
  auto output = create_output_folder(archive, files);
  if (!output) {
    wipe(passphrase);
    return error::err(output.error());
  }
  auto result = extract_into(archive, output.value(), passphrase.c_str(), files, limits);
  wipe(passphrase);
  return result;
}

}  // namespace commands
