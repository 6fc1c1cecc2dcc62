// The command table's rows for the file browser, in table order.
#include "app/table/rows.h"

#include "commands/files/calculate_hash.h"
#include "commands/files/copy_item.h"
#include "commands/files/create_dir.h"
#include "commands/files/delete_item.h"
#include "commands/files/disk_info.h"
#include "commands/files/eject_volume.h"
#include "commands/files/get_file_info.h"
#include "commands/files/get_platform_info.h"
#include "commands/files/home_dir.h"
#include "commands/files/list_directory.h"
#include "commands/files/list_volumes.h"
#include "commands/files/move_entries.h"
#include "commands/files/move_item.h"
#include "commands/files/open_in_system.h"
#include "commands/files/read_text_file.h"
#include "commands/files/rename_item.h"
#include "commands/files/sort_entries.h"
#include "services/file_entry.h"
#include "services/sort_options.h"

namespace app::table {
namespace {

using Entries = std::vector<commands::FileEntry>;

// Rows down to sort_entries run as tasks on the worker pool, home_dir answers on the delivering
// thread, and those from disk_info on run on the blocking pool. A change of Runs moves the body to
// another thread without touching its code.
const CommandSpec kRows[] = {
    {"list_directory", Runs::Async, kOwnReport,
     [](const Call& c) {
       // The answer form is reduced to a bool during preparation, because the Call no longer
       // exists when the body runs.
       return bind_args(
           c,
           [files = c.services.files, columns = c.form == AnswerForm::Columns](const Str& path) -> Answer {
             // Both functions give finished JSON text; for Records, the default form, the second
             // one is called.
             auto text = columns ? commands::list_directory_columns(path, *files)
                                 : commands::list_directory(path, *files);
             if (!text) return error::err(text.error().to_string());
             // The text is moved out directly, without answer(), which would write JSON from a
             // value.
             return std::move(text.value());
           },
           arg<Str>("path"));
     }},
    {"get_file_info", Runs::Async, kOwnReport,
     [](const Call& c) {
       // The overload of answer() follows what the command returns: a plain value is written as
       // JSON, an AppResult gives its value or its error's text, and a Unit becomes null.
       return bind_args(
           c, [files = c.services.files](const Str& path) { return answer(commands::get_file_info(path, *files)); },
           arg<Str>("path"));
     }},
    {"read_text_file", Runs::Async, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [files = c.services.files](const Str& path) { return answer(commands::read_text_file(path, *files)); },
           arg<Str>("path"));
     }},
    {"sort_entries", Runs::Async, kOwnReport,
     [](const Call& c) {
       // Entries are decoded before options, and the first failure ends the request: if both are
       // bad, the error names entries. The body captures no services, as it works on the entries
       // sent with the request.
       return bind_args(
           c,
           [](const Entries& entries, const commands::SortOptions& options) {
             return answer(commands::sort_entries(entries, options));
           },
           arg<Entries>("entries"), arg<commands::SortOptions>("options"));
     }},
    {"home_dir", Runs::Sync, kOwnReport,
     [](const Call& c) { return bind_args(c, [] { return answer(commands::home_dir()); }); }},
    {"disk_info", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [files = c.services.files](const Str& path) { return answer(commands::disk_info(path, *files)); },
           arg<Str>("path"));
     }},
    {"list_volumes", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [files = c.services.files] { return answer(commands::list_volumes(*files)); });
     }},
    {"eject_volume", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       // The request's key is mountPoint. The lambda's parameter names play no part in the lookup;
       // values are bound by position.
       return bind_args(
           c,
           [files = c.services.files](const Str& mount_point) {
             return answer(commands::eject_volume(mount_point, *files));
           },
           arg<Str>("mountPoint"));
     }},
    {"get_platform_info", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [files = c.services.files] { return answer(commands::get_platform_info(*files)); });
     }},
    {"create_dir", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       // Decoding happens on a worker, so a request without a path is answered without taking a
       // blocking-pool thread.
       return bind_args(
           c, [files = c.services.files](const Str& path) { return answer(commands::create_dir(path, *files)); },
           arg<Str>("path"));
     }},
    {"delete_item", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [files = c.services.files](const Str& path) { return answer(commands::delete_item(path, *files)); },
           arg<Str>("path"));
     }},
    {"rename_item", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       // The arg list must keep the order of the lambda's parameters. Both are strings, so a swap
       // would still compile and pass the new name as the old path. With oldPath "/a/x.txt" and
       // newName "y.txt", the call is rename_item("/a/x.txt", "y.txt", ...).
       return bind_args(
           c,
           [files = c.services.files](const Str& old_path, const Str& new_name) {
             return answer(commands::rename_item(old_path, new_name, *files));
           },
           arg<Str>("oldPath"), arg<Str>("newName"));
     }},
    {"move_item", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       // Source first, destination directory second; as in rename_item, the compiler would not
       // notice a swap.
       return bind_args(
           c,
           [files = c.services.files](const Str& src, const Str& dest_dir) {
             return answer(commands::move_item(src, dest_dir, *files));
           },
           arg<Str>("src"), arg<Str>("destDir"));
     }},
    {"copy_item", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c,
           [files = c.services.files](const Str& src, const Str& dest_dir) {
             return answer(commands::copy_item(src, dest_dir, *files));
           },
           arg<Str>("src"), arg<Str>("destDir"));
     }},
    {"move_entries", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       // All paths share one destination and get one answer together, unlike move_item, which
       // takes a single source per request.
       return bind_args(
           c,
           [files = c.services.files](const Strs& paths, const Str& dest_dir) {
             return answer(commands::move_entries(paths, dest_dir, *files));
           },
           arg<Strs>("paths"), arg<Str>("destDir"));
     }},
    {"open_in_system", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c, [files = c.services.files](const Str& path) { return answer(commands::open_in_system(path, *files)); },
           arg<Str>("path"));
     }},
    {"calculate_hash", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       // There is no default algorithm: without the key, the message handed to invalid_args_text
       // is "command calculate_hash missing required key algorithm". A value that decodes is
       // passed on unchecked, so judging the name is left to calculate_hash.
       return bind_args(
           c,
           [files = c.services.files](const Str& path, const Str& algorithm) {
             return answer(commands::calculate_hash(path, algorithm, *files));
           },
           arg<Str>("path"), arg<Str>("algorithm"));
     }},
};

}  // namespace

// The span views a static array, so it stays valid after the return; command_specs copies the rows
// from it in this order.
std::span<const CommandSpec> files_commands() { return kRows; }

}  // namespace app::table
