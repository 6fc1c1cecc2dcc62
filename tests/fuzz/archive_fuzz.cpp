// libFuzzer harness: the bytes as an archive file, through the checks made before libzip opens
// an archive (its end records, its central directory, the spans of its entries).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "commands/zip/central_directory.h"
#include "commands/zip/entry_overlap.h"
#include "platform/regular_file.h"
#include "platform/unique_fd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::UniqueFd fd(::memfd_create("archive", MFD_CLOEXEC));
  if (!fd.valid() || platform::write_all(fd.get(), {reinterpret_cast<const char*>(data), size})) return 0;
  platform::UniqueFd copy(::dup(fd.get()));
  const platform::RegularFile archive(std::move(copy), size);
  commands::FileWindow file(archive);
  const auto directory = commands::find_central_directory(file);
  if (directory && directory.value()) (void)commands::overlapping_entries(file, *directory.value());
  return 0;
}
