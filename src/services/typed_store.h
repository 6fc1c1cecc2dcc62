// One of our JSON files that holds one value of type T (the trash journal, the tags, the
// indexed folders), over `JsonFileStore`: its locks, its whole-file replacement and its setting
// aside of a damaged file. What the caller is not told goes to the log of the `FileSystem` (on
// the host, standard error): a read that failed, a damaged file set aside.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "error/app_error.h"
#include "services/json_file_store.h"

namespace commands {

// Writes one line to the log of `files`.
void log_line(platform::FileSystem& files, std::string_view line);

template <class T>
class TypedStore {
 public:
  // Borrowed: `files` must outlive the store. `name` says what the file is to the user ("the
  // tag store") in the error of a busy store.
  TypedStore(platform::FileSystem& files, std::filesystem::path path, std::string name)
      : files_(files), store_(files, std::move(path), std::move(name)) {}

  // The stored value; T{} when the file is missing, cannot be read or was set aside. Never fails.
  T read() const {
    auto loaded = store_.load<T>();
    if (!loaded) {
      log_line(files_, loaded.error());
      return T{};
    }
    report(loaded->set_aside);
    return loaded->value ? std::move(*loaded->value) : T{};
  }

  // Replaces the file with `value`. Fails with `JsonFileStore`'s text.
  error::Result<error::Unit, std::string> write(const T& value) const { return store_.save(value); }

  // Under the file's lock: reads the value (T{} when missing or set aside), lets `change` edit
  // it and writes it back when `change` answers true. The value as `change` left it; fails
  // with `JsonFileStore`'s text, the file untouched.
  error::Result<T, std::string> update(const std::function<bool(T&)>& change) const {
    auto updated = store_.update_if<T>(change);
    if (!updated) return error::err(std::move(updated).error());
    report(updated->set_aside);
    return std::move(*updated->value);
  }

 private:
  void report(const std::optional<SetAside>& set_aside) const {
    if (set_aside) log_line(files_, set_aside->report(store_.path()));
  }

  platform::FileSystem& files_;
  JsonFileStore store_;
};

// A store's failure as the commands' "IO error: {}".
template <class V>
error::AppResult<error::Unit> io_result(error::Result<V, std::string> result) {
  if (!result) return error::err(error::AppError::Io(std::move(result).error()));
  return error::Unit{};
}

}  // namespace commands
