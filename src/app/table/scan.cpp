// The command table's rows for the scans, in table order.
#include "app/table/rows.h"

#include "app/handle_sink.h"
#include "commands/scan/analyze_storage.h"
#include "commands/scan/find_duplicates.h"
#include "commands/scan/list_files_by_kind.h"
#include "commands/scan/search_file_content.h"
#include "commands/scan/search_files.h"
#include "services/pdfglean_tool.h"
#include "services/search_options.h"

namespace app::table {
namespace {

// Binds the name of each scan command to the function that does the work. A row's function takes
// the Call and gives bind_args a body together with one arg per body parameter, in the same order,
// so the two lists have to change together. The body runs the command and wraps its result with
// answer. The four rows that build a HandleSink from app also ask for AnswerOrder::AfterEvents;
// analyze_storage has no sink and leaves the last two fields at their defaults.
const CommandSpec kRows[] = {
    {"search_files", Runs::AsyncPool, "search failed: {}",
     [](const Call& c) {
       // The body captures its own copies of app and files and nothing of `c`, so it holds no
       // reference to the Call.
       return bind_args(
           c,
           [app = c.services.app, files = c.services.files](
               const OptU32& id, const Str& root, const commands::SearchOptions& options, const OptStr& scope) {
             // The HandleSink is a temporary that lives until this statement ends, which covers
             // the whole search but nothing that would keep a reference to it afterwards.
             return answer(commands::search_files(id, root, options, scope, HandleSink(app), *files));
           },
           arg<OptU32>("searchId"), arg<Str>("root"), arg<commands::SearchOptions>("options"), arg<OptStr>("scope"));
     },
     Lane::None, AnswerOrder::AfterEvents},
    {"search_file_content", Runs::AsyncPool, "content search failed: {}",
     [](const Call& c) {
       // Root and pattern are both Str, so swapping their args would still compile and search for
       // the wrong text.
       return bind_args(
           c,
           [app = c.services.app, files = c.services.files](const OptU32& id, const Str& root, const Str& pattern,
                                                            const OptU64& depth, const OptStr& scope) {
             // Looked up inside the body, so each run finds the helper's path anew.
             const auto pdf_tool = commands::pdfglean_tool_path(app, *files);
             return answer(
                 commands::search_file_content(id, root, pattern, depth, scope, pdf_tool, HandleSink(app), *files));
           },
           arg<OptU32>("taskId"), arg<Str>("root"), arg<Str>("pattern"), arg<OptU64>("maxDepth"), arg<OptStr>("scope"));
     },
     Lane::None, AnswerOrder::AfterEvents},
    {"find_duplicates", Runs::AsyncPool, kTaskFailed,
     [](const Call& c) {
       // The id's key is "taskId" here but "searchId" in search_files, though both bodies call it
       // id.
       return bind_args(
           c,
           [app = c.services.app, files = c.services.files](const OptU32& id, const Str& root) {
             return answer(commands::find_duplicates(id, root, HandleSink(app), *files));
           },
           arg<OptU32>("taskId"), arg<Str>("root"));
     },
     Lane::None, AnswerOrder::AfterEvents},
    {"list_files_by_kind", Runs::AsyncPool, "IO error: {}",
     [](const Call& c) {
       // Root and roots are both optional and go through unchanged; the row does not choose
       // between them.
       return bind_args(
           c,
           [app = c.services.app, files = c.services.files](const OptU32& id, const OptStr& root, const OptStrs& roots,
                                                            const Strs& kinds, const OptU64& depth) {
             return answer(commands::list_files_by_kind(id, root, roots, kinds, depth, HandleSink(app), *files));
           },
           arg<OptU32>("taskId"), arg<OptStr>("root"), arg<OptStrs>("roots"), arg<Strs>("kinds"),
           arg<OptU64>("maxDepth"));
     },
     Lane::None, AnswerOrder::AfterEvents},
    {"analyze_storage", Runs::AsyncPool, "IO error: {}",
     [](const Call& c) {
       // Takes no id and sends no events, so files is the only service captured.
       return bind_args(
           c,
           [files = c.services.files](const OptStr& root, const OptStrs& roots, const OptU64& depth) {
             return answer(commands::analyze_storage(root, roots, depth, *files));
           },
           arg<OptStr>("root"), arg<OptStrs>("roots"), arg<OptU64>("maxDepth"));
     }},
};

}  // namespace

// The array has static storage, so the span stays valid, and its length follows the number of
// rows.
std::span<const CommandSpec> scan_commands() { return kRows; }

}  // namespace app::table
