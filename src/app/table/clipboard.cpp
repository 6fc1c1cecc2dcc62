// The command table's rows for the clipboard, in table order.
#include "app/table/rows.h"

namespace app::table {
namespace {

const CommandSpec kRows[] = {
    {"clipboard_read_files", Runs::Sync, kOwnReport, LATER()},
    {"clipboard_write_files", Runs::Sync, kOwnReport, LATER(arg<Strs>("paths"))},
};

}  // namespace

std::span<const CommandSpec> clipboard_commands() { return kRows; }

}  // namespace app::table
