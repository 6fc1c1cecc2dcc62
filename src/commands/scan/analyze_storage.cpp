/*
 * Sums file sizes and counts per kind and picks the largest files below a set of roots. The work
 * narrows in three stages: measure_files reduces a batch, analyze_one_root merges the batches of
 * one root, and analyze_roots merges the roots. Each stage adds up the sums apart from the list of
 * largest files, so cutting that list never changes the totals.
 */
#include "commands/scan/analyze_storage.h"

#include <algorithm>
#include <array>
#include <utility>

#include "commands/scan/list_files_by_kind.h"
#include "services/file_kinds.h"
#include "services/scan_filters.h"
#include "services/scan_pipeline.h"
#include "services/volumes.h"
#include "platform/file_ops.h"

namespace commands {
namespace fs = std::filesystem;
namespace {

// Length at which a growing list is sorted and cut back to kLargestFiles. From 20 to 32 there is
// room for 12 more entries per sort. It must stay above kLargestFiles: otherwise the cut would not
// shorten the list, and the `==` test in analyze_one_root would not match again.
constexpr std::size_t kCutAt = 32;

void sort_and_cut(std::vector<FileEntry>& list) {
  // Stable, so equal sizes keep the order in which they were added. An entry that is cut has 20
  // others at least as large before it, so cutting early loses nothing from the final list.
  std::stable_sort(list.begin(), list.end(), [](const FileEntry& a, const FileEntry& b) { return a.size > b.size; });
  if (list.size() > kLargestFiles) list.resize(kLargestFiles);
}

void add_total(KindTotal& total, const KindTotal& more) {
  total.size += more.size;
  total.count += more.count;
}

// One batch of files on a worker: the sums per kind and the batch's 20 largest files, largest
// first (equal sizes in walk order); only those become FileEntry records.
RootStorage measure_files(std::vector<PickedFile>&& files) {
  RootStorage part;
  // Indexes are sorted instead of the records, which stay in place; `i` still finds the path and
  // status afterwards.
  std::vector<std::size_t> order;
  order.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto size = static_cast<std::uint64_t>(files[i].status.st_size);
    add_total(part.totals[std::string(classify_kind(files[i].path.native(), false))], {size, 1});
    order.push_back(i);
  }
  const auto larger = [&](std::size_t a, std::size_t b) { return files[a].status.st_size > files[b].status.st_size; };
  std::stable_sort(order.begin(), order.end(), larger);
  if (order.size() > kLargestFiles) order.resize(kLargestFiles);
  for (const std::size_t i : order) {
    part.largest.push_back(
        file_entry_from_status(normalize_volume_path(files[i].path).native(), files[i].status, {.as_file = true}));
  }
  return part;
}

}  // namespace

std::string_view storage_label(std::string_view kind) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kLabels = {{
      {"image", "Image"},
      {"video", "Video"},
      {"audio", "Audio"},
      {"pdf", "PDF"},
      {"ofd", "OFD"},
      {"xps", "XPS"},
      {"word", "Word Document"},
      {"spreadsheet", "Spreadsheet"},
      {"presentation", "Presentation"},
      {"document", "Document"},
      {"text", "Text/Code"},
      {"archive", "Archive"},
      {"app", "Application"},
      {"log", "Log File"},
      {"database", "Database"},
      {"other", "Other"},
  }};
  // A kind without a row keeps its own category and sums in the analysis and merely shows the
  // label "Other", so a new kind id needs a row here.
  for (const auto& [id, label] : kLabels) {
    if (id == kind) return label;
  }
  return "Other";
}

RootStorage analyze_one_root(const std::string& root, std::uint64_t max_depth, platform::FileSystem& files) {
  const fs::path walk_root = normalize_volume_path(root);
  // Worked out once from the normalized root, then passed along for each item that the walk asks
  // about.
  const bool is_slash = walk_root == fs::path("/");
  RootStorage out;
  WalkSettings settings = scan_walk_settings(walk_root, max_depth);
  settings.file_paths = false;  // files are measured by folder and name; paths only for the largest
  stream_picked<RootStorage>(
      walk_root, settings,
      {.choose = {.accepts = [&](const WalkItem& item) { return data_volume_walk_accepts(item, is_slash); }},
       .step = measure_files,
       .receive =
           [&](RootStorage&& part) {
             for (const auto& [kind, t] : part.totals) add_total(out.totals[kind], t);
             for (auto& entry : part.largest) {
               out.largest.push_back(std::move(entry));
               // Checked after each single push, so the length cannot jump past kCutAt.
               if (out.largest.size() == kCutAt) sort_and_cut(out.largest);
             }
             return true;
           }},
      files);
  // Up to 31 entries may have gathered since the last cut, in batch order, so a final sort is
  // needed; fewer than two are in order already.
  if (out.largest.size() >= 2) sort_and_cut(out.largest);
  return out;
}

StorageAnalysis analyze_roots(const std::vector<std::string>& roots, std::uint64_t max_depth,
                              platform::FileSystem& files) {
  std::map<std::string, KindTotal> totals;
  std::vector<FileEntry> largest;
  bool just_sorted = false;
  for (const auto& root : roots) {
    RootStorage one = analyze_one_root(root, max_depth, files);
    for (const auto& [kind, t] : one.totals) add_total(totals[kind], t);
    largest.insert(largest.end(), one.largest.begin(), one.largest.end());
    // Tells whether the list is still sorted after the latest root. Roots with 20 and 5 files make
    // 25, below 32, so the sort after the loop cuts them to 20; with 20 and 20 the sort happens
    // here and the later one is skipped.
    just_sorted = largest.size() >= kCutAt;
    if (just_sorted) sort_and_cut(largest);
  }
  if (!just_sorted && largest.size() >= 2) sort_and_cut(largest);

  StorageAnalysis analysis;
  // The map runs in key order, so categories come sorted by kind id, "app" before "archive", and
  // not by size.
  for (const auto& [kind, t] : totals) {
    analysis.categories.push_back({kind, std::string(storage_label(kind)), t.size, t.count});
    analysis.total_analyzed += t.size;
  }
  analysis.largest_files = std::move(largest);
  return analysis;
}

error::AppResult<StorageAnalysis> analyze_storage(const std::optional<std::string>& root,
                                                  const std::optional<std::vector<std::string>>& roots,
                                                  std::optional<std::uint64_t> max_depth, platform::FileSystem& files) {
  const auto walk_roots = chosen_roots(root, roots);
  if (walk_roots.empty()) return error::err(error::AppError::Other("analyze_storage: no scan root specified"));
  return analyze_roots(walk_roots, max_depth.value_or(kStorageDefaultDepth), files);
}

}  // namespace commands
