// `command_dispatcher`: finds a command by name, decodes its arguments and runs it on the
// delivering thread (sync), in a lane of the blocking pool (queued) or on the async runtime,
// answering each request exactly once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/services.h"
#include "common/json.h"
#include "common/json_write.h"
#include "error/result.h"

namespace app {

// A command's value as JSON text (written straight from the value, no tree), or its error text.
using Answer = error::Result<common::JsonText, std::string>;
// Takes the one answer of a request; may be called from any thread.
using Responder = std::function<void(Answer)>;

// How a command writes its answer: as its records, or, for a page that rebuilds them, in columns
// where the command has such a form (`list_directory`); the others answer records either way.
enum class AnswerForm { Records, Columns };

struct Request {
  std::string cmd;
  common::Json args;  // the argument object; keys the command does not declare are ignored
  Responder respond;
  AnswerForm form = AnswerForm::Records;
};

enum class Runs {
  Sync,           // on the delivering thread, answered before the dispatcher returns
  Async,          // as a task on the worker pool
  AsyncPool,      // a task whose work runs on the blocking pool
  AsyncDetached,  // answers once the command has started its own background task
  Queued,         // decoded on the delivering thread, then run on the blocking pool in its lane
};

// Where a command's answer goes among the events queued for the page.
enum class AnswerOrder {
  Overtakes,    // ahead of queued events: none of them belongs to this request
  AfterEvents,  // behind them: the body reports through events first, and the page stops
                // listening once it has the answer
};

struct CommandInfo {
  std::string_view name;
  Runs runs;
  AnswerOrder answer = AnswerOrder::Overtakes;
};

// Returns false when `request.cmd` is not a command (the request is left untouched; the
// host answers `not_found_text`). Otherwise the request is answered by the dispatcher or
// by the task it starts. Call from the thread that delivers requests.
bool command_dispatcher(const Services& services, Request& request);

// `command_dispatcher`, answering unknown names with `not_found_text` itself.
void dispatch(const Services& services, Request request);

// "Command {} not found".
std::string not_found_text(std::string_view name);

// Every command with where it runs, in table order.
std::vector<CommandInfo> command_table();

// Where the answer of command `name` goes among queued events; unknown names overtake (their
// answer is an error of their own).
AnswerOrder answer_order(std::string_view name);

}  // namespace app
