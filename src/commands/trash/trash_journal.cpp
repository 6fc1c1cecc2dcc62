#include "commands/trash/trash_journal.h"

#include <cstdlib>
#include <ctime>

#include "services/json_file_store.h"
#include "common/own_files.h"
#include "platform/file_ops.h"
#include "platform/system_trash.h"

namespace commands::trash_native {
namespace {

using error::AppError;

JsonFileStore::Log log_to(platform::FileSystem& files) {
  return [&files](std::string_view line) { files.log(line); };
}

JsonFileStore journal_store(const std::filesystem::path& path, platform::FileSystem& files) {
  return JsonFileStore(files, path, "the trash journal");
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
  return journal_store(*path, files).load_or_default<Journal>(log_to(files));
}

error::AppResult<error::Unit> write_journal(const Journal& records, platform::FileSystem& files) {
  const auto path = journal_path();
  if (!path) return error::Unit{};
  auto saved = journal_store(*path, files).save(records);
  if (!saved) return error::err(AppError::Io(std::move(saved).error()));
  return error::Unit{};
}

error::AppResult<error::Unit> update_journal(const std::function<bool(Journal&)>& change, platform::FileSystem& files) {
  const auto path = journal_path();
  if (!path) return error::Unit{};
  auto updated = journal_store(*path, files).update_logged<Journal>(change, log_to(files));
  if (!updated) return error::err(AppError::Io(std::move(updated).error()));
  return error::Unit{};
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
