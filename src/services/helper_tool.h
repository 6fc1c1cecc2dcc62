// Where the main program finds its helper programs (`bin/iconpeek`, `bin/pdfglean`): the one
// lookup behind `iconpeek_tool_path` and `pdfglean_tool_path`.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/file_ops_fwd.h"
#include "runtime/app_handle.h"

namespace commands {

// When the folder beside the executable is tried.
enum class BesideExecutable {
  WhenMissing,     // when the resource folder has no such file (or cannot be resolved)
  WhenUnresolved,  // only when the resource path cannot be resolved at all
};

// `bin/{name}` resolved in the app's resource folder when it is there; else, as `beside` says,
// `bin/{name}` in the running executable's folder when it is there; nothing otherwise. A file is
// there when its metadata can be read (`files.status`, links followed); whether it runs shows
// when it is started. Safe from any thread.
std::optional<std::filesystem::path> helper_tool_path(runtime::AppHandle& app, std::string_view name,
                                                      BesideExecutable beside, platform::FileSystem& files);

}  // namespace commands
