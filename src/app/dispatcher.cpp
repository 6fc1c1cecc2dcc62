/*
 * Takes a request from its name to its answer: a scan of the table finds the row, the row's
 * preparation decodes the arguments, and the bound body runs where the row says. Sync and queued
 * rows are decoded on the calling thread, the others inside a task on the runtime. Either step may
 * end the request: an argument error is answered at once, and an exception from the body becomes
 * an error text.
 */
#include "app/dispatcher.h"

#include <exception>

#include <fmt/format.h>

#include "app/command_table.h"

namespace app {
namespace {

const CommandSpec* find_command(std::string_view name) {
  // Lengths outside 8 to 24 are refused before the scan: home_dir has 8 characters,
  // download_embedding_model 24. A row with a shorter or longer name could not be found, so the
  // bounds must follow the table.
  if (name.size() < 8 || name.size() > 24) return nullptr;
  for (const auto& spec : command_specs()) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// Runs the body; an exception escaping it is reported through `abnormal` instead of
// leaving the request unanswered.
Answer run_guarded(const Work& work, std::string_view abnormal) {
  try {
    return work();
  } catch (const std::exception& e) {
    return error::err(fmt::format(fmt::runtime(abnormal), e.what()));
  } catch (...) {
    return error::err(fmt::format(fmt::runtime(abnormal), "task ended abnormally"));
  }
}

void run_async(const CommandSpec& spec, const Services& services, common::Json args, AnswerForm form,
               Responder respond) {
  // The task owns its services and arguments because the caller's may be gone when it starts; the
  // row is only referenced, as table rows outlive requests.
  services.runtime->spawn([&spec, services, args = std::move(args), form, respond = std::move(respond)] {
    Prepared prepared = spec.prepare(Call{spec.name, args, services, form});
    if (!prepared) {
      respond(error::err(std::move(prepared).error()));
      return;
    }
    // Async and AsyncDetached bodies run right here on the worker; "{}" passes an exception's text
    // on unchanged.
    if (spec.runs != Runs::AsyncPool) {
      respond(run_guarded(prepared.value(), "{}"));
      return;
    }
    services.runtime->spawn_blocking(
        [&spec, work = std::move(prepared).value(), respond] { respond(run_guarded(work, spec.abnormal)); });
  });
}

}  // namespace

std::string not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

void execute(const CommandSpec& spec, const Services& services, Request request) {
  if (spec.runs != Runs::Sync && spec.runs != Runs::Queued) {
    run_async(spec, services, std::move(request.args), request.form, std::move(request.respond));
    return;
  }
  Prepared prepared = spec.prepare(Call{spec.name, request.args, services, request.form});
  if (!prepared) {
    request.respond(error::err(std::move(prepared).error()));
  } else if (spec.runs == Runs::Sync) {
    request.respond(run_guarded(prepared.value(), "{}"));
  } else {
    // Posting from the delivering thread keeps the lane in delivery order. An argument error was
    // answered above, without waiting for the lane.
    services.lanes->of(spec.lane).post(
        [&spec, work = std::move(prepared).value(), respond = std::move(request.respond)] {
          respond(run_guarded(work, spec.abnormal));
        });
  }
}

bool command_dispatcher(const Services& services, Request& request) {
  const CommandSpec* spec = find_command(request.cmd);
  if (spec == nullptr) return false;
  execute(*spec, services, std::move(request));
  return true;
}

void dispatch(const Services& services, Request request) {
  // On false nothing has been moved out of the request, so its name and responder are still usable
  // here.
  if (!command_dispatcher(services, request)) request.respond(error::err(not_found_text(request.cmd)));
}

std::vector<CommandInfo> command_table() {
  std::vector<CommandInfo> out;
  for (const auto& spec : command_specs()) out.push_back({spec.name, spec.runs, spec.answer});
  return out;
}

AnswerOrder answer_order(std::string_view name) {
  const CommandSpec* spec = find_command(name);
  return spec != nullptr ? spec->answer : AnswerOrder::Overtakes;
}

}  // namespace app
