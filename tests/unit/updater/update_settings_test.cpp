/*
 * Checks how updater settings are put together from the configuration and three environment
 * variables. A map stands in for the environment, and the same call is repeated after each change
 * to it: with nothing set, with all three set, and with an empty endpoint.
 */
#include <gtest/gtest.h>

#include <map>

#include "updater/update_service.h"

namespace {

config::UpdaterConfig configured_updater() {
  config::UpdaterConfig c;
  c.endpoints = {"https://updates.example/sorvanta/latest.json"};
  c.pubkey = "KEY";
  return c;
}

TEST(UpdaterSettings, ComeFromTheContextUnlessReplaced) {
  std::map<std::string, std::string> env;
  // Captured by reference, so each new assignment to `env` is seen by the next call; names not in
  // the map give null, as for an unset variable.
  auto getenv = [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  auto s = updater::settings_from(configured_updater(), "0.9.17", "/opt/sorvanta/sorvanta", getenv);
  EXPECT_EQ(s.endpoints, std::vector<std::string>{"https://updates.example/sorvanta/latest.json"});
  EXPECT_EQ(s.pubkey, "KEY");
  EXPECT_EQ(s.current_version, "0.9.17");
  EXPECT_EQ(s.target, "/opt/sorvanta/sorvanta");
  // The configuration names no CA file, so the setting stays empty unless the environment gives
  // one.
  EXPECT_EQ(s.ca_file, "");

  env = {{"SORVANTA_UPDATE_ENDPOINT", "https://127.0.0.1:9/latest.json"},
         {"SORVANTA_UPDATE_PUBKEY", "OTHER"},
         {"SORVANTA_UPDATE_CA_FILE", "/tmp/ca.pem"}};
  s = updater::settings_from(configured_updater(), "0.9.17", "/opt/sorvanta/sorvanta", getenv);
  EXPECT_EQ(s.endpoints, std::vector<std::string>{"https://127.0.0.1:9/latest.json"});
  EXPECT_EQ(s.pubkey, "OTHER");
  EXPECT_EQ(s.ca_file, "/tmp/ca.pem");

  // The assignment also drops the other two variables.
  env = {{"SORVANTA_UPDATE_ENDPOINT", ""}};  // empty counts as unset
  s = updater::settings_from(configured_updater(), "0.9.17", "/opt/sorvanta/sorvanta", getenv);
  EXPECT_EQ(s.endpoints, std::vector<std::string>{"https://updates.example/sorvanta/latest.json"});
}

}  // namespace
