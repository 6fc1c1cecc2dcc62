// Extracting every entry of an open archive below one folder, for `decompress` and
// `decrypt_zip`. Nothing is written outside the folder: unsafe names and names that lead
// through a symbolic link are skipped; each file is written under a hidden name and named
// only once complete (a regular file of that name is replaced, nothing else is).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <zip.h>

#include "error/app_error.h"
#include "platform/file_ops.h"

namespace commands {

// What a hostile archive may make one extraction write (no entry writes more than its
// declared size, so the declared sizes bound it).
struct ExtractLimits {
  std::uint64_t max_entries = 1'000'000;
  std::uint64_t max_total = 64ull << 30;  // bytes of content, all entries together
};

// Why the directory promises more than the limits allow, or nothing.
std::optional<std::string> exceeds_limits(zip_t* archive, const ExtractLimits& limits);

// Why the declared content does not fit in the space free to this user on the file system of
// `target` (or of its nearest existing folder) while 1 % of that space, at most 1 GiB, stays
// free; or nothing, as well when that space cannot be queried.
std::optional<std::string> exceeds_free_space(zip_t* archive, const std::filesystem::path& target,
                                              platform::FileSystem& files);

struct ExtractFailure {
  enum class Stage {
    Open,   // an entry could not be opened (its reader's text)
    Read,   // an entry's stored data could not be read or decoded (its reader's text)
    Write,  // a folder or file could not be created or written (the system's text)
  };
  Stage stage;
  std::string text;
  bool wrong_password = false;  // the passphrase does not open the entry
};

// Extracts every entry, in index order, into the existing folder `dest`. `password`, when
// given, opens encrypted entries. A file's content may not pass its declared size. Each file is
// a replacement (`FileSystem::create_replacement_in`), its writes and its naming through `files`:
// one cut short leaves the name as it was, and at most a locked temporary that the next
// extraction of the same name removes once its writer is gone.
error::Result<error::Unit, ExtractFailure> extract_all(zip_t* archive, const std::filesystem::path& dest,
                                                       const char* password, platform::FileSystem& files);

}  // namespace commands
