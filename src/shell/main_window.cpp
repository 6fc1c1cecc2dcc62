/*
 * Builds the application's one window and the webview inside it, and decides where that webview
 * may go. `create_main_window` prepares the web context, schemes, IPC bridge and settings first,
 * since the view takes them when it is constructed, then connects the signals and starts the load
 * last. From then on the callbacks work on the shared ShellState: they filter navigation, forget
 * listeners when a document changes, and on destruction cut the page link and stop the main loop.
 */
#include "shell/main_window.h"

#include <fmt/format.h>

#include "shell/gobject_ptr.h"
#include "shell/graphics_probe.h"
#include "shell/ipc_bridge.h"
#include "shell/plugins.h"
#include "shell/scheme_handlers.h"
#include "shell/smoke_hook.h"
#include "shell/window_drop.h"
#include "shell/window_icon.h"
#include "shell_core/navigation.h"
#include "shell_core/schemes.h"

namespace shell {
namespace {

// Website data (the page's local storage) under the application's own folders.
GObjectPtr<WebKitWebsiteDataManager> data_manager(const std::string& identifier) {
  // The identifier becomes a folder under the user's data and cache directories, so changing it
  // makes the page start with empty storage.
  GCharPtr data(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  GCharPtr cache(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
  return GObjectPtr<WebKitWebsiteDataManager>(
      WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.get(),
                                               "base-cache-directory", cache.get(), nullptr)));
}

// Without a GPU, WebKit's compositing runs on a software GL renderer and costs more than it saves.
void set_acceleration_policy(WebKitSettings* settings, bool smoke) {
  const auto probe = probe_graphics();
  const auto choice = shell_core::choose_acceleration(probe);
  // Any other choice leaves WebKit's own policy untouched.
  if (choice == shell_core::Acceleration::Never) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  if (smoke) {
    smoke_note(fmt::format("compositing {} ({} graphics devices)",
                           choice == shell_core::Acceleration::Never ? "off" : "as WebKit decides",
                           probe.devices.size()));
  }
}

// Returning TRUE tells WebKit that the decision has been made here; FALSE leaves it to WebKit's
// default.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto& state = *static_cast<ShellState*>(data);
  // This has to come first: a response decision is not a navigation decision, and the cast below
  // would not fit it.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // the default: use
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* raw_uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = raw_uri ? raw_uri : "";
  // A click made by script carries no user gesture and so does not count as a link click.
  const bool link_click = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                          webkit_navigation_action_is_user_gesture(action);
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  // A request for a new window counts as a click when a user gesture caused it, for example a link
  // with target="_blank".
  const auto verdict = shell_core::decide_navigation(
      uri, link_click || (new_window && webkit_navigation_action_is_user_gesture(action)));
  // An allowed address that asks for a new window does not pass here. It is ignored below without
  // a message, because neither later branch applies to an Allow verdict.
  if (verdict == shell_core::Navigation::Allow && !new_window) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  // The webview never follows an external address itself; it goes to the desktop's handler, or is
  // logged as refused when external opening is switched off.
  if (verdict == shell_core::Navigation::OpenExternally && state.open_links_externally) {
    open_with_default_handler(state, uri, [uri](app::Answer answer) {
      if (!answer) fmt::print(stderr, "{}\n", answer.error());
    });
  } else if (verdict != shell_core::Navigation::Allow) {
    fmt::print(stderr, "Navigation to {} refused\n", uri);
    if (state.smoke) smoke_note(fmt::format("navigation-refused {}", uri));
  }
  return TRUE;
}

// Waiting for the commit matters: a load that fails before it leaves the old document in place,
// with its listeners still wanted.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& state = *static_cast<ShellState*>(data);
  // A new document starts with no listeners.
  if (event == WEBKIT_LOAD_COMMITTED) state.subscriptions->clear();
}

// The page may not open windows of its own.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_destroy(GtkWidget*, gpointer data) {
  auto& state = *static_cast<ShellState*>(data);
  // Answers still being produced on other threads keep the link alive and from now on find a null
  // view.
  state.page->detach();
  state.window = nullptr;
  // Lets `gtk_main` in `GtkShellBuilder::run` return.
  gtk_main_quit();
}

}  // namespace

error::Result<error::Unit, std::string> create_main_window(ShellState& state) {
  const config::WindowConfig* config = state.context.window("main");
  if (config == nullptr) return error::err(std::string("window main is not configured"));

  // The smart pointers in this function hold its own references; the view keeps the objects it
  // needs after they are released on return.
  auto manager = data_manager(state.context.identity.identifier);
  GObjectPtr<WebKitWebContext> web_context(webkit_web_context_new_with_website_data_manager(manager.get()));
  // Both schemes have to be known to the context before the first load, which uses one of them.
  register_schemes(web_context.get(), state);

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  install_ipc_bridge(content.get(), state);
  if (state.smoke) install_smoke_hook(content.get(), state);

  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), config->devtools);
  // Together with `on_create`, which returns no widget, this keeps script from opening windows.
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings.get(), FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings.get(), FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), state.smoke);
  set_acceleration_policy(settings.get(), state.smoke);

  // The context and the content manager can be set just at construction, hence g_object_new with
  // properties.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(),
                                            "user-content-manager", content.get(), "settings", settings.get(),
                                            nullptr));
  // From here queued messages can reach the view; before this a flush would find none and drop its
  // batch.
  state.page->attach(view);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  state.window = GTK_WINDOW(window);
  gtk_window_set_title(state.window, config->title.c_str());
  set_window_icon(state.window);
  gtk_window_set_default_size(state.window, config->width, config->height);
  if (config->center) gtk_window_set_position(state.window, GTK_WIN_POS_CENTER);
  // The container takes over the view's floating reference, so the view lives as long as the
  // window holds it.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // Showing a window does not show its children. The view is made visible now so that a later show
  // of the window alone is enough.
  gtk_widget_show(GTK_WIDGET(view));

  // Connected before the load below, so that the first navigation passes the same policy as later
  // ones.
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &state);
  install_window_drop(view, state);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &state);

  // A configured url of index.html gives <scheme>://<host>/index.html, which passes the bridge's
  // check for application pages.
  const std::string start = fmt::format("{}://{}/{}", shell_core::kAppScheme, shell_core::kHost, config->url);
  webkit_web_view_load_uri(view, start.c_str());
  if (config->visible) gtk_widget_show(window);
  return error::Unit{};
}

}  // namespace shell
