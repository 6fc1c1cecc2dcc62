// The command table's rows for tags, in table order.
#include "app/table/rows.h"

#include "ai_classify/tags_store.h"

namespace app::table {
namespace {

const CommandSpec kRows[] = {
    {"ai_add_tag", Runs::Sync, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c,
           [files = c.services.files](const Str& path, const Str& tag) {
             return answer(ai_classify::add_tag(path, tag, *files));
           },
           arg<Str>("path"), arg<Str>("tag"));
     }},
    {"ai_remove_tag", Runs::Sync, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c,
           [files = c.services.files](const Str& path, const Str& tag) {
             return answer(ai_classify::remove_tag(path, tag, *files));
           },
           arg<Str>("path"), arg<Str>("tag"));
     }},
    {"ai_get_tags", Runs::Sync, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [files = c.services.files] { return answer(ai_classify::get_tags(*files)); });
     }},
    {"ai_get_tag_files", Runs::Sync, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [files = c.services.files] { return answer(ai_classify::read_tags_db(*files)); });
     }},
    {"ai_clear_all_tags", Runs::Sync, kOwnReport,
     [](const Call& c) {
       return bind_args(c, [files = c.services.files] { return answer(ai_classify::write_tags_db({}, *files)); });
     }},
};

}  // namespace

std::span<const CommandSpec> tags_commands() { return kRows; }

}  // namespace app::table
