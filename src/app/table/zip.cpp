// The command table's rows for ZIP archives, in table order.
#include "app/table/rows.h"

namespace app::table {
namespace {

const CommandSpec kRows[] = {
    {"compress", Runs::Async, kOwnReport, LATER(arg<Strs>("paths"), arg<Str>("dest"))},
    {"decompress", Runs::Async, kOwnReport, LATER(arg<Str>("path"), arg<Str>("destDir"))},
    {"decrypt_zip", Runs::AsyncPool, kOwnReport, LATER(arg<Str>("archive"), arg<Str>("key"))},
    {"export_encrypted_zip", Runs::AsyncDetached, kOwnReport, LATER(arg<Strs>("paths"), arg<Str>("key"))},
};

}  // namespace

std::span<const CommandSpec> zip_commands() { return kRows; }

}  // namespace app::table
