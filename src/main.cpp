// sorvanta: the desktop program.
#include <csignal>
#include <string>
#include <vector>

#include "startup/startup.h"
#include "shell/embedded_data.h"
#include "shell/gtk_shell.h"

int main(int argc, char** argv) {
  // With SIGPIPE ignored, writing to a closed pipe or socket fails with EPIPE instead of ending
  // the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv, argv + argc);
  return startup::run([&] { return std::make_unique<shell::GtkShellBuilder>(args); }, shell::embedded_frontend());
}
