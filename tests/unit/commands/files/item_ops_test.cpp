// The refusals and error texts the single-item commands share.
#include "commands/files/item_ops.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/files/copy_item.h"
#include "commands/files/create_dir.h"
#include "commands/files/delete_item.h"
#include "commands/files/move_item.h"
#include "commands/files/rename_item.h"
#include "item_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::write_file;

// Takes its temporary folder and the at helper from the shared fixture; the name just groups the
// tests.
class ItemOps : public itemtest::ItemFolder {};

// The file system is passed explicitly to each command here, so the refusals are checked on the
// form of the call that takes one.
TEST_F(ItemOps, ErrorTexts) {
  write_file(at("f.txt"), "f");
  fs::create_directories(at("d"));
  const std::string enoent = "IO error: No such file or directory";
  // Holding the command as a function delays it until the loop, after f.txt and d exist.
  struct Case {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
  };
  // Two groups of failures: names and paths refused for their form give "invalid path", while
  // well-formed paths the system cannot use give "IO error" and its reason. An absolute new name
  // matters because joining "/tmp/x" to a folder yields "/tmp/x", outside that folder. "d/.."
  // would name the temporary folder itself, without saying so.
  const std::vector<Case> cases = {
      {"rename missing", [&] { return outcome(commands::rename_item(at("none"), "x", platform::host_file_system())); },
       enoent},
      {"rename empty name",
       [&] { return outcome(commands::rename_item(at("f.txt"), "", platform::host_file_system())); }, "invalid path"},
      {"rename to parent",
       [&] { return outcome(commands::rename_item(at("f.txt"), "..", platform::host_file_system())); }, "invalid path"},
      {"rename with slash",
       [&] { return outcome(commands::rename_item(at("f.txt"), "d/g.txt", platform::host_file_system())); },
       "invalid path"},
      {"rename absolute",
       [&] { return outcome(commands::rename_item(at("f.txt"), "/tmp/x", platform::host_file_system())); },
       "invalid path"},
      {"move missing", [&] { return outcome(commands::move_item(at("none"), at("d"), platform::host_file_system())); },
       enoent},
      {"move parent ref",
       [&] { return outcome(commands::move_item(at("d/.."), at("d"), platform::host_file_system())); }, "invalid path"},
      {"move root", [&] { return outcome(commands::move_item("/", at("d"), platform::host_file_system())); },
       "invalid path"},
      {"copy missing", [&] { return outcome(commands::copy_item(at("none"), at("d"), platform::host_file_system())); },
       enoent},
      {"copy parent ref",
       [&] { return outcome(commands::copy_item(at("d/.."), at("d"), platform::host_file_system())); }, "invalid path"},
      {"copy into missing folder",
       [&] { return outcome(commands::copy_item(at("f.txt"), at("none"), platform::host_file_system())); }, enoent},
      {"delete missing", [&] { return outcome(commands::delete_item(at("none"), platform::host_file_system())); },
       enoent},
      {"create over file", [&] { return outcome(commands::create_dir(at("f.txt"), platform::host_file_system())); },
       "IO error: File exists"},
  };
  // The label is printed on a mismatch, as several cases share one expected text. The cases can
  // run in sequence because each one must leave the folder as it was.
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
  // The rename cases start from this file and create_dir aims at it, so unchanged contents show
  // that a refusal has no side effect.
  EXPECT_EQ(read_file(at("f.txt")), "f");
}

}  // namespace
