#include "shell_core/page_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/json.h"

namespace shell_core {
namespace {

using common::Json;

constexpr std::string_view kPrefix = "window.__SORVANTA_IPC__ && window.__SORVANTA_IPC__.deliver(";

// The messages a delivered script hands to the page, as the page's JSON.parse reads them.
Json batch_of(const std::string& script) {
  EXPECT_EQ(script.substr(0, kPrefix.size()), kPrefix);
  EXPECT_EQ(script.substr(script.size() - 2), ");");
  const Json literal = Json::parse(script.substr(kPrefix.size(), script.size() - kPrefix.size() - 2));
  return Json::parse(literal.get<std::string>());
}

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
  EXPECT_FALSE(queue.delivered());
  EXPECT_TRUE(queue.push(message(3)));  // idle again: the next message schedules
}

TEST(PageQueue, ATakeWithNothingQueuedLeavesTheQueueIdle) {
  PageQueue queue;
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
    for (int n = 10; n < 15; ++n) queue.push(message(n));
    std::vector<std::size_t> sizes;
    int expected = 10;
    while (auto script = queue.take()) {
      const Json batch = batch_of(*script);
      for (const auto& m : batch) EXPECT_EQ(m["payload"], expected++);
      sizes.push_back(batch.size());
      queue.delivered();
    }
    EXPECT_EQ(sizes, c.sizes) << c.batch_bytes;
  }
}

TEST(PageQueue, TheScriptIsAsciiAndTheTextSurvivesWhatCouldBreakOut) {
  const std::string text = "a\xE2\x80\xA8 b\xE2\x80\xA9 c</script>\"'\\\n\xE5\x9B\xBE";
  const std::string script = deliver_script(R"([{"event":"x","payload":)" + Json(text).dump() + "}]");
  for (unsigned char c : script) EXPECT_LT(c, 0x80);
  EXPECT_EQ(batch_of(script)[0]["payload"], Json(text));
}

TEST(PageQueue, MessagesFromManyThreadsLeaveOnceEachInEachThreadsOrder) {
  PageQueue queue(256);
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&queue, t] {
      for (int i = 0; i < kEach; ++i) queue.push(message(t * kEach + i));
    });
  }
  std::vector<int> last(kThreads, -1);
  int seen = 0;
  while (seen < kThreads * kEach) {
    if (auto script = queue.take()) {
      for (const auto& m : batch_of(*script)) {
        const int n = m["payload"].get<int>();
        EXPECT_GT(n % kEach, last[n / kEach]);
        last[n / kEach] = n % kEach;
        ++seen;
      }
      queue.delivered();
    }
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(queue.take(), std::nullopt);
}

}  // namespace
}  // namespace shell_core
