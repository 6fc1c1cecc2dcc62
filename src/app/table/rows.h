// What the command table's files share: short names for argument types, the abnormal-end
// texts and one list of rows per subsystem. The rows of subsystem X live in app/table/X.cpp;
// the body of its command C is declared in commands/X/C.h, whose comment is the command's
// contract (scripts/check-command-files holds every row to this).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_table.h"

namespace app::table {

using Str = std::string;
using OptStr = std::optional<std::string>;
using Strs = std::vector<std::string>;
using OptStrs = std::optional<std::vector<std::string>>;
using U32 = std::uint32_t;
using OptU32 = std::optional<std::uint32_t>;
using OptU64 = std::optional<std::uint64_t>;
using OptBool = std::optional<bool>;

// Rows whose work can wait long (file-system work, a download) are Runs::AsyncPool, so the
// async workers stay free for the quick commands that keep the page alive.
inline constexpr std::string_view kOwnReport = "{}";
inline constexpr std::string_view kTaskFailed = "Task execution failed: {}";

// Each subsystem's rows, in table order; `command_specs` joins them in this order.
std::span<const CommandSpec> system_commands();
std::span<const CommandSpec> files_commands();
std::span<const CommandSpec> trash_commands();
std::span<const CommandSpec> icons_commands();
std::span<const CommandSpec> zip_commands();
std::span<const CommandSpec> clipboard_commands();
std::span<const CommandSpec> index_commands();
std::span<const CommandSpec> tags_commands();
std::span<const CommandSpec> classify_commands();
std::span<const CommandSpec> scan_commands();

}  // namespace app::table
