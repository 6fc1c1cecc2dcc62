/*
 * Checks the application context built from the configuration text and the capability text. The
 * built-in texts must give the expected identity, window, security and updater values and a narrow
 * set of granted commands. Altered texts go through parse_application_context and must come back
 * as errors. Version parsing is tested by itself at the end.
 */
#include "config/app_context.h"

#include <gtest/gtest.h>

namespace config {
namespace {

TEST(ApplicationContext, HoldsTheConfiguredValues) {
  const ApplicationContext c = build_application_context({});
  EXPECT_EQ(c.identity.product_name, "Sorvanta");
  EXPECT_EQ(c.identity.version, "0.9.17");
  EXPECT_EQ(c.identity.semver.minor, 9u);
  EXPECT_EQ(c.identity.identifier, "com.tarnwick.sorvanta");
  EXPECT_EQ(c.identity.package_name, "sorvanta");
  EXPECT_EQ(c.identity.description, "Sorvanta - AI-powered file organizer");

  ASSERT_EQ(c.windows.size(), 1u);
  const WindowConfig* w = c.window("main");
  // w is dereferenced from here on, so a missing window has to end the test now.
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->url, "index.html");
  EXPECT_EQ(w->title, "Sorvanta");
  EXPECT_EQ(w->width, 1280);
  EXPECT_EQ(w->height, 800);
  EXPECT_TRUE(w->center);
  EXPECT_FALSE(w->visible);
  EXPECT_FALSE(w->devtools);

  // The header is compared as one string, so the order of directives and sources counts too.
  EXPECT_EQ(c.security.csp_header,
            "default-src 'self' ipc: http://ipc.localhost sorvanta: http://sorvanta.localhost; "
            "img-src 'self' asset: asset://localhost http://asset.localhost data: blob:; "
            "media-src 'self' asset: asset://localhost http://asset.localhost blob: data:");
  EXPECT_TRUE(c.security.asset_protocol);
  EXPECT_EQ(c.security.asset_scope, std::vector<std::string>{"**"});

  ASSERT_EQ(c.updater.endpoints.size(), 1u);
  // rfind with position 0 can match at the start alone, which makes this a prefix test.
  EXPECT_EQ(c.updater.endpoints[0].rfind("https://", 0), 0u);
  EXPECT_NE(c.updater.endpoints[0].find("/sorvanta/latest.json"), std::string::npos);
  EXPECT_EQ(c.updater.pubkey.size(), 152u);
  EXPECT_EQ(c.updater.windows_install_mode, "passive");
}

// A command is granted by plugin and name together: restart of process is allowed while exit is
// not, and the plugin is called window, not core:window.
TEST(ApplicationContext, CapabilityGrantsWindowMainItsPluginCommandsOnly) {
  const Capability cap = build_application_context({}).capability;
  EXPECT_TRUE(cap.grants_window("main"));
  EXPECT_FALSE(cap.grants_window("other"));
  EXPECT_TRUE(cap.allows("window", "show"));
  EXPECT_TRUE(cap.allows("window", "set_title"));
  EXPECT_TRUE(cap.allows("window", "inner_size"));
  EXPECT_FALSE(cap.allows("window", "close"));
  EXPECT_FALSE(cap.allows("window", "hide"));
  EXPECT_FALSE(cap.allows("window", "set_position"));
  EXPECT_TRUE(cap.allows("process", "restart"));
  EXPECT_FALSE(cap.allows("process", "exit"));
  EXPECT_TRUE(cap.allows("fs", "read_file"));
  EXPECT_FALSE(cap.allows("core:window", "show"));
  EXPECT_EQ(cap.fs_scope.size(), 15u);
  EXPECT_EQ(cap.fs_scope.front(), "$APPCONFIG");
  EXPECT_EQ(cap.fs_scope.back(), "$APPLOG/**");
  EXPECT_TRUE(cap.opener_allows("tel:+1"));
  EXPECT_FALSE(cap.opener_allows("https:"));
  EXPECT_FALSE(cap.opener_allows("file:///x"));
}

TEST(ApplicationContext, BrokenConfigurationsDoNotBuild) {
  const std::string good(app_config_text());
  // Swaps the first occurrence of from in a fresh copy of the valid text. from must occur there:
  // otherwise find gives npos and replace throws std::out_of_range.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return parse_application_context(text, capability_text(), {});
  };
  EXPECT_EQ(with("\"0.9.17\"", "\"0.9\"").error(), "application configuration: invalid semantic version 0.9");
  EXPECT_EQ(with("http://127.0.0.1:1420", "not a url").error(),
            "application configuration: malformed development URL not a url");
  EXPECT_EQ(with("{ipc}", "{nope}").error(), "application configuration: unknown source role {nope}");
  EXPECT_FALSE(parse_application_context("{", capability_text(), {}));
  EXPECT_FALSE(parse_application_context(good, "{\"identifier\": 1}", {}));
}

// The part after "-" goes to pre and the part after "+" to build. Refused are missing or extra
// numbers, a leading zero as in 01.2.3, an empty pre-release and a leading v.
TEST(SemVer, ParsesVersions) {
  auto v = parse_semver("1.20.3-rc.1+build.5");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 20u);
  EXPECT_EQ(v->patch, 3u);
  EXPECT_EQ(v->pre, "rc.1");
  EXPECT_EQ(v->build, "build.5");
  for (const char* bad : {"", "1", "1.2", "01.2.3", "1.2.3-", "v1.2.3", "1.2.3.4"})
    EXPECT_FALSE(parse_semver(bad)) << bad;
}

}  // namespace
}  // namespace config
