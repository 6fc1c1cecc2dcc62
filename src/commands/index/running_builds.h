// The builds running in this process, one per folder, each with its cancel flag.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "services/cancel.h"

namespace commands {

// Held by a running build; frees the folder when it goes.
class BuildSlot {
 public:
  BuildSlot(std::string key, CancelFlag flag) : key_(std::move(key)), flag_(std::move(flag)) {}
  BuildSlot(BuildSlot&& other) noexcept : key_(std::move(other.key_)), flag_(std::move(other.flag_)) {
    other.key_.clear();
  }
  BuildSlot(const BuildSlot&) = delete;
  BuildSlot& operator=(const BuildSlot&) = delete;
  BuildSlot& operator=(BuildSlot&&) = delete;
  ~BuildSlot();

  bool cancelled() const { return is_cancelled(flag_); }

 private:
  std::string key_;
  CancelFlag flag_;
};

// The folder's slot, or nothing when a build of that folder runs already. The folder is
// compared by its resolved path, so "/data/docs" and "/data/docs/" are one folder.
std::optional<BuildSlot> claim_build(const std::filesystem::path& root);

// Asks the folder's running build to stop; false when none runs.
bool cancel_build(const std::filesystem::path& root);

}  // namespace commands
