// The bridge's wire form. The page posts `{"id": N, "cmd": "name", "args": {...}}` as a JSON
// string, with `"form": "columns"` for an answer in columns (`app::AnswerForm`); the shell sends
// answers `{"id": N, "ok": bool, "value": ...}` and events `{"event": "name", "payload": ...}` as
// messages, handed over in batches (`PageQueue`).
#pragma once

#include <string>
#include <string_view>

#include "app/dispatcher.h"
#include "common/json.h"
#include "common/json_write.h"
#include "error/result.h"
#include "shell_core/page_queue.h"

namespace shell_core {

struct IpcMessage {
  common::Json id;  // a number (or string) echoed in the answer
  std::string cmd;
  common::Json args;  // always an object
  // Columns when the request's "form" is "columns".
  app::AnswerForm form = app::AnswerForm::Records;
};

struct IpcMessageError {
  common::Json id;  // null when the message has no usable id (it cannot be answered)
  std::string text;
};

// Reads one posted message; a message that is not JSON (or nests deeper than the JSON reader's
// bound) keeps the id it gives before the point where reading stopped. Errors: "request is not JSON: {}", "request must
// be a JSON object", "request needs a numeric \"id\" and a string \"cmd\"", "\"args\" must be a JSON object".
error::Result<IpcMessage, IpcMessageError> parse_ipc_message(std::string_view text);

// JSON as a script expression: ASCII only (U+2028/U+2029 and every non-ASCII character
// escaped), invalid UTF-8 replaced. Safe to place inside a script.
std::string script_json(const common::Json& value);

// The message answering request `id`: {"id": <id>, "ok": <ok>, "value": <value>}.
std::string answer_message(const common::Json& id, bool ok, const common::JsonText& value);
// The same, written into `value`'s own buffer: a large answer is not copied.
std::string answer_message(const common::Json& id, bool ok, common::JsonText&& value);

// Where the answer to `cmd` joins the messages queued for the page: behind them for a plugin
// call (the updater reports progress first) and for a command whose answer follows its own
// events (`app::answer_order`), ahead of them otherwise.
Place answer_place(std::string_view cmd);

// The message of one event: {"event": <name>, "payload": <payload>}.
std::string event_message(std::string_view event, const common::Json& payload);
std::string event_message(std::string_view event, const common::JsonText& payload);

}  // namespace shell_core
