// An unbounded many-senders, one-receiver channel from the scan workers to the task that
// batches and emits.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace commands {

template <class T>
class ScanChannel {
 public:
  ScanChannel() = default;
  ScanChannel(const ScanChannel&) = delete;
  ScanChannel& operator=(const ScanChannel&) = delete;

  // Queues `value`; false (and the value dropped) once the receiver is gone. Any thread.
  bool send(T value) {
    std::lock_guard lock(mutex_);
    if (receiver_gone_) return false;
    queue_.push_back(std::move(value));
    ready_.notify_one();
    return true;
  }

  // No more sends will come; `receive` answers nothing once the queue is empty.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

  // The next value, waiting for one; nothing when the channel is closed and empty.
  std::optional<T> receive() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !queue_.empty() || closed_; });
    if (queue_.empty()) return std::nullopt;
    T value = std::move(queue_.front());
    queue_.pop_front();
    return value;
  }

  // The receiver stops: queued and later values are dropped.
  void drop_receiver() {
    std::lock_guard lock(mutex_);
    receiver_gone_ = true;
    queue_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> queue_;
  bool closed_ = false;
  bool receiver_gone_ = false;
};

}  // namespace commands
