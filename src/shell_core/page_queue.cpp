#include "shell_core/page_queue.h"

#include "common/text.h"

namespace shell_core {

bool PageQueue::push(std::string message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(message));
  if (state_ != State::Idle) return false;
  state_ = State::Scheduled;
  return true;
}

std::optional<std::string> PageQueue::take() {
  std::lock_guard lock(mutex_);
  if (messages_.empty()) {
    state_ = State::Idle;
    return std::nullopt;
  }
  state_ = State::Delivering;
  std::string batch = take_batch();
  if (!common::is_valid_utf8(batch)) batch = common::lossy_utf8(batch);
  return batch;
}

bool PageQueue::delivered() {
  std::lock_guard lock(mutex_);
  state_ = messages_.empty() ? State::Idle : State::Scheduled;
  return state_ == State::Scheduled;
}

// The first message's buffer becomes the batch's: a large answer is not copied.
std::string PageQueue::take_batch() {
  std::string batch = std::move(messages_.front());
  messages_.pop_front();
  batch.insert(batch.begin(), '[');
  while (!messages_.empty() && batch.size() + messages_.front().size() < batch_bytes_) {
    batch += ',';
    batch += messages_.front();
    messages_.pop_front();
  }
  batch += ']';
  return batch;
}

}  // namespace shell_core
