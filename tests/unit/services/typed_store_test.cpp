// Our three stores over one typed store: a damaged file, read or changed, is set aside and
// reported on the log of the seam they were given, never on standard error.
#include "services/typed_store.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "ai_classify/tags_store.h"
#include "commands/trash/trash_journal.h"
#include "services/index_registry.h"
#include "support/fault_fs.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FaultFs;
using testsupport::read_file;
using testsupport::write_file;

// One way of reaching a store. `file` is a function because the table is built before the test
// points HOME at its temporary folder; the path must be asked for after that.
struct TypedStoreCase {
  const char* what;
  std::function<fs::path()> file;
  std::function<void(std::shared_ptr<FaultFs>)> touch;  // reads or changes the store through the seam
};

const TypedStoreCase kTypedStores[] = {
    {"trash journal, read", [] { return *commands::trash_native::journal_path(); },
     [](std::shared_ptr<FaultFs> files) { commands::trash_native::read_journal(*files); }},
    {"trash journal, changed", [] { return *commands::trash_native::journal_path(); },
     [](std::shared_ptr<FaultFs> files) {
       // The callback leaves the journal's content alone, so whatever happens to the damaged file
       // comes from the update itself.
       ASSERT_TRUE(commands::trash_native::update_journal([](auto&) { return true; }, *files));
     }},
    {"tags, read", [] { return ai_classify::tags_db_path(); },
     [](std::shared_ptr<FaultFs> files) { ai_classify::read_tags_db(*files); }},
    {"tags, changed", [] { return ai_classify::tags_db_path(); },
     [](std::shared_ptr<FaultFs> files) { ASSERT_TRUE(ai_classify::add_tag("/a", "Work", *files)); }},
    {"indexed folders, read", [] { return commands::IndexRegistry::registry_path(); },
     [](std::shared_ptr<FaultFs> files) { commands::IndexRegistry::load_from_disk(files); }},
    {"indexed folders, changed", [] { return commands::IndexRegistry::registry_path(); },
     [](std::shared_ptr<FaultFs> files) {
       // Adding a root needs a loaded registry, but loading would already meet the damaged file
       // and report it. So the file is moved away during the load and put back, which leaves
       // `add_root` as the first to see it.
       const fs::path file = commands::IndexRegistry::registry_path();
       const fs::path planted = fs::path(file) += ".planted";
       fs::rename(file, planted);
       auto registry = commands::IndexRegistry::load_from_disk(files);  // no file yet: nothing to report
       fs::rename(planted, file);
       registry.add_root("/a");
     }},
};

}  // namespace

TEST(TypedStores, ADamagedFileIsSetAsideAndReportedOnTheLogOfEachStore) {
  testsupport::TempDir home{"sorvanta-stores"};
  testsupport::ScopedEnv home_env{"HOME", home.path().c_str()};
  for (const auto& c : kTypedStores) {
    SCOPED_TRACE(c.what);
    // Rows of the same store share one path, so a ".bad" file left by the row before could pass
    // for this row's.
    fs::remove_all(home.path() / ".sorvanta");
    write_file(c.file(), "not json");
    // A new seam for each row starts with an empty log, which the count of one line below relies
    // on.
    auto files = std::make_shared<FaultFs>();
    c.touch(files);
    // The suffix is appended to the whole name, as in "tags.json.bad", and the damaged bytes must
    // survive unchanged.
    EXPECT_EQ(read_file(fs::path(c.file()) += ".bad"), "not json");
    const auto lines = files->logged();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("set aside as"), std::string::npos) << lines[0];
  }
}
