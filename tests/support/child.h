// Runs a program with the given standard input and collects its output (tests only).
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ChildResult {
  int exit_status = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Writes `input` to the child's standard input, closes it, and waits for the end.
ChildResult run_child(const std::vector<std::string>& argv, const std::string& input);

}  // namespace testsupport
