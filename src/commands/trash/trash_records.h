// The records of the trash: the journal's `TrashJournalEntry`, the listing's `TrashEntry` and
// the batch answer `TrashBatchResult`, each crossing as JSON with its fields in this order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/json_record.h"

namespace commands {

// One journal record: an item this program moved to the trash and where it came from.
struct TrashJournalEntry {
  std::string key;               // the item's file name at deletion
  std::string original_path;     // the path as the command received it
  std::string name;              // the same as `key`
  std::uint64_t size = 0;        // bytes; a folder's whole tree
  bool is_dir = false;           // links followed
  std::uint64_t deleted_at = 0;  // milliseconds since the epoch
};

// One item of the trash listing.
struct TrashEntry {
  std::string name;              // the journal's name when a record matches, else the name in the trash
  std::string original_path;     // the journal's path when a record matches, else ""
  std::string trash_path;        // the item's full path in the trash
  std::uint64_t deleted_at = 0;  // when it was trashed (journal, info file, else modification time), ms
  std::uint64_t size = 0;
  bool is_dir = false;  // the item itself is a folder (a link is not)
};

struct TrashBatchResult {
  std::uint64_t moved = 0;
  std::vector<std::string> failed;  // the paths as received whose move failed, in order
};

}  // namespace commands

template <>
struct common::JsonRecord<commands::TrashJournalEntry> {
  using R = commands::TrashJournalEntry;
  static constexpr std::string_view name = "struct TrashJournalEntry";
  static constexpr auto fields = std::tuple{
      required("key", &R::key),       required("original_path", &R::original_path),
      required("name", &R::name),     required("size", &R::size),
      required("is_dir", &R::is_dir), required("deleted_at", &R::deleted_at)};
};

template <>
struct common::JsonRecord<commands::TrashEntry> {
  using R = commands::TrashEntry;
  static constexpr std::string_view name = "struct TrashEntry";
  static constexpr auto fields = std::tuple{required("name", &R::name),
                                            required("original_path", &R::original_path),
                                            required("trash_path", &R::trash_path),
                                            required("deleted_at", &R::deleted_at),
                                            required("size", &R::size),
                                            required("is_dir", &R::is_dir)};
};

template <>
struct common::JsonRecord<commands::TrashBatchResult> {
  using R = commands::TrashBatchResult;
  static constexpr std::string_view name = "struct TrashBatchResult";
  static constexpr auto fields = std::tuple{required("moved", &R::moved), required("failed", &R::failed)};
};
