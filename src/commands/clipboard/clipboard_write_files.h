// Command `clipboard_write_files` (sync, on the delivering thread, where the host's clipboard
// must be used): a file list onto the system clipboard.
#pragma once

#include <string>
#include <vector>

#include "error/result.h"
#include "platform/clipboard.h"

namespace sys_clipboard {

// Puts `paths` on the clipboard; an empty list leaves the clipboard as it is. Errors are the
// clipboard's own texts, unchanged.
error::Result<error::Unit, std::string> clipboard_write_files(platform::Clipboard& clipboard,
                                                              const std::vector<std::string>& paths);

}  // namespace sys_clipboard
