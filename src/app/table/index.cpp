// The command table's rows for the semantic index and its model, in table order.
#include "app/table/rows.h"

#include "commands/index/download_embedding_model.h"

namespace app::table {
namespace {

const CommandSpec kRows[] = {
    {"download_embedding_model", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [app = c.services.app, files = c.services.files]() -> Answer {
         auto done = commands::download_embedding_model(app, *files);
         if (!done) return error::err(std::move(done).error());
         return answer(done.value());
       });
     }},
    {"load_existing_index", Runs::AsyncPool, "Load index failed: {}", LATER(arg<Str>("root"))},
    {"get_vector_index_status", Runs::AsyncPool, "Index status failed: {}", LATER()},
    {"remove_index_root", Runs::Async, kOwnReport, LATER(arg<Str>("root"))},
    {"delete_vector_index", Runs::Async, kOwnReport, LATER(arg<Str>("filePath"))},
    {"get_index_log", Runs::Async, kOwnReport, LATER(arg<Str>("root"))},
    {"semantic_search", Runs::Async, kOwnReport, LATER(arg<Str>("query"), arg<OptU64>("maxResults"))},
    {"build_vector_index", Runs::AsyncDetached, kOwnReport, LATER(arg<Str>("root"), arg<OptBool>("useInt8"))},
    {"probe_text_extraction", Runs::AsyncPool, "probe failed: {}", LATER(arg<Str>("path"))},
};

}  // namespace

std::span<const CommandSpec> index_commands() { return kRows; }

}  // namespace app::table
