// Whether the entries of an archive share stored bytes. No real archive does; a crafted one
// points many directory records at one entry (or at an entry stored inside another's data) so
// that a small file expands many times.
#pragma once

#include <optional>
#include <string>

#include "commands/zip/central_directory.h"
#include "commands/zip/file_window.h"

namespace commands {

// Reads the records of `directory` (see find_central_directory) and answers why the archive
// is refused, "the archive has entries whose data overlap", when the spans of two entries
// meet. An entry spans from its local header over at least the header's fixed 30 bytes and its
// stored bytes. Nothing when they do not.
std::optional<std::string> overlapping_entries(FileWindow& file, const CentralDirectory& directory);

}  // namespace commands
