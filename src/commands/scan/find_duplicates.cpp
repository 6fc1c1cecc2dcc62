#include "commands/scan/find_duplicates.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>

#include <tbb/parallel_for.h>
#include <tbb/parallel_for_each.h>

#include "services/file_kinds.h"
#include "services/hashing.h"
#include "services/volumes.h"
#include "common/text.h"
#include "platform/file_ops.h"
#include "platform/regular_file.h"

namespace commands {
namespace fs = std::filesystem;
namespace {

constexpr std::array<std::string_view, 110> kCandidates = {
    // documents
    "pdf", "ofd", "xps", "doc", "docx", "docm", "dot", "dotx", "rtf", "odt", "pages", "wps", "txt", "md", "markdown",
    "text", "csv", "tsv", "xls", "xlsx", "xlsm", "xlsb", "ods", "numbers", "et", "ppt", "pptx", "odp", "key", "dps",
    // design and CAD
    "psd", "ai", "sketch", "fig", "xd", "afdesign", "afphoto", "afpub", "indd", "cdr", "svg", "eps", "dwg", "dxf",
    "dgn", "step", "stp", "stl", "igs", "iges", "sldprt", "sldasm", "slddrw", "catpart", "catproduct", "prt", "asm",
    "drw", "f3d", "ifc", "obj", "glb", "gltf",
    // images
    "jpg", "jpeg", "png", "gif", "webp", "bmp", "tif", "tiff", "heic", "heif", "raw", "dng", "cr2", "cr3", "nef", "arw",
    // video
    "mp4", "mov", "avi", "mkv", "wmv", "flv", "webm", "m4v", "3gp", "mpg", "mpeg",
    // audio
    "mp3", "wav", "flac", "aac", "m4a", "ogg", "wma", "aiff",
    // archives
    "zip", "rar", "7z", "tar", "gz", "bz2", "xz", "tgz", "tbz2", "txz", "cab", "zipx"};

constexpr std::size_t kGroupBatch = 20;
constexpr std::uint64_t kWalkEvery = 500;
constexpr std::uint64_t kHashEvery = 64;

constexpr std::uint64_t kSampleBytes = 4096;  // compared at each end before a full digest

// Paths as text: a path object with its list of components costs about five times more.
using SizeGroup = std::pair<std::uint64_t, std::vector<std::string>>;
using TakeUp = std::function<void()>;

common::Json progress_payload(std::optional<std::uint32_t> id, std::string_view phase, std::uint64_t scanned,
                              std::optional<std::uint64_t> candidates) {
  common::Json j = common::Json::object();
  j["candidates_total"] = candidates ? common::Json(*candidates) : common::Json(nullptr);
  j["phase"] = phase;
  j["scanned"] = scanned;
  j["task_id"] = id ? common::Json(*id) : common::Json(nullptr);
  return j;
}

// The duplicate walk filter: the data volume from "/", hidden names at any depth, skipped
// folders below the root.
bool dup_walk_accepts(const WalkItem& item, bool is_slash) {
  if (is_slash && item.path == fs::path("/System/Volumes/Data")) return false;
  const std::string name = file_name_text(item.path);
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") return false;
  return !(item.depth >= 1 && item.is_dir() && should_skip_dir(name));
}

double modified_with_fraction(const fs::path& path) {
  const auto st = platform::host_file_system().status(path, true);
  if (!st || st->st_mtim.tv_sec < 0) return 0.0;
  return static_cast<double>(st->st_mtim.tv_sec) + static_cast<double>(st->st_mtim.tv_nsec) / 1e9;
}

struct Walked {
  std::vector<SizeGroup> groups;  // two paths or more each
  bool cancelled = false;
};

Walked walk_candidates(const fs::path& root, const CancelFlag& flag, std::optional<std::uint32_t> id,
                       const Emit& emit) {
  const bool is_slash = root == fs::path("/");
  std::unordered_map<std::uint64_t, std::vector<std::string>> by_size;
  std::set<std::pair<dev_t, ino_t>> seen;  // one file by two paths counts once
  std::uint64_t scanned = 0;
  bool cancelled = false;
  walk_tree(root, scan_walk_settings(root, std::numeric_limits<std::uint64_t>::max()), [&](const WalkItem& item) {
    if (!item.error && !dup_walk_accepts(item, is_slash)) return Visit::Skip;
    if (is_cancelled(flag)) {
      cancelled = true;
      return Visit::Quit;
    }
    if (!item.is_regular()) return Visit::Continue;
    const bool candidate = is_dup_candidate(item.path.string());
    ++scanned;
    if (!candidate) return Visit::Continue;
    auto st = walk_status(item, true);
    if (st && seen.insert({st->st_dev, st->st_ino}).second) {
      by_size[static_cast<std::uint64_t>(st->st_size)].push_back(normalize_volume_path(item.path).native());
    }
    if (scanned % kWalkEvery == 0) emit_quietly(emit, "duplicates-progress", progress_payload(id, "walk", scanned, {}));
    return Visit::Continue;
  });
  Walked out;
  out.cancelled = cancelled || is_cancelled(flag);
  for (auto& [size, paths] : by_size) {
    if (paths.size() >= 2) out.groups.emplace_back(size, std::move(paths));
  }
  return out;
}

// A fingerprint of the first and last bytes of a file of `size` bytes; nothing when it cannot be
// read. Equal files have equal fingerprints; two unequal ones rarely do, and then only cost a digest.
std::optional<std::size_t> head_and_tail(const fs::path& path, std::uint64_t size) {
  auto file = platform::open_regular_file(path);
  if (!file) return std::nullopt;
  auto head = platform::read_at(file->fd.get(), 0, kSampleBytes);
  if (!head) return std::nullopt;
  auto tail = platform::read_at(file->fd.get(), size - kSampleBytes, kSampleBytes);
  if (!tail) return std::nullopt;
  return std::hash<std::string>{}(std::move(*head) + *tail);
}

// The paths of the group that may still have a copy: a file whose first and last bytes no other
// file shares is left out before it is hashed. Takes every path up (counter and progress).
std::optional<std::vector<const std::string*>> sampled_survivors(const SizeGroup& group, const CancelFlag& flag,
                                                                 const TakeUp& take_up) {
  const bool small = group.first <= 2 * kSampleBytes;  // read whole as fast as sampled
  std::vector<std::pair<std::size_t, const std::string*>> samples;
  std::unordered_map<std::size_t, std::size_t> holders;
  for (const auto& path : group.second) {
    if (is_cancelled(flag)) return std::nullopt;
    take_up();
    if (small) {
      samples.emplace_back(0, &path);
      continue;
    }
    auto sample = head_and_tail(path, group.first);
    if (!sample) continue;  // unreadable now: it would fail the digest too
    ++holders[*sample];
    samples.emplace_back(*sample, &path);
  }
  std::vector<const std::string*> out;
  for (const auto& [sample, path] : samples) {
    if (small || holders[sample] >= 2) out.push_back(path);
  }
  return out;
}

// Hashes one size group; sends one DuplicateGroup per digest held by two files or more.
void hash_group(const SizeGroup& group, const CancelFlag& flag, std::atomic<std::uint64_t>& taken,
                std::uint64_t candidates, std::optional<std::uint32_t> id, const Emit& emit,
                ScanChannel<DuplicateGroup>& out) {
  if (is_cancelled(flag)) return;
  const TakeUp take_up = [&] {
    const std::uint64_t before = taken.fetch_add(1);
    if (before % kHashEvery == 0) {
      emit_quietly(emit, "duplicates-progress", progress_payload(id, "hash", before, candidates));
    }
  };
  const auto survivors = sampled_survivors(group, flag, take_up);
  if (!survivors) return;
  // Large copies are hashed side by side; the digests are then taken in walk order.
  std::vector<std::optional<std::string>> digests(survivors->size());
  tbb::parallel_for(std::size_t{0}, survivors->size(), [&](std::size_t i) {
    if (is_cancelled(flag)) return;
    if (auto digest = blake3_of(*(*survivors)[i])) digests[i] = std::move(*digest);
  });
  if (is_cancelled(flag)) return;
  std::vector<std::pair<std::string, std::vector<DuplicateFileInfo>>> by_digest;  // first-seen order
  for (std::size_t i = 0; i < survivors->size(); ++i) {
    if (!digests[i]) continue;
    const fs::path path = *(*survivors)[i];
    DuplicateFileInfo info{file_name_text(path), common::lossy_utf8(path.native()), modified_with_fraction(path)};
    auto it = std::find_if(by_digest.begin(), by_digest.end(), [&](const auto& d) { return d.first == *digests[i]; });
    if (it == by_digest.end()) {
      by_digest.emplace_back(std::move(*digests[i]), std::vector<DuplicateFileInfo>{});
      it = std::prev(by_digest.end());
    }
    it->second.push_back(std::move(info));
  }
  for (auto& [digest, files] : by_digest) {
    if (files.size() >= 2) out.send(DuplicateGroup{group.first, digest, std::move(files)});
  }
}

}  // namespace

bool is_dup_candidate(std::string_view path) {
  const std::string name = file_name_text(fs::path(std::string(path)));
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string ext = common::to_lower(name.substr(dot + 1));
  return std::find(kCandidates.begin(), kCandidates.end(), ext) != kCandidates.end();
}

common::Json group_json(DuplicateGroup&& group) {
  common::Json files = common::Json::array();
  files.get_ref<common::Json::array_t&>().reserve(group.files.size());
  for (auto& f : group.files) {
    common::Json j = common::Json::object();
    j["modified"] = f.modified;
    j["name"] = std::move(f.name);
    j["path"] = std::move(f.path);
    files.push_back(std::move(j));
  }
  common::Json j = common::Json::object();
  j["files"] = std::move(files);
  j["hash"] = std::move(group.hash);
  j["size"] = group.size;
  return j;
}

DuplicatesSummary find_duplicates(std::optional<std::uint32_t> task_id, const std::string& root, const Emit& emit) {
  const CancelFlag flag = flag_for(task_id);
  Walked walked = walk_candidates(normalize_volume_path(root), flag, task_id, emit);
  if (walked.cancelled) return {0, true};

  std::uint64_t candidates = 0;
  for (const auto& g : walked.groups) candidates += g.second.size();
  // The groups have no order of their own: the most bytes first, so that no large group starts last.
  std::sort(walked.groups.begin(), walked.groups.end(), [](const SizeGroup& a, const SizeGroup& b) {
    return a.first * a.second.size() > b.first * b.second.size();
  });
  emit_quietly(emit, "duplicates-progress", progress_payload(task_id, "hash", 0, candidates));

  ScanChannel<DuplicateGroup> channel;
  std::atomic<std::uint64_t> taken{0};
  std::thread hasher([&] {
    try {
      tbb::parallel_for_each(walked.groups.begin(), walked.groups.end(), [&](const SizeGroup& group) {
        hash_group(group, flag, taken, candidates, task_id, emit, channel);
      });
    } catch (...) {
      // Hashing ends early; the groups received so far still count.
    }
    channel.close();
  });

  std::uint64_t total = 0;
  common::Json batch = common::Json::array();
  auto flush = [&] {
    if (batch.empty()) return;
    emit_quietly(emit, "duplicates-partial", partial_payload("task_id", task_id, "groups", std::move(batch)));
    batch = common::Json::array();
  };
  while (auto group = channel.receive()) {
    ++total;
    batch.push_back(group_json(std::move(*group)));
    if (batch.size() == kGroupBatch) flush();
  }
  flush();
  channel.drop_receiver();
  hasher.join();
  return {total, is_cancelled(flag)};
}

}  // namespace commands
