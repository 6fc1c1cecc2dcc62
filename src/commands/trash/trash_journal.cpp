#include "commands/trash/trash_journal.h"

#include "services/json_file_store.h"
#include "common/own_files.h"
#include "platform/file_ops.h"

namespace commands::trash_native {
namespace {

using error::AppError;

JsonFileStore::Log log_to(platform::FileSystem& files) {
  return [&files](std::string_view line) { files.log(line); };
}

JsonFileStore journal_store(const std::filesystem::path& path, platform::FileSystem& files) {
  return JsonFileStore(files, path, "the trash journal");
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
  const auto distance = [&](const TrashJournalEntry& record) {
    const std::uint64_t when = info.deleted_at.value_or(record.deleted_at);
    return when > record.deleted_at ? when - record.deleted_at : record.deleted_at - when;
  };
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    const auto& record = journal[i];
    if (!info.origin) {
      if (record.key == name) return i;
      continue;
    }
    if (same_origin(record.original_path, *info.origin) && (!found || distance(record) < distance(journal[*found]))) {
      found = i;
    }
  }
  return found;
}

}  // namespace commands::trash_native
