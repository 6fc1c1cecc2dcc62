// Command `sort_entries` (async, on a worker): reordering a list of entries for the file browser.
#pragma once

#include <vector>

#include "services/file_entry.h"
#include "services/sort_options.h"

namespace commands {

// Body of `sort_entries` (async): stable sort by `options.field` ("modified" and "size"
// numerically, "kind" by its bytes, "name" and any other value by lower-cased name bytes),
// reversed when not `ascending` (equal keys keep their input order either way); then folders
// before files, keeping that order within each group. Cannot fail.
std::vector<FileEntry> sort_entries(std::vector<FileEntry> entries, const SortOptions& options);

}  // namespace commands
