// Calling commands from tests: a recording AppHandle and a blocking call helper.
#pragma once

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/dispatcher.h"
#include "common/json_write.h"

namespace testsupport {

class RecordingHandle final : public runtime::AppHandle {
 public:
  void emit(std::string_view event, const common::Json& payload) override {
    std::lock_guard lock(mutex);
    events.emplace_back(std::string(event), payload);
  }
  // Recorded as a tree, for tests that look inside it.
  void emit_text(std::string_view event, const common::JsonText& payload) override {
    auto tree = common::parse_json(payload.text, common::DuplicateKeys::Keep);
    emit(event, tree ? std::move(tree).value() : common::Json());
  }
  std::optional<std::filesystem::path> resolve_resource(const std::filesystem::path& relative) override {
    return resource_dir / relative;
  }
  std::vector<std::pair<std::string, common::Json>> events_copy() {
    std::lock_guard lock(mutex);
    return events;
  }

  std::mutex mutex;
  std::vector<std::pair<std::string, common::Json>> events;
  std::filesystem::path resource_dir = "/nonexistent-resources";
};

// The service bundle over a recording handle, small pools and the seam `files` (the host's
// unless a test brings a fault double).
struct TestServices {
  explicit TestServices(std::shared_ptr<platform::FileSystem> files = platform::shared_host_file_system())
      : services(app::make_services(handle, commands::make_vector_index_state({}), std::move(files), {2, 4})) {}

  std::shared_ptr<RecordingHandle> handle = std::make_shared<RecordingHandle>();
  app::Services services;
};

// Dispatches one request and waits for its answer.
inline app::Answer call(const app::Services& services, const std::string& cmd, common::Json args) {
  auto promise = std::make_shared<std::promise<app::Answer>>();
  auto future = promise->get_future();
  app::dispatch(services, app::Request{cmd, std::move(args), [promise](app::Answer a) { promise->set_value(a); }});
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    return error::err(std::string("no answer within a minute"));
  }
  return future.get();
}

// An answer's value as a tree, for tests that look inside it; null for an error.
inline common::Json answer_tree(const app::Answer& answer) {
  if (!answer) return nullptr;
  auto parsed = common::parse_json(answer.value().text, common::DuplicateKeys::Keep);
  return parsed ? std::move(parsed).value() : common::Json();
}

}  // namespace testsupport
