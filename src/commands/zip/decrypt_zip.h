// Command `decrypt_zip` (on the blocking pool): extracts a passphrase-protected archive into a
// new folder next to it.
#pragma once

#include <string>

#include "commands/zip/extract_archive.h"
#include "error/app_error.h"
#include "platform/file_ops.h"

namespace commands {

// Extracts `archive` into the first free folder of "{stem}", "{stem} ({n})" beside it and
// answers that folder's path. "wrong_password" when the passphrase does not open an entry (for
// an AES entry: its check bytes or authentication code do not match); after that, or any other
// entry that cannot be opened, the folder is removed again. "IO error: {}" otherwise (the
// folder stays), also for an archive beyond `limits` or larger than the free space. "the
// passphrase contains a NUL byte" for one that does, before anything is made.
error::AppResult<std::string> decrypt_zip(const std::string& archive, std::string passphrase,
                                          platform::FileSystem& files, const ExtractLimits& limits = {});

}  // namespace commands
