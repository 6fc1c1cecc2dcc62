// The command table's rows for the semantic index and its model, in table order.
#include "app/table/rows.h"

#include "app/handle_sink.h"
#include "commands/index/build_vector_index.h"
#include "commands/index/cancel_index_build.h"
#include "commands/index/delete_vector_index.h"
#include "commands/index/download_embedding_model.h"
#include "commands/index/get_index_log.h"
#include "commands/index/get_vector_index_status.h"
#include "commands/index/load_existing_index.h"
#include "commands/index/probe_text_extraction.h"
#include "commands/index/remove_index_root.h"
#include "commands/index/index_registry_ops.h"
#include "commands/index/semantic_search.h"
#include "services/pdfglean_tool.h"

namespace app::table {
namespace {

// A body's value, or its error text, as the answer.
template <class T>
Answer reply(error::Result<T, std::string> result) {
  // The error is already a string, so it needs no to_string(), unlike the AppResult overload of
  // answer().
  if (!result) return error::err(std::move(result).error());
  return answer(result.value());
}

// The abnormal text matters only for exceptions in AsyncPool rows: one saying "disk full" in
// load_existing_index answers "Load index failed: disk full". An error the body returns goes out
// without that prefix, and rows that run on a worker use a bare "{}".
const CommandSpec kRows[] = {
    {"download_embedding_model", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       // The sink lives only until the call returns, so the download's events have to be sent
       // within it; AfterEvents then keeps the answer behind them.
       return bind_args(c, [app = c.services.app, files = c.services.files]() -> Answer {
         auto done = commands::download_embedding_model(HandleSink(app), files);
         if (!done) return error::err(std::move(done).error());
         return answer(done.value());
       });
     },
     Lane::None, AnswerOrder::AfterEvents},
    {"load_existing_index", Runs::AsyncPool, "Load index failed: {}",
     [](const Call& c) {
       return bind_args(
           c, [state = c.services.state](const Str& root) { return reply(commands::load_existing_index(state, root)); },
           arg<Str>("root"));
     }},
    {"get_vector_index_status", Runs::AsyncPool, "Index status failed: {}",
     [](const Call& c) {
       return bind_args(c, [state = c.services.state]() { return answer(commands::get_vector_index_status(state)); });
     }},
    {"remove_index_root", Runs::Async, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [state = c.services.state](const Str& root) { return reply(commands::remove_index_root(state, root)); },
           arg<Str>("root"));
     }},
    {"delete_vector_index", Runs::Async, kOwnReport,
     [](const Call& c) {
       // The key is filePath, though the lambda calls its parameter path; renaming the parameter
       // changes nothing for callers.
       return bind_args(
           c, [state = c.services.state](const Str& path) { return reply(commands::delete_vector_index(state, path)); },
           arg<Str>("filePath"));
     }},
    {"get_index_log", Runs::Async, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [files = c.services.files](const Str& root) { return reply(commands::get_index_log(root, *files)); },
           arg<Str>("root"));
     }},
    {"semantic_search", Runs::Async, kOwnReport,
     [](const Call& c) {
       // The state is dereferenced for its mutex, so a search needs a bundle with a non-null
       // state.
       return bind_args(
           c,
           [state = c.services.state, files = c.services.files](const Str& query, const OptU64& max_results) {
             // The registry's lock only while the indexes are opened and listed; the search runs after.
             std::vector<commands::SharedIndex> indexes;
             {
               // The vector is declared outside this block so that it outlasts the lock. Moving
               // the search inside would make other users of the registry wait until it ends.
               std::lock_guard lock(state->mutex);
               indexes = commands::all_loaded(state->registry);
             }
             // Only a missing maxResults selects the default; an explicit 0 is passed on as 0.
             return answer(commands::semantic_search(
                 indexes, query, static_cast<std::size_t>(max_results.value_or(commands::kDefaultSearchResults)),
                 *files));
           },
           arg<Str>("query"), arg<OptU64>("maxResults"));
     }},
    {"build_vector_index", Runs::AsyncDetached, kOwnReport,
     [](const Call& c) {
       // The whole bundle is copied into the body, since it needs the handle, the state, the seam
       // and the runtime. The copy keeps the pools alive while the body starts the build.
       return bind_args(
           c,
           [services = c.services](const Str& root, const OptBool& use_int8) {
             const auto& app = services.app;
             // The sink is a shared one because the build goes on after this call has returned and
             // been answered. An absent useInt8 means true, so a caller must send false to turn it
             // off. The designated initializers have to follow the order in which the struct
             // declares its fields.
             return reply(commands::build_vector_index({.events = shared_sink(app),
                                                        .pdf_tool = commands::pdfglean_tool_path(app, *services.files),
                                                        .state = services.state,
                                                        .root = root,
                                                        .use_int8 = use_int8.value_or(true),
                                                        .files = services.files},
                                                       *services.runtime));
           },
           arg<Str>("root"), arg<OptBool>("useInt8"));
     }},
    {"cancel_index_build", Runs::Async, kOwnReport,
     [](const Call& c) {
       // The root is all this command is given: it captures neither state nor runtime, so the root
       // alone has to identify the build.
       return bind_args(
           c, [](const Str& root) { return reply(commands::cancel_index_build(root)); }, arg<Str>("root"));
     }},
    {"probe_text_extraction", Runs::AsyncPool, "probe failed: {}",
     [](const Call& c) {
       return bind_args(
           c,
           [app = c.services.app, files = c.services.files](const Str& path) {
             // The tool's path is looked up on each request, with the same helper that
             // build_vector_index uses.
             return answer(commands::probe_text_extraction(path, commands::pdfglean_tool_path(app, *files), *files));
           },
           arg<Str>("path"));
     }},
};

}  // namespace

std::span<const CommandSpec> index_commands() { return kRows; }

}  // namespace app::table
