// The real `sorvanta-headless`, running, with a pipe to its standard input and one from its
// standard output: requests go one at a time, so a test can look at the process between them.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

extern char** environ;

namespace testsupport {

class RunningHost {
 public:
  RunningHost() {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* argv[] = {const_cast<char*>(SORVANTA_HEADLESS_BIN), nullptr};
    const int rc = posix_spawn(&pid_, SORVANTA_HEADLESS_BIN, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    to_host_ = in[1];
    from_host_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start sorvanta-headless");
  }
  ~RunningHost() {
    close(to_host_);
    close(from_host_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  RunningHost(const RunningHost&) = delete;
  RunningHost& operator=(const RunningHost&) = delete;

  // Sends one request line and reads the answer line.
  std::string ask(const std::string& line) {
    const std::string request = line + "\n";
    if (write(to_host_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return {};
    std::string answer;
    char c = 0;
    while (read(from_host_, &c, 1) == 1 && c != '\n') answer.push_back(c);
    return answer;
  }

  std::filesystem::path proc() const { return "/proc/" + std::to_string(pid_); }

 private:
  pid_t pid_ = -1;
  int to_host_ = -1;
  int from_host_ = -1;
};

}  // namespace testsupport
