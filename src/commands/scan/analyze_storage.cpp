#include "commands/scan/analyze_storage.h"

#include <algorithm>
#include <array>
#include <utility>

#include "commands/scan/list_files_by_kind.h"
#include "services/file_kinds.h"
#include "services/scan_frame.h"
#include "services/volumes.h"

namespace commands {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kCutAt = 32;

void sort_and_cut(std::vector<FileEntry>& list) {
  std::stable_sort(list.begin(), list.end(), [](const FileEntry& a, const FileEntry& b) { return a.size > b.size; });
  if (list.size() > kLargestFiles) list.resize(kLargestFiles);
}

}  // namespace

std::string_view storage_label(std::string_view kind) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kLabels = {{
      {"image", "Image"},           {"video", "Video"},
      {"audio", "Audio"},           {"pdf", "PDF"},
      {"ofd", "OFD"},               {"xps", "XPS"},
      {"word", "Word Document"},    {"spreadsheet", "Spreadsheet"},
      {"presentation", "Presentation"}, {"document", "Document"},
      {"text", "Text/Code"},        {"archive", "Archive"},
      {"app", "Application"},       {"log", "Log File"},
      {"database", "Database"},     {"other", "Other"},
  }};
  for (const auto& [id, label] : kLabels) {
    if (id == kind) return label;
  }
  return "Other";
}

RootStorage analyze_one_root(const std::string& root, std::uint64_t max_depth) {
  const fs::path walk_root = normalize_volume_path(root);
  const bool is_slash = walk_root == fs::path("/");
  std::vector<FileEntry> records;
  stream_root<FileEntry>(
      walk_root, scan_walk_settings(walk_root, max_depth),
      [&](const WalkItem& item) { return data_volume_walk_accepts(item, is_slash); }, [] { return false; },
      [](const WalkItem& item, ScanChannel<FileEntry>& out) {
        const fs::path path = normalize_volume_path(item.path);
        auto entry = file_entry_at(path);
        if (!entry) return;
        entry->is_dir = false;
        entry->kind = std::string(classify_kind(path.string(), false));
        out.send(std::move(*entry));
      },
      [&](FileEntry&& entry) {
        records.push_back(std::move(entry));
        return true;
      });

  RootStorage out;
  for (auto& record : records) {
    auto& total = out.totals[record.kind];
    total.size += record.size;
    total.count += 1;
    out.largest.push_back(std::move(record));
    if (out.largest.size() == kCutAt) sort_and_cut(out.largest);
  }
  if (out.largest.size() >= 2) sort_and_cut(out.largest);
  return out;
}

StorageAnalysis analyze_roots(const std::vector<std::string>& roots, std::uint64_t max_depth) {
  std::map<std::string, KindTotal> totals;
  std::vector<FileEntry> largest;
  bool just_sorted = false;
  for (const auto& root : roots) {
    RootStorage one = analyze_one_root(root, max_depth);
    for (const auto& [kind, t] : one.totals) {
      auto& total = totals[kind];
      total.size += t.size;
      total.count += t.count;
    }
    largest.insert(largest.end(), one.largest.begin(), one.largest.end());
    just_sorted = largest.size() >= kCutAt;
    if (just_sorted) sort_and_cut(largest);
  }
  if (!just_sorted && largest.size() >= 2) sort_and_cut(largest);

  StorageAnalysis analysis;
  for (const auto& [kind, t] : totals) {
    analysis.categories.push_back({kind, std::string(storage_label(kind)), t.size, t.count});
    analysis.total_analyzed += t.size;
  }
  analysis.largest_files = std::move(largest);
  return analysis;
}

error::AppResult<StorageAnalysis> analyze_storage(const std::optional<std::string>& root,
                                                  const std::optional<std::vector<std::string>>& roots,
                                                  std::optional<std::uint64_t> max_depth) {
  const auto walk_roots = chosen_roots(root, roots);
  if (walk_roots.empty()) return error::err(error::AppError::Other("analyze_storage: no scan root specified"));
  return analyze_roots(walk_roots, max_depth.value_or(kStorageDefaultDepth));
}

}  // namespace commands
