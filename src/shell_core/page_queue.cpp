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

std::string PageQueue::take_batch() {
  std::string batch = "[";
  do {
    if (batch.size() > 1) batch += ',';
    batch += messages_.front();
    messages_.pop_front();
  } while (!messages_.empty() && batch.size() + messages_.front().size() < batch_bytes_);
  batch += ']';
  return batch;
}

}  // namespace shell_core
