// The command table's rows for the trash, in table order.
#include "app/table/rows.h"

#include "commands/trash/empty_trash.h"
#include "commands/trash/list_trash.h"
#include "commands/trash/move_to_trash.h"
#include "commands/trash/move_to_trash_batch.h"
#include "commands/trash/restore_from_trash.h"

namespace app::table {
namespace {

// Binds the trash commands to their functions, all on the blocking pool and all with kOwnReport.
// Each body captures the files service and passes it on by reference as the command's last
// argument. None of them takes a sink or a task id, so the answer is all these rows pass back.
const CommandSpec kRows[] = {
    {"move_to_trash", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [files = c.services.files](const Str& path) { return answer(commands::move_to_trash(path, *files)); },
           arg<Str>("path"));
     }},
    {"move_to_trash_batch", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       // The list goes to the command in one call, so the batch yields a single answer instead of
       // one per path.
       return bind_args(
           c,
           [files = c.services.files](const Strs& paths) {
             return answer(commands::move_to_trash_batch(paths, *files));
           },
           arg<Strs>("paths"));
     }},
    {"restore_from_trash", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       // Both paths are Str: the place in the trash comes first, the place to restore to second,
       // and a swap would still compile.
       return bind_args(
           c,
           [files = c.services.files](const Str& trash_path, const Str& original_path) {
             return answer(commands::trash_native::restore_from_trash(trash_path, original_path, *files));
           },
           arg<Str>("trashPath"), arg<Str>("originalPath"));
     }},
    {"list_trash", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [files = c.services.files] { return answer(commands::trash_native::list_trash(*files)); });
     }},
    {"empty_trash", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [files = c.services.files] { return answer(commands::trash_native::empty_trash(*files)); });
     }},
};

}  // namespace

std::span<const CommandSpec> trash_commands() { return kRows; }

}  // namespace app::table
