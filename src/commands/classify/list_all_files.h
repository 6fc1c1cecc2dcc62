// Command `list_all_files` (async, blocking pool): every regular file under a folder as
// (path, name, kind) triples, without hidden entries and the folders scans skip, walk order,
// at most 20,000. Errors: "Directory does not exist: {}"; the row's "Task execution failed: {}".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ai_classify/records.h"
#include "error/result.h"
#include "platform/file_ops_fwd.h"

namespace commands {

inline constexpr std::size_t kListAllFilesCap = 20'000;

error::Result<std::vector<ai_classify::FileTriple>, std::string> list_all_files(const std::string& root,
                                                                                platform::FileSystem& seam,
                                                                                std::size_t cap = kListAllFilesCap);

}  // namespace commands
