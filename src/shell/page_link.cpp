#include "shell/page_link.h"

#include "shell/main_thread.h"

namespace shell {
namespace {

void schedule_flush(std::shared_ptr<PageLink> page);
void schedule_next_flush(std::shared_ptr<PageLink> page);

void on_batch_run(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<PageLink>> page(static_cast<std::shared_ptr<PageLink>*>(data));
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
    g_object_unref(value);
  }
  g_clear_error(&error);
  if ((*page)->queue().delivered()) schedule_next_flush(std::move(*page));
}

void flush(const std::shared_ptr<PageLink>& page) {
  auto script = page->queue().take();
  if (!script) return;
  WebKitWebView* view = page->view();
  if (view == nullptr) {
    if (page->queue().delivered()) schedule_flush(page);
    return;
  }
  webkit_web_view_evaluate_javascript(view, script->data(), static_cast<gssize>(script->size()), nullptr, nullptr,
                                      nullptr, on_batch_run, new std::shared_ptr<PageLink>(page));
}

void schedule_flush(std::shared_ptr<PageLink> page) {
  on_main_thread_when_idle([page = std::move(page)] { flush(page); });
}

// After a batch has run, the page's own timers and painting get a frame before the next.
void schedule_next_flush(std::shared_ptr<PageLink> page) {
  on_main_thread_when_idle_after(shell_core::PageQueue::kPageTurn, [page = std::move(page)] { flush(page); });
}

}  // namespace

void send_from_any_thread(const std::shared_ptr<PageLink>& page, std::string message) {
  if (page->queue().push(std::move(message))) schedule_flush(page);
}

}  // namespace shell
