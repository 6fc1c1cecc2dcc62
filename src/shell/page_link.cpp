#include "shell/page_link.h"

#include "shell/main_thread.h"

namespace shell {

void PageLink::evaluate(const std::string& script) const {
  if (view_ == nullptr) return;
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void evaluate_from_any_thread(const std::shared_ptr<PageLink>& page, std::string script) {
  on_main_thread([page, script = std::move(script)] { page->evaluate(script); });
}

}  // namespace shell
