// The GTK 3 + WebKitGTK webview shell behind `startup::run`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "startup/startup.h"

namespace shell {

class GtkShellBuilder final : public startup::ShellBuilder {
 public:
  // `argv`: the program's arguments, kept for restarting.
  explicit GtkShellBuilder(std::vector<std::string> argv) : argv_(std::move(argv)) {}

  void plugin(shell_core::ShellPlugin plugin, bool open_links_externally) override;
  void manage(commands::VectorIndexState state, std::shared_ptr<platform::FileSystem> files) override;
  void invoke_handler(startup::InvokeHandler handler) override;
  // Initialises GTK (fails without a display), creates window `main` and runs gtk_main.
  error::Result<error::Unit, std::string> run(config::ApplicationContext context) override;

 private:
  std::vector<std::string> argv_;
  std::set<shell_core::ShellPlugin> plugins_;
  bool open_links_externally_ = false;
  commands::VectorIndexState state_;
  std::shared_ptr<platform::FileSystem> files_;
  startup::InvokeHandler handler_;
};

}  // namespace shell
