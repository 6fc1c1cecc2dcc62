// The command table's rows for tags, in table order.
#include "app/table/rows.h"

#include "commands/tags/ai_add_tag.h"
#include "commands/tags/ai_clear_all_tags.h"
#include "commands/tags/ai_get_tag_files.h"
#include "commands/tags/ai_get_tags.h"
#include "commands/tags/ai_remove_tag.h"
#include "commands/tags/ai_tag_file_entries.h"

namespace app::table {
namespace {

// Binds the tag commands to their functions, each body working through the captured files service.
// The five rows that read or edit tags directly are Runs::Queued on the shared Lane::Tags and use
// kOwnReport. ai_tag_file_entries differs: it runs on the pool, names no lane and uses the
// kTaskFailed text.
const CommandSpec kRows[] = {
    {"ai_add_tag", Runs::Queued, kOwnReport,
     [](const Call& c) {
       // Path and tag are both Str, so the args must keep the order of the body's parameters; the
       // compiler would not notice a swap.
       return bind_args(
           c,
           [files = c.services.files](const Str& path, const Str& tag) {
             return answer(commands::ai_add_tag(path, tag, *files));
           },
           arg<Str>("path"), arg<Str>("tag"));
     },
     Lane::Tags},
    {"ai_remove_tag", Runs::Queued, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c,
           [files = c.services.files](const Str& path, const Str& tag) {
             return answer(commands::ai_remove_tag(path, tag, *files));
           },
           arg<Str>("path"), arg<Str>("tag"));
     },
     Lane::Tags},
    {"ai_get_tags", Runs::Queued, kOwnReport,
     [](const Call& c) {
       // A command without arguments passes only the call and a body that takes no parameters.
       return bind_args(c, [files = c.services.files] { return answer(commands::ai_get_tags(*files)); });
     },
     Lane::Tags},
    {"ai_get_tag_files", Runs::Queued, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [files = c.services.files] { return answer(commands::ai_get_tag_files(*files)); });
     },
     Lane::Tags},
    {"ai_clear_all_tags", Runs::Queued, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [files = c.services.files] { return answer(commands::ai_clear_all_tags(*files)); });
     },
     Lane::Tags},
    {"ai_tag_file_entries", Runs::AsyncPool, kTaskFailed,
     [](const Call& c) {
       // The page sends only the tag; the body hands it on with the file system.
       return bind_args(
           c, [files = c.services.files](const Str& tag) { return answer(commands::ai_tag_file_entries(tag, *files)); },
           arg<Str>("tag"));
     }},
};

}  // namespace

// The span views the static array above, so callers may keep it.
std::span<const CommandSpec> tags_commands() { return kRows; }

}  // namespace app::table
