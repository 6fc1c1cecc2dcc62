/*
 * Injects a user script named by an environment variable and turns the messages it posts into
 * output lines or shell actions. `install_smoke_hook` reads the script, connects the signal and
 * adds the script to the content manager; control then comes back through `on_smoke_message`,
 * which picks out the command words and prints other text. The signal keeps a plain pointer to the
 * shell state, so that state must outlive the connection.
 */
#include "shell/smoke_hook.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/file_read.h"
#include "shell/gobject_ptr.h"
#include "shell/shell_state.h"

namespace shell {
namespace {

// A smoke script is a few lines; a larger file is cut here.
constexpr std::size_t kMaxSmokeScript = 1 << 20;

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void on_smoke_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& state = *static_cast<ShellState*>(data);
  GCharPtr text(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
  const std::string line = text ? text.get() : "";
  if (line.rfind("emit ", 0) == 0) {
    // Runs after this callback may have returned, so the handle and the name are captured by
    // value. "emit ping" gives the name "ping", the text after the five characters of "emit ".
    state.services.runtime->spawn([app = state.services.app, name = line.substr(5)] {
      // A line separator, a closing script tag and both quotes: text that breaks a payload placed
      // unescaped in a script.
      app->emit(name, common::Json{{"from", "worker"}, {"text", "\xE2\x80\xA8</script>\"'"}});
    });
    return;
  }
  if (line == "page-scripts") {
    smoke_note(fmt::format("largest page script {} bytes", state.page->largest_script()));
    return;
  }
  fmt::print("smoke: {}\n", line);
  // Standard output is block-buffered when piped, so without the flush a reader would get the line
  // late.
  std::fflush(stdout);
  if (line == "done") gtk_main_quit();
}
G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace

std::optional<std::string> smoke_script(platform::FileSystem& files) {
  const char* path = std::getenv("SORVANTA_SMOKE_SCRIPT");
  if (path == nullptr || *path == '\0') return std::nullopt;
  auto text = platform::read_file_head(files, path, kMaxSmokeScript);
  if (!text) {
    fmt::print(stderr, "SORVANTA_SMOKE_SCRIPT: cannot read {}\n", path);
    return std::nullopt;
  }
  return std::move(text).value();
}

void install_smoke_hook(WebKitUserContentManager* manager, ShellState& state) {
  const auto script = smoke_script(*state.services.files);
  if (!script) return;
  // Connected before the handler is registered, so that no message can arrive without a receiver.
  g_signal_connect(manager, "script-message-received::smoke", G_CALLBACK(on_smoke_message), &state);
  webkit_user_content_manager_register_script_message_handler(manager, "smoke");
  WebKitUserScript* user_script = webkit_user_script_new(script->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, user_script);
  webkit_user_script_unref(user_script);
}

void smoke_note(std::string_view text) {
  fmt::print("smoke-shell: {}\n", text);
  std::fflush(stdout);
}

}  // namespace shell
