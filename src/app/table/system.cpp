// The command table's rows for the program itself: the system language and cancelling a task, in table order.
#include "app/table/rows.h"

#include "services/cancel.h"
#include "platform/locale.h"

namespace app::table {
namespace {

const CommandSpec kRows[] = {
    {"get_os_locale", Runs::Sync, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [] { return answer(platform::preferred_language()); });
     }},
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
