// The system clipboard's file lists. The desktop shell supplies the GTK clipboard; hosts
// without one supply `unavailable_clipboard`. Calls come from the thread that delivers
// requests, which for the GTK clipboard is the GTK main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "error/result.h"

namespace platform {

using ClipboardFiles = std::optional<std::vector<std::string>>;

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // The paths of the file list on the clipboard, in order (not tested for existence);
  // nothing when it holds no file list. The error is the platform's text.
  virtual error::Result<ClipboardFiles, std::string> read_files() = 0;

  // Replaces the clipboard's content with `paths` as a file list.
  virtual error::Result<error::Unit, std::string> write_files(const std::vector<std::string>& paths) = 0;
};

// A clipboard whose every call fails with `reason`.
std::shared_ptr<Clipboard> unavailable_clipboard(std::string reason);

}  // namespace platform
