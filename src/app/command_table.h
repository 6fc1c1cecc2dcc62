// The table of all commands: name, where it runs, its arguments and its body.
#pragma once

#include <span>
#include <string_view>

#include "app/command_binding.h"

namespace app {

struct CommandSpec {
  std::string_view name;
  Runs runs;
  // For blocking work that ends abnormally: the answer's format, "{}" taking the report.
  std::string_view abnormal;
  Prepared (*prepare)(const Call&);
  Lane lane = Lane::None;  // Runs::Queued rows only
  AnswerOrder answer = AnswerOrder::Overtakes;
};

std::span<const CommandSpec> command_specs();

// Runs one command as its row says and answers the request once. `spec` must outlive
// the request (the table's rows live for the whole process).
void execute(const CommandSpec& spec, const Services& services, Request request);

}  // namespace app
