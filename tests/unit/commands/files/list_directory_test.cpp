/*
 * Checks folder listings and single-path information on real temporary folders: which entries are
 * hidden, how the rest are sorted and described, and what the errors say. The same listing is
 * available as entries, as JSON text and as a compact column form; the tests take the entries as
 * the reference and compare the other two with them. For the column form, entries_of_columns
 * rebuilds the entries first. The hiding rules are tested twice, through whole listings and
 * directly on is_system_protected_entry with names that need not exist on disk.
 */
#include "commands/files/get_file_info.h"
#include "commands/files/list_directory.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "commands/files/system_entries.h"
#include "common/json.h"
#include "common/text.h"
#include "support/entry_names.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using commands::FileEntry;
using testsupport::names_of;
using testsupport::write_file;

// The entries of a listing in columns, rebuilt as the page does; empty when its shape is not
// {"folder", "rows" (five values an entry), "kinds"}.
std::vector<FileEntry> entries_of_columns(const common::JsonText& text) {
  // A repeated key is refused rather than letting one value win, so the writer cannot emit a field
  // twice unnoticed.
  const auto parsed = common::parse_json(text.text, common::DuplicateKeys::Refuse);
  if (!parsed) return {};
  const common::Json& v = parsed.value();
  if (!v.is_object() || v.size() != 3 || !v.at("folder").is_string() || !v.at("rows").is_array() ||
      !v.at("kinds").is_array() || v.at("rows").size() % 5 != 0) {
    // With no entries returned, the comparison with a listing that has some fails, which is how a
    // wrong shape shows up in the tests.
    return {};
  }
  const auto folder = v.at("folder").get<std::string>();
  const common::Json& rows = v.at("rows");
  std::vector<FileEntry> out;
  // The rows are one flat array. Ten values are two entries, the second starting at index 5 with
  // name, folder flag, size, time and kind.
  for (std::size_t at = 0; at < rows.size(); at += 5) {
    FileEntry e;
    e.name = rows[at].get<std::string>();
    // Nothing is put between the two, so the folder text must already end in its separator.
    e.path = folder + e.name;
    e.is_dir = rows[at + 1].get<int>() == 1;
    e.size = rows[at + 2].get<std::uint64_t>();
    e.modified = rows[at + 3].get<std::uint64_t>();
    // The row holds an index into the kinds list, which lets entries of one kind share its text.
    // at() checks the index instead of reading past the end.
    e.kind = v.at("kinds").at(rows[at + 4].get<std::size_t>()).get<std::string>();
    out.push_back(std::move(e));
  }
  return out;
}

// The pointer leads into the vector passed in, so it is valid while that vector lives unchanged; a
// missing name gives null.
const FileEntry* find(const std::vector<FileEntry>& entries, std::string_view name) {
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; });
  return it == entries.end() ? nullptr : &*it;
}

TEST(ListDirectory, FoldersFirstThenLowerCasedNamesWithoutDotEntries) {
  testsupport::TempDir dir;
  write_file(dir.path() / "a.txt", "hello");
  write_file(dir.path() / "B", "");
  write_file(dir.path() / ".hidden", "");
  fs::create_directory(dir.path() / "Zeta");
  const auto listed = commands::list_directory_entries(dir.path().string(), platform::host_file_system());
  ASSERT_TRUE(listed) << listed.error().to_string();
  // The folder comes first although "Zeta" sorts last, and "a.txt" precedes "B" because the keys
  // are "a.txt" and "b"; by plain byte order the capital would come first.
  EXPECT_EQ(names_of(listed.value()), (std::vector<std::string>{"Zeta", "a.txt", "B"}));

  const FileEntry& a = listed.value()[1];
  EXPECT_EQ(a.path, (dir.path() / "a.txt").string());
  EXPECT_FALSE(a.is_dir);
  EXPECT_EQ(a.size, 5u);
  // The file was written during the test, so its exact time is unknown and a lower bound has to
  // do.
  EXPECT_GT(a.modified, 1600000000u);
  EXPECT_EQ(a.kind, "text");
  EXPECT_EQ(listed.value()[0].kind, "folder");
  EXPECT_TRUE(listed.value()[0].is_dir);
}

TEST(ListDirectory, FixtureTreeWithSystemEntriesLinksAndUndecodableNames) {
  testsupport::TempDir dir;
  const fs::path& d = dir.path();
  // Mixes names that are hidden in any parent, such as node_modules and dist, with bin and System,
  // which are hidden near the root but must stay visible here. "Build" checks that folder names
  // are matched with their case.
  for (const char* folder : {"Zeta", "node_modules", "build", "dist", "Build", "Library", "bin", "System", "venv"}) {
    fs::create_directory(d / folder);
  }
  // desktop.ini is hidden as a file, so a folder of that name must still be listed.
  fs::create_directories(d / "sub" / "desktop.ini");
  for (const char* file : {"a.txt", "Thumbs.DB", "desktop.ini", "com.apple.Finder.plist", "Icon\r", "Library"}) {
    if (!fs::exists(d / file)) write_file(d / file, "x");
  }
  write_file(d / "bad\xff.txt", "x");
  // The link has an archive's extension but leads to a folder, which tells a kind taken from the
  // name apart from one taken from the target.
  fs::create_directory_symlink(d / "Zeta", d / "link.zip");
  fs::create_symlink(d / "nowhere", d / "broken.txt");
  // "Library" exists as a folder, so the file of that name goes into "sub".
  write_file(d / "sub" / "Library", "x");

  const auto listed = commands::list_directory_entries(d.string(), platform::host_file_system());
  ASSERT_TRUE(listed) << listed.error().to_string();
  // Five folders, then four files. The byte that is not valid UTF-8 appears as U+FFFD, and the
  // link without a target is listed like any other file.
  EXPECT_EQ(names_of(listed.value()), (std::vector<std::string>{"bin", "Build", "sub", "System", "Zeta", "a.txt",
                                                                "bad\xEF\xBF\xBD.txt", "broken.txt", "link.zip"}));

  const FileEntry* link = find(listed.value(), "link.zip");
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(link->is_dir);  // a link is never a folder in a listing
  EXPECT_EQ(link->kind, "archive");
  const FileEntry* bad = find(listed.value(), "bad\xEF\xBF\xBD.txt");
  ASSERT_NE(bad, nullptr);
  // The replacement character is in the path as well as in the name, so this path no longer spells
  // the name on disk.
  EXPECT_EQ(bad->path, d.string() + "/bad\xEF\xBF\xBD.txt");
  EXPECT_EQ(bad->kind, "text");

  const auto sub = commands::list_directory_entries((d / "sub").string(), platform::host_file_system());
  ASSERT_TRUE(sub);
  // Here the types are swapped compared with the folder above: a folder named desktop.ini and a
  // file named Library, and neither is hidden.
  EXPECT_EQ(names_of(sub.value()), (std::vector<std::string>{"desktop.ini", "Library"}));

  const auto info = commands::get_file_info((d / "link.zip").string(), platform::host_file_system());
  ASSERT_TRUE(info);
  // get_file_info follows the link and describes the folder behind it, under the link's own name
  // and path, while the listing above describes the link itself.
  EXPECT_TRUE(info->is_dir);
  EXPECT_EQ(info->kind, "folder");
  EXPECT_EQ(info->name, "link.zip");
  EXPECT_EQ(info->path, (d / "link.zip").string());
}

// Names that lower to one key keep the folder's own order, in a folder large enough to be
// sorted in parallel: the reference is a stable sort of the order `readdir` gives.
TEST(ListDirectory, EqualKeysKeepTheFoldersOrder) {
  testsupport::TempDir dir;
  const fs::path& d = dir.path();
  // Makes 2800 files. Each of the 350 numbers has eight names with one lower-cased key: for 7,
  // four spellings of "ab7.txt" at i = 7 and the same four with ".TXT" at i = 357.
  for (int i = 0; i < 700; ++i) {
    const std::string n = std::to_string(i % 350);
    for (const char* stem : {"ab", "Ab", "aB", "AB"}) write_file(d / (stem + n + (i < 350 ? ".txt" : ".TXT")), "");
  }
  for (const char* name : {"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", "z", "Z", "ab", "a", "A"}) {
    write_file(d / name, "");
  }
  // The small folder puts folders and files under equal keys: the folder "Ab7" must come before
  // the files "ab7" and "AB7", whatever order the system returns them in.
  for (const char* folder : {"Ab7", "ab", "\xc3\x84rger", "\xc3\xa4rger"}) fs::create_directories(d / "dirs" / folder);
  for (const char* name : {"ab7", "AB7", "\xc3\xa4rger"}) write_file(d / "dirs" / name, "");

  for (const fs::path& folder : {d, d / "dirs"}) {
    struct Named {
      std::string name, key;
      bool is_dir;
    };
    std::vector<Named> expected;
    // directory_iterator gives the entries in readdir's order, which stays the same between the
    // two reads as long as the folder is not changed. No files may be written inside this loop.
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      expected.push_back({name, common::to_lower(name), e.is_directory()});
    }
    // Equal elements must keep their order for this to serve as a reference; std::sort would be
    // free to swap names with the same key.
    std::stable_sort(expected.begin(), expected.end(), [](const Named& a, const Named& b) {
      if (a.is_dir != b.is_dir) return a.is_dir;
      return a.key < b.key;
    });
    std::vector<std::string> names;
    for (const Named& e : expected) names.push_back(e.name);

    const auto listed = commands::list_directory_entries(folder.string(), platform::host_file_system());
    ASSERT_TRUE(listed) << listed.error().to_string();
    EXPECT_EQ(names_of(listed.value()), names) << folder;
    const auto columns = commands::list_directory_columns(folder.string(), platform::host_file_system());
    ASSERT_TRUE(columns);
    // The column form must carry that same order, not just the same set of entries.
    EXPECT_EQ(entries_of_columns(columns.value()), listed.value()) << folder;
  }
}

TEST(ListDirectory, ErrorsNameThePathOrTheSystemReason) {
  testsupport::TempDir dir;
  const std::string missing = (dir.path() / "missing").string();
  auto r = commands::list_directory_entries(missing, platform::host_file_system());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "Not found: " + missing);

  write_file(dir.path() / "file.txt", "x");
  r = commands::list_directory_entries((dir.path() / "file.txt").string(), platform::host_file_system());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "IO error: Not a directory");

  // A system call reads a path up to the first NUL, so this one would open the existing folder. It
  // has to be refused instead, and the message keeps the whole text.
  const std::string with_nul = dir.path().string() + std::string(1, '\0');
  r = commands::list_directory_entries(with_nul, platform::host_file_system());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "Not found: " + with_nul);

  r = commands::list_directory_entries("/System/Volumes/Data/Volumes/NoSuchVolume", platform::host_file_system());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "Not found: /System/Volumes/Data/Volumes/NoSuchVolume");

  // The system needs the middle folder to exist before it can step back out. Resolving ".." as
  // text would yield the temporary folder and list it.
  r = commands::list_directory_entries(dir.path().string() + "/empty-but-absent/..", platform::host_file_system());
  ASSERT_FALSE(r);
}

TEST(ListDirectory, EmptyFolderAndTrailingSeparator) {
  testsupport::TempDir dir;
  auto r = commands::list_directory_entries(dir.path().string(), platform::host_file_system());
  ASSERT_TRUE(r);
  // An empty folder is a success with no entries, unlike a missing one.
  EXPECT_TRUE(r->empty());
  write_file(dir.path() / "x.md", "");
  r = commands::list_directory_entries(dir.path().string() + "/", platform::host_file_system());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  // The given path already ends in a separator, so joining the name must not add a second one.
  EXPECT_EQ(r.value()[0].path, dir.path().string() + "/x.md");
}

TEST(ListDirectory, RootAndUsrLocalHideTheirSystemFolders) {
  const auto root = commands::list_directory_entries("/", platform::host_file_system());
  ASSERT_TRUE(root);
  for (const auto& e : root.value()) {
    // The type is part of the condition because a link with one of these names counts as a file
    // and may be listed.
    EXPECT_FALSE(e.is_dir && (e.name == "usr" || e.name == "etc" || e.name == "var" || e.name == "proc")) << e.name;
  }
  // Depends on the machine: the check runs if the folder exists and is a real one, since a link
  // named bin would not fall under the folder rule.
  if (fs::is_directory("/usr/local/bin") && !fs::is_symlink("/usr/local/bin")) {
    const auto local = commands::list_directory_entries("/usr/local", platform::host_file_system());
    ASSERT_TRUE(local);
    EXPECT_EQ(find(local.value(), "bin"), nullptr);
  }
}

TEST(ListDirectory, AFolderOfSeveralBatchesListsEachEntryOnceWithItsOwnSize) {
  testsupport::TempDir dir;
  constexpr int kCount = 9000;
  // The size follows from the number in the name, so n10 has 10 % 7 = 3 bytes. If batches were
  // joined wrongly, a size would end up beside another file's name.
  for (int i = 0; i < kCount; ++i) write_file(dir.path() / ("n" + std::to_string(i)), std::string(i % 7, 'x'));
  const auto listed = commands::list_directory_entries(dir.path().string(), platform::host_file_system());
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed.value().size(), static_cast<std::size_t>(kCount));
  std::vector<std::string> expected;
  for (int i = 0; i < kCount; ++i) expected.push_back("n" + std::to_string(i));
  // Plain byte order is enough here because the names are lower-case ASCII already; it puts "n10"
  // before "n2".
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_of(listed.value()), expected);
  for (const FileEntry& e : listed.value()) EXPECT_EQ(e.size, std::stoul(e.name.substr(1)) % 7) << e.name;
}

// The answer text is the listing's JSON, byte for byte, written into a buffer of its exact
// length (beyond the short texts a string holds in place): no room left, no copy as it grows.
TEST(ListDirectory, AnswerIsTheEntriesJsonInABufferOfItsLength) {
  testsupport::TempDir dir;
  const fs::path& d = dir.path();
  // Quotes, backslashes and tabs must be escaped in JSON, capitals and accents affect the sort
  // key, and \xff must be replaced. One literal is split after \x9f because the "e" that follows
  // is a hex digit and would be read as part of the escape.
  for (const char* name : {"quote\"d", "back\\slash", "tab\tname", "\xc3\x89t\xc3\xa9.TXT",
                           "stra\xc3\x9f"
                           "e.md",
                           "\xe6\x96\x87\xe4\xbb\xb6.pdf", "bad\xff.txt", "Thumbs.db", ".hidden", "plain.rs"}) {
    write_file(d / "mixed" / name, "12345");
  }
  fs::create_directories(d / "mixed" / "\xc3\x84rger");
  fs::create_directories(d / "mixed" / "node_modules");
  fs::create_directories(d / "empty");
  // 7 and 3001 have no common factor, so i * 7 % 3001 gives 3000 different numbers, created out of
  // order: 0, 7, 14 and so on, wrapping at i = 429 to 2.
  for (int i = 0; i < 3000; ++i) write_file(d / "many" / ("Entry number " + std::to_string(i * 7 % 3001) + ".log"), "");
  // exact is false for the empty folder, whose text is short enough for the string's built-in
  // buffer with capacity to spare, and for the absent one, which has no text.
  const struct {
    const char* what;
    std::string path;
    bool exact;
  } cases[] = {
      {"names to escape, to lower-case and to replace", (d / "mixed").string(), true},
      {"a trailing separator", (d / "mixed").string() + "/", true},
      {"an empty folder", (d / "empty").string(), false},
      {"many entries", (d / "many").string(), true},
      {"the root", "/", true},
      {"nothing there", (d / "absent").string(), false},
  };
  for (const auto& c : cases) {
    const auto listed = commands::list_directory_entries(c.path, platform::host_file_system());
    const auto text = commands::list_directory(c.path, platform::host_file_system());
    // Both forms must succeed or fail together; the first failure would otherwise be read as a
    // value below.
    ASSERT_EQ(listed.ok(), text.ok()) << c.what;
    if (!listed) {
      EXPECT_EQ(text.error().to_string(), listed.error().to_string()) << c.what;
      continue;
    }
    EXPECT_EQ(text.value(), common::to_json_text(listed.value())) << c.what;
    const std::size_t size = text.value().text.size();
    // The text holds no room beyond its bytes.
    if (c.exact) {
      // Equal capacity and size mean that the length was known before writing: a string that grows
      // by appending usually ends with room left over.
      EXPECT_EQ(text.value().text.capacity(), size) << c.what;
    }

    // The same entries in columns: each path the folder's text and the name.
    const auto columns = commands::list_directory_columns(c.path, platform::host_file_system());
    ASSERT_TRUE(columns) << c.what;
    EXPECT_EQ(entries_of_columns(columns.value()), listed.value()) << c.what << ": " << columns.value().text;
  }
  // The loop leaves the absent folder before it gets to the column form, so that error is checked
  // here.
  const auto absent = commands::list_directory_columns((d / "absent").string(), platform::host_file_system());
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().to_string(), "Not found: " + (d / "absent").string());
}

TEST(GetFileInfo, DescribesThePathAsGiven) {
  testsupport::TempDir dir;
  write_file(dir.path() / ".env", "A=1");
  auto info = commands::get_file_info((dir.path() / ".env").string(), platform::host_file_system());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->name, ".env");  // dot names are not filtered here
  EXPECT_EQ(info->size, 3u);
  EXPECT_EQ(info->kind, "other");

  info = commands::get_file_info("/", platform::host_file_system());
  ASSERT_TRUE(info);
  // The root has no last component, so its name is empty while its path and kind are still filled
  // in.
  EXPECT_EQ(info->name, "");
  EXPECT_EQ(info->path, "/");
  EXPECT_EQ(info->kind, "folder");

  info = commands::get_file_info((dir.path() / "missing").string(), platform::host_file_system());
  ASSERT_FALSE(info);
  // Worded differently from the listing, which answers "Not found:" and the path; here the
  // system's reason is passed on.
  EXPECT_EQ(info.error().to_string(), "IO error: No such file or directory");
}

// parent is the path of the folder that holds the entry, and hidden is the expected answer.
struct ProtectedCase {
  std::string_view name;
  bool is_dir;
  std::string_view parent;
  bool hidden;
};

TEST(IsSystemProtectedEntry, RulesForFoldersAndFiles) {
  // Some folder names are hidden at the root or below /usr and /System, others in every parent
  // tried. Parents match by component and without regard to case: "/USR/Local/share" counts as
  // below /usr, "/usrx" does not. Folder names keep their case, so "Build" is shown and "build" is
  // not, while file names ignore it, as "Thumbs.DB" shows. A name hidden for one type can be
  // visible for the other, as desktop.ini and Library are.
  const ProtectedCase cases[] = {
      {"bin", true, "/", true},
      {"usr", true, "/", true},
      {"sbin", true, "/", true},
      {"home", true, "/", true},
      {"System", true, "/", true},
      {"Library", true, "/", true},
      {"private", true, "/", true},
      {"Volumes", true, "/", true},
      {"Applications", true, "/", true},
      {"cores", true, "/", true},
      {"opt", true, "/", true},
      {"etc", false, "/", false},  // a link named etc is a file here
      {"tmp", false, "/", false},
      {"bin", true, "/usr/local", true},
      {"lib", true, "/usr/local", true},
      {"bin", true, "/USR/Local/share", true},
      {"bin", true, "/System/Volumes", true},
      {"bin", true, "/usrx", false},
      {"bin", true, "/home/ann", false},
      {"System", true, "/home/ann", false},
      {"cores", true, "/home", false},
      {"Library", true, "/home/ann", true},
      {"Saved Application State", true, "/x", true},
      {"Lost+Dir", true, "/x", true},
      {"node_modules", true, "/p", true},
      {"build", true, "/p", true},
      {"dist", true, "/p", true},
      {"Build", true, "/p", false},
      {"Thumbs.DB", false, "/p", true},
      {"desktop.ini", false, "/p", true},
      {"desktop.ini", true, "/p", false},
      {"com.apple.Finder.plist", false, "/p", true},
      {"Icon\r", false, "/p", true},
      {"Icon", false, "/p", false},
      {"mach_kernel.bak", false, "/p", true},
      {"Boot.EFI", false, "/p", true},
      {"NTUSER.DAT.LOG", false, "/p", true},
      {"pagefile.sys.old", false, "/p", false},
      {"Library", false, "/p", false},
      {"node_modules", false, "/p", false},
  };
  for (const auto& c : cases) {
    // The function is given the name, type and parent as values, so macOS and Windows names can be
    // checked without creating them.
    EXPECT_EQ(commands::is_system_protected_entry(c.name, c.is_dir, c.parent), c.hidden)
        << c.name << " dir=" << c.is_dir << " in " << c.parent;
  }
}

}  // namespace
