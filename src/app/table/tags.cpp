// The command table's rows for tags, in table order.
#include "app/table/rows.h"

namespace app::table {
namespace {

const CommandSpec kRows[] = {
    {"ai_add_tag", Runs::Sync, kOwnReport, LATER(arg<Str>("path"), arg<Str>("tag"))},
    {"ai_remove_tag", Runs::Sync, kOwnReport, LATER(arg<Str>("path"), arg<Str>("tag"))},
    {"ai_get_tags", Runs::Sync, kOwnReport, LATER()},
    {"ai_get_tag_files", Runs::Sync, kOwnReport, LATER()},
    {"ai_clear_all_tags", Runs::Sync, kOwnReport, LATER()},
};

}  // namespace

std::span<const CommandSpec> tags_commands() { return kRows; }

}  // namespace app::table
