// The headless host's clipboard: the GTK clipboard module is opened, and GTK started on a
// thread of its own, when a clipboard command first runs. Until then no GTK library is loaded.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/clipboard.h"
#include "shell/gtk_clipboard_module.h"

namespace headless {

class LazyClipboard final : public platform::Clipboard {
 public:
  // The module is looked up in `module_dir`.
  explicit LazyClipboard(std::filesystem::path module_dir) : module_dir_(std::move(module_dir)) {}
  // Ends GTK's thread when it was started.
  ~LazyClipboard() override;

  error::Result<platform::ClipboardFiles, std::string> read_files() override;
  error::Result<error::Unit, std::string> write_files(const std::vector<std::string>& paths) override;

 private:
  platform::Clipboard& opened();

  std::filesystem::path module_dir_;
  std::once_flag once_;
  const shell::GtkClipboardModule* module_ = nullptr;  // set once GTK's thread runs
  std::shared_ptr<platform::Clipboard> inner_;
};

}  // namespace headless
