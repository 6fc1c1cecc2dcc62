// The platform seam by name only, for headers that take a `FileSystem&` or hold a pointer to
// one; a source that calls it includes platform/file_ops.h.
#pragma once

#include <memory>

namespace platform {

class FileSystem;

// The host's file system, shared by every caller.
FileSystem& host_file_system();
// The same, for owners of a service bundle.
std::shared_ptr<FileSystem> shared_host_file_system();

}  // namespace platform
