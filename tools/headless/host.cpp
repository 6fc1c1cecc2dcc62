#include "headless/host.h"

#include <istream>
#include <ostream>

namespace headless {
namespace {

using common::Json;

void answer(LineWriter& out, const Json& id, const app::Answer& result) {
  Json line = Json::object();
  line["id"] = id;
  if (result) {
    line["ok"] = result.value();
  } else {
    line["err"] = result.error();
  }
  out.write(line);
}

// The id to answer with, when the line is a request at all.
Json request_id(const Json& request) {
  if (const Json* id = common::find_last(request, "id"); id && (id->is_number() || id->is_string())) return *id;
  return nullptr;
}

void handle_line(const std::string& text, const std::shared_ptr<LineWriter>& out, const app::Services& services) {
  auto parsed = common::parse_json(text, common::DuplicateKeys::Keep);
  if (!parsed) {
    answer(*out, nullptr, error::err("request is not JSON: " + parsed.error()));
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
  if (args != nullptr && !args->is_null() && !args->is_object()) {
    answer(*out, id, error::err(std::string("\"args\" must be a JSON object")));
    return;
  }
  app::Request req{cmd->get<std::string>(), args && args->is_object() ? *args : Json::object(),
                   [out, id](app::Answer result) { answer(*out, id, result); }};
  app::dispatch(services, std::move(req));
}

}  // namespace

void LineWriter::write(const Json& value) {
  const std::string line = common::dump_json(value);
  std::lock_guard lock(mutex_);
  out_ << line << '\n';
  out_.flush();
}

void HeadlessHandle::emit(std::string_view event, const Json& payload) {
  Json line = Json::object();
  line["event"] = event;
  line["payload"] = payload;
  out_->write(line);
}

std::optional<std::filesystem::path> HeadlessHandle::resolve_resource(const std::filesystem::path& relative) {
  return resource_dir_ / relative;
}

int serve(std::istream& in, std::shared_ptr<LineWriter> out, const app::Services& services,
          const Deliver& deliver) {
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (deliver) {
      deliver([&] { handle_line(line, out, services); });
    } else {
      handle_line(line, out, services);
    }
  }
  services.runtime->wait_idle();
  return 0;
}

}  // namespace headless
