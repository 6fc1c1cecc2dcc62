/*
 * Carries out the operations of FileSystem: renames, new files and removals make their system
 * calls here, while most others hand over to the platform's own functions. Files opened or created
 * here are tied to this object with watch(), and file_step is the hook for their single steps,
 * which the base lets pass. A copy is built in a replacement file and gets its final name only at
 * the commit. The process shares one host instance, which differs from the base in allowing
 * parallel reads.
 */
#include "platform/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bounded_read.h"
#include "platform/errno_code.h"
#include "platform/file_copy.h"
#include "platform/file_status.h"
#include "platform/opener.h"
#include "platform/system_trash.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Flushes the entries of `folder` to the disk.
void sync_folder(const fs::path& folder) {
  // The parent of a bare file name is an empty path, which stands for the current folder. Failures
  // are dropped, since the rename before this has already taken effect.
  UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// Claims `to` with an empty file or folder, then lets rename replace the placeholder.
std::error_code rename_over_placeholder(const fs::path& from, const fs::path& to, bool folder) {
  // rename puts a folder only over an empty folder, and a file only over something that is no
  // folder, so the placeholder must be of the same kind as `from`. Both mkdir and O_EXCL fail with
  // EEXIST on a taken name, which keeps an existing item from being replaced.
  if (folder) {
    if (::mkdir(to.c_str(), 0700) != 0) return errno_code();
  } else {
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno_code();
    ::close(fd);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    // Saved before the cleanup, which may overwrite errno. rmdir removes the placeholder only
    // while it is empty.
    const auto ec = errno_code();
    folder ? ::rmdir(to.c_str()) : ::unlink(to.c_str());
    return ec;
  }
  return {};
}

}  // namespace

// Moves without RENAME_NOREPLACE. Folders cannot be hard-linked, so they go over a placeholder;
// anything else is linked to the new name, which fails when that is taken, and then loses the old
// one. lstat makes a symbolic link count as itself and not as its target.
std::error_code rename_no_replace_fallback(const fs::path& from, const fs::path& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return errno_code();
  if (S_ISDIR(st.st_mode)) return rename_over_placeholder(from, to, true);
  if (::link(from.c_str(), to.c_str()) == 0) {
    // Between the two calls the file has both names. When the old one cannot be removed, the new
    // one is taken back, so that a failed move does not leave two.
    if (::unlink(from.c_str()) != 0) {
      const auto ec = errno_code();
      ::unlink(to.c_str());
      return ec;
    }
    return {};
  }
  const int e = errno;
  // These say that no hard link can be made here, for instance on a file system without them or at
  // the link limit, so the placeholder is tried. Others, such as EEXIST or EXDEV, are the final
  // answer.
  if (e != EPERM && e != EOPNOTSUPP && e != EMLINK) return errno_code(e);
  return rename_over_placeholder(from, to, false);
}

// The kernel checks for a taken name and renames in one atomic step, so this way is tried before
// the fallback.
std::error_code FileSystem::rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int e = errno;
  // EINVAL is also a folder moved into itself; the fallback answers that the same way.
  if (e == EINVAL || e == ENOSYS || e == EOPNOTSUPP) return rename_no_replace_fallback(from, to);
  return errno_code(e);
}

// The rename swaps the name in one step, so a reader finds either the old file or the new one.
// Flushing the folder then makes the new name last through a crash; the contents of `from` are not
// flushed here, so whoever wrote them must have done it.
std::error_code FileSystem::replace_file(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return errno_code();
  sync_folder(to.parent_path());
  return {};
}

// An empty code lets the step go ahead; an override can return an error to make it fail.
std::error_code FileSystem::file_step(FileStep, const fs::path&) { return {}; }

std::error_code FileSystem::copy_file_new(const fs::path& from, const fs::path& to) {
  auto in = open_regular(from);
  if (!in) return in.error();
  if (auto ec = refuse_pseudo_file(in->descriptor())) return ec;
  struct stat st {};
  // Asks the open descriptor and not the path, so size and mode belong to the file being copied
  // even if the name is given to another meanwhile.
  if (::fstat(in->descriptor(), &st) != 0) return errno_code();
  // A taken name fails before anything is copied (and again, atomically, at the commit).
  struct stat existing {};
  if (::lstat(to.c_str(), &existing) == 0) return errno_code(EEXIST);
  // A copy cut short never leaves a partial file under the final name.
  auto out = create_replacement(to);
  if (!out) return out.error();
  if (auto ec = copy_file_contents(in.value(), out.value(), st.st_size)) return ec;
  // The mask drops the file type and keeps the permission and special bits: 0100644 becomes 0644.
  // Done before the commit, so the final name appears with its mode already set.
  if (auto ec = out->set_mode(st.st_mode & 07777)) return ec;
  return commit_replacement(out.value(), Commit::NoReplace);
}

// The target's text is copied as it stands, so a relative one is resolved from the new link's
// folder. symlink replaces nothing: a taken name is EEXIST.
std::error_code FileSystem::copy_symlink(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(from, ec);
  if (ec) return ec;
  if (::symlink(target.c_str(), to.c_str()) != 0) return errno_code();
  return {};
}

std::error_code FileSystem::make_dir(const fs::path& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) != 0) return errno_code();
  return {};
}

// Leaves the whole text flushed to the disk, or tries to leave no file at all. O_EXCL refuses a
// taken name and returns early, so the unlink after a failure is not meant for a file that was
// there before.
std::error_code FileSystem::write_new_file(const fs::path& path, std::string_view text) {
  UniqueFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out.valid()) return errno_code();
  std::error_code ec;
  while (!text.empty() && !ec) {
    const ssize_t n = ::write(out.get(), text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno and could repeat without end, so it is reported as EIO.
      ec = n < 0 ? errno_code() : errno_code(EIO);
      break;
    }
    // write may take less than it was given: of 10 bytes with n = 4, the other 6 go out in the
    // next round.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  if (!ec && ::fsync(out.get()) != 0) ec = errno_code();
  // release() gives the descriptor up first, so it is not closed a second time on return. The
  // result counts because some file systems report a failed write only at close.
  if (!ec && ::close(out.release()) != 0) ec = errno_code();
  if (ec) ::unlink(path.c_str());
  return ec;
}

error::Result<fs::path, std::string> FileSystem::move_to_trash(const fs::path& path) { return trash_item(path, *this); }

std::error_code FileSystem::remove_empty_folder(const fs::path& path) {
  return ::rmdir(path.c_str()) == 0 ? std::error_code{} : errno_code();
}

std::error_code FileSystem::remove_tree(const fs::path& path) {
  struct stat st {};
  // A missing path is an error here, while remove_all alone would take it for success. With lstat,
  // a link to a folder is unlinked itself and the folder behind it stays.
  if (::lstat(path.c_str(), &st) != 0) return errno_code();
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 ? std::error_code{} : errno_code();
  std::error_code ec;
  fs::remove_all(path, ec);
  return ec;
}

error::Result<struct stat, std::error_code> FileSystem::status(const fs::path& path, bool follow_links) {
  return file_status(path.native(), follow_links);
}

error::Result<fs::path, std::error_code> FileSystem::canonical(const fs::path& path) {
  std::error_code ec;
  fs::path out = fs::canonical(path, ec);
  if (ec) return error::err(ec);
  return out;
}

// Unlike canonical, this accepts a path whose tail does not exist: links are resolved in the
// leading part that does, and the rest is normalized as text.
error::Result<fs::path, std::error_code> FileSystem::weakly_canonical(const fs::path& path) {
  std::error_code ec;
  fs::path out = fs::weakly_canonical(path, ec);
  if (ec) return error::err(ec);
  return out;
}

error::Result<DirReader, std::error_code> FileSystem::read_dir(const fs::path& path) {
  return DirReader::open(path.native());
}

error::Result<OpenFolder, std::error_code> FileSystem::read_folder(const fs::path& path) {
  return read_open_folder(path);
}

error::Result<OpenFolder, std::error_code> FileSystem::read_folder_in(const OpenFolder& parent,
                                                                      const std::string& name) {
  return read_open_folder_in(parent, name);
}

error::Result<OpenFolder, std::error_code> FileSystem::open_folder_in(const OpenFolder& parent,
                                                                      const std::string& name) {
  // The qualifier is needed: the bare name would find this method again and call it without end.
  return platform::open_folder_in(parent, name);
}

error::Result<struct stat, std::error_code> FileSystem::status_in(const OpenFolder& folder, const std::string& name,
                                                                  bool follow_links) {
  return platform::status_in(folder, name, follow_links);
}

// Shared by the methods that open for reading; an open that failed passes through unchanged, with
// nothing to watch.
error::Result<RegularFile, std::error_code> FileSystem::watched(error::Result<RegularFile, std::error_code> file,
                                                                const fs::path& path) {
  if (file) file->watch(*this, path);
  return file;
}

error::Result<RegularFile, std::error_code> FileSystem::open_regular(const fs::path& path, Links links) {
  return watched(open_regular_file(path, links), path);
}

error::Result<RegularFile, std::error_code> FileSystem::open_walked(const fs::path& path) {
  return watched(open_walked_file(path), path);
}

error::Result<WritableFile, std::error_code> FileSystem::open_for_writing(const fs::path& path, WriteMode how) {
  UniqueFd fd;
  if (how == WriteMode::AppendOrCreate) {
    auto opened = open_regular_for_append(path);
    if (!opened) return error::err(opened.error());
    fd = std::move(opened.value());
  } else {
    if (path.native().find('\0') != std::string::npos) return error::err(errno_code(ENOENT));
    int flags = O_WRONLY | O_CLOEXEC;
    switch (how) {
      // O_EXCL refuses any taken name, even that of a dangling link.
      case WriteMode::New: flags |= O_CREAT | O_EXCL | O_NOFOLLOW; break;
      case WriteMode::Truncate: flags |= O_CREAT | O_TRUNC; break;
      // Appends to an existing file only: without O_CREAT a missing one is ENOENT.
      default: flags |= O_APPEND; break;
    }
    fd = UniqueFd(::open(path.c_str(), flags, 0666));
    if (!fd.valid()) return error::err(errno_code());
  }
  WritableFile file(std::move(fd));
  file.watch(*this, path);
  return file;
}

error::Result<ReplacementFile, std::error_code> FileSystem::create_replacement(const fs::path& path) {
  auto file = ReplacementFile::create(path);
  // Watched under the temporary path, since that is the file written until the commit.
  if (file) file->watch(*this, file->temporary_path());
  return file;
}

error::Result<ReplacementFile, std::error_code> FileSystem::create_replacement_in(const OpenFolder& folder,
                                                                                  const std::string& name) {
  auto file = ReplacementFile::create_in(folder, name);
  if (file) file->watch(*this, file->temporary_path());
  return file;
}

std::error_code FileSystem::commit_replacement(ReplacementFile& file, Commit how) { return file.commit(how); }

error::Result<RegularFile, std::error_code> FileSystem::open_walked_in(const OpenFolder& folder,
                                                                       const std::string& name) {
  if (!folder.fd.valid()) return error::err(errno_code(EBADF));
  // The open goes by descriptor and name; the joined path only tells watch() which file this is.
  return watched(open_walked_file_in(folder.fd.get(), name), folder.path / name);
}

std::optional<FileSystemCounts> FileSystem::space(const fs::path& path) { return file_system_counts(path.native()); }

error::Result<ChildOutcome, std::error_code> FileSystem::run_child(const std::vector<std::string>& argv,
                                                                   std::chrono::milliseconds timeout,
                                                                   const ChildOptions& options) {
  return platform::run_child(argv, timeout, options);
}

std::optional<std::vector<MountEntry>> FileSystem::mounts() { return read_mount_table(); }

std::optional<std::string> FileSystem::open_with_desktop(const fs::path& path) {
  return open_with_default_application(path);
}

void FileSystem::log(std::string_view line) {
  std::string text(line);
  // Added before writing, so that text and line end go out in one fputs call and other threads'
  // output cannot come between them.
  text.push_back('\n');
  std::fputs(text.c_str(), stderr);
}

error::Result<ContainedDir, std::error_code> FileSystem::open_contained(const fs::path& root) {
  return ContainedDir::open(root);
}

error::Result<UniqueFd, std::error_code> FileSystem::make_contained_folders(const ContainedDir& root,
                                                                            const std::vector<std::string>& parts) {
  return root.make_folders(parts);
}

error::Result<PrivateTempDir, std::error_code> FileSystem::make_private_temp_dir(std::string_view prefix) {
  return PrivateTempDir::make(prefix, *this);
}

error::Result<FileLock, std::error_code> FileSystem::lock_file(const fs::path& path, LockClock::time_point deadline) {
  return platform::lock_file(path, deadline);
}

// Off unless a derived class says otherwise, so an override of the other methods need not expect
// parallel reads by default.
bool FileSystem::reads_in_parallel() const { return false; }

namespace {

class HostFileSystem final : public FileSystem {
 public:
  bool reads_in_parallel() const override { return true; }
};

}  // namespace

FileSystem& host_file_system() {
  // Built at the first call, and once only even when several threads arrive together.
  static HostFileSystem fs;
  return fs;
}

std::shared_ptr<FileSystem> shared_host_file_system() {
  // The host lives for the whole process; the pointer only borrows it.
  return std::shared_ptr<FileSystem>(&host_file_system(), [](FileSystem*) {});
}

}  // namespace platform
