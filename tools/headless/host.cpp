/*
 * Runs the program's commands from a stream of JSON lines. `serve` reads one bounded line at a
 * time and `handle_line` checks its shape, then hands it to the dispatcher with a callback that
 * writes the answer. Answers and events share one `LineWriter`, whose lock keeps lines whole when
 * several threads write. Answers carry the request's id, since a callback may run after later
 * lines have been read. At the end of input, `serve` waits for the runtime to go idle before it
 * returns.
 */
#include "headless/host.h"

#include <chrono>
#include <cstdint>
#include <istream>
#include <ostream>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "commands/index/index_progress.h"
#include "headless/limits.h"

namespace headless {
namespace {

using common::Json;

// {"id":<id>,"ok":<value>} or {"id":<id>,"err":"<text>"}; the value's text goes out as it is.
void answer(LineWriter& out, const Json& id, const app::Answer& result) {
  std::string head;
  common::JsonWriter w(head);
  w.begin_object();
  w.key("id");
  common::write_json(w, id);
  if (result) {
    // The object is left open here: for id 7 `head` is {"id":7,"ok": and the closing brace follows
    // the value as a part of its own.
    w.key("ok");
    out.write_parts({head, result.value().text, "}"});
    return;
  }
  w.key("err");
  w.string(result.error());
  w.end_object();
  out.write_parts({head});
}

// The id to answer with, when the line is a request at all.
Json request_id(const Json& request) {
  // The last of repeated keys counts: {"id":1,"id":2} is answered as 2. An id of another type is
  // treated as missing.
  if (const Json* id = common::find_last(request, "id"); id && (id->is_number() || id->is_string())) return *id;
  return nullptr;
}

// The id of a line that cannot be read whole, when it comes before the point where reading stopped.
Json salvaged_id(std::string_view text) {
  Json id = common::leading_member(text, "id");
  return id.is_number() || id.is_string() ? id : Json();
}

void handle_line(const std::string& text, const std::shared_ptr<LineWriter>& out, const app::Services& services) {
  auto parsed = common::parse_json(text, common::DuplicateKeys::Keep);
  if (!parsed) {
    answer(*out, salvaged_id(text), error::err("request is not JSON: " + parsed.error()));
    return;
  }
  const Json& request = parsed.value();
  if (!request.is_object()) {
    answer(*out, nullptr, error::err(std::string("request must be a JSON object")));
    return;
  }
  const Json id = request_id(request);
  const Json* cmd = common::find_last(request, "cmd");
  if (id.is_null() || cmd == nullptr || !cmd->is_string()) {
    answer(*out, id, error::err(std::string("request needs a numeric \"id\" and a string \"cmd\"")));
    return;
  }
  const Json* args = common::find_last(request, "args");
  // Absent and null `args` both pass and become an empty object below; an array or a string is
  // refused.
  if (args != nullptr && !args->is_null() && !args->is_object()) {
    answer(*out, id, error::err(std::string("\"args\" must be a JSON object")));
    return;
  }
  // The callback holds its own copies of `out` and `id`, so it can still answer after this
  // function has returned.
  app::Request req{cmd->get<std::string>(), args && args->is_object() ? *args : Json::object(),
                   [out, id](app::Answer result) { answer(*out, id, result); }};
  app::dispatch(services, std::move(req));
}

}  // namespace

void LineWriter::write(const Json& value) { write_parts({common::dump_json(value)}); }

void LineWriter::write_parts(std::initializer_list<std::string_view> parts) {
  // Held until the newline is out and flushed; released between parts, it would let another
  // thread's line land inside this one. The flush lets a reader waiting on this answer see it at
  // once.
  std::lock_guard lock(mutex_);
  for (const auto part : parts) out_.write(part.data(), static_cast<std::streamsize>(part.size()));
  out_ << '\n';
  out_.flush();
}

namespace {

// An `index-progress` payload of a build that has begun its work and not yet ended it.
bool build_part_way(std::string_view event, const Json& payload) {
  if (event != commands::kIndexProgressEvent || !payload.is_object()) return false;
  const Json* processed = common::find_last(payload, "processed");
  const Json* total = common::find_last(payload, "total");
  // Negative and fractional counts are turned away before they are read as uint64.
  if (!processed || !total || !processed->is_number_unsigned() || !total->is_number_unsigned()) return false;
  const auto done = processed->get<std::uint64_t>();
  // Of 10 items, 3 processed is part-way; 0 and 10 are not.
  return done > 0 && done < total->get<std::uint64_t>();
}

// Polls every 10 ms. An error from `exists` reads as false and ends the wait.
void wait_while_exists(const std::filesystem::path& gate) {
  std::error_code ec;
  while (std::filesystem::exists(gate, ec)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

void HeadlessHandle::emit(std::string_view event, const Json& payload) {
  // The line {"event":…,"payload":…}, written in parts so the payload is not copied.
  out_->write_parts(
      {R"({"event":)", common::dump_json(Json(event)), R"(,"payload":)", common::dump_json(payload), "}"});
  // Waits after the event is written and the writer's lock released, so other threads can still
  // send lines meanwhile.
  if (hold_.gate && build_part_way(event, payload)) wait_while_exists(*hold_.gate);
}

void HeadlessHandle::emit_text(std::string_view event, const common::JsonText& payload) {
  out_->write_parts({R"({"event":)", common::dump_json(Json(event)), R"(,"payload":)", payload.text, "}"});
}

// Joins the paths without looking at the disk, so a result does not mean that the file exists.
std::optional<std::filesystem::path> HeadlessHandle::resolve_resource(const std::filesystem::path& relative) {
  return resource_dir_ / relative;
}

namespace {

// One input line, read in chunks. Past `limit` bytes only the first `kKeptPrefix` bytes are kept.
struct Line {
  std::string text;
  bool too_long = false;
};
constexpr std::size_t kKeptPrefix = 64 * 1024;

// Returns false only when the input ends with nothing read; a last line without a newline still
// counts. An overlong line is consumed to its end, so the next call starts on a fresh line.
bool read_line(std::istream& in, std::size_t limit, Line& line) {
  line.text.clear();
  line.too_long = false;
  static thread_local char chunk[64 * 1024];
  bool read_any = false;
  for (;;) {
    in.getline(chunk, sizeof chunk);
    const auto got = static_cast<std::size_t>(in.gcount());
    const bool chunk_full = in.fail() && !in.eof();  // the line goes on past this chunk
    const bool line_ended = !in.fail() && !in.eof();
    // For "abc" and a newline `got` is 4 and 3 bytes are stored; for "abc" at the end of input
    // both are 3.
    const std::size_t stored = line_ended ? got - 1 : got;  // the newline is counted, not stored
    read_any = read_any || got > 0;
    // Checked before appending, so the text never grows past `limit`; a line of exactly `limit`
    // bytes is accepted.
    if (!line.too_long && line.text.size() + stored > limit) {
      line.too_long = true;
      line.text.resize(std::min(line.text.size(), kKeptPrefix));
      line.text.shrink_to_fit();
    }
    if (!line.too_long) {
      line.text.append(chunk, stored);
    } else if (line.text.size() < kKeptPrefix) {
      // Tops up the prefix when the cut came early: with a limit of 100, a first chunk of 65535
      // bytes finds the text empty, and the prefix is taken from that chunk.
      line.text.append(chunk, std::min(stored, kKeptPrefix - line.text.size()));
    }
    if (!chunk_full) return read_any;
    // A full chunk sets failbit, and the next `getline` would read nothing until it is cleared.
    in.clear();
  }
}

}  // namespace

int serve(std::istream& in, std::shared_ptr<LineWriter> out, const app::Services& services) {
  Line line;
  while (read_line(in, kMaxRequestBytes, line)) {
    if (line.too_long) {
      answer(*out, salvaged_id(line.text),
             error::err(fmt::format("request is longer than {} bytes", kMaxRequestBytes)));
      continue;
    }
    if (line.text.find_first_not_of(" \t\r") == std::string::npos) continue;
    handle_line(line.text, out, services);
  }
  // Commands may still be running when the input ends; returning now could lose their answers.
  services.runtime->wait_idle();
  return 0;
}

}  // namespace headless
