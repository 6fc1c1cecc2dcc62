/*
 * Joins the row lists of each area into one table, built on the first call and kept for the whole
 * process, so pointers into it stay good between requests.
 */
#include "app/command_table.h"

#include <vector>

#include "app/table/rows.h"

namespace app {

std::span<const CommandSpec> command_specs() {
  static const std::vector<CommandSpec> kCommands = [] {
    using namespace table;
    std::vector<CommandSpec> all;
    for (auto rows : {system_commands(), files_commands(), trash_commands(), icons_commands(), zip_commands(),
                      clipboard_commands(), index_commands(), tags_commands(), classify_commands(), scan_commands()}) {
      all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
  }();
  return kCommands;
}

}  // namespace app
