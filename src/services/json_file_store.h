// One way to read and replace our own JSON files (`common/own_files.h` says where they live),
// every step through the platform seam.
//
// Every access to one file goes through that file's lock, shared by the whole process, and then
// through its lock across processes, an advisory lock on `<name>.lock` beside it, so that
// instances of the program sharing a home never lose each other's changes. The lock across
// processes is waited for at most `platform::lock_wait()` (about 2 s), then the access fails
// with "{name} is busy…", so no caller (the window's thread, a holder of the index state's
// lock) waits on another program for longer; within the process an access waits its turn.
// A read goes on without the lock across processes when its lock file cannot be made in a
// folder the program may not write (EACCES, EROFS): a writer replaces the file whole. A file is replaced
// whole, as LevelDB's `WriteStringToFile` does: the new text goes to a replacement of it (a
// hidden, locked temporary beside it, see platform/replacement_file.h), is flushed to disk, and
// is renamed over the old one, so a failure or a crash at any point leaves either the old or the
// new file; a temporary left by a crash is removed by the next write. A file that cannot be read as what it should hold
// is set aside as `<name>.bad` (`<name>.bad.2`, … when that is taken) and reported, never
// overwritten.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/json_read.h"
#include "error/result.h"
#include "platform/file_lock.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// What reading found.
struct StoredText {
  std::optional<std::string> text;  // nothing when the file does not exist
};

// A file that held something unreadable: where it went and why.
struct SetAside {
  std::filesystem::path moved_to;
  std::string reason;
  // "damaged file {path} set aside as {moved_to}: {reason}"
  std::string report(const std::filesystem::path& path) const;
};

template <class T>
struct Loaded {
  std::optional<T> value;             // nothing when the file is missing or was set aside
  std::optional<SetAside> set_aside;  // set when the file was damaged
};

class JsonFileStore {
 public:
  // Every step goes through `files`, which must outlive the store, the lock across processes
  // too (`FileSystem::lock_file`). `name` says what the file is to the user ("the tag store") in
  // the error of a busy store.
  JsonFileStore(platform::FileSystem& files, std::filesystem::path path, std::string name);

  const std::filesystem::path& path() const { return path_; }
  // `<path>.lock`: the file locked across processes around every access.
  std::filesystem::path lock_path() const;

  // Reads the file as T (strictly, as `read_json<T>`). A missing file gives no value; a file
  // that is not JSON, nests too deep or does not read as T is set aside and reported. Fails
  // only when the file exists but cannot be locked, read or set aside: "{name} is busy; try
  // again later ({lock path} is locked)" when the lock stays held, "cannot lock {lock path}:
  // {reason}" otherwise (a FIFO or folder as the lock file among them).
  template <class T>
  error::Result<Loaded<T>, std::string> load() const {
    auto held = lock(Access::Read);
    if (!held) return error::err(std::move(held).error());
    return load_locked<T>();
  }

  // Replaces the file's whole content with `text` (creating its folder first).
  error::Result<error::Unit, std::string> save_text(std::string_view text) const;

  // Replaces the file with `value` written with a two-space indent, "[]"/"{}" when empty, no
  // final newline.
  template <class T>
  error::Result<error::Unit, std::string> save(const T& value) const {
    return save_text(common::dump_json(common::Json(value), 2));
  }

  // Under the file's lock: reads the value (T{} when missing or set aside), lets `change` edit
  // it and writes it back. Returns the value written and, when the old file was damaged, where
  // it went.
  template <class T>
  error::Result<Loaded<T>, std::string> update(const std::function<void(T&)>& change) const {
    return update_if<T>([&](T& value) {
      change(value);
      return true;
    });
  }

  // `update` that writes only when `change` answers true; otherwise the file is not touched.
  template <class T>
  error::Result<Loaded<T>, std::string> update_if(const std::function<bool(T&)>& change) const {
    auto held = lock(Access::Write);
    if (!held) return error::err(std::move(held).error());
    auto loaded = load_locked<T>();
    if (!loaded) return error::err(std::move(loaded).error());
    T value = loaded->value ? std::move(*loaded->value) : T{};
    if (change(value)) {
      auto saved = save_text_locked(common::dump_json(common::Json(value), 2));
      if (!saved) return error::err(std::move(saved).error());
    }
    return Loaded<T>{std::move(value), std::move(loaded->set_aside)};
  }

 private:
  enum class Access { Read, Write };
  struct Held {
    std::unique_lock<std::mutex> in_process;
    std::optional<platform::FileLock> across;  // nothing for a read without it
  };
  // The lock in this process, then the one across processes (the folder is made first), the
  // latter waited for at most `platform::lock_wait()`. Reading a missing file takes no lock across processes, nor does
  // reading in a folder where the lock file cannot be made: a writer renames its file in whole.
  error::Result<Held, std::string> lock(Access access) const;
  std::string lock_failure(const std::error_code& ec) const;

  template <class T>
  error::Result<Loaded<T>, std::string> load_locked() const {
    auto stored = read_text();
    if (!stored) return error::err(std::move(stored).error());
    if (!stored->text) return Loaded<T>{};
    auto parsed = common::parse_json(*stored->text, common::DuplicateKeys::Keep);
    std::string reason;
    if (parsed) {
      auto value = common::read_json<T>(parsed.value());
      if (value) return Loaded<T>{std::move(value).value(), std::nullopt};
      reason = std::move(value).error();
    } else {
      reason = std::move(parsed).error();
    }
    auto moved = set_aside(std::move(reason));
    if (!moved) return error::err(std::move(moved).error());
    return Loaded<T>{std::nullopt, std::move(moved).value()};
  }

  error::Result<StoredText, std::string> read_text() const;
  error::Result<SetAside, std::string> set_aside(std::string reason) const;
  error::Result<error::Unit, std::string> save_text_locked(std::string_view text) const;

  platform::FileSystem& files_;
  std::filesystem::path path_;
  std::string name_;
  std::shared_ptr<std::mutex> lock_;  // the one lock of this file in the process
};

}  // namespace commands
