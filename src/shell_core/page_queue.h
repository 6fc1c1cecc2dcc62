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
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell_core {

// The body of the function that hands a batch to the page, and the name of its one argument,
// the batch's JSON text as a string.
inline constexpr std::string_view kBatchArgument = "batch";
inline constexpr std::string_view kDeliverBody = "window.__SORVANTA_IPC__ && window.__SORVANTA_IPC__.deliver(batch);";

// Where a message joins the queue.
enum class Place {
  Behind,  // after everything queued: events, and answers that must follow their own events
  Ahead,   // after the other Ahead messages but before every queued Behind message: an answer
           // that no queued event belongs to, so a click's answer does not wait for a flood
};

// Thread-safe. Each message leaves exactly once; the messages of one place leave in the order
// they were pushed, Ahead ones before Behind ones and in batches of their own. A flush is
// scheduled at most once at a time: `push` says when to schedule one, `take` gives its batch,
// `delivered` says when the page has run it and whether to schedule the next.
class PageQueue {
 public:
  static constexpr std::size_t kBatchBytes = std::size_t{256} << 10;
  // How long the next batch waits once the page has run one: a frame's time for the page itself.
  static constexpr std::chrono::milliseconds kPageTurn{16};
  // Makes a batch's text valid UTF-8 in place; the default replaces the bytes that are not.
  using TextMend = std::function<void(std::string&)>;

  // `batch_bytes`: a batch takes messages while their text stays within it (always one at least).
  explicit PageQueue(std::size_t batch_bytes = kBatchBytes, TextMend mend = mend_utf8);

  // Queues one message's JSON text. True when the caller must schedule a flush.
  bool push(std::string message, Place place = Place::Behind);
  // The next batch, the JSON text of an array of messages (valid UTF-8: bytes that are not are
  // replaced), which then counts as being delivered; nullopt when nothing waits (no flush is
  // scheduled any more). The batch is joined and mended after the queue's lock is released, so
  // pushes from other threads never wait for a large batch.
  std::optional<std::string> take();
  // The batch given by `take` has run. True when more waits: the caller schedules a flush,
  // `kPageTurn` from now.
  bool delivered();

  static void mend_utf8(std::string& text);

 private:
  enum class State { Idle, Scheduled, Delivering };

  std::vector<std::string> take_messages();
  bool empty() const { return ahead_.empty() && behind_.empty(); }

  std::mutex mutex_;
  std::deque<std::string> ahead_;
  std::deque<std::string> behind_;
  State state_ = State::Idle;
  std::size_t batch_bytes_;
  TextMend mend_;
};

// The JSON text of the array of `messages` (at least one). The first message's buffer becomes
// the batch's: its text is moved one byte along for the "[", within the buffer when it has room
// (`answer_message` leaves room), so a large answer alone is not copied to another buffer.
std::string join_batch(std::vector<std::string> messages);

}  // namespace shell_core
