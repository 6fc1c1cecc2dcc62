// Whether the entries of an archive share stored bytes. No real archive does; a crafted one
// points many directory records at one entry (or at an entry stored inside another's data) so
// that a small file expands many times.
#pragma once

#include <optional>
#include <string>

namespace commands {

// Reads the central directory of the archive open at `fd` (read with pread: the file offset is
// left alone) and answers why it is refused, "the archive has entries whose data overlap", when
// the spans of two entries meet. An entry spans from its local header over at least the
// header's fixed 30 bytes and its stored bytes. Nothing when they do not, and nothing when the
// directory cannot be read here (the archive reader then answers for it).
std::optional<std::string> overlapping_entries(int fd);

}  // namespace commands
