// The command table's rows for file icons, in table order.
#include "app/table/rows.h"

#include "commands/icons/get_file_icon.h"
#include "commands/icons/iconpeek_tool.h"

namespace app::table {
namespace {

const CommandSpec kRows[] = {
    {"get_file_icon", Runs::Queued, kOwnReport,
     [](const Call& c) {
       // A missing size is no error and arrives as an empty optional; a missing path ends the
       // request before it enters the lane.
       return bind_args(
           c,
           [app = c.services.app, files = c.services.files](const Str& path, const OptU32& size) {
             // The handle is dereferenced, so this command needs a host that supplies one.
             return answer(commands::get_file_icon(commands::iconpeek_tool_path(*app, *files), path, size, *files));
           },
           arg<Str>("path"), arg<OptU32>("size"));
     },
     Lane::Icons},
};

}  // namespace

std::span<const CommandSpec> icons_commands() { return kRows; }

}  // namespace app::table
