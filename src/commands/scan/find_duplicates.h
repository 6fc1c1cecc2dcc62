// Command `find_duplicates` (async, blocking pool): sets of candidate files with equal size
// and BLAKE3 digest below `root`. Emits "duplicates-progress" {`candidates_total`, `phase`,
// `scanned`, `task_id`} and "duplicates-partial" {`groups`, `task_id`} (1 to 20 groups).
// Answers a DuplicatesSummary; the row's failure text is "Task execution failed: {}".
// One file reached by two paths (same device and inode) is taken once, so it is never its
// own duplicate.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_record.h"
#include "common/json_write.h"
#include "platform/file_ops_fwd.h"
#include "services/event_sink.h"

namespace commands {

struct DuplicateFileInfo {
  std::string name;
  std::string path;
  double modified = 0.0;  // seconds since the epoch with the fraction
};

struct DuplicateGroup {
  std::uint64_t size = 0;
  std::string hash;
  std::vector<DuplicateFileInfo> files;  // in walk order
};

struct DuplicatesSummary {
  std::uint64_t total_groups = 0;
  bool cancelled = false;
};

// Whether the extension after the last "." of the final component (not a leading dot) is one
// of the document, design, image, video, audio or archive extensions, in any letter case.
bool is_dup_candidate(std::string_view path);

// One group of a `duplicates-partial` payload as JSON text, its files handed over one at a time
// by `next_file` (nothing once they are all out), so that a large group is never held whole.
void write_group(common::JsonWriter& w, std::uint64_t size, std::string_view hash,
                 const std::function<std::optional<DuplicateFileInfo>()>& next_file);

// The `duplicates-partial` payload being filled: the groups' JSON texts in the order added,
// given out as {`groups`, `task_id`}. The first group's text becomes the payload's, uncopied.
class DuplicatesBatch {
 public:
  void add(common::JsonText&& group);
  std::size_t size() const { return groups_; }
  // The payload of the groups added so far; the batch is empty again.
  common::JsonText take(std::optional<std::uint32_t> task_id);

 private:
  std::string text_;
  std::size_t groups_ = 0;
};

// Every file is reached through `files`.
DuplicatesSummary find_duplicates(std::optional<std::uint32_t> task_id, const std::string& root, const EventSink& sink,
                                  platform::FileSystem& files);

}  // namespace commands

// The records as `duplicates-partial` carries them, keys in alphabetical order.
template <>
struct common::JsonWrite<commands::DuplicateFileInfo> {
  static void write(JsonWriter& w, const commands::DuplicateFileInfo& file);
};
template <>
struct common::JsonWrite<commands::DuplicateGroup> {
  static void write(JsonWriter& w, const commands::DuplicateGroup& group);
};

template <>
struct common::JsonRecord<commands::DuplicatesSummary> {
  using R = commands::DuplicatesSummary;
  static constexpr std::string_view name = "struct DuplicatesSummary";
  static constexpr auto fields = std::tuple{required("total_groups", &R::total_groups),
                                            required("cancelled", &R::cancelled)};
};
