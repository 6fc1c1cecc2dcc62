#include "services/scan_pipeline.h"

#include <chrono>

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include "platform/file_ops.h"

namespace commands {
namespace {

// How long the walk waits for the pool to finish a batch before it runs them itself.
constexpr std::chrono::milliseconds kAwaitPool{20};

}  // namespace

void PickedBatch::add(const WalkItem& item) {
  if (!item.folder) {
    root = item.path;
    return;
  }
  folder = item.folder;
  entries.push_back(item.index);
}

std::vector<PickedFile> PickedBatch::read(platform::FileSystem& files) const {
  std::vector<PickedFile> out;
  if (root) {
    if (auto st = files.status(*root, true)) out.push_back({*root, *st});
  }
  if (!folder) return out;
  out.reserve(entries.size());
  for (const std::size_t index : entries) {
    const std::string& name = folder->entries[index].name;
    if (auto st = files.status_in(*folder, name, true)) out.push_back({folder->path / name, *st});
  }
  return out;
}

void BatchesInFlight::started() {
  std::lock_guard lock(mutex_);
  ++running_;
}

void BatchesInFlight::finished() {
  {
    std::lock_guard lock(mutex_);
    --running_;
    ++finished_;
  }
  done_.notify_all();
}

void BatchesInFlight::await_one(tbb::task_group& workers) {
  {
    std::unique_lock lock(mutex_);
    const std::uint64_t seen = finished_;
    const bool pool = tbb::this_task_arena::max_concurrency() > 1 &&
                      tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) > 1;
    if (pool && done_.wait_for(lock, kAwaitPool, [&] { return finished_ != seen || running_ == 0; })) return;
  }
  // No worker took a batch in time (or there are none): run them here.
  workers.wait();
}

}  // namespace commands
