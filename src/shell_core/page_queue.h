// What the shell sends to the page (answers and events), queued from any thread and handed over
// in batches: one call per batch, and the next batch only once the page has run the last and
// a frame has passed, so that the page's input, timers and painting are never starved behind a
// flood of calls (WebKit runs what the shell sends ahead of the page's own timers). A batch is
// data, the argument of a small function (`kDeliverBody`), never part of a script's text: a
// large answer then costs the page one JSON.parse, not the compiling of a script of its size.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace shell_core {

// The body of the function that hands a batch to the page, and the name of its one argument,
// the batch's JSON text as a string.
inline constexpr std::string_view kBatchArgument = "batch";
inline constexpr std::string_view kDeliverBody = "window.__SORVANTA_IPC__ && window.__SORVANTA_IPC__.deliver(batch);";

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
  // The next batch, the JSON text of an array of messages (valid UTF-8: bytes that are not are
  // replaced), which then counts as being delivered; nullopt when nothing waits (no flush is
  // scheduled any more).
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
