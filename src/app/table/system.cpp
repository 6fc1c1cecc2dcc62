// The command table's rows for the program itself: the system language and cancelling a task, in table order.
#include "app/table/rows.h"

#include "commands/system/cancel_task.h"
#include "commands/system/get_os_locale.h"

namespace app::table {
namespace {

const CommandSpec kRows[] = {
    {"get_os_locale", Runs::Sync, kOwnReport,
     [](const Call& c) { return bind_args(c, [] { return answer(commands::get_os_locale()); }); }},
    {"cancel_task", Runs::Sync, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c,
           [](U32 id) {
             commands::cancel_task(id);
             return answer(error::Unit{});
           },
           arg<U32>("taskId"));
     }},
};

}  // namespace

std::span<const CommandSpec> system_commands() { return kRows; }

}  // namespace app::table
