// The command table's rows for file icons, in table order.
#include "app/table/rows.h"

namespace app::table {
namespace {

const CommandSpec kRows[] = {
    {"get_file_icon", Runs::Sync, kOwnReport, LATER(arg<Str>("path"), arg<OptU32>("size"))},
};

}  // namespace

std::span<const CommandSpec> icons_commands() { return kRows; }

}  // namespace app::table
