// What the shell does with a navigation or new-window request of the page.
#pragma once

#include <string_view>

namespace shell_core {

enum class Navigation {
  Allow,           // stays inside the app-content scheme on its host (or about:blank)
  OpenExternally,  // refused in the page; a user's link click goes to the default handler
  Deny,            // refused, nothing else happens
};

// http, https, mailto and tel URLs of a user's link click open externally; any other target
// outside sorvanta://localhost is refused. Programmatic navigations never open anything.
Navigation decide_navigation(std::string_view uri, bool user_link_click);

// The URI's scheme in lower case, "" when it has none.
std::string_view uri_scheme(std::string_view uri);

// Whether the default handler may be asked to open `url`: http, https, mailto, tel, with no
// control characters or spaces.
bool is_external_url(std::string_view url);

}  // namespace shell_core
