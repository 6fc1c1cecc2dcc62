#include "commands/scan/find_duplicates.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <numeric>
#include <span>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <tbb/parallel_for.h>
#include <tbb/parallel_for_each.h>

#include "services/below_root.h"
#include "services/cancel.h"
#include "services/file_kinds.h"
#include "services/hashing.h"
#include "services/scan_channel.h"
#include "services/scan_events.h"
#include "services/scan_filters.h"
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

constexpr std::size_t kDigestBlock = 1024;  // files hashed side by side before their digests are sorted
constexpr std::uint32_t kUnread = std::numeric_limits<std::uint32_t>::max();

// Paths as text, end to end in one string: a string each costs about 50 bytes more, a path
// object with its list of components about five times more.
class PathList {
 public:
  void push_back(std::string_view path) {
    text_ += path;
    ends_.push_back(text_.size());
  }
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }
  // Leaves out the paths whose `dropped` is true, keeping the others' order.
  void drop(const std::vector<bool>& dropped) {
    std::size_t kept = 0;
    std::size_t written = 0;
    for (std::size_t i = 0; i < ends_.size(); ++i) {
      if (dropped[i]) continue;
      const std::string_view path = (*this)[i];
      std::char_traits<char>::move(text_.data() + written, path.data(), path.size());  // back over the dropped
      written += path.size();
      ends_[kept++] = written;
    }
    text_.resize(written);
    ends_.resize(kept);
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};
using SizeGroup = std::pair<std::uint64_t, PathList>;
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

double modified_with_fraction(std::string_view path, const BelowRoot& walked) {
  const auto st = walked.status(path);
  if (!st || st->st_mtim.tv_sec < 0) return 0.0;
  return static_cast<double>(st->st_mtim.tv_sec) + static_cast<double>(st->st_mtim.tv_nsec) / 1e9;
}

struct Walked {
  std::vector<SizeGroup> groups;  // two paths or more each
  bool cancelled = false;
};

// The candidates of one size met by the walk: normalised paths and the files' identities on
// the disk, side by side.
struct SameSize {
  PathList paths;
  std::vector<std::pair<dev_t, ino_t>> files;
};

// The paths of `group` less each one whose file an earlier path already is: one file reached by
// two paths is taken once. (Two paths of one file have one size, so they share a group.)
PathList first_paths(SameSize&& group) {
  std::vector<std::size_t> order(group.paths.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return group.files[a] < group.files[b]; });
  std::vector<bool> second(order.size(), false);
  for (std::size_t i = 1; i < order.size(); ++i) second[order[i]] = group.files[order[i - 1]] == group.files[order[i]];
  group.paths.drop(second);
  return std::move(group.paths);
}

Walked walk_candidates(const fs::path& root, const CancelFlag& flag, std::optional<std::uint32_t> id,
                       const EventSink& sink, platform::FileSystem& files) {
  const bool is_slash = root == fs::path("/");
  std::unordered_map<std::uint64_t, SameSize> by_size;
  std::uint64_t scanned = 0;
  bool cancelled = false;
  walk_tree(
      root, scan_walk_settings(root, std::numeric_limits<std::uint64_t>::max()),
      [&](const WalkItem& item) {
        if (!item.error && !dup_walk_accepts(item, is_slash)) return Visit::Skip;
        if (is_cancelled(flag)) {
          cancelled = true;
          return Visit::Quit;
        }
        if (!item.is_regular()) return Visit::Continue;
        const bool candidate = is_dup_candidate(item.path.string());
        ++scanned;
        if (!candidate) return Visit::Continue;
        if (auto st = walk_status(item, true)) {
          SameSize& group = by_size[static_cast<std::uint64_t>(st->st_size)];
          group.paths.push_back(normalize_volume_path(item.path).native());
          group.files.emplace_back(st->st_dev, st->st_ino);
        }
        if (scanned % kWalkEvery == 0) sink.emit("duplicates-progress", progress_payload(id, "walk", scanned, {}));
        return Visit::Continue;
      },
      files);
  Walked out;
  out.cancelled = cancelled || is_cancelled(flag);
  for (auto& [size, group] : by_size) {
    if (group.paths.size() < 2) continue;
    auto paths = first_paths(std::move(group));
    group = {};  // the identities are not needed any more
    if (paths.size() >= 2) out.groups.emplace_back(size, std::move(paths));
  }
  return out;
}

// A fingerprint of the first and last bytes of a file of `size` bytes; nothing when it cannot be
// read. Equal files have equal fingerprints; two unequal ones rarely do, and then only cost a digest.
std::optional<std::size_t> head_and_tail(std::string_view path, std::uint64_t size, const BelowRoot& walked) {
  auto file = walked.open(path);
  if (!file) return std::nullopt;
  auto head = file->read_text_at(0, kSampleBytes);
  if (!head) return std::nullopt;
  auto tail = file->read_text_at(size - kSampleBytes, kSampleBytes);
  if (!tail) return std::nullopt;
  return std::hash<std::string>{}(std::move(*head) + *tail);
}

// The paths of the group that may still have a copy: a file whose first and last bytes no other
// file shares is left out before it is hashed. Takes every path up (counter and progress).
std::optional<std::vector<std::string_view>> sampled_survivors(const SizeGroup& group, const CancelFlag& flag,
                                                               const TakeUp& take_up, const BelowRoot& walked) {
  const bool small = group.first <= 2 * kSampleBytes;  // read whole as fast as sampled
  std::vector<std::pair<std::size_t, std::string_view>> samples;
  std::unordered_map<std::size_t, std::size_t> holders;
  for (std::size_t i = 0; i < group.second.size(); ++i) {
    const std::string_view path = group.second[i];
    if (is_cancelled(flag)) return std::nullopt;
    take_up();
    if (small) {
      samples.emplace_back(0, path);
      continue;
    }
    auto sample = head_and_tail(path, group.first, walked);
    if (!sample) continue;  // unreadable now: it would fail the digest too
    ++holders[*sample];
    samples.emplace_back(*sample, path);
  }
  std::vector<std::string_view> out;
  for (const auto& [sample, path] : samples) {
    if (small || holders[sample] >= 2) out.push_back(path);
  }
  return out;
}

// The digests of a group's files: each file's as an index into `digests` (in the order first
// met), or kUnread when the file cannot be read.
struct Digests {
  std::unordered_map<std::string, std::uint32_t> ids;
  std::vector<const std::string*> digests;  // by index, into `ids`
  std::vector<std::uint32_t> of;            // per file
};

// Digests `files`, a block of them side by side at a time; nothing once cancelled.
std::optional<Digests> digest_all(const std::vector<std::string_view>& paths, const CancelFlag& flag,
                                  const BelowRoot& walked) {
  Digests out;
  out.of.reserve(paths.size());
  std::vector<std::optional<std::string>> block;
  for (std::size_t start = 0; start < paths.size(); start += kDigestBlock) {
    block.assign(std::min(kDigestBlock, paths.size() - start), std::nullopt);
    tbb::parallel_for(std::size_t{0}, block.size(), [&](std::size_t i) {
      if (is_cancelled(flag)) return;
      auto file = walked.open(paths[start + i]);
      if (!file) return;
      if (auto digest = blake3_of_open(std::move(file).value())) block[i] = std::move(*digest);
    });
    if (is_cancelled(flag)) return std::nullopt;
    for (auto& digest : block) {
      if (!digest) {
        out.of.push_back(kUnread);
        continue;
      }
      const auto [it, added] = out.ids.try_emplace(std::move(*digest), static_cast<std::uint32_t>(out.digests.size()));
      if (added) out.digests.push_back(&it->first);
      out.of.push_back(it->second);
    }
  }
  return out;
}

// The files' indexes by digest (in digest order), each digest's in walk order, with where each
// digest's run begins (one more entry than digests, the last the end).
std::pair<std::vector<std::uint32_t>, std::vector<std::size_t>> files_by_digest(const Digests& d) {
  std::vector<std::size_t> start(d.digests.size() + 1, 0);
  for (const auto id : d.of) {
    if (id != kUnread) ++start[id + 1];
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<std::uint32_t> order(start.back());
  std::vector<std::size_t> next(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < d.of.size(); ++i) {
    if (d.of[i] != kUnread) order[next[d.of[i]]++] = static_cast<std::uint32_t>(i);
  }
  return {std::move(order), std::move(start)};
}

DuplicateFileInfo file_info(std::string_view normalised, const BelowRoot& walked) {
  const fs::path path(normalised);
  return {file_name_text(path), common::lossy_utf8(normalised), modified_with_fraction(normalised, walked)};
}

// Room for a group's text: the keys, quotes and numbers of each file besides its name and path.
std::size_t text_room(const std::vector<std::string_view>& files, std::span<const std::uint32_t> members) {
  constexpr std::size_t kPerFile = 64;
  std::size_t room = 256;
  for (const auto i : members) room += kPerFile + 2 * files[i].size();
  return room;
}

// Hashes one size group; sends the JSON text of one group per digest held by two files or more.
void hash_group(const SizeGroup& group, const CancelFlag& flag, std::atomic<std::uint64_t>& taken,
                std::uint64_t candidates, std::optional<std::uint32_t> id, const EventSink& sink,
                ScanChannel<common::JsonText>& out, const BelowRoot& walked) {
  if (is_cancelled(flag)) return;
  const TakeUp take_up = [&] {
    const std::uint64_t before = taken.fetch_add(1);
    if (before % kHashEvery == 0) {
      sink.emit("duplicates-progress", progress_payload(id, "hash", before, candidates));
    }
  };
  const auto survivors = sampled_survivors(group, flag, take_up, walked);
  if (!survivors) return;
  const auto digests = digest_all(*survivors, flag, walked);
  if (!digests) return;
  const auto [order, start] = files_by_digest(*digests);
  for (std::size_t d = 0; d < digests->digests.size(); ++d) {
    const std::span<const std::uint32_t> members(order.data() + start[d], start[d + 1] - start[d]);
    if (members.size() < 2) continue;
    common::JsonText text;
    text.text.reserve(text_room(*survivors, members));
    common::JsonWriter w(text.text);
    std::size_t next = 0;
    write_group(w, group.first, *digests->digests[d], [&]() -> std::optional<DuplicateFileInfo> {
      if (next == members.size()) return std::nullopt;
      return file_info((*survivors)[members[next++]], walked);
    });
    out.send(std::move(text));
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

void write_group(common::JsonWriter& w, std::uint64_t size, std::string_view hash,
                 const std::function<std::optional<DuplicateFileInfo>()>& next_file) {
  w.begin_object();
  w.key("files");
  w.begin_array();
  while (auto file = next_file()) common::write_json(w, *file);
  w.end_array();
  w.key("hash");
  w.string(hash);
  w.key("size");
  w.number(size);
  w.end_object();
}

void DuplicatesBatch::add(common::JsonText&& group) {
  constexpr std::string_view kOpen = R"({"groups":[)";
  if (groups_ == 0) {
    text_ = std::move(group.text);
    text_.insert(0, kOpen);
  } else {
    text_ += ',';
    text_ += group.text;
  }
  ++groups_;
}

common::JsonText DuplicatesBatch::take(std::optional<std::uint32_t> task_id) {
  text_ += R"(],"task_id":)";
  text_ += common::to_json_text(task_id).text;
  text_ += '}';
  groups_ = 0;
  return {std::exchange(text_, {})};
}

DuplicatesSummary find_duplicates(std::optional<std::uint32_t> task_id, const std::string& root, const EventSink& sink,
                                  platform::FileSystem& files) {
  const CancelFlag flag = flag_for(task_id);
  const fs::path walk_root = normalize_volume_path(root);
  Walked walked = walk_candidates(walk_root, flag, task_id, sink, files);
  if (walked.cancelled) return {0, true};
  const BelowRoot below(walk_root, files);

  std::uint64_t candidates = 0;
  for (const auto& g : walked.groups) candidates += g.second.size();
  // The groups have no order of their own: the most bytes first, so that no large group starts last.
  std::sort(walked.groups.begin(), walked.groups.end(), [](const SizeGroup& a, const SizeGroup& b) {
    return a.first * a.second.size() > b.first * b.second.size();
  });
  sink.emit("duplicates-progress", progress_payload(task_id, "hash", 0, candidates));

  ScanChannel<common::JsonText> channel;
  std::atomic<std::uint64_t> taken{0};
  std::thread hasher([&] {
    try {
      tbb::parallel_for_each(walked.groups.begin(), walked.groups.end(), [&](const SizeGroup& group) {
        hash_group(group, flag, taken, candidates, task_id, sink, channel, below);
      });
    } catch (...) {
      // Hashing ends early; the groups received so far still count.
    }
    channel.close();
  });

  std::uint64_t total = 0;
  DuplicatesBatch batch;
  auto flush = [&] {
    if (batch.size() > 0) sink.emit("duplicates-partial", batch.take(task_id));
  };
  while (auto group = channel.receive()) {
    ++total;
    batch.add(std::move(*group));
    if (batch.size() == kGroupBatch) flush();
  }
  flush();
  channel.drop_receiver();
  hasher.join();
  return {total, is_cancelled(flag)};
}

}  // namespace commands

void common::JsonWrite<commands::DuplicateFileInfo>::write(JsonWriter& w, const commands::DuplicateFileInfo& file) {
  w.begin_object();
  w.key("modified");
  w.number(file.modified);
  w.key("name");
  w.string(file.name);
  w.key("path");
  w.string(file.path);
  w.end_object();
}

void common::JsonWrite<commands::DuplicateGroup>::write(JsonWriter& w, const commands::DuplicateGroup& group) {
  auto file = group.files.begin();
  commands::write_group(w, group.size, group.hash, [&]() -> std::optional<commands::DuplicateFileInfo> {
    if (file == group.files.end()) return std::nullopt;
    return *file++;
  });
}
