/*
 * Provides the clipboard for hosts that have none: reading and writing both answer the reason
 * given at creation, and the paths passed to a write are ignored.
 */
#include "platform/clipboard.h"

namespace platform {
namespace {

class UnavailableClipboard final : public Clipboard {
 public:
  explicit UnavailableClipboard(std::string reason) : reason_(std::move(reason)) {}
  error::Result<ClipboardFiles, std::string> read_files() override { return error::err(reason_); }
  error::Result<error::Unit, std::string> write_files(const std::vector<std::string>&) override {
    return error::err(reason_);
  }

 private:
  std::string reason_;
};

}  // namespace

std::shared_ptr<Clipboard> unavailable_clipboard(std::string reason) {
  return std::make_shared<UnavailableClipboard>(std::move(reason));
}

}  // namespace platform
