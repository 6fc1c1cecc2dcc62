// Command `clipboard_read_files` (sync, on the delivering thread, where the host's clipboard
// must be used): the file list on the system clipboard.
#pragma once

#include <string>

#include "error/result.h"
#include "platform/clipboard.h"
#include "platform/file_ops_fwd.h"

namespace sys_clipboard {

// The clipboard's paths that name an existing entry (links followed), in order; nothing
// when it holds no file list or none of its paths exists. Errors are the clipboard's own
// texts, unchanged.
error::Result<platform::ClipboardFiles, std::string> clipboard_read_files(platform::Clipboard& clipboard,
                                                                          platform::FileSystem& files);

}  // namespace sys_clipboard
