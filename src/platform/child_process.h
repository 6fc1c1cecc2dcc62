// Running a helper program: an argument vector (never a shell), empty standard input,
// both outputs captured through close-on-exec pipes, and a time limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "error/result.h"

namespace platform {

struct ChildOptions {
  // Standard input is read from this file; empty (/dev/null) when not given.
  std::optional<std::string> stdin_path;
  // Bytes kept of each output; the rest is read and dropped so the child never blocks.
  std::size_t max_output = 64u << 20;
};

struct ChildOutcome {
  std::optional<int> exit_code;    // set when the child exited
  std::optional<int> term_signal;  // set when a signal ended it (also after our kill)
  std::string out;                 // standard output, up to `max_output` bytes
  std::string err;                 // standard error, up to `max_output` bytes
  bool timed_out = false;          // the limit passed; the child and its group were killed

  bool succeeded() const { return !timed_out && exit_code == 0; }
};

// Starts argv[0] (looked up in PATH when it has no "/") with the other entries as its
// arguments, waits for it and answers what it did. The child runs in a process group of
// its own; at the time limit the whole group gets SIGKILL. Once the child has exited, the
// output already written is collected and the call returns even when a descendant still
// holds the pipes. The error is the reason the child could not be started (for instance
// "No such file or directory"; "Invalid argument" for an argument holding a NUL byte). Blocks
// the calling thread; safe from any thread.
error::Result<ChildOutcome, std::error_code> run_child(const std::vector<std::string>& argv,
                                                       std::chrono::milliseconds timeout,
                                                       const ChildOptions& options = {});

}  // namespace platform
