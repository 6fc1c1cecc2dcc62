// Command `read_text_file` (async, on a worker): the text of a file for the preview pane.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

inline constexpr std::size_t kPreviewWholeLimit = 1048576;  // files up to this size are answered whole
inline constexpr std::size_t kPreviewCutSize = 524288;      // larger ones are cut to this many bytes
inline constexpr std::string_view kPreviewNotice = "\n\n\u2026 (File too large, showing first 512 KB only)";

// Body of `read_text_file` (async; reads on the worker thread). A regular file of up to
// 1,048,576 bytes is answered whole as lossy UTF-8; a larger one as its first 524,288 bytes
// (a character cut there becomes U+FFFD) followed by the notice. Never reads more than
// 1,048,577 bytes, so a file that keeps growing cannot exhaust memory. Errors:
// "IO error: {}" with the system's reason; a folder gives "IO error: Is a directory" and a
// FIFO, device or socket "IO error: Not a regular file" without being opened.
error::AppResult<std::string> read_text_file(const std::string& path, platform::FileSystem& files);

}  // namespace commands
