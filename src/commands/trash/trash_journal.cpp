#include "commands/trash/trash_journal.h"

#include "common/json_file_store.h"
#include "common/own_files.h"

namespace commands::trash_native {
namespace {

using error::AppError;

void report_set_aside(const common::JsonFileStore& store, const std::optional<common::SetAside>& set_aside,
                      platform::FileSystem& files) {
  if (set_aside) files.log(set_aside->report(store.path()));
}

}  // namespace

std::optional<std::filesystem::path> journal_path() { return common::own_file_path(common::OwnFile::TrashJournal); }

Journal read_journal(platform::FileSystem& files) {
  const auto path = journal_path();
  if (!path) return {};
  const common::JsonFileStore store(*path);
  auto loaded = store.load<Journal>();
  if (!loaded) {
    files.log(loaded.error());
    return {};
  }
  report_set_aside(store, loaded->set_aside, files);
  return loaded->value.value_or(Journal{});
}

error::AppResult<error::Unit> write_journal(const Journal& records) {
  const auto path = journal_path();
  if (!path) return error::Unit{};
  auto saved = common::JsonFileStore(*path).save(records);
  if (!saved) return error::err(AppError::Io(std::move(saved).error()));
  return error::Unit{};
}

error::AppResult<error::Unit> update_journal(const std::function<bool(Journal&)>& change,
                                             platform::FileSystem& files) {
  const auto path = journal_path();
  if (!path) return error::Unit{};
  const common::JsonFileStore store(*path);
  auto updated = store.update_if<Journal>(change);
  if (!updated) return error::err(AppError::Io(std::move(updated).error()));
  report_set_aside(store, updated->set_aside, files);
  return error::Unit{};
}

}  // namespace commands::trash_native
