// The index commands and the background build through the dispatcher, with the tiny test model
// installed as the downloaded model: events, the build log, refusal of a second build,
// cancellation and the incremental resume, and the registry commands around them.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <regex>

#include <fmt/format.h>

#include "commands/index/running_builds.h"
#include "services/index_db_path.h"
#include "support/dispatch.h"
#include "support/fault_fs.h"
#include "support/index_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "support/text_encoding.h"
#include "support/zip_maker.h"
#include "vector_index/model_files.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using namespace testsupport;

// A success gives a marker that matches no expected error text, so a comparison fails legibly when
// a command unexpectedly works.
std::string err_of(const app::Answer& a) { return a ? "<ok>" : a.error(); }
// Overwrites the root page of `table` in a database no connection holds open, after moving
// what the write-ahead log holds into the file.
void damage_table_page(const fs::path& db, const std::string& table) {
  // Works for indexes as well as tables, since both have a root page in the schema. The ASSERTs
  // leave just this helper: the calling test continues after a failure here.
  std::int64_t page_size = 0, root_page = 0;
  {
    auto conn = inspect(db);
    // Pages still in the log would take precedence over the damaged ones in the file. The first
    // column of the result is the busy flag, and "0" means the checkpoint wasn't blocked. The
    // connection closes with this block, before the raw write.
    ASSERT_EQ(column(conn, "PRAGMA wal_checkpoint(TRUNCATE)").at(0), "0") << "the log is still in use";
    page_size = std::stoll(column(conn, "PRAGMA page_size").at(0));
    root_page = std::stoll(column(conn, "SELECT rootpage FROM sqlite_master WHERE name = ?", table).at(0));
  }
  // Page 1 carries the file header and the schema. Damage there would be a different case from the
  // one wanted, where the schema still reads.
  ASSERT_GT(root_page, 1) << table;
  // Opening for both input and output keeps the existing content; output alone would cut the file
  // to nothing.
  std::fstream out(db, std::ios::in | std::ios::out | std::ios::binary);
  // Pages are numbered from 1, so with a page size of 4096 page 3 starts at byte 8192.
  out.seekp((root_page - 1) * page_size);
  const std::string garbage(static_cast<std::size_t>(page_size), '\x5A');
  out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// A string answer comes back without its JSON quotes, other values as their dump. The prefix on an
// error keeps it from being mistaken for an answer.
std::string ok_text(const app::Answer& a) {
  const Json tree = answer_tree(a);
  return tree.is_string() ? tree.get<std::string>() : (a ? tree.dump() : "<err> " + a.error());
}

// Commands go through the dispatcher as the application would send them, against services whose
// HOME is a temporary folder. A build answers at once and goes on in the background, so a test has
// to call `wait()` before it reads the log, the events or the database.
class IndexBuild : public ::testing::Test {
 protected:
  // Runs after the members are constructed, so HOME already points to the temporary folder when
  // the model is installed.
  void SetUp() override {
    use_test_onnx_runtime();
    install_test_model();
  }
  app::Answer run(const std::string& cmd, Json args) { return call(t_.services, cmd, std::move(args)); }
  app::Answer build() { return build_at(root_); }
  app::Answer build_at(const fs::path& root) { return run("build_vector_index", {{"root", root.string()}}); }
  void wait() { t_.services.runtime->wait_idle(); }
  std::string log() { return read_file(fs::path(root_) / ".sorvanta_index.log"); }
  // "phase processed/total" of every index-progress event.
  std::vector<std::string> progress() {
    std::vector<std::string> out;
    // Events pile up over the whole test, so after a second build the list begins with those of
    // the first. Tests with several builds look at the last entry.
    for (const auto& [name, p] : t_.handle->events_copy()) {
      if (name != "index-progress") continue;
      // Besides phase and position, an entry carries the files indexed so far and the errors:
      // "fulltext 4/4 f4 e0" is four of four done, four files stored, no error.
      out.push_back(fmt::format("{} {}/{} f{} e{}", p.at("phase").get<std::string>(), p.at("processed").get<int>(),
                                p.at("total").get<int>(), p.at("file_count").get<int>(), p.at("errors").get<int>()));
    }
    return out;
  }

  TempDir home_dir_{"sorvanta-home"};
  // Needs `home_dir_` declared before it and has to come before `t_`, so that the services are
  // created with the replaced HOME. Destruction runs the other way: the services go first, then
  // the variable is restored and the folder removed.
  ScopedEnv home_set_{"HOME", home_dir_.path().c_str()};
  TempDir dir_{"sorvanta-build"};
  std::string root_ = dir_.path().string();
  TestServices t_;
};

TEST_F(IndexBuild, BuildsEmitsInOrderLogsAndAnswersTheRegistryCommands) {
  write_file(dir_.path() / "a.txt", "the quarterly report shows strong growth");
  write_file(dir_.path() / "notes" / "b.md", "holiday photos from the beach at sunset");
  write_file(dir_.path() / "table.csv", "name,colour\nzebra,striped\n");
  write_file(dir_.path() / "node_modules" / "pkg" / "readme.md", "never indexed");
  // One byte more than 512 KiB (524,288). The expected scan counts below leave it out.
  write_file(dir_.path() / "big.txt", std::string(524'289, 'x'));
  write_file(dir_.path() / "blank.txt", "   \n");
  write_zip(dir_.path() / "plan.docx", {{"word/document.xml", "<w:p><w:t>Budget plan for the garden</w:t></w:p>"}});

  EXPECT_EQ(ok_text(build()), "Index build started in background");
  wait();
  // The 5 found by the scan are a.txt, b.md, table.csv, blank.txt and plan.docx. The office file
  // passes through the "native" phase alone, 1 of 1, and the text files follow. blank.txt yields
  // no chunk, which is why the last entry says 4.
  EXPECT_EQ(progress(), (std::vector<std::string>{"scan 0/0 f0 e0", "scan 0/5 f0 e0", "native 0/1 f0 e0",
                                                  "fulltext 1/1 f1 e0", "native 1/1 f1 e0", "fulltext 4/4 f4 e0"}));
  const std::string text = log();
  const std::regex line(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] .*$)");
  std::istringstream lines(text);
  // Checking line by line also catches a message that contains a line break, since its second half
  // would have no timestamp.
  for (std::string l; std::getline(lines, l);) EXPECT_TRUE(std::regex_match(l, line)) << l;
  for (const char* expected :
       {"═══ Start building index: ", "Reusing registered index instance for this root",
        "File scan: 0 PDFs, 1 office docs, 4 text files",
        "Office extraction: 0 via native index, 1 via built-in zip+XML, 0 failed",
        "Text batch 1/1 done (4 files so far)",
        "Embedding complete: 5 indexable files, cumulative totals: 4 files / 4 chunks / 0 errors",
        "Index complete: 4 files (4 chunks), time ", "Performance: metadata "}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }

  // A completed build is not repeated, and the status reports the root.
  EXPECT_EQ(ok_text(build()), "Index already exists: 4 files (4 chunks)");
  const Json status = answer_tree(run("get_vector_index_status", Json::object()));
  EXPECT_EQ(status.at("indexed_roots"), Json::parse(R"([{"root":")" + root_ + R"(","file_count":4,"chunk_count":4}])"));
  EXPECT_EQ(status.at("indexed_root"), root_);
  EXPECT_TRUE(status.at("is_index_loaded").get<bool>());
  EXPECT_TRUE(status.at("model_downloaded").get<bool>());
  std::vector<std::string> keys;
  for (const auto& [k, v] : status.items()) keys.push_back(k);
  // Comparing lists makes the order of the fields part of the check, along with their presence.
  EXPECT_EQ(keys, (std::vector<std::string>{"model_downloaded", "tokenizer_downloaded", "model_size", "tokenizer_size",
                                            "is_index_loaded", "indexed_file_count", "indexed_chunk_count",
                                            "indexed_root", "indexed_roots"}));

  // Removes the file from the index while it stays on disk, which takes the count from 4 to 3 in
  // the next answer.
  EXPECT_EQ(ok_text(run("delete_vector_index", {{"filePath", root_ + "/a.txt"}})), "Deleted");
  EXPECT_EQ(answer_tree(run("load_existing_index", {{"root", root_}})).at("indexed_file_count"), 3);
  EXPECT_NE(ok_text(run("get_index_log", {{"root", root_}})).find("Index complete"), std::string::npos);

  const Json removed = answer_tree(run("remove_index_root", {{"root", root_}}));
  EXPECT_TRUE(removed.at("indexed_root").is_null());
  EXPECT_EQ(removed.at("indexed_roots"), Json::array());
  EXPECT_EQ(read_file(home_dir_.path() / ".sorvanta" / "index_roots.json"), "[]");
  // Removing a root takes it out of the registry and leaves the database in the folder, so the
  // index can be loaded again later. With no root left, commands that need an index answer as if
  // none had been built.
  EXPECT_TRUE(fs::exists(commands::index_db_path(dir_.path(), platform::host_file_system())));
  EXPECT_EQ(err_of(run("delete_vector_index", {{"filePath", root_ + "/a.txt"}})), "Vector index not initialized");
}

TEST_F(IndexBuild, SemanticSearchAnswersRankedEntriesAfterABuild) {
  EXPECT_EQ(err_of(run("semantic_search", {{"query", "garden"}})),
            "Vector index not initialized. Please build index first.");
  write_file(dir_.path() / "garden.txt", "tomatoes and roses grow in the garden beds");
  write_file(dir_.path() / "taxes.txt", "the annual tax return is due in april");
  write_file(dir_.path() / "trip.md", "train tickets for the summer trip to the coast");
  EXPECT_EQ(ok_text(build()), "Index build started in background");
  wait();

  const Json hits = answer_tree(run("semantic_search", {{"query", "tax return"}, {"maxResults", 2u}}));
  ASSERT_TRUE(hits.is_array()) << hits.dump();
  ASSERT_FALSE(hits.empty());
  EXPECT_LE(hits.size(), 2u);
  // Just the best match is pinned. The limit of 2 is an upper bound, so the answer may be shorter.
  EXPECT_EQ(hits.at(0).at("name"), "taxes.txt");
  EXPECT_EQ(hits.at(0).at("path"), (dir_.path() / "taxes.txt").string());

  // A file deleted since the build drops out of the answer.
  fs::remove(dir_.path() / "taxes.txt");
  for (const auto& hit : answer_tree(run("semantic_search", {{"query", "tax return"}}))) {
    EXPECT_NE(hit.at("name"), "taxes.txt");
  }
}

TEST_F(IndexBuild, AnEmptyFolderStoresItsRootAndIsBuiltAgainNextTime) {
  write_file(dir_.path() / "photo.jpg", "\xFF\xD8\xFF");
  EXPECT_EQ(ok_text(build()), "Index build started in background");
  wait();
  // Nothing is indexable, and the scan total is 0. The closing event is still sent as 1/1, so that
  // progress ends complete rather than at 0/0.
  EXPECT_EQ(progress(), (std::vector<std::string>{"scan 0/0 f0 e0", "scan 0/0 f0 e0", "fulltext 1/1 f0 e0"}));
  EXPECT_NE(log().find("No indexable files, skipping"), std::string::npos);
  // An index with no files doesn't count as existing, unlike the folder with 4 files in the
  // earlier test. Files added later would otherwise never be picked up by an ordinary build.
  EXPECT_EQ(ok_text(build()), "Index build started in background");
  wait();
}

// A folder the walk cannot read (removed while the build runs, EIO, permission denied) is
// passed over: the rest of the tree is indexed and the folder is stored as built.
TEST_F(IndexBuild, AFolderThatCannotBeReadIsSkippedAndTheWalkGoesOn) {
  for (const auto& c : testsupport::kUnreadableFolders) {
    SCOPED_TRACE(c.what);
    TempDir dir{"sorvanta-walk"};
    const fs::path root = dir.path();
    for (const char* sub : {"a", "b", "c"}) write_file(root / sub / "notes.txt", fmt::format("notes about {}", sub));
    write_file(root / "top.txt", "notes at the top");
    auto files = std::make_shared<FaultFs>();
    fs::path failed;
    // The order in which folders are listed isn't fixed, so the test can't know beforehand which
    // one fails. The fault writes the path into `failed`, and the checks below are built on that.
    files->fail_when(Call::ReadFolder, first_folder_below_fails(root, c.errnum, failed));
    TestServices faulty(files);
    EXPECT_EQ(ok_text(call(faulty.services, "build_vector_index", {{"root", root.string()}})),
              "Index build started in background");
    faulty.services.runtime->wait_idle();
    // If the fault had never struck, the loop below would simply expect text for all four files
    // and the test would pass without testing anything.
    ASSERT_FALSE(failed.empty());
    const auto index = faulty.services.state->registry.loaded.at(root.string());
    for (const fs::path file : {root / "top.txt", root / "a/notes.txt", root / "b/notes.txt", root / "c/notes.txt"}) {
      // Text is missing exactly for the file inside the failed folder; the file at the top and
      // those in the other two folders are there.
      EXPECT_EQ(index->get_file_text(file, 100).has_value(), file.parent_path() != failed) << file;
    }
    EXPECT_EQ(index->get_stats().indexed_root, root.string());
  }
}

// The first embedding call blocks until the test lets it go; meanwhile a second build of the
// folder is refused and the first is cancelled. The next build resumes from what was stored.
TEST_F(IndexBuild, SecondBuildRefusedCancelledBuildResumedIncrementally) {
  for (int i = 0; i < 150; ++i)
    write_file(dir_.path() / fmt::format("doc{:03}.txt", i), fmt::format("document number {} about zebras", i));
  // The index is opened here and registered before the build, so that the build reuses this very
  // instance and with it the blocking encoder set below.
  auto opened = open_test_index(commands::index_db_path(dir_.path(), platform::host_file_system()));
  ASSERT_TRUE(opened) << outcome(opened);
  auto index = opened.value();
  std::promise<void> started, release;
  auto released = release.get_future().share();
  std::atomic<int> calls{0};
  // The encoder is stored inside the index, so it captures a raw pointer; a shared one would make
  // the index keep itself alive.
  index->replace_passage_encoder([&, raw = index.get()](const std::vector<std::string>& texts) {
    // Blocks on the first call and lets later ones through. A second `set_value` on the same
    // promise would throw.
    if (calls.fetch_add(1) == 0) {
      started.set_value();
      released.wait();
    }
    return raw->embedder().encode_passage_batch(texts);
  });
  {
    // The registry is shared state, so it is filled under the state's mutex. The block ends before
    // the build starts, and the lock with it.
    std::lock_guard lock(t_.services.state->mutex);
    t_.services.state->registry.roots.push_back(root_);
    t_.services.state->registry.loaded[root_] = index;
  }

  EXPECT_EQ(ok_text(build()), "Index build started in background");
  // From here on the build is known to be inside the encoder. The refusals and the cancellation
  // below can't run too early or too late.
  started.get_future().wait();
  EXPECT_EQ(err_of(build()), "Index build already running: " + root_);
  // A trailing slash names the same folder and is refused as well, while the message repeats the
  // root as it was given.
  EXPECT_EQ(err_of(run("build_vector_index", {{"root", root_ + "/"}})), "Index build already running: " + root_ + "/");
  EXPECT_EQ(ok_text(run("cancel_index_build", {{"root", root_}})), "Index build cancelling");
  // Follows the cancel command, so the request is already in place when the encoder continues.
  // Without this call, `wait()` would never return.
  release.set_value();
  wait();
  EXPECT_NE(log().find("Index build cancelled"), std::string::npos) << log();
  // The batch in hand is finished and stored, 100 of the 150 files, and the cancellation takes
  // effect before the rest. That stored part is what the next build can skip.
  EXPECT_EQ(index->get_stats().file_count, 100u);
  EXPECT_EQ(err_of(run("cancel_index_build", {{"root", root_}})), "No index build running: " + root_);

  EXPECT_EQ(ok_text(build()), "Index build started in background");
  wait();
  EXPECT_NE(log().find("Incremental: 100 unchanged files skipped, 50 to process"), std::string::npos) << log();
  EXPECT_EQ(index->get_stats().file_count, 150u);
  // The total covers the files still to be done, 50, not the 150 in the folder. The last entry is
  // used because events of the first build come earlier in the list.
  EXPECT_EQ(progress().back(), "fulltext 50/50 f50 e0");
}

TEST_F(IndexBuild, IndexLogTailAndRegistryErrors) {
  std::string many;
  for (int i = 1; i <= 1000; ++i) many += fmt::format("line {}\r\n", i);
  write_file(dir_.path() / ".sorvanta_index.log", many);
  const std::string tail = ok_text(run("get_index_log", {{"root", root_}}));
  // The answer holds the last 200 lines, 801 to 1000, with the carriage returns removed: 200 lines
  // joined by 199 line breaks, and none at the end.
  EXPECT_EQ(tail.substr(0, 9), "line 801\n");
  EXPECT_EQ(tail.substr(tail.size() - 9), "line 1000");
  EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 199);

  TempDir empty;
  // A folder without a log is no error and answers an empty text.
  EXPECT_EQ(ok_text(run("get_index_log", {{"root", empty.path().string()}})), "");
  // The byte 0xFF occurs nowhere in valid UTF-8. The log is refused instead of being answered with
  // damaged text; just the start of the message is compared.
  write_file(empty.path() / ".sorvanta_index.log", "bad \xFF byte");
  EXPECT_EQ(err_of(run("get_index_log", {{"root", empty.path().string()}})).rfind("Failed to read index log: ", 0), 0u);

  EXPECT_EQ(err_of(run("load_existing_index", {{"root", empty.path().string()}})),
            "Index database does not exist, please build index first");
  EXPECT_EQ(err_of(run("delete_vector_index", {{"filePath", "/x"}})), "Vector index not initialized");
  const Json status = answer_tree(run("get_vector_index_status", Json::object()));
  EXPECT_TRUE(status.at("indexed_root").is_null());
  EXPECT_FALSE(status.at("is_index_loaded").get<bool>());

  // Taking away the model file alone is enough for a refusal, which comes as the direct answer and
  // not as a failure in the background.
  fs::remove(vector_index::get_model_dir() / vector_index::kModelFileName);
  EXPECT_EQ(err_of(build()), "Model not downloaded, please download first");
}

// A folder made by someone else (an unpacked archive, a shared folder) may hold anything under
// the index's own names: a link, a FIFO or a folder there refuses the build, and nothing the
// name leads to is written or waited on.
TEST_F(IndexBuild, OwnNamesTakenByAnythingButARegularFileRefuseTheBuild) {
  const fs::path home = dir_.path() / "home";
  const fs::path victim = home / "victim";
  const std::string victim_text = "export PATH=$HOME/bin:$PATH\n";
  write_file(victim, victim_text);
  const fs::path other_db = home / "other.db";
  {
    auto other = inspect(other_db);
    ASSERT_TRUE(other.exec("CREATE TABLE mine(x); INSERT INTO mine VALUES (1);"));
  }
  // The content is recorded before any case runs and compared byte for byte after each, so even a
  // changed header in the linked database would be noticed.
  const std::string other_bytes = read_file(other_db);

  struct Case {
    const char* name;
    const char* own_name;
    std::function<void(const fs::path& taken)> plant;
  };
  // Filled by the FIFO case and kept open until all cases are done; -1 means that it was never
  // opened.
  int fifo_reader = -1;
  const Case cases[] = {
      {"log linked out of the folder", ".sorvanta_index.log",
       [](const fs::path& taken) { fs::create_symlink("../../victim", taken); }},
      {"database linked to another program's", ".sorvanta_vectors.db",
       [&](const fs::path& taken) { fs::create_symlink(other_db, taken); }},
      {"write-ahead log linked out of the folder", ".sorvanta_vectors.db-wal",
       [&](const fs::path& taken) { fs::create_symlink(victim, taken); }},
      {"log a folder", ".sorvanta_index.log", [](const fs::path& taken) { fs::create_directory(taken); }},
      // A reader is held open, so even an open that waits for one would not hang this test.
      {"log a FIFO", ".sorvanta_index.log",
       [&](const fs::path& taken) {
         ASSERT_EQ(::mkfifo(taken.c_str(), 0600), 0);
         // `O_NONBLOCK` lets a reader open a FIFO at once although no writer is there yet.
         fifo_reader = ::open(taken.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         ASSERT_GE(fifo_reader, 0);
       }},
  };
  for (const auto& c : cases) {
    // The folder's name holds a space and shell syntax, and the refusal has to quote the path
    // unaltered.
    const fs::path root = home / "shared" / c.name / "photos $(cd;touch PWNED)";
    write_file(root / "notes.txt", "holiday photos from the beach at sunset");
    c.plant(root / c.own_name);
    EXPECT_EQ(err_of(build_at(root)),
              fmt::format("Index build refused: {} is a link or not a regular file", (root / c.own_name).string()))
        << c.name;
    // The refusal comes straight away, but waiting ensures that background work, had any been
    // started, would be over before the files are compared.
    wait();
    EXPECT_EQ(read_file(victim), victim_text) << c.name;
    // A plain comparison keeps a failure from printing the whole binary database.
    EXPECT_TRUE(read_file(other_db) == other_bytes) << c.name;
    EXPECT_FALSE(fs::exists(home / "PWNED")) << c.name;
  }
  if (fifo_reader >= 0) ::close(fifo_reader);

  // Opening the folder's index by any other command refuses the linked database as well.
  const fs::path linked = home / "shared" / "database linked to another program's" / "photos $(cd;touch PWNED)";
  // Uses the folder left by the second case, where the link is still in place. The path has to
  // match that case's name letter for letter.
  EXPECT_EQ(err_of(run("load_existing_index", {{"root", linked.string()}})),
            fmt::format("Failed to load index: {} is a link or not a regular file",
                        (linked / ".sorvanta_vectors.db").string()));
  EXPECT_TRUE(read_file(other_db) == other_bytes);
}

TEST_F(IndexBuild, IndexLogIsReadOnlyFromARegularFileOfTheFolder) {
  write_file(dir_.path() / "secret", "the contents of another file\n");
  // Reading the device to its end would never finish. The second link leads to a regular file and
  // is refused all the same, so what counts is the name in the folder and not its target.
  const std::pair<const char*, fs::path> links[] = {{"endless device", "/dev/zero"},
                                                    {"file outside the folder", dir_.path() / "secret"}};
  for (const auto& [name, target] : links) {
    TempDir root;
    fs::create_symlink(target, root.path() / ".sorvanta_index.log");
    EXPECT_EQ(err_of(run("get_index_log", {{"root", root.path().string()}})),
              "Failed to read index log: not a regular file")
        << name;
  }

  // A log grown past the read bound still answers its last lines.
  TempDir big;
  // The first line is 3 MiB without a break, so the wanted lines are far from the start of the
  // file. With 300 numbered lines after it, the last 200 are 101 to 300.
  std::string text(3 << 20, 'x');
  for (int i = 1; i <= 300; ++i) text += fmt::format("\nline {}", i);
  write_file(big.path() / ".sorvanta_index.log", text);
  const std::string tail = ok_text(run("get_index_log", {{"root", big.path().string()}}));
  EXPECT_EQ(tail.substr(0, 9), "line 101\n");
  EXPECT_EQ(tail.substr(tail.size() - 8), "line 300");
}

TEST_F(IndexBuild, ADamagedDatabaseIsSetAsideAndBuiltAfresh) {
  const std::string junk = "not a database, only text that took its name\n" + std::string(4096, '#');
  const fs::path db = dir_.path() / ".sorvanta_vectors.db";
  write_file(db, junk);
  write_file(dir_.path() / "notes.txt", "holiday photos from the beach at sunset");

  EXPECT_EQ(ok_text(build()), "Index build started in background");
  wait();
  // The old file is kept whole under the new name, not deleted, and a fresh database takes its
  // place.
  EXPECT_TRUE(read_file(dir_.path() / ".sorvanta_vectors.db.bad") == junk);
  const auto counts = vector_index::db_stats(db, platform::host_file_system());
  ASSERT_TRUE(counts) << outcome(counts);
  // The one file is `notes.txt`. A database of that name which opens and reports it is proof that
  // the fresh one was written in place of the junk.
  EXPECT_EQ(counts.value().first, 1u);
  EXPECT_NE(log().find(fmt::format("Damaged index database set aside as {}, building a fresh index",
                                   (dir_.path() / ".sorvanta_vectors.db.bad").string())),
            std::string::npos)
      << log();
  EXPECT_EQ(progress().back(), "fulltext 1/1 f1 e0");
}

// A database whose first page and schema read well but whose index metadata pages are damaged,
// so the open fails: a page check finds the damage, and it is set aside like any other.
TEST_F(IndexBuild, ADatabaseWithDamagedTablePagesIsSetAsideAndBuiltAfresh) {
  // The second name is the index SQLite creates by itself for a key of the table. It has a root
  // page of its own, so table and key index are damaged separately.
  for (const char* table : {"index_meta", "sqlite_autoindex_index_meta_1"}) {
    TempDir root("sorvanta-damaged");
    const fs::path db = root.path() / ".sorvanta_vectors.db";
    write_file(root.path() / "notes.txt", "holiday photos from the beach at sunset");
    // Services are created anew for each build and gone when it ends. That closes the database
    // before the page is overwritten, and the second build has to open the damaged file instead of
    // reusing a loaded index.
    const auto build_once = [&] {
      TestServices services;
      EXPECT_EQ(ok_text(call(services.services, "build_vector_index", {{"root", root.path().string()}})),
                "Index build started in background");
      services.services.runtime->wait_idle();
    };
    build_once();
    damage_table_page(db, table);

    build_once();
    const std::string text = read_file(root.path() / ".sorvanta_index.log");
    EXPECT_NE(text.find("Damaged index database set aside as "), std::string::npos) << table << "\n" << text;
    // The damage has to lead to a fresh index within the same build; ending with an initialization
    // error would leave the folder without one until someone stepped in.
    EXPECT_EQ(text.find("Index initialization failed"), std::string::npos) << table << "\n" << text;
    const auto counts = vector_index::db_stats(db, platform::host_file_system());
    ASSERT_TRUE(counts) << table << " " << outcome(counts);
    EXPECT_EQ(counts.value().first, 1u) << table;
  }
}

// Text files are stored as the text their encoding gives; files whose start is binary are not
// indexed at all.
TEST_F(IndexBuild, TextIsStoredDecodedByItsEncodingAndBinaryFilesAreSkipped) {
  const std::string german = "Grüße aus Köln, schöne Grüße";
  const std::string chinese =
      "今天我们讨论第三季度的销售计划。市场部门需要在下个月之前提交详细的报告，"
      "包括客户反馈、产品价格以及新的推广方案。请大家按时完成各自的工作。";
  // The two bytes in front are the byte order mark of UTF-16LE. The stored text is expected
  // without it and in UTF-8.
  write_file(dir_.path() / "utf16.txt", "\xFF\xFE" + encode_text(german, "UTF-16LE"));
  // Carries no mark, so the encoding has to be recognised from the bytes themselves.
  write_file(dir_.path() / "gb18030.txt", encode_text(chinese, "GB18030"));
  write_file(dir_.path() / "plain.txt", "notes about the garden");
  // The seed is fixed, and the standard defines this generator's sequence, so the noise is the
  // same on each run and platform.
  std::mt19937 random(7);
  std::string noise(64 * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(random() & 0xFF);
  write_file(dir_.path() / "noise.txt", noise);
  // Zero bytes are a second kind of binary start, quite unlike the noise. Neither file may appear
  // among the rows below.
  write_file(dir_.path() / "zeros.log", std::string(8192, '\0'));

  EXPECT_EQ(ok_text(build()), "Index build started in background");
  wait();
  auto conn = inspect(dir_.path() / ".sorvanta_vectors.db");
  // The slash is already part of this prefix, so the query skips its length plus 1 to reach the
  // file name.
  const std::string root = root_ + "/";
  EXPECT_EQ(column(conn,
                   "SELECT substr(file_path, length(?1) + 1) || ': ' || chunk_text FROM file_chunks "
                   "ORDER BY file_path",
                   root),
            (std::vector<std::string>{"gb18030.txt: " + chinese, "plain.txt: notes about the garden",
                                      "utf16.txt: " + german}));
}

}  // namespace
