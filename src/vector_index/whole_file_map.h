// A VFS over the default one that maps a database file whole for page reads.
// SQLite maps at most SQLITE_MAX_MMAP_SIZE of a file (2 GiB in the usual builds) and reads
// every page past it with a read call and a copy. Files opened through this VFS answer the
// pager's page fetches from one read-only shared mapping of the whole file instead; reads,
// writes, locks and the WAL's shared memory stay the default VFS's own.
// Any mapping limit above zero (`PRAGMA mmap_size`) maps the whole file; zero maps nothing.
// Threads: registration is once per process; each file is used by one connection at a time.
#pragma once

namespace vector_index {

// The VFS's name for `sqlite3_open_v2`, registered (not as the default) on the first call.
// Null when it cannot be registered; callers then open with the default VFS.
const char* whole_file_map_vfs();

}  // namespace vector_index
