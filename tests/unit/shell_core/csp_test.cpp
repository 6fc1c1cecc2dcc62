/*
 * Checks the building of a Content-Security-Policy and the script hashes that go into it.
 * Directives name their sources directly or by a role in braces; build_csp replaces the roles,
 * joins the directives in their given order and fails on a role it does not know.
 */
#include "shell_core/csp.h"

#include <gtest/gtest.h>

namespace shell_core {
namespace {

TEST(Csp, ReplacesRolesByTheShellsSchemesInOrder) {
  const std::vector<CspDirective> directives{
      {"default-src", {"'self'", "{ipc}", "{ipc-http}", "{app}", "{app-http}"}},
      {"img-src", {"'self'", "{asset}", "{asset-url}", "{asset-http}", "data:", "blob:"}},
      {"media-src", {"'self'", "{asset}", "{asset-url}", "{asset-http}", "blob:", "data:"}},
  };
  auto csp = build_csp(directives, {});
  ASSERT_TRUE(csp) << csp.error();
  EXPECT_EQ(csp.value(),
            "default-src 'self' ipc: http://ipc.localhost sorvanta: http://sorvanta.localhost; "
            "img-src 'self' asset: asset://localhost http://asset.localhost data: blob:; "
            "media-src 'self' asset: asset://localhost http://asset.localhost blob: data:");
}

TEST(Csp, AddsPageHashesToDefaultSrcAndRefusesUnknownRoles) {
  const std::vector<CspDirective> directives{{"default-src", {"'self'"}}, {"img-src", {"'self'"}}};
  const std::string_view hashes[] = {"'sha256-abc='"};
  // The hashes follow the sources of default-src; img-src is left as it was.
  EXPECT_EQ(build_csp(directives, hashes).value(), "default-src 'self' 'sha256-abc='; img-src 'self'");
  const std::vector<CspDirective> bad{{"default-src", {"{nope}"}}};
  EXPECT_EQ(build_csp(bad, {}).error(), "unknown source role {nope}");
}

TEST(Csp, HashesOnlyInlineScripts) {
  const std::string html =
      "<script type=\"module\" crossorigin src=\"/assets/index-a.js\"></script>"
      "<script>alert(1)</script><SCRIPT type=\"x\">\n</SCRIPT>";
  // A script with a src is skipped. Tag names match in either case, and the body is hashed byte
  // for byte, so a lone newline yields a hash too.
  const auto hashes = inline_script_hashes(html);
  ASSERT_EQ(hashes.size(), 2u);
  // sha256("alert(1)") and sha256("\n"), Base64.
  EXPECT_EQ(hashes[0], "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='");
  EXPECT_EQ(hashes[1], "'sha256-AbpHGcgLb+kRsJGnwFEktk7uzpZOCcBY74+YBdrKVGs='");
  EXPECT_TRUE(inline_script_hashes("<script src='/a.js'></script>").empty());
}

}  // namespace
}  // namespace shell_core
