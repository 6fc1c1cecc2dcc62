// What the running shell holds. Created by `GtkShellBuilder::run`, lives until the event loop
// ends, touched on the main thread only (the subscriptions and the page link are shared with
// other threads through their own rules).
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "startup/startup.h"
#include "config/app_context.h"
#include "shell/page_link.h"
#include "shell_core/event_subscriptions.h"
#include "shell_core/plugin_call.h"
#include "updater/update_service.h"

namespace shell {

struct ShellState {
  config::ApplicationContext context;
  app::Services services;
  startup::InvokeHandler handler;
  std::set<shell_core::ShellPlugin> plugins;
  bool open_links_externally = false;
  std::vector<std::string> argv;  // for restarting
  std::filesystem::path program;  // this program's file, resolved at start; restarts run it
  std::shared_ptr<PageLink> page;
  std::shared_ptr<shell_core::EventSubscriptions> subscriptions;
  GtkWindow* window = nullptr;                      // owned by GTK
  bool smoke = false;                               // a test script is injected (SORVANTA_SMOKE_SCRIPT)
  std::shared_ptr<updater::UpdateService> updater;  // with the updater plugin only
};

}  // namespace shell
