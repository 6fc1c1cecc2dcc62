/*
 * Checks the queue that gathers JSON messages for the page and hands them over in batches, each
 * the text of one JSON array. push tells its caller whether to schedule a flush; the flush calls
 * take, and delivered, called once the page has the batch, tells whether another flush is due. In
 * between, messages only wait. Most tests parse the batches again to compare content and order.
 */
#include "shell_core/page_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "common/text.h"

namespace shell_core {
namespace {

using common::Json;

// The messages of a delivered batch, as the page's JSON.parse reads them.
Json batch_of(const std::string& batch) { return Json::parse(batch); }

std::string message(int n) { return R"({"event":"e","payload":)" + std::to_string(n) + "}"; }

TEST(PageQueue, OnlyTheFirstMessageSchedulesAFlushUntilTheBatchIsTaken) {
  PageQueue queue;
  EXPECT_TRUE(queue.push(message(1)));
  EXPECT_FALSE(queue.push(message(2)));
  EXPECT_FALSE(queue.push(message(3)));
  EXPECT_EQ(batch_of(*queue.take()), Json::parse(R"([{"event":"e","payload":1},{"event":"e","payload":2},)"
                                                 R"({"event":"e","payload":3}])"));
}

TEST(PageQueue, MessagesDuringDeliveryWaitForItAndScheduleTheNextFlushThen) {
  PageQueue queue;
  ASSERT_TRUE(queue.push(message(1)));
  ASSERT_TRUE(queue.take());
  EXPECT_FALSE(queue.push(message(2)));  // one batch at a time
  EXPECT_TRUE(queue.delivered());
  EXPECT_EQ(batch_of(*queue.take()), Json::parse(R"([{"event":"e","payload":2}])"));
  // Nothing came in during this delivery, so no flush is due and the queue falls idle.
  EXPECT_FALSE(queue.delivered());
  EXPECT_TRUE(queue.push(message(3)));  // idle again: the next message schedules
}

TEST(PageQueue, ATakeWithNothingQueuedLeavesTheQueueIdle) {
  PageQueue queue;
  // An empty take must not count as a delivery under way; otherwise the next push would wait for a
  // delivered call that nobody makes.
  EXPECT_EQ(queue.take(), std::nullopt);
  EXPECT_TRUE(queue.push(message(1)));
}

TEST(PageQueue, BatchesStayWithinTheirBytesAndAnOversizedMessageGoesAlone) {
  struct Case {
    std::size_t batch_bytes;
    std::vector<std::size_t> sizes;  // of the batches, in messages
  };
  // Each message is 25 bytes; a batch adds its brackets and commas.
  for (const Case& c : std::vector<Case>{{1000, {5}}, {60, {2, 2, 1}}, {10, {1, 1, 1, 1, 1}}}) {
    PageQueue queue(c.batch_bytes);
    // Two-digit numbers keep the messages equally long.
    for (int n = 10; n < 15; ++n) queue.push(message(n));
    std::vector<std::size_t> sizes;
    int expected = 10;
    while (auto script = queue.take()) {
      const Json batch = batch_of(*script);
      // Counting on across batches shows that none is lost, repeated or out of order.
      for (const auto& m : batch) EXPECT_EQ(m["payload"], expected++);
      sizes.push_back(batch.size());
      queue.delivered();
    }
    EXPECT_EQ(sizes, c.sizes) << c.batch_bytes;
  }
}

TEST(PageQueue, ALargeMessageBecomesItsBatchWithoutACopy) {
  PageQueue queue(1000);
  std::string large = message(1);
  // The spare room holds the brackets and the second message. It also puts the text on the heap,
  // where a move hands over the buffer itself; a short string's own storage would change its
  // address.
  large.reserve(large.size() + 64);
  const char* buffer = large.data();
  queue.push(std::move(large));
  queue.push(message(2));
  const auto batch = queue.take();
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->data(), buffer);
  EXPECT_EQ(*batch, "[" + message(1) + "," + message(2) + "]");
}

TEST(PageQueue, TheBatchIsTheMessagesTextUnchangedSaveForBytesThatAreNotUtf8) {
  struct Case {
    std::string payload_text;  // the string inside the message, as JSON text
    std::string expected;      // the payload the page reads
  };
  // Separators and the script tag pass through as they are. The second expected text needs its
  // length of 10, because a plain literal would end at the zero byte. In the third, the two broken
  // bytes each become one replacement character.
  const std::vector<Case> cases = {
      {"\"a\xE2\x80\xA8 b\xE2\x80\xA9 c</script>\\\"'\\n\xE5\x9B\xBE\"",
       "a\xE2\x80\xA8 b\xE2\x80\xA9 c</script>\"'\n\xE5\x9B\xBE"},
      {"\"\xF0\x9F\x93\x81 \\u0000 end\"", std::string("\xF0\x9F\x93\x81 \0 end", 10)},
      {"\"bad \xFF\xC3 byte\"", "bad \xEF\xBF\xBD\xEF\xBF\xBD byte"},
  };
  for (const auto& c : cases) {
    PageQueue queue;
    const std::string message = R"({"event":"x","payload":)" + c.payload_text + "}";
    queue.push(message);
    const std::string batch = *queue.take();
    // Only valid text can be compared byte for byte; the broken one is mended on its way out.
    if (common::is_valid_utf8(message)) EXPECT_EQ(batch, "[" + message + "]");
    EXPECT_TRUE(common::is_valid_utf8(batch));
    EXPECT_EQ(batch_of(batch)[0]["payload"], Json(c.expected)) << c.payload_text;
  }
}

// The names of the messages in the order they leave, batch by batch.
std::vector<std::string> drain(PageQueue& queue) {
  // Plays the page's part: takes a batch, reports it delivered, and goes on until nothing is left.
  // Events are named by their payload and answers by their id.
  std::vector<std::string> order;
  while (auto batch = queue.take()) {
    for (const auto& m : batch_of(*batch))
      order.push_back(m.contains("event") ? m["payload"].get<std::string>() : "answer " + m["id"].dump());
    queue.delivered();
  }
  return order;
}

std::string named_event(const std::string& name) { return R"({"event":"e","payload":")" + name + "\"}"; }
std::string named_answer(int id) { return R"({"id":)" + std::to_string(id) + R"(,"ok":true,"value":null})"; }

TEST(PageQueue, AnswersPushedAheadOvertakeQueuedEventsWhichKeepTheirOrder) {
  struct Step {
    std::string message;
    Place place;
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  const auto ev = [](const char* n) { return Step{named_event(n), Place::Behind}; };
  const std::vector<Case> cases = {
      {"an answer ahead leaves before the events queued before it",
       {ev("e1"), ev("e2"), ev("e3"), {named_answer(7), Place::Ahead}, ev("e4")},
       {"answer 7", "e1", "e2", "e3", "e4"}},
      {"answers ahead keep their own order",
       {ev("e1"), {named_answer(1), Place::Ahead}, ev("e2"), {named_answer(2), Place::Ahead}},
       {"answer 1", "answer 2", "e1", "e2"}},
      {"an answer behind follows the events before it",
       {ev("e1"), ev("e2"), {named_answer(3), Place::Behind}, ev("e3")},
       {"e1", "e2", "answer 3", "e3"}},
  };
  for (const auto& c : cases) {
    // A small limit spreads the messages over several batches, so the order is tested across them
    // too. All pushes come before the first take, which gives an answer the chance to pass every
    // waiting event.
    PageQueue queue(40);  // one or two messages a batch
    for (const auto& step : c.steps) queue.push(step.message, step.place);
    EXPECT_EQ(drain(queue), c.expected) << c.name;
  }
}

TEST(PageQueue, AnAnswerPushedDuringAFloodLeavesWithTheNextBatch) {
  PageQueue queue(1000);
  std::vector<std::string> expected;
  for (int n = 0; n < 2000; ++n) {
    const std::string name = "g" + std::to_string(n);
    queue.push(named_event(name));
    expected.push_back(name);
  }
  // What is in this batch has left the queue and can no longer be overtaken.
  ASSERT_TRUE(queue.take());  // the first batch is with the page
  queue.push(named_answer(42), Place::Ahead);
  queue.delivered();
  const std::vector<std::string> order = drain(queue);
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), "answer 42");
  std::vector<std::string> events(order.begin() + 1, order.end());
  // The size of the first batch is not assumed: the first event drained is looked up in the full
  // list, and from there on the rest must follow without a gap.
  const auto first = std::find(expected.begin(), expected.end(), events.front());
  ASSERT_NE(first, expected.end());
  EXPECT_EQ(events, std::vector<std::string>(first, expected.end()));
}

// The page draws what an answer brings before it takes on more of a flood: a batch holds answers
// pushed ahead, or queued messages, never both.
TEST(PageQueue, AnswersAheadLeaveInABatchOfTheirOwn) {
  PageQueue queue(1000);
  // Fifty events take more than 1400 bytes, so the first batch of at most 1000 leaves part of the
  // flood waiting.
  for (int n = 0; n < 50; ++n) queue.push(named_event("g" + std::to_string(n)));
  ASSERT_TRUE(queue.take());  // a batch of the flood is with the page
  queue.push(named_answer(1), Place::Ahead);
  queue.push(named_answer(2), Place::Ahead);
  ASSERT_TRUE(queue.delivered());
  const auto answers = queue.take();
  ASSERT_TRUE(answers);
  const Json batch = batch_of(*answers);
  // Both answers need only 65 bytes. Events would have fitted beside them, so it is the rule and
  // not the limit that keeps them out.
  ASSERT_EQ(batch.size(), 2u) << *answers;
  EXPECT_EQ(batch[0].at("id"), 1);
  EXPECT_EQ(batch[1].at("id"), 2);
  ASSERT_TRUE(queue.delivered());
  const auto next = queue.take();
  ASSERT_TRUE(next);
  EXPECT_TRUE(batch_of(*next)[0].contains("event")) << "the flood goes on in the next batch";
}

TEST(PageQueue, PushesGoOnWhileABatchIsBeingMended) {
  PageQueue* target = nullptr;
  std::future_status pushed_meanwhile = std::future_status::deferred;
  std::future<void> push;  // outlives the mend: a push held by the queue's lock ends after take
  // The second argument replaces the mending step that take runs on a batch. This one pushes from
  // another thread in the middle of it, which can finish only if take does not hold the queue's
  // lock while mending.
  PageQueue queue(PageQueue::kBatchBytes, [&](std::string& text) {
    if (target == nullptr) return;
    // The pointer is copied into the task, since target is cleared below while the task may still
    // be running.
    push = std::async(std::launch::async, [queue = target] { queue->push(message(2)); });
    // Only a guard against hanging: a push that waits for the mend would never finish.
    pushed_meanwhile = push.wait_for(std::chrono::seconds(60));
    // Makes the hook act once; the second take passes through it without another push.
    target = nullptr;
    PageQueue::mend_utf8(text);
  });
  target = &queue;
  queue.push(message(1));
  EXPECT_EQ(batch_of(*queue.take()), Json::parse(R"([{"event":"e","payload":1}])"));
  EXPECT_EQ(pushed_meanwhile, std::future_status::ready);
  // The message pushed during the mend waited like one pushed during delivery, so another flush is
  // due.
  EXPECT_TRUE(queue.delivered());
  EXPECT_EQ(batch_of(*queue.take()), Json::parse(R"([{"event":"e","payload":2}])"));
}

TEST(PageQueue, MessagesFromManyThreadsLeaveOnceEachInEachThreadsOrder) {
  PageQueue queue(256);
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&queue, t] {
      // The number carries both thread and position: 1203 is message 203 of thread 2.
      for (int i = 0; i < kEach; ++i) queue.push(message(t * kEach + i));
    });
  }
  std::vector<int> last(kThreads, -1);
  int seen = 0;
  // take may find nothing while the threads are still pushing, so the loop runs until all 2000
  // messages were seen and does not stop at the first empty take.
  while (seen < kThreads * kEach) {
    if (auto script = queue.take()) {
      for (const auto& m : batch_of(*script)) {
        const int n = m["payload"].get<int>();
        // Strictly rising positions rule out both a changed order and a message delivered twice.
        EXPECT_GT(n % kEach, last[n / kEach]);
        last[n / kEach] = n % kEach;
        ++seen;
      }
      queue.delivered();
    }
  }
  // Joined before the last take, so that no push can still be on its way when the queue is found
  // empty.
  for (auto& t : threads) t.join();
  EXPECT_EQ(queue.take(), std::nullopt);
}

}  // namespace
}  // namespace shell_core
