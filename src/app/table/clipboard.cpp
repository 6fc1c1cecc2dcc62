// The command table's rows for the clipboard, in table order. Both run on the delivering
// thread, which is where the host's clipboard must be used.
#include "app/table/rows.h"

#include "commands/clipboard/clipboard_read_files.h"
#include "commands/clipboard/clipboard_write_files.h"

namespace app::table {
namespace {

const CommandSpec kRows[] = {
    {"clipboard_read_files", Runs::Sync, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [clipboard = c.services.clipboard, files = c.services.files]() -> Answer {
         auto paths = sys_clipboard::clipboard_read_files(*clipboard, *files);
         if (!paths) return error::err(std::move(paths).error());
         return answer(paths.value());  // null when no file list
       });
     }},
    {"clipboard_write_files", Runs::Sync, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c,
           [clipboard = c.services.clipboard](const Strs& paths) -> Answer {
             auto written = sys_clipboard::clipboard_write_files(*clipboard, paths);
             if (!written) return error::err(std::move(written).error());
             return answer(error::Unit{});
           },
           arg<Strs>("paths"));
     }},
};

}  // namespace

std::span<const CommandSpec> clipboard_commands() { return kRows; }

}  // namespace app::table
