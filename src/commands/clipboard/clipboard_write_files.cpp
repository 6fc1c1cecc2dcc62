/*
 * Hands a file list to the clipboard, which is not called for an empty list, so its content stays.
 */
#include "commands/clipboard/clipboard_write_files.h"

namespace sys_clipboard {

error::Result<error::Unit, std::string> clipboard_write_files(platform::Clipboard& clipboard,
                                                              const std::vector<std::string>& paths) {
  if (paths.empty()) return error::Unit{};
  return clipboard.write_files(paths);
}

}  // namespace sys_clipboard
