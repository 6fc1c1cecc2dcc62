/*
 * Reads the clipboard's file list and keeps, in order, the paths whose status can be read.
 */
#include "commands/clipboard/clipboard_read_files.h"
#include "platform/file_ops.h"

namespace sys_clipboard {

error::Result<platform::ClipboardFiles, std::string> clipboard_read_files(platform::Clipboard& clipboard,
                                                                          platform::FileSystem& files) {
  auto read = clipboard.read_files();
  if (!read) return error::err(std::move(read).error());
  if (!read.value()) return platform::ClipboardFiles{};
  std::vector<std::string> existing;
  for (auto& path : *read.value()) {
    // Links are followed, so a link whose target is gone is dropped; a failed status drops that
    // path and does not fail the call.
    if (files.status(path, true)) existing.push_back(std::move(path));
  }
  if (existing.empty()) return platform::ClipboardFiles{};
  return platform::ClipboardFiles{std::move(existing)};
}

}  // namespace sys_clipboard
