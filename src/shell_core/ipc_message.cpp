/*
 * Translates between the page's JSON text and the shell's request, answer and event forms. A
 * posted text is parsed and checked field by field into an IpcMessage, or into an error that
 * carries whatever id could be recovered. In the other direction, ids, event names and Json
 * payloads pass through script_json, while JsonText values are spliced in as they are and so must
 * already be valid JSON.
 */
#include "shell_core/ipc_message.h"

#include <fmt/format.h>

#include "app/dispatcher.h"
#include "shell_core/plugin_call.h"

namespace shell_core {

using common::Json;

error::Result<IpcMessage, IpcMessageError> parse_ipc_message(std::string_view text) {
  auto parsed = common::parse_json(text, common::DuplicateKeys::Keep);
  if (!parsed) {
    // Even unparsable text may have given its id early on; recovering it lets the error reach the
    // waiting request. An id of another type becomes null.
    Json id = common::leading_member(text, "id");
    if (!id.is_number() && !id.is_string()) id = nullptr;
    return error::err(IpcMessageError{std::move(id), "request is not JSON: " + parsed.error()});
  }
  const Json& request = parsed.value();
  if (!request.is_object()) return error::err(IpcMessageError{nullptr, "request must be a JSON object"});
  Json id = nullptr;
  // An id that is neither number nor string is left null, which the next check refuses.
  if (const Json* found = common::find_last(request, "id"); found && (found->is_number() || found->is_string())) {
    id = *found;
  }
  const Json* cmd = common::find_last(request, "cmd");
  if (id.is_null() || cmd == nullptr || !cmd->is_string()) {
    return error::err(IpcMessageError{id, "request needs a numeric \"id\" and a string \"cmd\""});
  }
  const Json* args = common::find_last(request, "args");
  // Null counts as absent here, and both end up as an empty object in the returned message.
  if (args != nullptr && !args->is_null() && !args->is_object()) {
    return error::err(IpcMessageError{id, "\"args\" must be a JSON object"});
  }
  const Json* form = common::find_last(request, "form");
  const bool columns = form != nullptr && form->is_string() && form->get<std::string>() == "columns";
  return IpcMessage{id, cmd->get<std::string>(), args && args->is_object() ? *args : Json::object(),
                    columns ? app::AnswerForm::Columns : app::AnswerForm::Records};
}

std::string script_json(const Json& value) {
  // Indent -1 gives compact output, and the replace handler keeps dump from throwing on invalid
  // UTF-8.
  return value.dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

std::string answer_message(const Json& id, bool ok, const common::JsonText& value) {
  return fmt::format(R"({{"id":{},"ok":{},"value":{}}})", script_json(id), ok ? "true" : "false", value.text);
}

// For id 7 and ok true the head is 26 characters, so a 1000-character value reserves 1029: 1027
// for the finished message and two for the brackets.
std::string answer_message(const Json& id, bool ok, common::JsonText&& value) {
  std::string text = std::move(value.text);
  const std::string head = fmt::format(R"({{"id":{},"ok":{},"value":)", script_json(id), ok ? "true" : "false");
  // Room for the closing brace and a batch's brackets (`join_batch`): no buffer after this one.
  text.reserve(text.size() + head.size() + 3);
  text.insert(0, head);
  text.push_back('}');
  return text;
}

Place answer_place(std::string_view cmd) {
  // Plugin commands are settled by their prefix alone; answer_order is asked only about the
  // others.
  if (is_plugin_command(cmd)) return Place::Behind;
  return app::answer_order(cmd) == app::AnswerOrder::Overtakes ? Place::Ahead : Place::Behind;
}

std::string event_message(std::string_view event, const Json& payload) {
  return fmt::format(R"({{"event":{},"payload":{}}})", script_json(Json(event)), script_json(payload));
}

std::string event_message(std::string_view event, const common::JsonText& payload) {
  return fmt::format(R"({{"event":{},"payload":{}}})", script_json(Json(event)), payload.text);
}

}  // namespace shell_core
