#include "commands/trash/trash_journal.h"

#include <cstdlib>
#include <ctime>

#include "services/typed_store.h"
#include "common/own_files.h"
#include "platform/file_ops.h"
#include "platform/system_trash.h"

namespace commands::trash_native {
namespace {

TypedStore<Journal> journal_store(const std::filesystem::path& path, platform::FileSystem& files) {
  return TypedStore<Journal>(files, path, "the trash journal");
}

// How far, in milliseconds, the record's time lies from the deletion date of the item's info
// file, both read on the local clock; 0 without such a date. Nothing when it lies further than
// `kRecordDateSlack`.
std::optional<std::int64_t> gap_to_info(const TrashJournalEntry& record, const ItemInfo& info) {
  if (!info.local_date) return 0;
  const std::int64_t seconds = platform::local_clock(static_cast<std::time_t>(record.deleted_at / 1000));
  // Far apart in whole seconds first, so that a record from an absurd year cannot overflow.
  if (std::abs(seconds - *info.local_date) > kRecordDateSlack.count() + 1) return std::nullopt;
  const auto recorded = seconds * 1000 + static_cast<std::int64_t>(record.deleted_at % 1000);
  const std::int64_t gap = std::abs(recorded - *info.local_date * 1000);
  if (gap > std::chrono::milliseconds(kRecordDateSlack).count()) return std::nullopt;
  return gap;
}

}  // namespace

std::optional<std::filesystem::path> journal_path() { return common::own_file_path(common::OwnFile::TrashJournal); }

Journal read_journal(platform::FileSystem& files) {
  const auto path = journal_path();
  if (!path) return {};
  return journal_store(*path, files).read();
}

error::AppResult<error::Unit> write_journal(const Journal& records, platform::FileSystem& files) {
  const auto path = journal_path();
  if (!path) return error::Unit{};
  return io_result(journal_store(*path, files).write(records));
}

error::AppResult<error::Unit> update_journal(const std::function<bool(Journal&)>& change, platform::FileSystem& files) {
  const auto path = journal_path();
  if (!path) return error::Unit{};
  return io_result(journal_store(*path, files).update(change));
}

std::optional<std::size_t> record_of(const Journal& journal, const std::string& name, const ItemInfo& info) {
  if (!info.origin) {
    if (!info.by_name) return std::nullopt;
    for (std::size_t i = 0; i < journal.size(); ++i) {
      if (journal[i].key == name) return i;
    }
    return std::nullopt;
  }
  std::optional<std::size_t> found;
  std::int64_t nearest = 0;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    const auto& record = journal[i];
    if (!same_origin(record.original_path, *info.origin)) continue;
    const auto gap = gap_to_info(record, info);
    if (gap && (!found || *gap < nearest)) {
      found = i;
      nearest = *gap;
    }
  }
  return found;
}

}  // namespace commands::trash_native
