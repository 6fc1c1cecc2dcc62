// A sink that records a body's events, so a test calls the body without a host.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/json_write.h"
#include "services/event_sink.h"

namespace testsupport {

// Records every event in the order received, each as a tree (a text payload read back into
// one) and as the text it would cross as. Safe from any thread.
class RecordingSink final : public commands::EventSink {
 public:
  using After = std::function<void(const std::string& event, const common::Json& payload)>;

  // `after` runs after each event is recorded, outside the lock (a test may cancel the work there).
  explicit RecordingSink(After after = {}) : after_(std::move(after)) {}

  std::vector<std::pair<std::string, common::Json>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The payloads' texts as a host would send them, in order.
  std::vector<std::pair<std::string, std::string>> texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 protected:
  void receive(std::string_view event, const common::Json& payload) const override {
    record(event, payload, common::dump_json(payload));
  }
  void receive(std::string_view event, const common::JsonText& payload) const override {
    auto tree = common::parse_json(payload.text, common::DuplicateKeys::Keep);
    if (!tree) ADD_FAILURE() << "the text of " << event << " is not JSON: " << tree.error();
    record(event, tree ? tree.value() : common::Json(), payload.text);
  }

 private:
  void record(std::string_view event, const common::Json& tree, std::string text) const {
    {
      std::lock_guard lock(mutex_);
      events_.emplace_back(std::string(event), tree);
      texts_.emplace_back(std::string(event), std::move(text));
    }
    if (after_) after_(std::string(event), tree);
  }

  After after_;
  mutable std::mutex mutex_;
  mutable std::vector<std::pair<std::string, common::Json>> events_;
  mutable std::vector<std::pair<std::string, std::string>> texts_;
};

}  // namespace testsupport
