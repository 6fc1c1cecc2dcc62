#include "platform/lock_waiter.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "platform/errno_code.h"

namespace platform {
namespace {

// One blocking flock in progress. The thread owns `fd` until `finished`; then the caller that
// still wants it takes it.
struct Waiter {
  std::mutex mutex;
  std::condition_variable done;
  UniqueFd fd;
  bool wanted = true;
  bool finished = false;
  std::error_code ec;
};

// The waiters still blocked, by lock path; never destroyed, since detached threads may outlive
// static destructors.
struct Pending {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Waiter>> by_path;
};

Pending& pending() {
  static auto* const all = new Pending;
  return *all;
}

void forget(const std::string& key, const std::shared_ptr<Waiter>& waiter) {
  std::lock_guard guard(pending().mutex);
  auto found = pending().by_path.find(key);
  if (found != pending().by_path.end() && found->second == waiter) pending().by_path.erase(found);
}

void wait_in_kernel(const std::string& key, const std::shared_ptr<Waiter>& waiter) {
  int result = 0;
  while ((result = ::flock(waiter->fd.get(), LOCK_EX)) != 0 && errno == EINTR) {
  }
  const std::error_code ec = result == 0 ? std::error_code{} : errno_code();
  UniqueFd unwanted;
  {
    std::lock_guard guard(waiter->mutex);
    waiter->finished = true;
    waiter->ec = ec;
    if (!waiter->wanted) unwanted = std::move(waiter->fd);
  }
  waiter->done.notify_all();
  unwanted.reset();  // given up: the lock goes at once
  forget(key, waiter);
}

// A waiter given up earlier that still waits, taken over; else a new one started with `fd`.
std::shared_ptr<Waiter> waiter_for(const std::string& key, UniqueFd fd) {
  std::lock_guard guard(pending().mutex);
  auto& slot = pending().by_path[key];
  if (slot) {
    std::lock_guard taken(slot->mutex);
    if (!slot->finished && !slot->wanted) {
      slot->wanted = true;
      return slot;
    }
  }
  slot = std::make_shared<Waiter>();
  slot->fd = std::move(fd);
  std::thread(wait_in_kernel, key, slot).detach();
  return slot;
}

// The lock's identity as /proc/locks writes it ("08:01:1234"); empty when `fd` cannot be read.
std::string lock_id(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return fmt::format("{:02x}:{:02x}:{}", major(st.st_dev), minor(st.st_dev), st.st_ino);
}

// The process holding the flock named `id` (0: none seen), from /proc/locks; waiters ("->") are
// passed over.
long flock_holder(const std::string& id) {
  if (id.empty()) return 0;
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos) continue;
    std::istringstream fields(line);
    std::string number, kind, advisory, mode, who;
    long pid = 0;
    fields >> number >> kind >> advisory >> mode >> pid >> who;
    if (kind == "FLOCK" && who == id) return pid;
  }
  return 0;
}

// How many more waits a lock passing from peer to peer earns: enough for a queue of dozens of
// instances taking turns, bounded so a stream of them cannot hold a request forever.
constexpr int kMoreWaits = 15;

}  // namespace

error::Result<UniqueFd, std::error_code> wait_for_lock(const std::filesystem::path& path, UniqueFd fd,
                                                       std::chrono::steady_clock::time_point deadline) {
  // The wait is bounded against a holder that keeps the lock: while the lock passes from one
  // peer to the next (its holder changes), each deadline earns another wait of the same length.
  const auto span = deadline - std::chrono::steady_clock::now();
  const std::string id = lock_id(fd.get());
  long holder = flock_holder(id);
  const auto waiter = waiter_for(path.lexically_normal().string(), std::move(fd));
  std::unique_lock lock(waiter->mutex);
  for (int more = kMoreWaits;; --more) {
    if (waiter->done.wait_until(lock, deadline, [&] { return waiter->finished; })) break;
    const long now_holding = flock_holder(id);
    if (more > 0 && span.count() > 0 && now_holding != 0 && now_holding != holder) {
      holder = now_holding;
      deadline += span;
      continue;
    }
    waiter->wanted = false;
    return error::err(errno_code(EWOULDBLOCK));
  }
  if (waiter->ec) return error::err(waiter->ec);
  return std::move(waiter->fd);
}

}  // namespace platform
