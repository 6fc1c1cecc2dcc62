#include "platform/lock_waiter.h"

#include <sys/file.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

}  // namespace

error::Result<UniqueFd, std::error_code> wait_for_lock(const std::filesystem::path& path, UniqueFd fd,
                                                       std::chrono::steady_clock::time_point deadline) {
  const auto waiter = waiter_for(path.lexically_normal().string(), std::move(fd));
  std::unique_lock lock(waiter->mutex);
  if (!waiter->done.wait_until(lock, deadline, [&] { return waiter->finished; })) {
    waiter->wanted = false;
    return error::err(errno_code(EWOULDBLOCK));
  }
  if (waiter->ec) return error::err(waiter->ec);
  return std::move(waiter->fd);
}

}  // namespace platform
