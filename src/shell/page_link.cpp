/*
 * Carries messages from any thread to the page's script in batches. A push may schedule a flush on
 * the main thread; the flush takes one batch from the PageQueue and passes it as an argument to a
 * fixed script body, and the completion callback reports it delivered and schedules the next. That
 * chain keeps a single batch under way at a time. Each scheduled step holds a shared_ptr, so the
 * link outlives the window if work is still queued.
 */
#include "shell/page_link.h"

#include "shell/main_thread.h"

namespace shell {
namespace {

void schedule_flush(std::shared_ptr<PageLink> page);
void schedule_next_flush(std::shared_ptr<PageLink> page);

// The call's arguments, {"batch": <the batch's text>}, the text handed over without a copy.
// `batch` is valid UTF-8 without NUL bytes (JSON text escapes them).
GVariant* batch_arguments(std::string batch) {
  // The bytes point into this heap string, which the free function deletes once GLib has dropped
  // its last reference.
  auto* heap = new std::string(std::move(batch));
  // A GVariant string includes its closing NUL, hence the extra byte: a batch of `[]` is passed as
  // 3 bytes.
  GBytes* bytes = g_bytes_new_with_free_func(
      heap->c_str(), heap->size() + 1, [](gpointer p) { delete static_cast<std::string*>(p); }, heap);
  // TRUE makes GLib skip its own check of the text, so the rule on UTF-8 and NUL bytes above has
  // to hold.
  GVariant* text = g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes, TRUE);
  g_bytes_unref(bytes);
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", std::string(shell_core::kBatchArgument).c_str(), text);
  return g_variant_builder_end(&arguments);
}

void on_batch_run(GObject* view, GAsyncResult* result, gpointer data) {
  // Takes back the heap-allocated shared_ptr that `flush` passed as user data.
  std::unique_ptr<std::shared_ptr<PageLink>> page(static_cast<std::shared_ptr<PageLink>*>(data));
  GError* error = nullptr;
  // The script's result is not used. A failed run is treated like a successful one, so that one
  // bad batch cannot stall the queue.
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
    g_object_unref(value);
  }
  g_clear_error(&error);
  if ((*page)->queue().delivered()) schedule_next_flush(std::move(*page));
}

void flush(const std::shared_ptr<PageLink>& page) {
  auto batch = page->queue().take();
  if (!batch) return;
  WebKitWebView* view = page->view();
  // The batch is dropped but still reported as delivered; otherwise the queue would wait for it
  // and the messages behind it would never be cleared.
  if (view == nullptr) {
    if (page->queue().delivered()) schedule_flush(page);
    return;
  }
  const std::string_view body = shell_core::kDeliverBody;
  page->note_script(body.size());
  webkit_web_view_call_async_javascript_function(view, body.data(), static_cast<gssize>(body.size()),
                                                 batch_arguments(std::move(batch).value()), nullptr, nullptr, nullptr,
                                                 on_batch_run, new std::shared_ptr<PageLink>(page));
}

void schedule_flush(std::shared_ptr<PageLink> page) {
  on_main_thread_when_idle([page = std::move(page)] { flush(page); });
}

// After a batch has run, the page's own timers and painting get a frame before the next.
void schedule_next_flush(std::shared_ptr<PageLink> page) {
  on_main_thread_when_idle_after(shell_core::PageQueue::kPageTurn, [page = std::move(page)] { flush(page); });
}

}  // namespace

void send_from_any_thread(const std::shared_ptr<PageLink>& page, std::string message, shell_core::Place place) {
  // `push` tells whether a flush has to be scheduled; on false, nothing is done here for the
  // message.
  if (page->queue().push(std::move(message), place)) schedule_flush(page);
}

}  // namespace shell
