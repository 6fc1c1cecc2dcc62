// Running a child process with a time limit: empty standard input, both outputs read whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops_fwd.h"

namespace text_extract {

// A prepared command: the program (a path, or a name looked up in PATH) and its arguments.
// It is started directly, never through a shell.
struct Command {
  std::string program;
  std::vector<std::string> args;
};

struct CommandOutput {
  std::optional<int> exit_code;  // absent when a signal ended the child
  std::string out;
  std::string err;

  bool succeeded() const { return exit_code == 0; }
};

// The child's ending and everything it wrote, when it ended on its own within `timeout_secs`.
// Nothing when it could not be started, or ran past the limit (it is then killed and
// reaped). Runs through the seam's `run_child`. Blocks the calling thread; independent calls
// may run at once.
std::optional<CommandOutput> run_cmd_with_timeout(const Command& command, std::uint64_t timeout_secs,
                                                  platform::FileSystem& files);

}  // namespace text_extract
