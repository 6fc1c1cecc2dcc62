// Folders of this user alone below a folder everyone shares, such as /tmp.
#pragma once

#include <filesystem>
#include <string>

#include "common/own_files.h"
#include "error/result.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Makes `folder` and each missing folder between `shared` and it (0700), and checks that each
// of them below `shared` is a real folder (never a link) owned by this user, so that no other
// user can have planted it or anything in it. "{folder} is not a private folder: {reason}"
// otherwise (reason: "owned by another user", "a link or not a folder", or the system's).
error::Result<error::Unit, std::string> make_private_folders(const std::filesystem::path& shared,
                                                             const std::filesystem::path& folder,
                                                             platform::FileSystem& files);

// The path of our own `file`; when it stands in for a missing home under the shared folder,
// its folders are first made private as above, or the refusal is the error.
error::Result<std::filesystem::path, std::string> own_file_in_private_folder(common::OwnFile file,
                                                                             platform::FileSystem& files);

}  // namespace commands
