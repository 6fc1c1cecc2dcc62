/*
 * Checks where the updater's settings come from and that the built-in public key is usable.
 * Settings are built from a configuration, a version, a program path and a lookup function for
 * environment variables, so the tests replace the environment with a map and leave the process's
 * own alone. The key test instead reads the application's real built-in configuration.
 */
#include <gtest/gtest.h>

#include <map>

#include "common/base64.h"
#include "config/app_context.h"
#include "updater/minisign.h"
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
  // Holds the map by reference, so later assignments to `env` take effect without a new lambda.
  // Like the C function it gives null for an unset name; a returned pointer lasts only until the
  // map changes.
  auto getenv = [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  auto s = updater::settings_from(configured_updater(), "0.9.17", "/opt/sorvanta/sorvanta", getenv);
  EXPECT_EQ(s.endpoints, std::vector<std::string>{"https://updates.example/sorvanta/latest.json"});
  EXPECT_EQ(s.pubkey, "KEY");
  EXPECT_EQ(s.current_version, "0.9.17");
  EXPECT_EQ(s.target, "/opt/sorvanta/sorvanta");
  EXPECT_EQ(s.ca_file, "");

  env = {{"SORVANTA_UPDATE_ENDPOINT", "https://127.0.0.1:9/latest.json"},
         {"SORVANTA_UPDATE_PUBKEY", "OTHER"},
         {"SORVANTA_UPDATE_CA_FILE", "/tmp/ca.pem"}};
  s = updater::settings_from(configured_updater(), "0.9.17", "/opt/sorvanta/sorvanta", getenv);
  // The variable replaces the whole list of endpoints; it does not add to it.
  EXPECT_EQ(s.endpoints, std::vector<std::string>{"https://127.0.0.1:9/latest.json"});
  EXPECT_EQ(s.pubkey, "OTHER");
  EXPECT_EQ(s.ca_file, "/tmp/ca.pem");

  env = {{"SORVANTA_UPDATE_ENDPOINT", ""}};  // empty counts as unset
  s = updater::settings_from(configured_updater(), "0.9.17", "/opt/sorvanta/sorvanta", getenv);
  EXPECT_EQ(s.endpoints, std::vector<std::string>{"https://updates.example/sorvanta/latest.json"});
}

// The built-in key must read as a minisign key whose id is the one its comment names.
TEST(UpdaterSettings, TheBuiltInKeyIsAMinisignKey) {
  auto context = config::parse_application_context(config::app_config_text(), config::capability_text(), {});
  ASSERT_TRUE(context) << context.error();
  auto key = updater::parse_public_key(context.value().updater.pubkey);
  ASSERT_TRUE(key) << key.error();
  const auto file = common::base64_decode(context.value().updater.pubkey);
  ASSERT_TRUE(file);
  // The id is computed from the key's bytes and the text comes from the file's comment, so a key
  // swapped without its comment fails here.
  EXPECT_NE(file->find("minisign public key " + updater::key_id_text(key.value().key_id)), std::string::npos) << *file;
}

}  // namespace
