#include "app/command_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai_classify/model_status.h"
#include "ai_classify/records.h"
#include "commands/cancel.h"
#include "commands/disk_info.h"
#include "commands/file_ops.h"
#include "commands/hashing.h"
#include "commands/move_entries.h"
#include "commands/open_item.h"
#include "commands/file_entry.h"
#include "commands/listing.h"
#include "commands/model_download.h"
#include "commands/platform_info.h"
#include "commands/preview_text.h"
#include "commands/search_options.h"
#include "commands/sort_entries.h"
#include "commands/sort_options.h"
#include "commands/volumes.h"
#include "platform/locale.h"

namespace app {
namespace {

using Str = std::string;
using OptStr = std::optional<std::string>;
using Strs = std::vector<std::string>;
using OptStrs = std::optional<std::vector<std::string>>;
using U32 = std::uint32_t;
using OptU32 = std::optional<std::uint32_t>;
using OptU64 = std::optional<std::uint64_t>;
using OptBool = std::optional<bool>;
using Entries = std::vector<commands::FileEntry>;
using Triples = std::vector<ai_classify::FileTriple>;
using Plan = ai_classify::ClassifyPlan;

constexpr std::string_view kOwnReport = "{}";
constexpr std::string_view kTaskFailed = "Task execution failed: {}";

// Rows whose work can wait long (file-system work, a download) run it on the blocking pool,
// so the async workers stay free for the quick commands that keep the page alive.

// Shorthand for a row whose body comes later: its arguments still decode first.
#define LATER(...) [](const Call& c) { return bind_args(c, not_implemented(c.name) __VA_OPT__(, ) __VA_ARGS__); }

const CommandSpec kCommands[] = {
    {"get_os_locale", Runs::Sync, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [] {
         auto tag = platform::preferred_language();
         return answer(tag ? common::Json(*tag) : common::Json(nullptr));
       });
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
    {"list_directory", Runs::Async, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [](const Str& path) { return answer(commands::list_directory(path)); }, arg<Str>("path"));
     }},
    {"get_file_info", Runs::Async, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [](const Str& path) { return answer(commands::get_file_info(path)); }, arg<Str>("path"));
     }},
    {"read_text_file", Runs::Async, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [](const Str& path) { return answer(commands::read_text_file(path)); }, arg<Str>("path"));
     }},
    {"sort_entries", Runs::Async, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c,
           [](const Entries& entries, const commands::SortOptions& options) {
             return answer(commands::sort_entries(entries, options));
           },
           arg<Entries>("entries"), arg<commands::SortOptions>("options"));
     }},
    {"home_dir", Runs::Sync, kOwnReport,
     [](const Call& c) { return bind_args(c, [] { return answer(commands::home_dir()); }); }},
    {"disk_info", Runs::Sync, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [](const Str& path) { return answer(commands::disk_info(path)); }, arg<Str>("path"));
     }},
    {"list_volumes", Runs::Sync, kOwnReport,
     [](const Call& c) { return bind_args(c, [] { return answer(commands::list_volumes()); }); }},
    {"eject_volume", Runs::Sync, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [](const Str& mount_point) { return answer(commands::eject_volume(mount_point)); },
           arg<Str>("mountPoint"));
     }},
    {"get_platform_info", Runs::Sync, kOwnReport,
     [](const Call& c) { return bind_args(c, [] { return answer(commands::get_platform_info()); }); }},
    {"create_dir", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [](const Str& path) { return answer(commands::create_dir(path)); }, arg<Str>("path"));
     }},
    {"delete_item", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [](const Str& path) { return answer(commands::delete_item(path)); }, arg<Str>("path"));
     }},
    {"rename_item", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [](const Str& old_path, const Str& new_name) { return answer(commands::rename_item(old_path, new_name)); },
           arg<Str>("oldPath"), arg<Str>("newName"));
     }},
    {"move_item", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [](const Str& src, const Str& dest_dir) { return answer(commands::move_item(src, dest_dir)); },
           arg<Str>("src"), arg<Str>("destDir"));
     }},
    {"copy_item", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [](const Str& src, const Str& dest_dir) { return answer(commands::copy_item(src, dest_dir)); },
           arg<Str>("src"), arg<Str>("destDir"));
     }},
    {"move_entries", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [](const Strs& paths, const Str& dest_dir) { return answer(commands::move_entries(paths, dest_dir)); },
           arg<Strs>("paths"), arg<Str>("destDir"));
     }},
    {"open_in_system", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [](const Str& path) { return answer(commands::open_in_system(path)); }, arg<Str>("path"));
     }},
    {"calculate_hash", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [](const Str& path, const Str& algorithm) { return answer(commands::calculate_hash(path, algorithm)); },
           arg<Str>("path"), arg<Str>("algorithm"));
     }},
    {"move_to_trash", Runs::Async, kOwnReport, LATER(arg<Str>("path"))},
    {"move_to_trash_batch", Runs::AsyncPool, kOwnReport, LATER(arg<Strs>("paths"))},
    {"restore_from_trash", Runs::Async, kOwnReport, LATER(arg<Str>("trashPath"), arg<Str>("originalPath"))},
    {"list_trash", Runs::Async, kOwnReport, LATER()},
    {"empty_trash", Runs::Async, kOwnReport, LATER()},
    {"get_file_icon", Runs::Sync, kOwnReport, LATER(arg<Str>("path"), arg<OptU32>("size"))},
    {"compress", Runs::Async, kOwnReport, LATER(arg<Strs>("paths"), arg<Str>("dest"))},
    {"decompress", Runs::Async, kOwnReport, LATER(arg<Str>("path"), arg<Str>("destDir"))},
    {"decrypt_zip", Runs::AsyncPool, kOwnReport, LATER(arg<Str>("archive"), arg<Str>("key"))},
    {"export_encrypted_zip", Runs::AsyncDetached, kOwnReport, LATER(arg<Strs>("paths"), arg<Str>("key"))},
    {"clipboard_read_files", Runs::Sync, kOwnReport, LATER()},
    {"clipboard_write_files", Runs::Sync, kOwnReport, LATER(arg<Strs>("paths"))},
    {"download_embedding_model", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [app = c.services.app]() -> Answer {
         auto done = commands::download_embedding_model(app);
         if (!done) return error::err(std::move(done).error());
         return common::Json(done.value());
       });
     }},
    {"load_existing_index", Runs::AsyncPool, "Load index failed: {}", LATER(arg<Str>("root"))},
    {"get_vector_index_status", Runs::AsyncPool, "Index status failed: {}", LATER()},
    {"remove_index_root", Runs::Async, kOwnReport, LATER(arg<Str>("root"))},
    {"delete_vector_index", Runs::Async, kOwnReport, LATER(arg<Str>("filePath"))},
    {"get_index_log", Runs::Async, kOwnReport, LATER(arg<Str>("root"))},
    {"semantic_search", Runs::Async, kOwnReport, LATER(arg<Str>("query"), arg<OptU64>("maxResults"))},
    {"build_vector_index", Runs::AsyncDetached, kOwnReport, LATER(arg<Str>("root"), arg<OptBool>("useInt8"))},
    {"probe_text_extraction", Runs::AsyncPool, "probe failed: {}", LATER(arg<Str>("path"))},
    {"ai_add_tag", Runs::Sync, kOwnReport, LATER(arg<Str>("path"), arg<Str>("tag"))},
    {"ai_remove_tag", Runs::Sync, kOwnReport, LATER(arg<Str>("path"), arg<Str>("tag"))},
    {"ai_get_tags", Runs::Sync, kOwnReport, LATER()},
    {"ai_get_tag_files", Runs::Sync, kOwnReport, LATER()},
    {"ai_clear_all_tags", Runs::Sync, kOwnReport, LATER()},
    {"ai_model_status", Runs::Sync, kOwnReport,
     [](const Call& c) { return bind_args(c, [] { return answer(ai_classify::get_model_status()); }); }},
    {"list_all_files", Runs::AsyncPool, kTaskFailed, LATER(arg<Str>("root"))},
    {"ai_classify_files", Runs::AsyncPool, kTaskFailed, LATER(arg<Triples>("files"), arg<OptStr>("strategy"))},
    {"ai_classify_custom", Runs::AsyncPool, kTaskFailed, LATER(arg<Triples>("files"), arg<Str>("schemeText"))},
    {"ai_execute_classify", Runs::Async, kOwnReport, LATER(arg<Plan>("plan"))},
    {"ai_tag_files", Runs::AsyncPool, kTaskFailed, LATER(arg<Plan>("plan"))},
    {"ai_tag_file_entries", Runs::AsyncPool, kTaskFailed, LATER(arg<Str>("tag"))},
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

#undef LATER

}  // namespace

std::span<const CommandSpec> command_specs() { return kCommands; }

}  // namespace app
