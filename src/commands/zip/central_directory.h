// Where an archive's central directory lies, found the way libzip finds it, so that the checks
// made before libzip opens an archive read the very records libzip will use.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/zip/file_window.h"
#include "error/result.h"

namespace commands {

struct CentralDirectory {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t entries = 0;  // as the end record names them
  bool zip64 = false;
};

// libzip looks for end records in the file's last 64 KiB (and the 42 bytes before them), takes
// the ZIP64 end record as the directory's when a locator stands right before an end record,
// and keeps every end record whose directory reads as whole central records; with several it
// picks one by its own measure. Here: the one directory libzip can read (an empty one only when
// there is no other: libzip extracts nothing from it, whichever it takes), or nothing when there
// is none and libzip will refuse the archive itself. Refused, with the reason:
//   "the archive has more than one end of central directory record" (libzip could read two
//     that are not empty);
//   "the archive's end record and its ZIP64 end record disagree" (a 32-bit field that is
//     neither all ones nor the ZIP64 value);
//   "the archive's central directory lies past its end record" (no readable one, and one that
//     names a directory the file cannot hold before it).
error::Result<std::optional<CentralDirectory>, std::string> find_central_directory(FileWindow& file);

// Calls `visit` with each central record of `directory` in order (its fixed part, name, extra
// field and comment), up to the first that is not one or runs past the directory's end.
struct RecordWalk {
  std::uint64_t records = 0;
  bool fills = false;  // the records fill the directory exactly
};
RecordWalk walk_central_records(FileWindow& file, const CentralDirectory& directory,
                                const std::function<void(std::string_view record)>& visit);

}  // namespace commands
