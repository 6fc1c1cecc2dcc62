// `clipboard_read_files` and `clipboard_write_files` (sync, on the delivering thread): file
// lists on the system clipboard. Errors are the clipboard's own texts, unchanged.
#pragma once

#include <string>
#include <vector>

#include "error/result.h"
#include "platform/clipboard.h"
#include "platform/file_ops.h"

namespace sys_clipboard {

// The clipboard's paths that name an existing entry (links followed), in order; nothing
// when it holds no file list or none of its paths exists.
error::Result<platform::ClipboardFiles, std::string> clipboard_read_files(
    platform::Clipboard& clipboard, platform::FileSystem& files = platform::host_file_system());

// Puts `paths` on the clipboard; an empty list leaves the clipboard as it is.
error::Result<error::Unit, std::string> clipboard_write_files(platform::Clipboard& clipboard,
                                                              const std::vector<std::string>& paths);

}  // namespace sys_clipboard
