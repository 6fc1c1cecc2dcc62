// The desktop shell's `AppHandle`: events go to the page's listeners, resources lie beside
// the executable.
#pragma once

#include <memory>

#include "runtime/app_handle.h"
#include "shell/page_link.h"
#include "shell_core/event_subscriptions.h"

namespace shell {

class GtkAppHandle final : public runtime::AppHandle {
 public:
  GtkAppHandle(std::shared_ptr<PageLink> page, std::shared_ptr<shell_core::EventSubscriptions> subscriptions)
      : page_(std::move(page)), subscriptions_(std::move(subscriptions)) {}

  // Safe from any thread: the payload is serialised here and queued for the page, in order.
  // Events the page does not listen to are dropped.
  void emit(std::string_view event, const common::Json& payload) override;
  void emit_text(std::string_view event, const common::JsonText& payload) override;
  // `relative` under the program's resource folder (`platform::resource_dir`).
  std::optional<std::filesystem::path> resolve_resource(const std::filesystem::path& relative) override;

 private:
  std::shared_ptr<PageLink> page_;
  std::shared_ptr<shell_core::EventSubscriptions> subscriptions_;
};

}  // namespace shell
