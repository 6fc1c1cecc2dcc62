/*
 * Walks the chosen roots one after another and streams the files whose names classify as a wanted
 * kind. Names are tested during the walk, the step turns picked files into entries, and the
 * receiver adds those to a batch. The batch and the total outlive each root, so one payload can
 * mix entries of several roots. Cancelling ends the walk, yet entries already received are still
 * sent and counted.
 */
#include "commands/scan/list_files_by_kind.h"

#include <set>

#include "services/file_kinds.h"
#include "services/cancel.h"
#include "services/scan_events.h"
#include "services/scan_filters.h"
#include "services/scan_pipeline.h"
#include "services/volumes.h"
#include "platform/file_ops.h"

namespace commands {
namespace fs = std::filesystem;

std::vector<std::string> chosen_roots(const std::optional<std::string>& root,
                                      const std::optional<std::vector<std::string>>& roots) {
  if (roots && !roots->empty()) return *roots;
  if (root) return {*root};
  return {};
}

KindFilesSummary list_files_by_kind(std::optional<std::uint32_t> task_id, const std::optional<std::string>& root,
                                    const std::optional<std::vector<std::string>>& roots,
                                    const std::vector<std::string>& kinds, std::optional<std::uint64_t> max_depth,
                                    const EventSink& sink, platform::FileSystem& files) {
  const CancelFlag flag = flag_for(task_id);
  const auto walk_roots = chosen_roots(root, roots);
  // With no root to walk, a default summary is the answer and no event is emitted.
  if (walk_roots.empty()) return {};
  // Repeated kinds collapse here; an empty `kinds` matches no file rather than every file.
  const std::set<std::string, std::less<>> wanted(kinds.begin(), kinds.end());
  const std::uint64_t depth = max_depth.value_or(kKindDefaultDepth);

  common::Json batch = common::Json::array();
  std::uint64_t total = 0;
  auto flush = [&] {
    if (batch.empty()) return;
    sink.emit("kind-files-partial", partial_payload("task_id", task_id, "entries", std::move(batch)));
    // The old value was given away by the move, so the batch must become an empty array again
    // before the next entry.
    batch = common::Json::array();
  };

  for (const auto& each : walk_roots) {
    if (is_cancelled(flag)) break;
    const fs::path walk_root = normalize_volume_path(each);
    const bool is_slash = walk_root == fs::path("/");
    WalkSettings settings = scan_walk_settings(walk_root, depth);
    // Files of other kinds are passed over unseen: the kind needs only the name, which
    // normalising leaves as it is.
    const auto wanted_kind = [&](std::string_view name) { return wanted.contains(classify_kind(name, false)); };
    settings.wants_name = wanted_kind;
    stream_picked<std::vector<FileEntry>>(
        walk_root, settings,
        {.choose = {.stop = [&] { return is_cancelled(flag); },
                    .accepts = [&](const WalkItem& item) { return data_volume_walk_accepts(item, is_slash); },
                    .pick = [&](const WalkItem& item) { return wanted_kind(item.path.native()); }},
         .step =
             [](std::vector<PickedFile>&& picked) {
               std::vector<FileEntry> entries;
               entries.reserve(picked.size());
               // A regular file: `is_dir` false and its kind from its name as a file.
               for (const auto& file : picked)
                 entries.push_back(
                     file_entry_from_status(normalize_volume_path(file.path).native(), file.status, {.as_file = true}));
               return entries;
             },
         .receive =
             [&](std::vector<FileEntry>&& entries) {
               for (const auto& entry : entries) {
                 batch.push_back(entry_json(entry));
                 ++total;
                 // Checked after every single entry, so the size cannot jump past 100: 250 entries
                 // go out as 100, 100 and, by the last flush, 50.
                 if (batch.size() == 100) flush();
               }
               // Cancelling acts through `stop`, so entries that arrive here are kept.
               return true;
             }},
        files);
  }
  flush();
  return KindFilesSummary{total, is_cancelled(flag)};
}

}  // namespace commands
