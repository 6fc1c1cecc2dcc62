// Owning handles for libzip archives and entries, and the reader's and writer's texts.
#pragma once

#include <memory>
#include <string>

#include <zip.h>

namespace commands {

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileClose>;

// The text libzip gives for the last failure of `archive` or `file`.
std::string zip_text(zip_t* archive);
std::string zip_file_text(zip_file_t* file);
// The text libzip gives for an error code of its own.
std::string zip_code_text(int code);

}  // namespace commands
