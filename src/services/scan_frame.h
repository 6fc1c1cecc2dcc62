// What the scans share beyond the walker: summaries, walk filters, event payloads with
// alphabetical keys, and the streaming pipeline (a walker thread that hands regular files to
// the oneTBB worker pool, results over a channel to the caller).
#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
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
#include "common/json_write.h"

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

// A FileEntry as a JSON object with its keys in alphabetical order.
common::Json entry_json(const FileEntry& entry);
// {`<id_key>`: id or null, `<list_key>`: items}, keys alphabetical.
common::Json partial_payload(std::string_view id_key, std::optional<std::uint32_t> id, std::string_view list_key,
                             common::Json items);

// Where a scan's events go. A payload is a JSON tree, or JSON text already written (a large
// one, which then never exists as a tree). An emitter made from a tree callback alone reads
// text payloads back into trees.
class Emit {
 public:
  using Tree = std::function<void(std::string_view, const common::Json&)>;
  using Text = std::function<void(std::string_view, const common::JsonText&)>;

  Emit() = default;
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, Emit> &&
           std::is_invocable_v<F&, std::string_view, const common::Json&>) Emit(F tree)
      : tree_(std::move(tree)) {}  // NOLINT(google-explicit-constructor): a callback is an emitter
  Emit(Tree tree, Text text) : tree_(std::move(tree)), text_(std::move(text)) {}

  explicit operator bool() const { return static_cast<bool>(tree_); }
  void operator()(std::string_view event, const common::Json& payload) const { tree_(event, payload); }
  void operator()(std::string_view event, const common::JsonText& payload) const;

 private:
  Tree tree_;
  Text text_;
};

// Runs `emit` and swallows its failure: a lost event never stops a scan.
void emit_quietly(const Emit& emit, std::string_view event, const common::Json& payload);
void emit_quietly(const Emit& emit, std::string_view event, const common::JsonText& payload);

// Runs `walk` on a walker thread of its own, handing work to the oneTBB worker pool through
// `workers` and results to `channel`; the channel closes once the walk and its workers are
// done (a walk that ends abnormally loses the rest of its root). The caller's thread passes
// every message to `receive` until the channel closes or `receive` answers false; later
// messages are dropped. Returns when the walker thread and its workers are done.
template <class Msg>
void walk_and_receive(const std::function<void(tbb::task_group& workers, ScanChannel<Msg>& channel)>& walk,
                      const std::function<bool(Msg&&)>& receive) {
  ScanChannel<Msg> channel;
  std::thread walker([&] {
    tbb::task_group workers;
    try {
      walk(workers, channel);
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

// A regular file that the walk picked, with its metadata (links followed).
struct PickedFile {
  std::filesystem::path path;
  struct stat status {};
};

// How many picked files of one folder go to a worker as one task, and back as one message.
inline constexpr std::size_t kPickedBatch = 256;

// Picked files of one folder, or the root alone (which has no folder), to be read on a worker.
struct PickedBatch {
  std::shared_ptr<const platform::OpenFolder> folder;
  std::vector<std::size_t> entries;  // indexes into folder->entries
  std::optional<std::filesystem::path> root;

  bool empty() const { return entries.empty() && !root; }
  // Adds a walked item of this batch's folder (the first one sets it).
  void add(const WalkItem& item);
  // The files with their paths and metadata (links followed, relative to the folder); files
  // whose metadata cannot be read are left out.
  std::vector<PickedFile> read(platform::FileSystem& files) const;
};

// The batches on the pool, which hold their folders open, for a walk that must wait until one
// of them lets go (`WalkSettings::await_holders`). Safe from any thread.
class BatchesInFlight {
 public:
  // A batch goes to the pool.
  void started();
  // A batch is done and has let go of its folder.
  void finished();
  // Returns once a batch has finished since the call, at once when none is in flight. When the
  // pool has no workers, or none finishes a batch for a while, runs them on this thread
  // (`workers.wait()`).
  void await_one(tbb::task_group& workers);

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  std::size_t running_ = 0;
  std::uint64_t finished_ = 0;
};

// The streaming pipeline in batches of one folder's files. A walker thread walks `root` through
// `files` (stopping at the next entry once `stop()` is true), drops what `accepts` rejects, and
// asks `pick` about each regular file on the walker thread (by its name: nothing is read for it).
// Batches of up to `batch_size` picked files of one folder go to the oneTBB worker pool, where
// `step(batch, channel)` runs; the batch holds its folder open until `step` returns or resets
// `batch.folder`. Messages reach `receive` as in `walk_and_receive`.
template <class Msg>
void stream_batches(const std::filesystem::path& root, const WalkSettings& settings,
                    const std::function<bool(const WalkItem&)>& accepts, const std::function<bool()>& stop,
                    const std::function<bool(const WalkItem&)>& pick, std::size_t batch_size,
                    const std::function<void(PickedBatch&, ScanChannel<Msg>&)>& step,
                    const std::function<bool(Msg&&)>& receive, platform::FileSystem& files) {
  walk_and_receive<Msg>(
      [&](tbb::task_group& workers, ScanChannel<Msg>& channel) {
        auto in_flight = std::make_shared<BatchesInFlight>();
        PickedBatch batch;
        // Before the walk enters a folder: the batch holds its folder open, so it goes first.
        auto hand_over = [&] {
          if (batch.empty()) return;
          in_flight->started();
          // Finished once the task is gone, also when the pool never ran it.
          std::shared_ptr<PickedBatch> picked(new PickedBatch(std::move(batch)), [in_flight](PickedBatch* done) {
            delete done;
            in_flight->finished();
          });
          workers.run([picked, &channel, &step] { step(*picked, channel); });
          batch = {};
        };
        WalkSettings walk = settings;
        walk.await_holders = [&] { in_flight->await_one(workers); };
        walk_tree(
            root, walk,
            [&](const WalkItem& item) {
              if (stop()) return Visit::Quit;
              if (item.error) return Visit::Continue;
              if (!accepts(item)) return Visit::Skip;
              if (item.is_dir() || (!batch.empty() && batch.folder != item.folder)) hand_over();
              if (!item.is_regular() || !pick(item)) return Visit::Continue;
              batch.add(item);
              if (batch.entries.size() == batch_size) hand_over();
              return Visit::Continue;
            },
            files);
        hand_over();
      },
      receive);
}

// The streaming pipeline for work that needs each file's metadata: `stream_batches` in batches
// of `kPickedBatch`, where each file is stat'ed relative to its folder (files whose metadata
// cannot be read are dropped) and the batch runs through `step`, giving one message.
template <class Msg>
void stream_picked(const std::filesystem::path& root, const WalkSettings& settings,
                   const std::function<bool(const WalkItem&)>& accepts, const std::function<bool()>& stop,
                   const std::function<bool(const WalkItem&)>& pick,
                   const std::function<Msg(std::vector<PickedFile>&&)>& step, const std::function<bool(Msg&&)>& receive,
                   platform::FileSystem& files) {
  stream_batches<Msg>(
      root, settings, accepts, stop, pick, kPickedBatch,
      [&](PickedBatch& batch, ScanChannel<Msg>& channel) {
        auto read = batch.read(files);
        batch.folder.reset();  // lets go of the folder
        channel.send(step(std::move(read)));
      },
      receive, files);
}

}  // namespace commands

template <>
struct common::JsonRecord<commands::ScanSummary> {
  using R = commands::ScanSummary;
  static constexpr std::string_view name = "struct ScanSummary";
  static constexpr auto fields = std::tuple{required("total", &R::total), required("cancelled", &R::cancelled)};
};
