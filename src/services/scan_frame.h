// What the scans share beyond the walker: summaries, walk filters, the FileEntry of a walked
// path, event payloads with alphabetical keys, and the streaming pipeline (a walker thread
// that hands regular files to the oneTBB worker pool, results over a channel to the caller).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <tbb/task_group.h>

#include "services/cancel.h"
#include "services/file_entry.h"
#include "services/scan_channel.h"
#include "services/scan_walk.h"
#include "common/json.h"
#include "common/json_record.h"

namespace commands {

// The answer of `search_files`, `search_file_content` and `list_files_by_kind`.
struct ScanSummary {
  std::uint64_t total = 0;
  bool cancelled = false;
};
using SearchSummary = ScanSummary;
using ContentSearchSummary = ScanSummary;
using KindFilesSummary = ScanSummary;

// The flag registered under `task_id`, or none without an id (such a scan cannot be cancelled).
CancelFlag flag_for(std::optional<std::uint32_t> task_id);

// Search walk filter: rejects "/Volumes" when `reject_volumes` and "/System/Volumes/Data"
// when `reject_data_volume`; error items pass.
bool search_walk_accepts(const WalkItem& item, bool reject_volumes, bool reject_data_volume);
// Data-volume walk filter: rejects "/System/Volumes/Data" when `reject_data_volume`.
bool data_volume_walk_accepts(const WalkItem& item, bool reject_data_volume);

// Walker settings for a root: the depth limit, and kernel pseudo file systems left out when
// the root is the whole machine ("/").
WalkSettings scan_walk_settings(const std::filesystem::path& root, std::uint64_t max_depth);

// The final component of `path` as lossy UTF-8; empty when it has none.
std::string file_name_text(const std::filesystem::path& path);

// The FileEntry of `path` (already normalised) from its metadata with links followed;
// nothing when the metadata cannot be read.
std::optional<FileEntry> file_entry_at(const std::filesystem::path& path);

// Seconds since the epoch of a stat time; 0 before the epoch.
std::uint64_t whole_seconds(const struct timespec& t);

// A FileEntry as a JSON object with its keys in alphabetical order.
common::Json entry_json(const FileEntry& entry);
// {`<id_key>`: id or null, `<list_key>`: items}, keys alphabetical.
common::Json partial_payload(std::string_view id_key, std::optional<std::uint32_t> id, std::string_view list_key,
                             common::Json items);

// Runs `emit` and swallows its failure: a lost event never stops a scan.
void emit_quietly(const std::function<void(std::string_view, const common::Json&)>& emit, std::string_view event,
                  const common::Json& payload);

using Emit = std::function<void(std::string_view, const common::Json&)>;

// The streaming pipeline over one root. A walker thread walks `root` (stopping at the next
// entry once `stop()` is true), drops what `accepts` rejects, and runs `step(item, channel)` for
// each regular file on the oneTBB worker pool. The caller's thread receives every message and
// passes it to `receive`, until the channel closes or `receive` answers false; later messages
// are dropped. Returns when the walker thread and its workers are done.
template <class Msg>
void stream_root(const std::filesystem::path& root, const WalkSettings& settings,
                 const std::function<bool(const WalkItem&)>& accepts, const std::function<bool()>& stop,
                 const std::function<void(const WalkItem&, ScanChannel<Msg>&)>& step,
                 const std::function<bool(Msg&&)>& receive) {
  ScanChannel<Msg> channel;
  std::thread walker([&] {
    tbb::task_group workers;
    try {
      walk_tree(root, settings, [&](const WalkItem& item) {
        if (stop()) return Visit::Quit;
        if (item.error) return Visit::Continue;
        if (!accepts(item)) return Visit::Skip;
        if (item.is_regular()) workers.run([item, &channel, &step] { step(item, channel); });
        return Visit::Continue;
      });
    } catch (...) {
      // A walk that ends abnormally loses the rest of this root.
    }
    workers.wait();
    channel.close();
  });
  while (auto message = channel.receive()) {
    if (!receive(std::move(*message))) break;
  }
  channel.drop_receiver();
  walker.join();
}

}  // namespace commands

template <>
struct common::JsonRecord<commands::ScanSummary> {
  using R = commands::ScanSummary;
  static constexpr std::string_view name = "struct ScanSummary";
  static constexpr auto fields = std::tuple{required("total", &R::total), required("cancelled", &R::cancelled)};
};
