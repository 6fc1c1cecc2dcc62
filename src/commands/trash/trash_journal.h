// The trash journal `~/.sorvanta/trash_journal.json`: the records of the items this program
// moved to the trash, oldest first, as a JSON array written with a two-space indent and no
// final newline ("[]" when empty). Reading is strict: a record lacking one of its six keys,
// giving a key twice or holding a wrong type makes the whole file unreadable, which reads as
// an empty journal (the damaged file is set aside as `.bad` and reported on the log, and the
// next write starts afresh). Every change runs under the file's one lock, so overlapping
// commands never lose each other's records; the file is replaced atomically.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "commands/trash/trash_folder.h"
#include "commands/trash/trash_records.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands::trash_native {

using Journal = std::vector<TrashJournalEntry>;

// `<home>/.sorvanta/trash_journal.json`; nothing without a home folder.
std::optional<std::filesystem::path> journal_path();

// The journal's records; never fails (no file, an unreadable or invalid one: empty).
Journal read_journal(platform::FileSystem& files);

// Replaces the journal with `records`. Without a home folder nothing is written (success).
// "IO error: {}" when it cannot be written.
error::AppResult<error::Unit> write_journal(const Journal& records, platform::FileSystem& files);

// Under the journal's lock: reads it, lets `change` edit it and writes it back when `change`
// answers true. Errors as `write_journal`.
error::AppResult<error::Unit> update_journal(const std::function<bool(Journal&)>& change, platform::FileSystem& files);

// How near a record's time must lie to its item's deletion date: a record our move wrote is
// taken just before the info file's date; one left behind when another program restored the
// item lies further from the date of a later item trashed from the same path.
inline constexpr std::chrono::seconds kRecordDateSlack{5};

// The record of the item named `name` in the trash whose info file says `info`. An item whose
// info file gives its origin takes a record of that origin whose time lies within
// `kRecordDateSlack` of the info's deletion date (any, without a date): the nearest, the oldest
// of equals. An item without an origin takes the oldest record keyed by its name, when
// `info.by_name`. Nothing when no record fits.
std::optional<std::size_t> record_of(const Journal& journal, const std::string& name, const ItemInfo& info);

}  // namespace commands::trash_native
