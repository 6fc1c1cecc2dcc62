// The protection test, the protected item and the parent folder text.
#include <gtest/gtest.h>

#include "ai_classify/protection.h"
#include "support/scoped_env.h"

namespace {

using testsupport::ScopedEnv;

struct ProtectionCase {
  std::string path;
  std::string reason;  // empty: not protected
};

void expect_reasons(const std::vector<ProtectionCase>& cases) {
  for (const auto& c : cases) {
    const auto reason = ai_classify::is_system_or_app_file(c.path);
    EXPECT_EQ(reason.value_or(""), c.reason) << c.path;
  }
}

TEST(ProtectionTest, SystemApplicationAndDevelopmentPaths) {
  ScopedEnv home("HOME", "/Users/Me");
  expect_reasons({
      {"/System/Library/Fonts/x.ttf", "System directory file"},
      {"/systemfiles/a.txt", "System directory file"},
      {"/usr/local/bin/tool", "System directory file"},
      {"/private/tmp/a.txt", "System directory file"},
      {"/private/varnish/a.txt", "System directory file"},
      // the Linux system folders fall under the same prefixes
      {"/etc/passwd", "System directory file"},
      {"/usr/share/doc/readme.txt", "System directory file"},
      {"/var/log/syslog", "System directory file"},
      {"/proc/1/status", "System directory file"},
      {"/sys/kernel/notes", "System directory file"},
      {"/dev/null", "System directory file"},
      {"/bin/sh", "System directory file"},
      {"/sbin/init", "System directory file"},
      {"/lib/x86_64-linux-gnu/libc.so.6", "System directory file"},
      {"/lib64/ld-linux-x86-64.so.2", "System directory file"},
      {"/boot/vmlinuz", "System directory file"},
      {"/run/user/1000/bus", "System directory file"},
      {"/snap/core/current/meta", "System directory file"},
      {"/opt/google/chrome/chrome", "Application/framework file"},
      {"/media/usb/opt/notes.txt", ""},
      {"/mnt/data/report.pdf", ""},
      {"/opt/tools/usr/local/x", "Application/framework file"},
      {"/Users/me/Library/Caches/x.db", "Application/framework file"},
      {"/Volumes/Disk/Foo.app/Contents/Info.plist", "Application/framework file"},
      {"/home/me/Applications/tool.AppImage", "Application/framework file"},
      {"/Users/me/.config/app/settings.json", "User config directory"},
      {"/Users/me/Desktop/.DS_Store", "Protected system file (.ds_store)"},
      {"/Users/me/Documents/com.apple.finder.plist", "Protected system file (com.apple.)"},
      {"/Users/me/Documents/.AppleDouble", "Protected system file (.apple)"},
      {"/Users/me/Icon\r", "Protected system file (icon\r)"},
      {"/mnt/win/PAGEFILE.SYS", "Protected system file (pagefile.sys)"},
      {"/Users/me/proj/.git/config", "Dev environment directory (.git)"},
      {"/Users/me/proj/.git", ""},
      {"/Users/me/proj/node_modules/x.js", ""},
      {"/Users/me/proj/.node_modules/x.js", "Dev environment directory (.node_modules)"},
      {"/Users/me/proj/src/__pycache__/m.pyc", "Dev environment directory (__pycache__)"},
      {"/tmp/a.txt", ""},
      {"/home/me/Documents/report.pdf", ""},
      {"/Users/me/..", ""},
      {"", ""},
  });
}

TEST(ProtectionTest, ConfigFolderFollowsHome) {
  {
    ScopedEnv home("HOME", "/home/Ann");
    expect_reasons({{"/home/ann/.config/x/y.json", "User config directory"}, {"/home/bob/.config/x", ""}});
  }
  {
    ScopedEnv home("HOME", nullptr);
    expect_reasons({{"/.config/x", "User config directory"}, {"/home/ann/.config/x/y.json", ""}});
  }
}

TEST(ProtectionTest, ProtectedItemAndParentFolders) {
  const auto item = ai_classify::make_protected_item("/a/.DS_Store", ".DS_Store", "why");
  EXPECT_TRUE(item.is_protected);
  EXPECT_EQ(item.confidence, 0.0f);
  EXPECT_EQ(item.protection_reason, "why");
  EXPECT_EQ(item.file_path, "/a/.DS_Store");
  EXPECT_EQ(item.file_name, ".DS_Store");
  for (const auto* field : {&item.category, &item.category_id, &item.tag, &item.target_folder, &item.reason}) {
    EXPECT_TRUE(field->empty());
  }

  const std::pair<std::string, std::string> parents[] = {
      {"/a/b.txt", "/a"}, {"/a", "/"},     {"/", ""},    {"b.txt", ""},
      {"", ""},           {"/a/b/", "/a"}, {"a/b", "a"}, {"/a/./b", "/a"},
  };
  for (const auto& [path, parent] : parents) EXPECT_EQ(ai_classify::get_parent(path), parent) << path;
}

}  // namespace
