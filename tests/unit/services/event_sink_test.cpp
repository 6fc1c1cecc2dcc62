/*
 * Checks the way events pass from emit to a sink's receive, with the payload given either as a
 * JSON tree or as ready text. A receiver that throws must not disturb the code that emits, nor the
 * events after it.
 */
#include "services/event_sink.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "support/recording_sink.h"

namespace {

// A receiver that fails on the events named "fails", after counting every event.
class FailingSink final : public commands::EventSink {
 public:
  // The receive methods are const, so the counter has to be mutable.
  mutable int received = 0;

 protected:
  void receive(std::string_view event, const common::Json&) const override { count(event); }
  void receive(std::string_view event, const common::JsonText&) const override { count(event); }

 private:
  void count(std::string_view event) const {
    // Counting comes before the throw, so the expected 3 includes the two events that failed.
    ++received;
    if (event == "fails") throw std::runtime_error("the host is gone");
  }
};

TEST(EventSink, AReceiverThatFailsLosesThatEventOnly) {
  FailingSink sink;
  sink.emit("fails", common::Json::object());
  sink.emit("fails", common::JsonText{"{}"});
  sink.emit("arrives", common::Json::object());
  EXPECT_EQ(sink.received, 3);
}

TEST(EventSink, NoEventsDropsBothKindsOfPayload) {
  const commands::NoEvents none;
  none.emit("any", common::Json::object());
  none.emit("any", common::JsonText{"{}"});
}

TEST(RecordingSink, KeepsTreesAndTextsInOrder) {
  testsupport::RecordingSink sink;
  sink.emit("a", common::Json{{"x", 1}});
  sink.emit("b", common::JsonText{R"({"y":[2]})"});
  const auto events = sink.events();
  ASSERT_EQ(events.size(), 2u);
  // The second event was sent as text, yet events() gives it back as a tree.
  EXPECT_EQ(events[1].second.at("y").at(0), 2);
  EXPECT_EQ(sink.texts(),
            (std::vector<std::pair<std::string, std::string>>{{"a", R"({"x":1})"}, {"b", R"({"y":[2]})"}}));
}

}  // namespace
