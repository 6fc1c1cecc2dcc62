/*
 * Both emit forms look at the subscriptions before building the message, so an event nobody
 * listens to costs no serialisation.
 */
#include "shell/gtk_app_handle.h"

#include "platform/executable.h"
#include "shell_core/ipc_message.h"

namespace shell {

void GtkAppHandle::emit(std::string_view event, const common::Json& payload) {
  if (!subscriptions_->is_listened(event)) return;
  send_from_any_thread(page_, shell_core::event_message(event, payload));
}

void GtkAppHandle::emit_text(std::string_view event, const common::JsonText& payload) {
  if (!subscriptions_->is_listened(event)) return;
  send_from_any_thread(page_, shell_core::event_message(event, payload));
}

std::optional<std::filesystem::path> GtkAppHandle::resolve_resource(const std::filesystem::path& relative) {
  const auto dir = platform::resource_dir();
  if (!dir) return std::nullopt;
  // Only joins the paths; the file need not exist. An absolute `relative` would replace the
  // folder.
  return *dir / relative;
}

}  // namespace shell
