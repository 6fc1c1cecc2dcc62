// The headless host: the dispatcher driven by JSON lines. Requests
// {"id": N, "cmd": "name", "args": {...}} come in; answers {"id": N, "ok": value} or
// {"id": N, "err": "text"} and events {"event": "name", "payload": value} go out, one per line.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/dispatcher.h"

namespace headless {

// Writes whole lines to one stream from any thread.
class LineWriter {
 public:
  explicit LineWriter(std::ostream& out) : out_(out) {}
  void write(const common::Json& value);
  // One line made of `parts` in order, so a large answer is not copied into a line first.
  void write_parts(std::initializer_list<std::string_view> parts);

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

class HeadlessHandle final : public app::AppHandle {
 public:
  HeadlessHandle(std::shared_ptr<LineWriter> out, std::filesystem::path resource_dir)
      : out_(std::move(out)), resource_dir_(std::move(resource_dir)) {}
  void emit(std::string_view event, const common::Json& payload) override;
  std::optional<std::filesystem::path> resolve_resource(const std::filesystem::path& relative) override;

 private:
  std::shared_ptr<LineWriter> out_;
  std::filesystem::path resource_dir_;
};

// Runs one request's delivery on the thread that delivers requests.
using Deliver = std::function<void(const std::function<void()>& delivery)>;

// Serves requests from `in` until its end, then waits for every command and the background
// work they started. Requests are delivered (and sync commands run) through `deliver`, on the
// calling thread when it is empty. Returns the exit status.
int serve(std::istream& in, std::shared_ptr<LineWriter> out, const app::Services& services,
          const Deliver& deliver = {});

}  // namespace headless
