#include "headless/lazy_clipboard.h"

#include <cstdlib>

#include <fmt/format.h>

#include "platform/module_entry.h"

namespace headless {
namespace {

// A variable set to an empty string counts as unset.
bool has_display() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The module's entry; the error is the loader's text. The module stays loaded.
error::Result<const shell::GtkClipboardModule*, std::string> open_module(const std::filesystem::path& dir) {
  auto entry = platform::open_module_entry(dir / shell::kGtkClipboardModuleFile, shell::kGtkClipboardModuleEntry);
  if (!entry) return error::err(fmt::format("The clipboard's module cannot be loaded: {}", entry.error()));
  return static_cast<const shell::GtkClipboardModule*>(entry.value());
}

}  // namespace

LazyClipboard::~LazyClipboard() {
  if (module_ != nullptr) module_->stop();
}

platform::Clipboard& LazyClipboard::opened() {
  // Every outcome is final, failures included: each path returns normally, so `call_once` does not
  // try again. Callers arriving together wait for the first to finish.
  std::call_once(once_, [this] {
    // Without a display the module is not loaded: its start would say so.
    if (!has_display()) {
      inner_ = platform::unavailable_clipboard(
          "The clipboard needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set");
      return;
    }
    auto module = open_module(module_dir_);
    if (!module) {
      inner_ = platform::unavailable_clipboard(module.error());
      return;
    }
    auto started = module.value()->start();
    if (!started) {
      inner_ = platform::unavailable_clipboard(started.error());
      return;
    }
    inner_ = std::move(started.value());
    // Set only after a successful start, because the destructor takes a non-null pointer as the
    // sign to call `stop`.
    module_ = module.value();
  });
  return *inner_;
}

error::Result<platform::ClipboardFiles, std::string> LazyClipboard::read_files() { return opened().read_files(); }

error::Result<error::Unit, std::string> LazyClipboard::write_files(const std::vector<std::string>& paths) {
  return opened().write_files(paths);
}

}  // namespace headless
