// The scans' streaming pipeline: a walker thread that hands regular files to the oneTBB worker
// pool, results over a channel to the caller.
#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <tbb/task_group.h>

#include "services/scan_channel.h"
#include "services/scan_walk.h"

namespace commands {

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

// What the walker thread asks of each walked item, in this order (error items skip the last
// two): whether the walk ends here, whether the item stays in the walk, and whether a regular
// file is worth working on.
struct ScanChoices {
  // True ends the walk at the next entry.
  std::function<bool()> stop = [] { return false; };
  // False passes the item over (a folder is not entered).
  std::function<bool(const WalkItem&)> accepts = [](const WalkItem&) { return true; };
  // Decided by the file's name: nothing is read for it.
  std::function<bool(const WalkItem&)> pick = [](const WalkItem&) { return true; };
};

// The parts of a scan in batches of one folder's files.
template <class Msg>
struct BatchStages {
  ScanChoices choose;
  // Most picked files of one folder in one batch.
  std::size_t batch_size = kPickedBatch;
  // On a worker: the work on one batch, which holds its folder open until `step` returns or
  // resets `batch.folder`; results go to the channel.
  std::function<void(PickedBatch& batch, ScanChannel<Msg>& channel)> step;
  // On the caller's thread: each message, as `walk_and_receive` hands it.
  std::function<bool(Msg&&)> receive;
};

// The parts of a scan whose work needs each picked file's metadata.
template <class Msg>
struct PickedStages {
  ScanChoices choose;
  // On a worker: one message from a batch of stat'ed files (those whose metadata cannot be
  // read are dropped), the batch's folder already let go.
  std::function<Msg(std::vector<PickedFile>&& files)> step;
  // On the caller's thread: each message, as `walk_and_receive` hands it.
  std::function<bool(Msg&&)> receive;
};

// The streaming pipeline in batches of one folder's files: a walker thread walks `root` through
// `files` with `settings`, asking `stages.choose` about each item; batches of up to
// `stages.batch_size` picked files of one folder run through `stages.step` on the oneTBB worker
// pool, and messages reach `stages.receive`.
template <class Msg>
void stream_batches(const std::filesystem::path& root, const WalkSettings& settings, const BatchStages<Msg>& stages,
                    platform::FileSystem& files) {
  const ScanChoices& choose = stages.choose;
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
          workers.run([picked, &channel, &stages] { stages.step(*picked, channel); });
          batch = {};
        };
        WalkSettings walk = settings;
        walk.await_holders = [&] { in_flight->await_one(workers); };
        walk_tree(
            root, walk,
            [&](const WalkItem& item) {
              if (choose.stop()) return Visit::Quit;
              if (item.error) return Visit::Continue;
              if (!choose.accepts(item)) return Visit::Skip;
              if (item.is_dir() || (!batch.empty() && batch.folder != item.folder)) hand_over();
              if (!item.is_regular() || !choose.pick(item)) return Visit::Continue;
              batch.add(item);
              if (batch.entries.size() == stages.batch_size) hand_over();
              return Visit::Continue;
            },
            files);
        hand_over();
      },
      stages.receive);
}

// The streaming pipeline for work that needs each file's metadata: `stream_batches` in batches
// of `kPickedBatch`, where each file is stat'ed relative to its folder before `stages.step`.
template <class Msg>
void stream_picked(const std::filesystem::path& root, const WalkSettings& settings, const PickedStages<Msg>& stages,
                   platform::FileSystem& files) {
  stream_batches<Msg>(root, settings,
                      {.choose = stages.choose,
                       .step =
                           [&](PickedBatch& batch, ScanChannel<Msg>& channel) {
                             auto read = batch.read(files);
                             batch.folder.reset();  // lets go of the folder
                             channel.send(stages.step(std::move(read)));
                           },
                       .receive = stages.receive},
                      files);
}

}  // namespace commands
