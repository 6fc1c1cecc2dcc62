// The headless host: the dispatcher driven by JSON lines. Requests
// {"id": N, "cmd": "name", "args": {...}} come in; answers {"id": N, "ok": value} or
// {"id": N, "err": "text"} and events {"event": "name", "payload": value} go out, one per line.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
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

// The test hook of the host: while the file `gate` exists, the thread that has just sent an
// `index-progress` event of a build part-way through (0 < processed < total) waits, so a test can
// act on a running build (stop it, say) and then let it go on by removing the file. main() takes
// the gate from SORVANTA_HEADLESS_HOLD_BUILD; without it nothing is held.
struct BuildHold {
  std::optional<std::filesystem::path> gate;
};

class HeadlessHandle final : public runtime::AppHandle {
 public:
  HeadlessHandle(std::shared_ptr<LineWriter> out, std::filesystem::path resource_dir, BuildHold hold = {})
      : out_(std::move(out)), resource_dir_(std::move(resource_dir)), hold_(std::move(hold)) {}
  void emit(std::string_view event, const common::Json& payload) override;
  void emit_text(std::string_view event, const common::JsonText& payload) override;
  std::optional<std::filesystem::path> resolve_resource(const std::filesystem::path& relative) override;

 private:
  std::shared_ptr<LineWriter> out_;
  std::filesystem::path resource_dir_;
  BuildHold hold_;
};

// Serves requests from `in` until its end, then waits for every command and the background
// work they started. Requests are delivered (and sync commands run) on the calling thread.
// Returns the exit status.
int serve(std::istream& in, std::shared_ptr<LineWriter> out, const app::Services& services);

}  // namespace headless
