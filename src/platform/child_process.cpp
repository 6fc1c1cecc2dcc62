#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/errno_code.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace platform {
namespace {

// The spawn settings, released however the call ends.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Standard input from a file, outputs into the pipes; own process group; default
  // signal handling and an empty signal mask, whatever the parent had.
  int prepare(const std::string& stdin_path, int out_fd, int err_fd) {
    if (int rc = posix_spawn_file_actions_addopen(&actions_, 0, stdin_path.c_str(), O_RDONLY, 0)) return rc;
    if (int rc = posix_spawn_file_actions_adddup2(&actions_, out_fd, 1)) return rc;
    if (int rc = posix_spawn_file_actions_adddup2(&actions_, err_fd, 2)) return rc;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    if (int rc = posix_spawnattr_setsigdefault(&attr_, &all)) return rc;
    if (int rc = posix_spawnattr_setsigmask(&attr_, &none)) return rc;
    if (int rc = posix_spawnattr_setpgroup(&attr_, 0)) return rc;
    return posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// The reading end of one output pipe and the text gathered from it.
struct Sink {
  UniqueFd fd;
  std::string* text;
  std::size_t cap;

  // Reads what is available now; closes the pipe at its end or on an error.
  void drain() {
    char buf[65536];
    while (fd.valid()) {
      const ssize_t n = ::read(fd.get(), buf, sizeof buf);
      if (n > 0) {
        const std::size_t room = cap - std::min(cap, text->size());
        text->append(buf, std::min(room, static_cast<std::size_t>(n)));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        fd.reset();
      }
    }
  }
};

std::error_code make_pipe(UniqueFd& read_end, UniqueFd& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno_code();
  read_end = UniqueFd(fds[0]);
  write_end = UniqueFd(fds[1]);
  return {};
}

// A descriptor that becomes readable when the child exits; invalid where unsupported.
UniqueFd open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return UniqueFd();
#endif
}

void record_status(int status, ChildOutcome& outcome) {
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.term_signal = WTERMSIG(status);
}

// True once the child has been reaped (or cannot be: someone else reaped it).
bool try_reap(pid_t pid, ChildOutcome& outcome) {
  int status = 0;
  const pid_t r = ::waitpid(pid, &status, WNOHANG);
  if (r == pid) {
    record_status(status, outcome);
    return true;
  }
  return r < 0 && errno == ECHILD;
}

void kill_and_reap(pid_t pid, ChildOutcome& outcome) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r == pid) record_status(status, outcome);
}

}  // namespace

error::Result<ChildOutcome, std::error_code> run_child(const std::vector<std::string>& argv,
                                                       std::chrono::milliseconds timeout, const ChildOptions& options) {
  if (argv.empty()) return error::err(errno_code(EINVAL));
  // An argument with a NUL byte would reach the child cut short.
  for (const auto& a : argv) {
    if (a.find('\0') != std::string::npos) return error::err(errno_code(EINVAL));
  }
  ChildOutcome outcome;
  Sink out{UniqueFd(), &outcome.out, options.max_output};
  Sink err{UniqueFd(), &outcome.err, options.max_output};
  UniqueFd out_write, err_write;
  if (auto ec = make_pipe(out.fd, out_write)) return error::err(ec);
  if (auto ec = make_pipe(err.fd, err_write)) return error::err(ec);

  SpawnSetup setup;
  const std::string stdin_path = options.stdin_path.value_or("/dev/null");
  if (int rc = setup.prepare(stdin_path, out_write.get(), err_write.get())) return error::err(errno_code(rc));
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (int rc = ::posix_spawnp(&pid, args[0], setup.actions(), setup.attr(), args.data(), environ)) {
    return error::err(errno_code(rc));
  }
  out_write.reset();
  err_write.reset();
  for (const Sink* s : {&out, &err}) ::fcntl(s->fd.get(), F_SETFL, ::fcntl(s->fd.get(), F_GETFL) | O_NONBLOCK);
  const UniqueFd exit_fd = open_pidfd(pid);

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (try_reap(pid, outcome)) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.timed_out = true;
      kill_and_reap(pid, outcome);
      break;
    }
    // Without an exit descriptor the exit is checked every few milliseconds.
    const long long slice_cap = exit_fd.valid() ? INT_MAX : (out.fd.valid() || err.fd.valid() ? 50 : 5);
    const int wait_ms = static_cast<int>(std::min<long long>(left.count(), slice_cap));
    pollfd fds[3];
    nfds_t n = 0;
    for (const int fd : {out.fd.get(), err.fd.get(), exit_fd.get()}) {
      if (fd >= 0) fds[n++] = pollfd{fd, POLLIN, 0};
    }
    if (::poll(fds, n, wait_ms) < 0 && errno != EINTR) {
      kill_and_reap(pid, outcome);
      break;
    }
    out.drain();
    err.drain();
  }
  // What the child wrote before it ended; a descendant holding the pipes is not waited for.
  out.drain();
  err.drain();
  return outcome;
}

}  // namespace platform
