/*
 * Filters walked items, groups picked files into batches and delivers results as events. The
 * walker thread stores files in a `PickedBatch` as positions in an open folder's listing, and a
 * worker later turns them into paths and metadata. `BatchesInFlight` counts those batches under
 * one mutex, so a walk can wait for one to end. Each `started` must come before its `finished`, or
 * the unsigned `running_` would wrap.
 */
#include "services/scan_frame.h"

#include <chrono>
#include <stdexcept>

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include "common/text.h"
#include "platform/file_ops.h"

namespace commands {
namespace fs = std::filesystem;
namespace {

// How long the walk waits for the pool to finish a batch before it runs them itself.
constexpr std::chrono::milliseconds kAwaitPool{20};

}  // namespace

CancelFlag flag_for(std::optional<std::uint32_t> task_id) {
  return task_id ? register_cancel_flag(*task_id) : CancelFlag{};
}

bool search_walk_accepts(const WalkItem& item, bool reject_volumes, bool reject_data_volume) {
  if (item.error) return true;
  if (reject_volumes && item.path == fs::path("/Volumes")) return false;
  return data_volume_walk_accepts(item, reject_data_volume);
}

bool data_volume_walk_accepts(const WalkItem& item, bool reject_data_volume) {
  if (item.error) return true;
  return !(reject_data_volume && item.path == fs::path("/System/Volumes/Data"));
}

WalkSettings scan_walk_settings(const fs::path& root, std::uint64_t max_depth) {
  WalkSettings settings;
  settings.max_depth = static_cast<std::size_t>(max_depth);
  settings.skip_pseudo_file_systems = root == fs::path("/");
  return settings;
}

std::string file_name_text(const fs::path& path) { return common::lossy_utf8(path.filename().string()); }

void PickedBatch::add(const WalkItem& item) {
  // An item without a folder is the root itself, so its path is kept whole instead of an index.
  if (!item.folder) {
    root = item.path;
    return;
  }
  folder = item.folder;
  // Only the index is stored; the name stays in the listing that `folder` keeps alive.
  entries.push_back(item.index);
}

std::vector<PickedFile> PickedBatch::read(platform::FileSystem& files) const {
  std::vector<PickedFile> out;
  if (root) {
    if (auto st = files.status(*root, true)) out.push_back({*root, *st});
  }
  // Indexes mean nothing without the listing, so `read` must run before `folder` is reset.
  if (!folder) return out;
  out.reserve(entries.size());
  for (const std::size_t index : entries) {
    const std::string& name = folder->entries[index].name;
    // The lookup goes through the open folder; the full path is built only for the result.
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
    // This count only grows, so a waiter can notice a finish even while other batches are still
    // running.
    ++finished_;
  }
  done_.notify_all();
}

void BatchesInFlight::await_one(tbb::task_group& workers) {
  {
    // The lock must be gone before `workers.wait()` below: tasks run there end in `finished`,
    // which takes the same mutex.
    std::unique_lock lock(mutex_);
    const std::uint64_t seen = finished_;
    const bool pool = tbb::this_task_arena::max_concurrency() > 1 &&
                      tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) > 1;
    // The condition is tested before sleeping, so zero running batches return at once. With `seen`
    // at 5, the next finish makes it 6 and ends the wait; after 20 ms without one, this thread
    // helps out.
    if (pool && done_.wait_for(lock, kAwaitPool, [&] { return finished_ != seen || running_ == 0; })) return;
  }
  // No worker took a batch in time (or there are none): run them here.
  workers.wait();
}

common::Json entry_json(const FileEntry& e) { return common::record_tree(e, common::KeyOrder::Alphabetical); }

common::Json partial_payload(std::string_view id_key, std::optional<std::uint32_t> id, std::string_view list_key,
                             common::Json items) {
  common::Json id_value = id ? common::Json(*id) : common::Json(nullptr);
  common::Json j = common::Json::object();
  if (id_key < list_key) {
    j[std::string(id_key)] = std::move(id_value);
    j[std::string(list_key)] = std::move(items);
  } else {
    j[std::string(list_key)] = std::move(items);
    j[std::string(id_key)] = std::move(id_value);
  }
  return j;
}

void Emit::operator()(std::string_view event, const common::JsonText& payload) const {
  // A text callback gets the payload as written, with no parsing.
  if (text_) {
    text_(event, payload);
    return;
  }
  auto tree = common::parse_json(payload.text, common::DuplicateKeys::Keep);
  // `emit_quietly` swallows this throw, but a direct call passes it on to the caller.
  if (!tree) throw std::runtime_error("an event's text is not JSON: " + tree.error());
  tree_(event, tree.value());
}

namespace {

template <class Payload>
void emit_ignoring_failure(const Emit& emit, std::string_view event, const Payload& payload) {
  // The test looks at the tree callback alone, so an emitter without one sends nothing, not even
  // text.
  if (!emit) return;
  try {
    emit(event, payload);
  } catch (...) {
    // Event emission failures are ignored.
  }
}

}  // namespace

void emit_quietly(const Emit& emit, std::string_view event, const common::Json& payload) {
  emit_ignoring_failure(emit, event, payload);
}

void emit_quietly(const Emit& emit, std::string_view event, const common::JsonText& payload) {
  emit_ignoring_failure(emit, event, payload);
}

}  // namespace commands
