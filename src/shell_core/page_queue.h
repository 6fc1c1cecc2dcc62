// What the shell sends to the page (answers and events), queued from any thread and handed over
// in batches: one script per batch, and the next batch only once the page has run the last and
// a frame has passed, so that the page's input, timers and painting are never starved behind a
// flood of scripts (WebKit runs the scripts the shell sends ahead of the page's own timers).
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace shell_core {

// The script that hands `batch` (the JSON text of an array of messages) to the page as a string
// it parses: "window.__SORVANTA_IPC__ && window.__SORVANTA_IPC__.deliver("<batch>");", the
// string ASCII only (U+2028/U+2029 and every non-ASCII character escaped).
std::string deliver_script(std::string_view batch);

// Thread-safe. Messages leave in the order they were pushed, each exactly once. A flush is
// scheduled at most once at a time: `push` says when to schedule one, `take` gives its batch,
// `delivered` says when the page has run it and whether to schedule the next.
class PageQueue {
 public:
  static constexpr std::size_t kBatchBytes = std::size_t{256} << 10;
  // How long the next batch waits once the page has run one: a frame's time for the page itself.
  static constexpr std::chrono::milliseconds kPageTurn{16};

  // `batch_bytes`: a batch takes messages while their text stays within it (always one at least).
  explicit PageQueue(std::size_t batch_bytes = kBatchBytes) : batch_bytes_(batch_bytes) {}

  // Queues one message's JSON text. True when the caller must schedule a flush.
  bool push(std::string message);
  // The script of the next batch, the batch then counts as being delivered; nullopt when
  // nothing waits (no flush is scheduled any more).
  std::optional<std::string> take();
  // The batch given by `take` has run. True when more waits: the caller schedules a flush,
  // `kPageTurn` from now.
  bool delivered();

 private:
  enum class State { Idle, Scheduled, Delivering };

  std::string take_batch();

  std::mutex mutex_;
  std::deque<std::string> messages_;
  State state_ = State::Idle;
  std::size_t batch_bytes_;
};

}  // namespace shell_core
