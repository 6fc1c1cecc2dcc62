/*
 * Puts scripted failures in front of the FileSystem base class. An operation first asks fault(),
 * which counts the call and picks an error from what the test registered; the base is reached only
 * when none is picked, so an injected failure leaves the disk as it was. A few operations can also
 * be answered by hooks the test sets, such as children, mountinfo and desktop. Counters,
 * registered faults and records share one mutex, which is released before a rule, a hook or the
 * base runs.
 */
#include "support/fault_fs.h"

#include "platform/errno_code.h"

namespace testsupport {

using platform::errno_code;

// Calls are numbered from 1 within their kind, including those made before this registration. With
// fail(Call::Read, 2, EIO) the first read passes, the second fails and the third passes again. An
// errnum of 0 lets that one call through even when fail_every covers the kind.
void FaultFs::fail(Call kind, unsigned nth, int errnum) {
  std::lock_guard lock(mutex_);
  nth_[{kind, nth}] = errnum;
}

// Holds for the kind until it is registered again. It outranks a rule from fail_when, so with both
// set for one kind the rule is not consulted.
void FaultFs::fail_every(Call kind, int errnum) {
  std::lock_guard lock(mutex_);
  every_[kind] = errnum;
}

// The rule has the lowest rank: it is asked only when no numbered or blanket fault matches the
// call. It sees the paths given to fault() and returns an empty code to let the call through.
void FaultFs::fail_when(Call kind, Rule rule) {
  std::lock_guard lock(mutex_);
  rules_[kind] = std::move(rule);
}

// Here nth counts calls of all kinds together, from 1. There is one slot, so a second registration
// replaces the first.
void FaultFs::fail_call(unsigned nth, int errnum) {
  std::lock_guard lock(mutex_);
  nth_call_ = nth;
  nth_call_errnum_ = errnum;
}

// Includes calls that were made to fail. The total of an undisturbed run is thus the upper bound
// for nth in fail_call when a test fails each step in turn.
unsigned FaultFs::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

unsigned FaultFs::count(Call kind) const {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find(kind);
  return it == counts_.end() ? 0 : it->second;
}

std::vector<std::vector<std::string>> FaultFs::children_run() const {
  std::lock_guard lock(mutex_);
  return children_run_;
}

// Entry i belongs to entry i of children_run(), as both are appended under one lock.
std::vector<std::chrono::milliseconds> FaultFs::child_limits() const {
  std::lock_guard lock(mutex_);
  return child_limits_;
}

std::vector<std::string> FaultFs::logged() const {
  std::lock_guard lock(mutex_);
  return logged_;
}

// Exactly one source decides, in this order: the overall call number, the number within the kind,
// the blanket fault, the rule. The first match wins even if its errnum is 0.
std::error_code FaultFs::fault(Call kind, const Path& first, const Path& second) {
  // A copy, so that it stays valid after the lock is released even if fail_when replaces the
  // registered one meanwhile.
  Rule rule;
  {
    std::lock_guard lock(mutex_);
    const unsigned n = ++counts_[kind];
    int errnum = 0;
    // The increment sits in the first condition so that it happens on every call, whichever branch
    // is then taken.
    if (++calls_ == nth_call_) {
      errnum = nth_call_errnum_;
    } else if (const auto it = nth_.find({kind, n}); it != nth_.end()) {
      errnum = it->second;
    } else if (const auto every = every_.find(kind); every != every_.end()) {
      errnum = every->second;
    } else if (const auto it = rules_.find(kind); it != rules_.end()) {
      rule = it->second;
    }
    if (errnum != 0) {
      failed_.push_back(kind);
      return errno_code(errnum);
    }
  }
  // Outside the lock: a rule may call the seam itself.
  const std::error_code ec = rule ? rule(first, second) : std::error_code{};
  // The lock is taken anew because the rule ran without it. With several threads, failures may
  // therefore be listed in another order than their calls were counted.
  if (ec) {
    std::lock_guard lock(mutex_);
    failed_.push_back(kind);
  }
  return ec;
}

std::vector<Call> FaultFs::failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

error::Result<struct stat, std::error_code> FaultFs::status(const Path& path, bool follow_links) {
  if (auto ec = fault(Call::Status, path)) return error::err(ec);
  return FileSystem::status(path, follow_links);
}

error::Result<FaultFs::Path, std::error_code> FaultFs::canonical(const Path& path) {
  if (auto ec = fault(Call::Canonical, path)) return error::err(ec);
  return FileSystem::canonical(path);
}

error::Result<FaultFs::Path, std::error_code> FaultFs::weakly_canonical(const Path& path) {
  if (auto ec = fault(Call::WeaklyCanonical, path)) return error::err(ec);
  return FileSystem::weakly_canonical(path);
}

error::Result<platform::DirReader, std::error_code> FaultFs::read_dir(const Path& path) {
  if (auto ec = fault(Call::ReadDir, path)) return error::err(ec);
  return FileSystem::read_dir(path);
}

error::Result<platform::OpenFolder, std::error_code> FaultFs::read_folder(const Path& path) {
  if (auto ec = fault(Call::ReadFolder, path)) return error::err(ec);
  return after_read(FileSystem::read_folder(path));
}

// Shares its kind, and so its numbering, with read_folder. The joined path is only for the fault
// lookup; the base still works from the open parent.
error::Result<platform::OpenFolder, std::error_code> FaultFs::read_folder_in(const platform::OpenFolder& parent,
                                                                             const std::string& name) {
  if (auto ec = fault(Call::ReadFolder, parent.path / name)) return error::err(ec);
  return after_read(FileSystem::read_folder_in(parent, name));
}

error::Result<platform::OpenFolder, std::error_code> FaultFs::open_folder_in(const platform::OpenFolder& parent,
                                                                             const std::string& name) {
  if (auto ec = fault(Call::OpenFolderIn, parent.path / name)) return error::err(ec);
  return FileSystem::open_folder_in(parent, name);
}

// Runs the test's hook between a successful read and the caller's use of the result, so a test can
// change the folder in that gap. A failed read skips the hook.
error::Result<platform::OpenFolder, std::error_code> FaultFs::after_read(
    error::Result<platform::OpenFolder, std::error_code>&& read) {
  if (read && after_folder_read) after_folder_read(read->path);
  return std::move(read);
}

error::Result<struct stat, std::error_code> FaultFs::status_in(const platform::OpenFolder& folder,
                                                               const std::string& name, bool follow_links) {
  if (auto ec = fault(Call::StatusIn, folder.path / name)) return error::err(ec);
  return FileSystem::status_in(folder, name, follow_links);
}

error::Result<platform::RegularFile, std::error_code> FaultFs::open_regular(const Path& path, platform::Links links) {
  if (auto ec = fault(Call::OpenRegular, path)) return error::err(ec);
  return FileSystem::open_regular(path, links);
}

// Counted as OpenWalkedIn together with open_walked_in, so a numbered fault on that kind counts
// both.
error::Result<platform::RegularFile, std::error_code> FaultFs::open_walked(const Path& path) {
  if (auto ec = fault(Call::OpenWalkedIn, path)) return error::err(ec);
  return FileSystem::open_walked(path);
}

error::Result<platform::WritableFile, std::error_code> FaultFs::open_for_writing(const Path& path,
                                                                                 platform::WriteMode how) {
  if (auto ec = fault(Call::OpenForWriting, path)) return error::err(ec);
  return FileSystem::open_for_writing(path, how);
}

// Rules see the target path here, not the temporary's name.
error::Result<platform::ReplacementFile, std::error_code> FaultFs::create_replacement(const Path& path) {
  if (auto ec = fault(Call::CreateTemporary, path)) return error::err(ec);
  return FileSystem::create_replacement(path);
}

error::Result<platform::ReplacementFile, std::error_code> FaultFs::create_replacement_in(
    const platform::OpenFolder& folder, const std::string& name) {
  if (auto ec = fault(Call::CreateTemporary, folder.path / name)) return error::err(ec);
  return FileSystem::create_replacement_in(folder, name);
}

// Shares the Replace kind with replace_file and keeps its order of paths: source first, target
// second. An injected fault returns before the base touches the replacement, which stays
// uncommitted.
std::error_code FaultFs::commit_replacement(platform::ReplacementFile& file, platform::Commit how) {
  if (auto ec = fault(Call::Replace, file.temporary_path(), file.path())) return ec;
  return FileSystem::commit_replacement(file, how);
}

// Only reports whether the step should fail; it does no reading, writing or syncing itself and
// does not forward to the base.
std::error_code FaultFs::file_step(platform::FileStep step, const Path& path) {
  switch (step) {
    case platform::FileStep::Read: return fault(Call::Read, path);
    case platform::FileStep::Write: return fault(Call::Write, path);
    case platform::FileStep::Sync: return fault(Call::Sync, path);
  }
  return {};
}

error::Result<platform::RegularFile, std::error_code> FaultFs::open_walked_in(const platform::OpenFolder& folder,
                                                                              const std::string& name) {
  if (auto ec = fault(Call::OpenWalkedIn, folder.path / name)) return error::err(ec);
  return FileSystem::open_walked_in(folder, name);
}

std::error_code FaultFs::make_dir(const Path& path, mode_t mode) {
  if (auto ec = fault(Call::MakeDir, path)) return ec;
  return FileSystem::make_dir(path, mode);
}

std::error_code FaultFs::write_new_file(const Path& path, std::string_view text) {
  if (auto ec = fault(Call::WriteNewFile, path)) return ec;
  return FileSystem::write_new_file(path, text);
}

std::error_code FaultFs::replace_file(const Path& from, const Path& to) {
  if (auto ec = fault(Call::Replace, from, to)) return ec;
  return FileSystem::replace_file(from, to);
}

// The error type is text, so the injected code is turned into its message.
error::Result<FaultFs::Path, std::string> FaultFs::move_to_trash(const Path& path) {
  if (auto ec = fault(Call::MoveToTrash, path)) return error::err(ec.message());
  return FileSystem::move_to_trash(path);
}

std::error_code FaultFs::rename_no_replace(const Path& from, const Path& to) {
  if (auto ec = fault(Call::Rename, from, to)) return ec;
  return FileSystem::rename_no_replace(from, to);
}

std::error_code FaultFs::copy_file_new(const Path& from, const Path& to) {
  if (auto ec = fault(Call::CopyFile, from, to)) return ec;
  return FileSystem::copy_file_new(from, to);
}

std::error_code FaultFs::copy_symlink(const Path& from, const Path& to) {
  if (auto ec = fault(Call::CopySymlink, from, to)) return ec;
  return FileSystem::copy_symlink(from, to);
}

std::error_code FaultFs::remove_empty_folder(const Path& path) {
  if (auto ec = fault(Call::RemoveEmptyFolder, path)) return ec;
  return FileSystem::remove_empty_folder(path);
}

std::error_code FaultFs::remove_tree(const Path& path) {
  if (auto ec = fault(Call::RemoveTree, path)) return ec;
  return FileSystem::remove_tree(path);
}

// The result has no room for an error, so whichever errnum was registered shows up as nullopt.
std::optional<platform::FileSystemCounts> FaultFs::space(const Path& path) {
  if (fault(Call::Space, path)) return std::nullopt;
  return FileSystem::space(path);
}

// The command is recorded before the fault is asked for, so children_run() also lists launches
// that were made to fail. After that the children hook, if set, answers in place of a real process
// and gets only argv, not the timeout or options.
error::Result<platform::ChildOutcome, std::error_code> FaultFs::run_child(const std::vector<std::string>& argv,
                                                                          std::chrono::milliseconds timeout,
                                                                          const platform::ChildOptions& options) {
  {
    std::lock_guard lock(mutex_);
    children_run_.push_back(argv);
    child_limits_.push_back(timeout);
  }
  if (auto ec = fault(Call::RunChild, argv.empty() ? Path() : Path(argv.front()))) return error::err(ec);
  if (children) return children(argv);
  return FileSystem::run_child(argv, timeout, options);
}

// Text set in mountinfo goes through the real parser, so tests can describe mounts without having
// them. The path given to fault() is just what a rule sees.
std::optional<std::vector<platform::MountEntry>> FaultFs::mounts() {
  if (fault(Call::Mounts, "/proc/self/mountinfo")) return std::nullopt;
  if (mountinfo) return platform::parse_mountinfo(*mountinfo);
  return FileSystem::mounts();
}

// Does not reach the base, so no real desktop program is started. Without a desktop hook the
// answer is nullopt, while a fault answers with its message.
std::optional<std::string> FaultFs::open_with_desktop(const Path& path) {
  if (auto ec = fault(Call::OpenWithDesktop, path)) return ec.message();
  if (desktop) return desktop(path);
  return std::nullopt;
}

// Does not ask fault(), so logging neither shifts the call numbers nor fails.
void FaultFs::log(std::string_view line) {
  std::lock_guard lock(mutex_);
  logged_.emplace_back(line);
}

error::Result<platform::ContainedDir, std::error_code> FaultFs::open_contained(const Path& root) {
  if (auto ec = fault(Call::OpenContained, root)) return error::err(ec);
  return FileSystem::open_contained(root);
}

// The whole chain counts as one MakeDir call, reported with its deepest path: root /r with parts a
// and b gives /r/a/b.
error::Result<platform::UniqueFd, std::error_code> FaultFs::make_contained_folders(
    const platform::ContainedDir& root, const std::vector<std::string>& parts) {
  Path folder = root.path();
  for (const auto& part : parts) folder /= part;
  if (auto ec = fault(Call::MakeDir, folder)) return error::err(ec);
  return FileSystem::make_contained_folders(root, parts);
}

// Rules see the temporary directory joined with the bare prefix. If that directory cannot be
// determined, the path is the prefix alone.
error::Result<platform::PrivateTempDir, std::error_code> FaultFs::make_private_temp_dir(std::string_view prefix) {
  std::error_code ignored;
  if (auto ec = fault(Call::MakeDir, std::filesystem::temp_directory_path(ignored) / prefix)) return error::err(ec);
  return FileSystem::make_private_temp_dir(prefix);
}

error::Result<platform::FileLock, std::error_code> FaultFs::lock_file(const Path& path,
                                                                      platform::LockClock::time_point deadline) {
  if (auto ec = fault(Call::LockFile, path)) return error::err(ec);
  return FileSystem::lock_file(path, deadline);
}

// Builds a rule that acts once, on the first path it sees other than root, and stores that path in
// failed. The caller's variable doubles as the "already done" mark: it must start empty and
// outlive the rule, which holds it by reference.
FaultFs::Rule first_folder_below_fails(const std::filesystem::path& root, int errnum, std::filesystem::path& failed) {
  return [root, errnum, &failed](const std::filesystem::path& path, const std::filesystem::path&) -> std::error_code {
    if (path == root || !failed.empty()) return {};
    failed = path;
    // With 0 the folder is deleted and the call let through, so the operation itself meets the
    // missing folder. The deletion bypasses the seam and is not counted.
    if (errnum == 0) {
      std::filesystem::remove_all(path);
      return {};
    }
    return {errnum, std::generic_category()};
  };
}

}  // namespace testsupport
