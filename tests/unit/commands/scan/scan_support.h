// Captured events of one scan, for the scan tests.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "support/recording_sink.h"

namespace scantest {

struct Captured {
  std::mutex mutex;
  std::vector<std::pair<std::string, common::Json>> events;

  // A sink that records every event here, then runs `after` (which may cancel the scan).
  testsupport::RecordingSink emitter(std::function<void(const std::string&, const common::Json&)> after = {}) {
    return testsupport::RecordingSink([this, after](const std::string& event, const common::Json& payload) {
      {
        std::lock_guard lock(mutex);
        events.emplace_back(event, payload);
      }
      if (after) after(event, payload);
    });
  }

  // Sizes of the lists under `key` of the events named `event`, in order.
  std::vector<std::size_t> sizes(const std::string& event, const std::string& key) {
    std::lock_guard lock(mutex);
    std::vector<std::size_t> out;
    for (const auto& [name, payload] : events) {
      if (name == event) out.push_back(payload.at(key).size());
    }
    return out;
  }
};

}  // namespace scantest
