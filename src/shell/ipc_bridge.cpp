/*
 * Receives the JSON messages the page posts, refuses those that arrive while the view shows a
 * foreign address, and sends the rest either to the plugin router or to the invoke handler. Both
 * routes get a responder made by `page_responder`, which can be called later and from another
 * thread, because it puts the answer in the PageLink's queue instead of touching the webview.
 */
#include "shell/ipc_bridge.h"

#include <atomic>

#include <fmt/format.h>

#include "shell/gobject_ptr.h"
#include "shell/plugins.h"
#include "shell_core/ipc_message.h"
#include "shell_core/schemes.h"

namespace shell {
namespace {

// Requests count only from the application's own pages.
bool from_app_page(WebKitWebView* view) {
  // The address is null until something has been loaded, and that counts as foreign.
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  // The closing slash belongs to the prefix: without it, a host whose name merely begins with the
  // application's host would match too. An address shorter than the prefix compares unequal.
  const std::string prefix = fmt::format("{}://{}/", shell_core::kAppScheme, shell_core::kHost);
  return uri != nullptr && std::string_view(uri).substr(0, prefix.size()) == prefix;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
std::string message_text(WebKitJavascriptResult* result) {
  // The value belongs to `result`, so it is not released here; the text made from it is a new
  // allocation that GCharPtr frees.
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // A posted object or number becomes an empty text and goes on to the parser like any other
  // message.
  if (!jsc_value_is_string(value)) return {};
  GCharPtr text(jsc_value_to_string(value));
  return text ? std::string(text.get()) : std::string();
}
G_GNUC_END_IGNORE_DEPRECATIONS

void on_ipc_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& state = *static_cast<ShellState*>(data);
  if (!from_app_page(state.page->view())) {
    fmt::print(stderr, "IPC message from a page outside the application ignored\n");
    return;
  }
  handle_ipc_message(state, message_text(result));
}

}  // namespace

app::Responder page_responder(std::shared_ptr<PageLink> page, common::Json id, shell_core::Place place) {
  // Copies of the responder share this flag, so an answer through one copy silences the others.
  // The atomic exchange picks a single winner when two threads answer at the same moment.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [page = std::move(page), id = std::move(id), answered, place](app::Answer answer) {
    if (answered->exchange(true)) return;
    // A successful answer is already JSON text and goes in as it is; an error is plain text and is
    // first encoded as a JSON string.
    std::string message = answer ? shell_core::answer_message(id, true, std::move(answer).value())
                                 : shell_core::answer_message(id, false, common::to_json_text(answer.error()));
    send_from_any_thread(page, std::move(message), place);
  };
}

void handle_ipc_message(ShellState& state, std::string_view text) {
  auto message = shell_core::parse_ipc_message(text);
  if (!message) {
    // Without an id there is no request to answer, so the fault is just logged. With an id, the
    // page gets the parser's text as that request's error.
    if (message.error().id.is_null()) {
      fmt::print(stderr, "IPC message dropped: {}\n", message.error().text);
      return;
    }
    page_responder(state.page, message.error().id)(error::err(message.error().text));
    return;
  }
  auto& m = message.value();
  // The place is worked out from the command here, before `m.cmd` is moved into the request below.
  app::Responder respond = page_responder(state.page, m.id, shell_core::answer_place(m.cmd));
  if (shell_core::is_plugin_command(m.cmd)) {
    auto call = shell_core::route_plugin_call(m.cmd, m.args, state.context.capability, state.plugins);
    if (!call) {
      respond(error::err(std::move(call).error()));
      return;
    }
    run_plugin_call(state, std::move(call).value(), std::move(respond));
    return;
  }
  // `respond` is copied, not moved, because it is needed again if the handler returns false for an
  // unknown command.
  app::Request request{std::move(m.cmd), std::move(m.args), respond, m.form};
  if (!state.handler(state.services, request)) respond(error::err(app::not_found_text(request.cmd)));
}

void install_ipc_bridge(WebKitUserContentManager* manager, ShellState& state) {
  // Connected before the handler is registered, so no message can arrive without a receiver. The
  // signal's detail after "::" has to equal the registered name.
  g_signal_connect(manager, "script-message-received::ipc", G_CALLBACK(on_ipc_message), &state);
  webkit_user_content_manager_register_script_message_handler(manager, "ipc");
}

}  // namespace shell
