#include "shell_core/page_queue.h"

#include "common/text.h"

namespace shell_core {

PageQueue::PageQueue(std::size_t batch_bytes, TextMend mend) : batch_bytes_(batch_bytes), mend_(std::move(mend)) {}

bool PageQueue::push(std::string message, Place place) {
  std::lock_guard lock(mutex_);
  (place == Place::Ahead ? ahead_ : behind_).push_back(std::move(message));
  if (state_ != State::Idle) return false;
  state_ = State::Scheduled;
  return true;
}

std::optional<std::string> PageQueue::take() {
  std::vector<std::string> messages = take_messages();
  if (messages.empty()) return std::nullopt;
  std::string batch = join_batch(std::move(messages));
  mend_(batch);
  return batch;
}

bool PageQueue::delivered() {
  std::lock_guard lock(mutex_);
  state_ = empty() ? State::Idle : State::Scheduled;
  return state_ == State::Scheduled;
}

void PageQueue::mend_utf8(std::string& text) {
  if (!common::is_valid_utf8(text)) text = common::lossy_utf8(text);
}

// Under the lock only the messages' buffers change hands. Ahead ones leave in a batch of their
// own, so the page draws what they bring before it takes on more of a flood.
std::vector<std::string> PageQueue::take_messages() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  if (empty()) {
    state_ = State::Idle;
    return out;
  }
  state_ = State::Delivering;
  std::deque<std::string>& lane = ahead_.empty() ? behind_ : ahead_;
  std::size_t bytes = 1;  // the batch's text so far: "[", the messages, their commas
  for (; !lane.empty(); lane.pop_front()) {
    if (!out.empty() && bytes + lane.front().size() >= batch_bytes_) return out;
    bytes += lane.front().size() + (out.empty() ? 0 : 1);
    out.push_back(std::move(lane.front()));
  }
  return out;
}

std::string join_batch(std::vector<std::string> messages) {
  std::size_t bytes = messages.size() + 1;
  for (const auto& m : messages) bytes += m.size();
  std::string batch = std::move(messages.front());
  batch.reserve(bytes);
  batch.insert(batch.begin(), '[');
  for (std::size_t i = 1; i < messages.size(); ++i) {
    batch += ',';
    batch += messages[i];
  }
  batch += ']';
  return batch;
}

}  // namespace shell_core
