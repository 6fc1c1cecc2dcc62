// Every file the program writes whole is written one way, so a write killed in the middle leaves
// one kind of leftover: a hidden `.{name}.sorvanta-XXXXXX` beside the name, which the next write of
// that name removes once its writer is gone, never while another writer still holds it.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "commands/files/copy_item.h"
#include "commands/zip/decompress.h"
#include "platform/file_ops.h"
#include "services/json_file_store.h"
#include "support/fault_fs.h"
#include "support/folder_names.h"
#include "support/temp_home.h"
#include "support/zip_maker.h"
#include "updater/staged_program.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Call;
using testsupport::FaultFs;
using testsupport::names_in;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::write_file;
using Names = std::set<std::string>;

// The names in `folder` that have the form of a temporary of `name`.
Names temporaries_of(const fs::path& folder, const std::string& name) {
  Names out;
  for (const auto& entry : names_in(folder)) {
    if (entry.starts_with("." + name + ".sorvanta-") && platform::is_replacement_temporary(entry)) out.insert(entry);
  }
  return out;
}

// Runs `write` in a child process whose seam kills it at the first write of a temporary.
void killed_while_writing(const std::function<void(platform::FileSystem&)>& write) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FaultFs files;
    files.fail_when(Call::Write, [](const fs::path& path, const fs::path&) {
      if (platform::is_replacement_temporary(path.filename().string())) ::kill(::getpid(), SIGKILL);
      return std::error_code{};
    });
    write(files);
    _exit(0);  // not reached: the write was cut short
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the write never reached its temporary";
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(WholeWrites, ALeftoverOfAKilledWriterGoesWithTheNextWriteOfItsNameAndALiveWritersStays) {
  testsupport::TempDir dir;
  const fs::path root = dir.path();
  write_file(root / "src/photo.jpg", std::string(100000, 'p'));
  testsupport::write_zip(root / "in.zip", {{"notes.txt", "from the archive"}});
  const struct {
    const char* what;  // the way of writing that the one rule replaced
    fs::path folder;
    std::string name;
    std::function<std::string(platform::FileSystem&)> write;
    std::string whole;  // what the name holds after a write that went through
  } cases[] = {
      {"a store's file", root / "store", "roots.json",
       [&](platform::FileSystem& files) {
         const commands::JsonFileStore store(files, root / "store/roots.json", "the list");
         auto saved = store.save_text("[\n  \"/new\"\n]");
         return saved ? std::string("ok") : saved.error();
       },
       "[\n  \"/new\"\n]"},
      {"a copy", root / "copies", "photo.jpg",
       [&](platform::FileSystem& files) {
         return outcome(commands::copy_item((root / "src/photo.jpg").string(), (root / "copies").string(), files));
       },
       std::string(100000, 'p')},
      {"an extracted file", root / "out", "notes.txt",
       [&](platform::FileSystem& files) {
         return outcome(commands::decompress((root / "in.zip").string(), (root / "out").string(), files));
       },
       "from the archive"},
      {"an update", root / "bin", "sorvanta",
       [&](platform::FileSystem& files) {
         auto staged = updater::StagedProgram::beside(root / "bin/sorvanta", files);
         if (!staged) return staged.error();
         if (auto written = staged.value().write("new program"); !written) return written.error();
         auto installed = staged.value().install();
         return installed ? std::string("ok") : installed.error();
       },
       "new program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(c.folder);
    killed_while_writing(c.write);
    const Names killed = temporaries_of(c.folder, c.name);
    ASSERT_EQ(killed.size(), 1u) << "one leftover of the killed writer";
    EXPECT_FALSE(fs::exists(c.folder / c.name)) << "nothing under the name itself";

    // Another writer, still writing: its temporary held under its lock.
    const std::string held = "." + c.name + ".sorvanta-Live01";
    const int live = ::open((c.folder / held).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    EXPECT_EQ(c.write(platform::host_file_system()), "ok");
    EXPECT_EQ(read_file(c.folder / c.name), c.whole);
    EXPECT_EQ(temporaries_of(c.folder, c.name), Names{held}) << "the killed writer's went, the live one's stayed";
    ::close(live);
  }
}

}  // namespace
