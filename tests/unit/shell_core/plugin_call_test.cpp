/*
 * Checks how a plugin command from the page becomes a typed call or an error text.
 * route_plugin_call gets the command, its JSON arguments, the window's capability and the set of
 * plugins present, and answers with a variant that holds one struct per kind of call. The fixture
 * takes the capability from the application's own configuration, so a change there can change
 * these results.
 */
#include "shell_core/plugin_call.h"

#include <gtest/gtest.h>

#include "config/app_context.h"

namespace shell_core {
namespace {

using common::Json;

class PluginCallTest : public testing::Test {
 protected:
  void SetUp() override {
    auto context = config::parse_application_context(config::app_config_text(), config::capability_text(), {});
    // A fatal failure in SetUp keeps the test body from running with an empty capability.
    ASSERT_TRUE(context) << context.error();
    capability = context->capability;
  }
  // Shortens the common case: arguments default to an empty object and all plugins are present.
  // Tests that need other plugins, or arguments built in code, call route_plugin_call directly.
  error::Result<PluginCall, std::string> route(const char* cmd, const char* args = "{}") {
    return route_plugin_call(cmd, Json::parse(args), capability, all);
  }
  config::Capability capability;
  // The full set keeps an error about a missing plugin from hiding the one a test is after.
  std::set<ShellPlugin> all{ShellPlugin::FileSystem, ShellPlugin::Dialog, ShellPlugin::Opener, ShellPlugin::Updater,
                            ShellPlugin::Process};
};

TEST_F(PluginCallTest, RoutesTheCallsThePageMakes) {
  EXPECT_TRUE(std::holds_alternative<WindowShow>(route("plugin:window|show").value()));
  // std::get throws when the variant holds another kind of call, so it checks the kind as well as
  // giving access to the fields.
  EXPECT_EQ(std::get<WindowSetTitle>(route("plugin:window|set_title", R"({"title":"Sorvanta"})").value()).title,
            "Sorvanta");
  EXPECT_TRUE(std::holds_alternative<WindowIsVisible>(route("plugin:window|is_visible").value()));
  const auto dialog = std::get<DialogOpen>(
      route("plugin:dialog|open", R"({"directory":true,"multiple":false,"title":"Choose"})").value());
  EXPECT_TRUE(dialog.directory);
  EXPECT_FALSE(dialog.multiple);
  EXPECT_EQ(dialog.title, "Choose");
  // Without arguments the flags are false and the title stays unset, which is not the same as an
  // empty title.
  const auto bare_dialog = std::get<DialogOpen>(route("plugin:dialog|open").value());
  EXPECT_FALSE(bare_dialog.directory);
  EXPECT_FALSE(bare_dialog.title);
  EXPECT_EQ(std::get<OpenPath>(route("plugin:opener|open_path", R"({"path":"/home/me/a.pdf"})").value()).path,
            "/home/me/a.pdf");
  // Two command names lead to the same call.
  EXPECT_TRUE(std::holds_alternative<Relaunch>(route("plugin:process|relaunch").value()));
  EXPECT_TRUE(std::holds_alternative<Relaunch>(route("plugin:process|restart").value()));
  EXPECT_EQ(std::get<EventListen>(route("plugin:event|listen", R"({"event":"index-progress"})").value()).event,
            "index-progress");
  EXPECT_TRUE(std::holds_alternative<UpdaterCheck>(route("plugin:updater|check").value()));
  const auto install = std::get<UpdaterDownloadAndInstall>(
      route("plugin:updater|download_and_install", R"({"rid":3,"onEvent":"update-progress-7"})").value());
  EXPECT_EQ(install.rid, 3u);
  EXPECT_EQ(install.event, "update-progress-7");
  // Without arguments there is no rid, and progress goes to a default event name, so the caller
  // need not supply one.
  const auto bare_install = std::get<UpdaterDownloadAndInstall>(route("plugin:updater|download_and_install").value());
  EXPECT_FALSE(bare_install.rid);
  EXPECT_EQ(bare_install.event, "update-download-progress");
  // Colon, slash and underscore are allowed in event names.
  EXPECT_EQ(std::get<EventUnlisten>(route("plugin:event|unlisten", R"({"event":"a:b/c_d"})").value()).event, "a:b/c_d");
}

TEST_F(PluginCallTest, OpenerTakesOnlyItsFourUrlForms) {
  // Built as a JSON object rather than from text, so the URL needs no escaping.
  for (const char* url : {"https://example.com/x", "http://example.com", "mailto:a@b.c", "tel:+4912345"}) {
    SCOPED_TRACE(url);
    auto call = route_plugin_call("plugin:opener|open_url", Json{{"url", url}}, capability, all);
    ASSERT_TRUE(call) << call.error();
    EXPECT_EQ(std::get<OpenUrl>(call.value()).url, url);
  }
  // The fourth has an allowed scheme but is refused for its space; the others fail by their
  // scheme.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "https://a b", "ftp://x"}) {
    SCOPED_TRACE(url);
    auto call = route_plugin_call("plugin:opener|open_url", Json{{"url", url}}, capability, all);
    ASSERT_FALSE(call);
    EXPECT_EQ(call.error(), std::string("Not allowed to open url ") + url);
  }
}

TEST_F(PluginCallTest, RefusesEverythingElseWithAnErrorText) {
  // The refusals come in three groups. The first five are not granted by the capability, and the
  // fifth shows that a command is matched whole and not by its beginning. The next three pass that
  // check, but the shell has no such call. The last three do not have the form of a plugin prefix,
  // a plugin name, a bar and a command.
  const std::pair<const char*, const char*> cases[] = {
      {"plugin:window|close", "plugin:window|close not allowed by the capability of window main"},
      {"plugin:window|set_size", "plugin:window|set_size not allowed by the capability of window main"},
      {"plugin:process|exit", "plugin:process|exit not allowed by the capability of window main"},
      {"plugin:shell|execute", "plugin:shell|execute not allowed by the capability of window main"},
      {"plugin:opener|open_url_unknown", "plugin:opener|open_url_unknown not allowed by the capability of window main"},
      {"plugin:fs|read_file", "plugin:fs|read_file is not supported by this shell"},
      {"plugin:window|inner_size", "plugin:window|inner_size is not supported by this shell"},
      {"plugin:updater|install", "plugin:updater|install is not supported by this shell"},
      {"plugin:nobar", "plugin:nobar is not a plugin command"},
      {"fs", "fs is not a plugin command"},
      {"window|show", "window|show is not a plugin command"},
  };
  for (const auto& [cmd, text] : cases) {
    SCOPED_TRACE(cmd);
    auto call = route(cmd);
    ASSERT_FALSE(call);
    EXPECT_EQ(call.error(), text);
  }
}

TEST_F(PluginCallTest, RefusesBadArgumentsAndMissingPlugins) {
  // A missing argument is reported like a null one.
  EXPECT_EQ(route("plugin:window|set_title").error(),
            "invalid args `title` for command `plugin:window|set_title`: invalid type: null, expected a string");
  // Where only the start is compared, the text fixes the argument and the command but leaves the
  // reason after them open.
  EXPECT_EQ(route("plugin:dialog|open", R"({"directory":"yes"})")
                .error()
                .rfind("invalid args `directory` for command `plugin:dialog|open`: ", 0),
            0u);
  EXPECT_EQ(route("plugin:event|listen", R"({"event":"a b"})")
                .error()
                .rfind("invalid args `event` for command `plugin:event|listen`: ", 0),
            0u);
  // A relative path is refused, as it would depend on the directory the shell runs in.
  EXPECT_EQ(route("plugin:opener|open_path", R"({"path":"relative/a.txt"})").error(),
            "Not allowed to open path relative/a.txt");
  // The rid is unsigned, so a negative number is an error and does not wrap round to a large one.
  EXPECT_EQ(route("plugin:updater|download_and_install", R"({"rid":-1})")
                .error()
                .rfind("invalid args `rid` for command `plugin:updater|download_and_install`: ", 0),
            0u);
  // The name of the progress event obeys the same rule as one the page listens to: no spaces.
  EXPECT_EQ(route("plugin:updater|download_and_install", R"({"onEvent":"a b"})")
                .error()
                .rfind("invalid args `onEvent` for command `plugin:updater|download_and_install`: ", 0),
            0u);
  // The capability grants this command, as the routing test shows, so the refusal comes from the
  // plugin set alone. The set given here holds a different plugin, and so does the one for the
  // dialog below.
  auto no_updater = route_plugin_call("plugin:updater|check", Json::object(), capability, {ShellPlugin::Process});
  EXPECT_EQ(no_updater.error(), "plugin updater not initialized");
  auto no_dialog = route_plugin_call("plugin:dialog|open", Json::object(), capability, {ShellPlugin::Opener});
  EXPECT_EQ(no_dialog.error(), "plugin dialog not initialized");
}

TEST(EventNames, AllowedCharacters) {
  // A name needs at least one character, and a dot is not among those allowed.
  EXPECT_TRUE(is_valid_event_name("search-files-partial"));
  EXPECT_FALSE(is_valid_event_name(""));
  EXPECT_FALSE(is_valid_event_name("a.b"));
  // The prefix alone separates plugin commands from the application's own.
  EXPECT_FALSE(is_plugin_command("list_directory"));
  EXPECT_TRUE(is_plugin_command("plugin:window|show"));
}

}  // namespace
}  // namespace shell_core
