/*
 * Runs the tree walk, the name search and the listing by kind over small temporary trees on the
 * real file system. The two searches stream their finds in partial events, which a capturing sink
 * records, and return a summary whose total is checked against the entries sent. Batches hold 100
 * entries. Cancelling is done from inside the sink, so it takes effect at a known event, and each
 * test that passes a task id uses its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "commands/scan/list_files_by_kind.h"
#include "commands/scan/search_files.h"
#include "services/scan_walk.h"
#include "commands/system/cancel_task.h"
#include "scan_support.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

// Collects the visited paths relative to the root, which itself appears as ".". A set drops the
// order and any repeated visit, so order needs a check of its own.
std::set<std::string> walked(const fs::path& root, std::size_t depth) {
  std::set<std::string> out;
  commands::WalkSettings settings;
  settings.max_depth = depth;
  commands::walk_tree(
      root, settings,
      [&](const commands::WalkItem& item) {
        out.insert(item.path.lexically_relative(root).generic_string());
        return commands::Visit::Continue;
      },
      platform::host_file_system());
  return out;
}

// Without a depth the search gets no limit from the caller; hidden entries are left out unless
// asked for.
commands::SearchOptions options(std::string pattern, bool hidden = false, std::optional<std::uint64_t> depth = {}) {
  return commands::SearchOptions{std::move(pattern), depth, hidden};
}

}  // namespace

TEST(ScanWalk, PreOrderWithDepthLimitAndLinksNotFollowed) {
  TempDir dir;
  write_file(dir.path() / "a/b/c.txt", "x");
  fs::create_directory_symlink(dir.path() / "a", dir.path() / "link");
  // The root has depth 0, so a limit of 0 visits the root and nothing below it.
  EXPECT_EQ(walked(dir.path(), 0), (std::set<std::string>{"."}));
  EXPECT_EQ(walked(dir.path(), 1), (std::set<std::string>{".", "a", "link"}));
  // The link is reported as an item, but no "link/b" appears even with depth to spare.
  EXPECT_EQ(walked(dir.path(), 5), (std::set<std::string>{".", "a", "a/b", "a/b/c.txt", "link"}));

  // Each folder here has a single child, so the expected order proves parent before child without
  // relying on how siblings are sorted.
  std::vector<std::string> order;
  commands::walk_tree(
      dir.path() / "a", {},
      [&](const commands::WalkItem& item) {
        order.push_back(item.path.filename().string());
        return commands::Visit::Continue;
      },
      platform::host_file_system());
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c.txt"}));
}

TEST(ScanWalk, MissingRootIsOneErrorItemAndPseudoMountsAreKnown) {
  int items = 0;
  bool error = false;
  // The visitor is called once, with the error flag set, rather than not at all; a caller can thus
  // tell a missing root from an empty one.
  commands::walk_tree(
      "/no/such/root/here", {},
      [&](const commands::WalkItem& item) {
        ++items;
        error = item.error;
        return commands::Visit::Continue;
      },
      platform::host_file_system());
  EXPECT_EQ(items, 1);
  EXPECT_TRUE(error);
  EXPECT_TRUE(commands::is_pseudo_mount_point("/proc", platform::host_file_system()));
  EXPECT_FALSE(commands::is_pseudo_mount_point("/usr", platform::host_file_system()));
}

TEST(SearchFiles, BatchesOf100And250Total) {
  TempDir dir;
  for (int i = 0; i < 250; ++i) write_file(dir.path() / ("match-" + std::to_string(i) + ".txt"), "");
  write_file(dir.path() / "other.txt", "");
  scantest::Captured events;
  // The pattern differs in case and has a leading asterisk, yet must find "match-0.txt", where
  // more text follows the match. The temporary folder is a candidate too, so its own name must not
  // contain "match" or the total would be 251.
  const auto summary = commands::search_files(700001, dir.path().string(), options("*MATCH"), std::nullopt,
                                              events.emitter(), platform::host_file_system());
  EXPECT_EQ(events.sizes("search-files-partial", "entries"), (std::vector<std::size_t>{100, 100, 50}));
  EXPECT_EQ(summary.total, 250u);
  EXPECT_FALSE(summary.cancelled);
  EXPECT_EQ(events.events.front().second.at("search_id"), 700001);
}

TEST(SearchFiles, CancelledSearchSendsNoShorterLastBatch) {
  TempDir dir;
  for (int i = 0; i < 250; ++i) write_file(dir.path() / ("m" + std::to_string(i)), "");
  scantest::Captured events;
  int seen = 0;
  const auto summary = commands::search_files(700002, dir.path().string(), options("m"), std::nullopt,
                                              events.emitter([&](const std::string&, const common::Json&) {
                                                // The sink has recorded the second event before this
                                                // runs, so both full batches are in the list when
                                                // the search is cancelled.
                                                if (++seen == 2) commands::cancel_task(700002);
                                              }),
                                              platform::host_file_system());
  EXPECT_EQ(events.sizes("search-files-partial", "entries"), (std::vector<std::size_t>{100, 100}));
  // The total counts what was sent: 200, although 250 files match.
  EXPECT_EQ(summary.total, 200u);
  EXPECT_TRUE(summary.cancelled);
}

TEST(SearchFiles, HiddenDepthAndUnicodeRules) {
  TempDir dir;
  write_file(dir.path() / ".git/match-in-git", "");
  write_file(dir.path() / "a/b/c/match-deep", "");
  write_file(dir.path() / "ÄRGER-match", "");
  struct Case {
    commands::SearchOptions opts;
    std::uint64_t total;
  };
  // Without hidden entries, match-deep and ÄRGER-match are found; the file in .git makes the
  // third. The folders a, b and c take depths 1 to 3, which leaves ÄRGER-match alone under a limit
  // of 3.
  const Case cases[] = {
      {options("match"), 2},            // the hidden folder's file is skipped
      {options("match", true), 3},      // ... unless hidden entries are searched
      {options("match", false, 3), 1},  // a/b/c/match-deep lies at depth 4
      {options("ärger"), 1},            // Unicode lower-casing
  };
  for (const auto& c : cases) {
    scantest::Captured events;
    const auto summary = commands::search_files({}, dir.path().string(), c.opts, std::nullopt, events.emitter(),
                                                platform::host_file_system());
    EXPECT_EQ(summary.total, c.total) << c.opts.pattern;
    // A search started without an id still sends the key, with null as its value.
    for (const auto& [name, payload] : events.events) EXPECT_TRUE(payload.at("search_id").is_null());
  }
  // The hidden rule covers the root as well: match-in-git has no leading dot, but nothing is found
  // when the search starts at .git itself.
  scantest::Captured none;
  EXPECT_EQ(commands::search_files({}, (dir.path() / ".git").string(), options("match"), std::nullopt, none.emitter(),
                                   platform::host_file_system())
                .total,
            0u);
}

// A root written with trailing separators names the same folder: it is a candidate itself, and
// every answer is the one the bare root gives.
TEST(SearchFiles, ARootWithTrailingSeparatorsFindsWhatTheBareRootFinds) {
  TempDir dir;
  write_file(dir.path() / "Photos/photo-1.jpg", "");
  write_file(dir.path() / "Photos/other.txt", "");
  const std::string bare = (dir.path() / "Photos").string();
  // Returns name and path of each entry sent, so that a doubled separator in a path would show as
  // a difference.
  const auto found = [](const std::string& root) {
    scantest::Captured events;
    commands::search_files({}, root, options("photo"), std::nullopt, events.emitter(), platform::host_file_system());
    std::set<std::pair<std::string, std::string>> out;
    for (const auto& [name, payload] : events.events) {
      for (const auto& e : payload.at("entries")) out.emplace(e.at("name"), e.at("path"));
    }
    return out;
  };
  // The pattern "photo" also matches the root's own name, "Photos", so the root is expected among
  // the finds, with its path in the bare form.
  const std::set<std::pair<std::string, std::string>> want = {{"Photos", bare}, {"photo-1.jpg", bare + "/photo-1.jpg"}};
  for (const std::string& root : {bare, bare + "/", bare + "//", bare + "/."}) EXPECT_EQ(found(root), want) << root;
}

// A root ending in ".." has no final name: it is no candidate itself, what lies below it is.
TEST(SearchFiles, ARootEndingInDotDotIsNoCandidate) {
  TempDir dir;
  write_file(dir.path() / "Photos/photo-1.jpg", "");
  // Joining paths does not resolve "..", so the string still ends in it.
  const std::string root = (dir.path() / "Photos/..").string();
  scantest::Captured events;
  // The empty pattern matches every name and hidden entries are included, so neither the pattern
  // nor the leading dot of ".." can be what keeps the root out.
  commands::search_files({}, root, options("", true), std::nullopt, events.emitter(), platform::host_file_system());
  std::set<std::pair<std::string, std::string>> found;
  for (const auto& [name, payload] : events.events) {
    for (const auto& e : payload.at("entries")) found.emplace(e.at("name"), e.at("path"));
  }
  // The paths keep the root as it was written, with ".." inside, and are not shortened.
  const std::set<std::pair<std::string, std::string>> want = {{"Photos", root + "/Photos"},
                                                              {"photo-1.jpg", root + "/Photos/photo-1.jpg"}};
  EXPECT_EQ(found, want);
}

TEST(ListFilesByKind, BatchesAcrossRootsAndKinds) {
  TempDir dir;
  // Files 0 to 114 go to x and 115 to 229 to y, 115 in each, and the upper-case extension must
  // still count as an image.
  for (int i = 0; i < 230; ++i) write_file(dir.path() / (i < 115 ? "x" : "y") / (std::to_string(i) + ".JPG"), "");
  write_file(dir.path() / "x/notes.txt", "");
  scantest::Captured events;
  const auto summary = commands::list_files_by_kind(
      700003, std::nullopt, std::vector<std::string>{(dir.path() / "x").string(), (dir.path() / "y").string()},
      {"image"}, std::nullopt, events.emitter(), platform::host_file_system());
  // Batches run on across roots: flushing at the end of each root would give 100, 15, 100, 15
  // instead.
  EXPECT_EQ(events.sizes("kind-files-partial", "entries"), (std::vector<std::size_t>{100, 100, 30}));
  EXPECT_EQ(summary.total, 230u);
  const auto first = events.events.front().second.at("entries").at(0);
  EXPECT_EQ(first.at("kind"), "image");
  std::vector<std::string> keys;
  for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

  // Two requests that must give nothing and send no event: the kind "folder", and a call with
  // neither a root nor a list of roots.
  scantest::Captured nothing;
  EXPECT_EQ(commands::list_files_by_kind({}, dir.path().string(), std::nullopt, {"folder"}, {}, nothing.emitter(),
                                         platform::host_file_system())
                .total,
            0u);
  EXPECT_EQ(commands::list_files_by_kind({}, std::nullopt, std::nullopt, {"image"}, {}, nothing.emitter(),
                                         platform::host_file_system())
                .total,
            0u);
  EXPECT_TRUE(nothing.events.empty());
}

TEST(ListFilesByKind, CancelledListingStillSendsWhatArrived) {
  TempDir dir;
  for (int i = 0; i < 300; ++i) write_file(dir.path() / (std::to_string(i) + ".png"), "");
  scantest::Captured events;
  const auto summary = commands::list_files_by_kind(
      700004, dir.path().string(), std::nullopt, {"image"}, std::nullopt,
      events.emitter([](const std::string&, const common::Json&) { commands::cancel_task(700004); }),
      platform::host_file_system());
  EXPECT_TRUE(summary.cancelled);
  const auto sizes = events.sizes("kind-files-partial", "entries");
  // Unlike the cancelled name search, a last batch below 100 is allowed here, so the sizes are
  // summed and compared with the total instead of being fixed.
  std::size_t sent = 0;
  for (auto s : sizes) sent += s;
  EXPECT_EQ(sent, summary.total);
  // The first batch was sent before the cancel, so 100 is the least; how many more follow is left
  // open.
  EXPECT_GE(summary.total, 100u);
}
