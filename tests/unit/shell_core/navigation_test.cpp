/*
 * Checks where the page may go. A URL is allowed, refused or passed to an outside program,
 * depending on its scheme, its host and whether the user clicked a link. The helpers that
 * recognise outside URLs and read the scheme are checked on their own.
 */
#include "shell_core/navigation.h"

#include <gtest/gtest.h>

namespace shell_core {
namespace {

struct NavCase {
  const char* uri;
  bool link_click;
  Navigation expected;
};

TEST(Navigation, KeepsThePageOnItsOwnScheme) {
  // Scheme and host match in either case, and the host must match whole. Text before an @ is user
  // information, so that URL's host is still localhost. A click opens web, mail and phone links
  // outside; the same web link without a click is denied, and other foreign schemes are denied
  // even with one.
  const NavCase cases[] = {
      {"sorvanta://localhost/index.html", false, Navigation::Allow},
      {"SORVANTA://LOCALHOST/index.html#/files", false, Navigation::Allow},
      {"about:blank", false, Navigation::Allow},
      {"sorvanta://evil.example/index.html", false, Navigation::Deny},
      {"sorvanta:localhost/index.html", false, Navigation::Deny},
      {"sorvanta://localhost.evil.example/", false, Navigation::Deny},
      {"sorvanta://evil.example@localhost/", false, Navigation::Allow},
      {"https://example.com/", false, Navigation::Deny},
      {"https://example.com/", true, Navigation::OpenExternally},
      {"http://example.com/a?b", true, Navigation::OpenExternally},
      {"mailto:someone@example.com", true, Navigation::OpenExternally},
      {"tel:+123", true, Navigation::OpenExternally},
      {"file:///etc/passwd", true, Navigation::Deny},
      {"asset://localhost/%2Fetc%2Fpasswd", true, Navigation::Deny},
      {"javascript:alert(1)", true, Navigation::Deny},
      {"data:text/html,<script>1</script>", true, Navigation::Deny},
      {"smb://server/share", true, Navigation::Deny},
      {"https:///nohost", true, Navigation::Deny},
      {"", true, Navigation::Deny},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(decide_navigation(c.uri, c.link_click), c.expected);
  }
}

TEST(Navigation, ExternalUrlsHaveNoControlCharactersOrSpaces) {
  EXPECT_TRUE(is_external_url("https://example.com/a%20b"));
  EXPECT_FALSE(is_external_url("https://example.com/a b"));
  EXPECT_FALSE(is_external_url("https://example.com/\n"));
  // A scheme with nothing after it is not enough.
  EXPECT_FALSE(is_external_url("mailto:"));
  // The scheme comes back as written, not in lower case.
  EXPECT_EQ(uri_scheme("HTTPS://x"), "HTTPS");
  EXPECT_EQ(uri_scheme("/just/a/path"), "");
}

}  // namespace
}  // namespace shell_core
