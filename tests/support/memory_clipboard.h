// A clipboard held in memory, counting the calls it gets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace testsupport {

class MemoryClipboard final : public platform::Clipboard {
 public:
  // Counted before the failure check, so a failed read raises `reads` as well.
  error::Result<platform::ClipboardFiles, std::string> read_files() override {
    ++reads;
    if (failure) return error::err(*failure);
    return held;
  }
  error::Result<error::Unit, std::string> write_files(const std::vector<std::string>& paths) override {
    ++writes;
    if (failure) return error::err(*failure);
    held = paths;
    return error::Unit{};
  }

  platform::ClipboardFiles held;
  // While set, both calls answer this text as their error; a failed write leaves `held` as it was
  // but still counts.
  std::optional<std::string> failure;
  int reads = 0;
  int writes = 0;
};

}  // namespace testsupport
