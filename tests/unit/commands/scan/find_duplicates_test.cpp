// Files of one size that differ only in one place, against copies and links; the partial
// event's text against the tree it was once built as.
#include "commands/scan/find_duplicates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "common/text.h"
#include "scan_support.h"
#include "services/scan_events.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

// The groups as sets of file names, each with its digest, from the events.
std::map<std::string, std::set<std::string>> named_groups(scantest::Captured& events) {
  // Keyed by digest, so a digest met in two events adds to one entry. Files are kept by bare name
  // without their folder, so two of the same name would collapse into one; the test trees
  // therefore use distinct names.
  std::map<std::string, std::set<std::string>> out;
  // The list is read without taking the mutex of the captured events, so call this after the scan
  // has returned.
  for (const auto& [name, payload] : events.events) {
    if (name != "duplicates-partial") continue;
    for (const auto& g : payload.at("groups")) {
      auto& files = out[g.at("hash").get<std::string>()];
      for (const auto& f : g.at("files")) files.insert(f.at("name").get<std::string>());
    }
  }
  return out;
}

// A group as a JSON tree, keys alphabetical: how the event was built before it was written
// as text.
common::Json group_tree(const commands::DuplicateGroup& group) {
  common::Json files = common::Json::array();
  for (const auto& f : group.files) {
    common::Json j = common::Json::object();
    j["modified"] = f.modified;
    j["name"] = f.name;
    j["path"] = f.path;
    files.push_back(std::move(j));
  }
  common::Json j = common::Json::object();
  j["files"] = std::move(files);
  j["hash"] = group.hash;
  j["size"] = group.size;
  return j;
}

// Works on its own copy of the text and keeps its length. XOR with a value other than zero changes
// the byte whatever it was, and the same arguments give the same result, so two calls make two
// true copies. `at` must be below the text's size.
std::string changed_at(std::string text, std::size_t at) {
  text[at] = static_cast<char>(text[at] ^ 0x5a);
  return text;
}

}  // namespace

// Each case writes two contents of equal size, twice each, plus a hard link, and expects exactly
// two groups of two. A search that compared too little of the files would merge them into one
// group.
TEST(FindDuplicates, TellsApartFilesOfOneSizeWhereverTheyDiffer) {
  std::string base(64 * 1024, '\0');
  // The step 7 shares no factor with 26, so the text runs through all 26 letters before it
  // repeats: a, h, o, v, c and so on.
  for (std::size_t i = 0; i < base.size(); ++i) base[i] = static_cast<char>('a' + i * 7 % 26);
  struct Case {
    std::string label;
    std::size_t size;        // the first bytes of `base`
    std::size_t differs_at;  // the one byte the other file changes
  };
  // The offsets sit at the edges of a 4096-byte sample at either end. Offset 4096 is the first
  // byte after the head, and 65536 - 4097 = 61439 is the last one before the tail. In 8193 bytes
  // the samples cover 0 to 4095 and 4097 to 8192, so byte 4096 is the one byte in neither.
  const Case cases[] = {
      {"head", base.size(), 0},
      {"tail", base.size(), base.size() - 1},
      {"middle", base.size(), base.size() / 2},
      {"just past the head sample", base.size(), 4096},
      {"just before the tail sample", base.size(), base.size() - 4097},
      {"small file", 5000, 2500},
      {"one byte over two samples", 8193, 4096},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string text = base.substr(0, c.size);
    write_file(dir.path() / "a.jpg", text);
    write_file(dir.path() / "b.jpg", changed_at(text, c.differs_at));
    write_file(dir.path() / "copy-of-a.jpg", text);
    write_file(dir.path() / "sub/other-copy-of-b.jpg", changed_at(text, c.differs_at));
    // A fifth path to four files: counted as a copy, it would make the first group three strong.
    fs::create_hard_link(dir.path() / "a.jpg", dir.path() / "link-to-a.jpg");

    scantest::Captured events;
    const auto summary = commands::find_duplicates(std::nullopt, dir.path().string(), events.emitter(),
                                                   platform::host_file_system());
    EXPECT_EQ(summary.total_groups, 2u) << c.label;
    std::set<std::string> of_a, of_b;
    // The group holding b.jpg goes to one set and any other group to the other. Had both contents
    // been merged, of_a would stay empty and the checks below would fail.
    for (const auto& [hash, names] : named_groups(events)) {
      EXPECT_EQ(hash.size(), 64u) << c.label;
      (names.count("b.jpg") ? of_b : of_a) = names;
    }
    EXPECT_EQ(of_b, (std::set<std::string>{"b.jpg", "other-copy-of-b.jpg"})) << c.label;
    // The link reaches the same file as a.jpg: whichever of the two paths the walk meets first stands for it.
    EXPECT_EQ(of_a.size(), 2u) << c.label;
    // The other member may be a.jpg or link-to-a.jpg, so just the real copy is checked by name.
    EXPECT_TRUE(of_a.count("copy-of-a.jpg")) << c.label;
  }
}

TEST(FindDuplicates, ProgressCountsEveryCandidateTakenUp) {
  TempDir dir;
  const std::string big(20000, 'x');
  // The last digit decides the content: 70 files of 20001 bytes form ten groups of seven, equal up
  // to their final byte.
  for (int i = 0; i < 70; ++i) write_file(dir.path() / (std::to_string(i) + ".png"), big + std::to_string(i % 10));
  // Three equal files of 4 bytes make the eleventh group and bring the candidates to 70 + 3 = 73.
  for (int i = 0; i < 3; ++i) write_file(dir.path() / ("s" + std::to_string(i) + ".png"), "tiny");
  scantest::Captured events;
  const auto summary = commands::find_duplicates(std::nullopt, dir.path().string(), events.emitter(),
                                                 platform::host_file_system());
  EXPECT_EQ(summary.total_groups, 11u);
  std::vector<std::uint64_t> hash_progress;
  for (const auto& [name, payload] : events.events) {
    if (name == "duplicates-progress" && payload.at("phase") == "hash") {
      EXPECT_EQ(payload.at("candidates_total"), 73u);
      hash_progress.push_back(payload.at("scanned").get<std::uint64_t>());
    }
  }
  // Sorting keeps the check independent of the order in which the reports arrive. Two reports of 0
  // and one of 64 are expected, and none for the full 73.
  std::sort(hash_progress.begin(), hash_progress.end());
  EXPECT_EQ(hash_progress, (std::vector<std::uint64_t>{0, 0, 64}));
}

TEST(DuplicatesPartial, TheEventTextIsTheTextOfTheTree) {
  const std::string hash(64, 'a');
  // Builds a group of two files, the second with " 2" after its name and a time one second later.
  // The paths are mere text and no file is touched, so a folder of "/" may give "//a.txt".
  const auto pair_of = [&](std::string name, std::string folder, double modified) {
    return commands::DuplicateGroup{
        4096, hash, {{name, folder + "/" + name, modified}, {name + " 2", folder + "/" + name + " 2", modified + 1}}};
  };
  struct Case {
    const char* what;
    std::optional<std::uint32_t> task_id;
    std::vector<commands::DuplicateGroup> groups;
  };
  // The awkward bytes cover both sides of an edge: 0x1f is the last control byte JSON must escape,
  // while 0x7f needs no escape. The invalid UTF-8 has stray bytes, a sequence cut short, an
  // encoded surrogate and a code point above U+10FFFF. The times range from 1e-9 to 1e21 to vary
  // how a double is printed.
  const Case cases[] = {
      {"plain names", 7, {pair_of("a.txt", "/home/me", 1765939200.0)}},
      {"no task id", std::nullopt, {pair_of("a.txt", "/home/me", 0.0)}},
      {"the largest task id", 4294967295u, {pair_of("a.txt", "/", 1.5)}},
      {"quotes and backslashes", 1, {pair_of("say \"hi\" \\ back\\slash.txt", "/d\\e\"f", 1765939200.123456789)}},
      {"control bytes", 2, {pair_of("tab\tnew\nline\r\b\f\x01\x1f\x7f.txt", "/ctl\x02", 1e-9)}},
      {"invalid UTF-8", 3, {pair_of("bad\xff\xfe cut\xe2\x82.txt", "/x\xc3/\xed\xa0\x80\xf4\x90\x80\x80", 2.25)}},
      {"non-ASCII", 4, {pair_of("\xe5\x9b\xbe \xc3\xa9 \xf0\x9f\x98\x80 \xe2\x80\xa8.jpg", "/\xd0\xb4", 1700000000.5)}},
      {"several groups",
       5,
       {pair_of("a.txt", "/one", 1.0), pair_of("b.txt", "/two", 2.0), pair_of("c.txt", "/three", 3.0)}},
      {"a group of size 0",
       6,
       {commands::DuplicateGroup{0, hash, {{"", "/", 0.0}, {"x.md", "/x.md", 0.0}, {"y.md", "/y.md", 1e21}}}}},
  };
  // One batch serves all the cases, so take() has to leave it empty: a group left behind would
  // show up in the next case's text.
  commands::DuplicatesBatch batch;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    common::Json trees = common::Json::array();
    for (const auto& group : c.groups) trees.push_back(group_tree(group));
    const std::string want = common::dump_json(commands::partial_payload("task_id", c.task_id, "groups", trees));
    for (const auto& group : c.groups) batch.add(common::to_json_text(group));
    EXPECT_EQ(batch.take(c.task_id).text, want);
  }
}

// Through the scan itself: each event's text is what its own tree dumps to, and the names and
// paths in it are the files' with invalid UTF-8 replaced.
TEST(DuplicatesPartial, TheScanWritesNamesAsTheTreeDid) {
  TempDir dir;
  const std::vector<std::string> names = {"say \"hi\".txt", "back\\slash.txt", "ctl\x01\x1f.txt", "bad\xff\xfe.txt",
                                          "\xe5\x9b\xbe.txt"};
  // Equal content puts all five files in one group, hence the single partial event expected below.
  for (const auto& name : names) write_file(dir.path() / name, "same");
  testsupport::RecordingSink sink;
  commands::find_duplicates(std::nullopt, dir.path().string(), sink, platform::host_file_system());
  std::vector<std::string> texts;
  for (const auto& [event, text] : sink.texts()) {
    if (event == "duplicates-partial") texts.push_back(text);
  }
  ASSERT_EQ(texts.size(), 1u);
  const auto tree = common::parse_json(texts[0], common::DuplicateKeys::Keep);
  ASSERT_TRUE(tree) << tree.error();
  // Parsing the text and dumping it again must give the same bytes, which pins key order, escapes
  // and number format at once.
  EXPECT_EQ(common::dump_json(tree.value()), texts[0]);
  std::set<std::string> got, want;
  for (const auto& f : tree.value().at("groups").at(0).at("files")) {
    got.insert(f.at("name").get<std::string>());
    // The path is rebuilt from the name as sent, with replacements already made, which works
    // because the files lie directly in the temporary folder.
    EXPECT_EQ(f.at("path").get<std::string>(), (dir.path() / f.at("name").get<std::string>()).string());
  }
  for (const auto& name : names) want.insert(common::lossy_utf8(name));
  EXPECT_EQ(got, want);
}
