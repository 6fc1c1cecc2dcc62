// The command table's rows for the trash, in table order.
#include "app/table/rows.h"

namespace app::table {
namespace {

const CommandSpec kRows[] = {
    {"move_to_trash", Runs::Async, kOwnReport, LATER(arg<Str>("path"))},
    {"move_to_trash_batch", Runs::AsyncPool, kOwnReport, LATER(arg<Strs>("paths"))},
    {"restore_from_trash", Runs::Async, kOwnReport, LATER(arg<Str>("trashPath"), arg<Str>("originalPath"))},
    {"list_trash", Runs::Async, kOwnReport, LATER()},
    {"empty_trash", Runs::Async, kOwnReport, LATER()},
};

}  // namespace

std::span<const CommandSpec> trash_commands() { return kRows; }

}  // namespace app::table
