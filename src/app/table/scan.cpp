// The command table's rows for the scans, in table order.
#include "app/table/rows.h"

#include "commands/shared/search_options.h"

namespace app::table {
namespace {

const CommandSpec kRows[] = {
    {"search_files", Runs::AsyncPool, "search failed: {}",
     LATER(arg<OptU32>("searchId"), arg<Str>("root"), arg<commands::SearchOptions>("options"), arg<OptStr>("scope"))},
    {"search_file_content", Runs::AsyncPool, "content search failed: {}",
     LATER(arg<OptU32>("taskId"), arg<Str>("root"), arg<Str>("pattern"), arg<OptU64>("maxDepth"),
           arg<OptStr>("scope"))},
    {"find_duplicates", Runs::AsyncPool, kTaskFailed, LATER(arg<OptU32>("taskId"), arg<Str>("root"))},
    {"list_files_by_kind", Runs::AsyncPool, kOwnReport,
     LATER(arg<OptU32>("taskId"), arg<OptStr>("root"), arg<OptStrs>("roots"), arg<Strs>("kinds"),
           arg<OptU64>("maxDepth"))},
    {"analyze_storage", Runs::AsyncPool, kOwnReport,
     LATER(arg<OptStr>("root"), arg<OptStrs>("roots"), arg<OptU64>("maxDepth"))},
};

}  // namespace

std::span<const CommandSpec> scan_commands() { return kRows; }

}  // namespace app::table
