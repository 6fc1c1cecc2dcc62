// The content of a file entry, read through the platform seam: by libzip when the archive is
// written, one entry at a time, or ahead of it by `DeflateAhead`. Only a regular file is opened, never
// a pseudo file of the kernel (/proc, /sys), and a file that reports size 0 is read only up to
// `platform::kUnsizedReadLimit`: the same guards as copying and hashing.
#pragma once

#include <filesystem>
#include <memory>
#include <system_error>

#include <sys/stat.h>
#include <zip.h>

#include "error/result.h"
#include "platform/file_ops.h"

namespace commands {

class DeflateAhead;

// Opens `path` (links followed) as a file whose content may be read whole: the seam's
// `open_regular`, then ReadErrc::pseudo_file for a pseudo file of the kernel.
error::Result<platform::RegularFile, std::error_code> open_content(const std::filesystem::path& path,
                                                                   platform::FileSystem& files);

// A source for `zip_file_add` reading the file at `path` with `open_content` when the archive
// is written; `st` (the file's metadata now) gives the size it declares until then and the
// permission bits of the entry. `files` is borrowed and must outlive the archive. The first
// failure of any source sharing `failure` is kept there. Nothing when libzip cannot make it.
zip_source_t* guarded_file_source(zip_t* archive, const std::filesystem::path& path, const struct stat& st,
                                  platform::FileSystem& files, std::shared_ptr<std::error_code> failure);

// A source for `zip_file_add` giving entry `entry` of `ahead` (the file's first `st.st_size`
// bytes) as Deflate data with its CRC, so that libzip copies it; the entry must keep libzip's
// default method. When `ahead` encrypts, the data is AES-256 too and the entry must be marked
// so without a password (libzip would encrypt it again). `st` gives the permission bits as above. Failures as above.
zip_source_t* deflated_file_source(zip_t* archive, std::shared_ptr<DeflateAhead> ahead, std::size_t entry,
                                   const struct stat& st, std::shared_ptr<std::error_code> failure);

}  // namespace commands
