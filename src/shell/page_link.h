// The page as the bridge reaches it: evaluates scripts in the webview while it exists.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace shell {

// Touched on the main thread only; shared with responders so that late answers find the
// page gone instead of a dangling view.
class PageLink {
 public:
  PageLink() = default;
  void attach(WebKitWebView* view) { view_ = view; }
  void detach() { view_ = nullptr; }
  WebKitWebView* view() const { return view_; }
  // Runs `script` in the page's main world; does nothing once the page is gone.
  void evaluate(const std::string& script) const;

 private:
  WebKitWebView* view_ = nullptr;
};

// Evaluates `script` in the page from any thread.
void evaluate_from_any_thread(const std::shared_ptr<PageLink>& page, std::string script);

}  // namespace shell
