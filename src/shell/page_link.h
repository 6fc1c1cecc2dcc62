// The page as the bridge reaches it: messages for the page are queued from any thread and
// delivered in batches while the webview exists.
#pragma once

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "shell_core/page_queue.h"

namespace shell {

// The view is touched on the main thread only; the queue from any thread. Shared with
// responders so that late answers find the page gone instead of a dangling view.
class PageLink {
 public:
  PageLink() = default;
  PageLink(const PageLink&) = delete;
  PageLink& operator=(const PageLink&) = delete;
  void attach(WebKitWebView* view) { view_ = view; }
  void detach() { view_ = nullptr; }
  WebKitWebView* view() const { return view_; }
  shell_core::PageQueue& queue() { return queue_; }
  // The longest script text handed to WebKit for the page so far (the smoke hook reports it).
  void note_script(std::size_t bytes) { largest_script_ = std::max(largest_script_, bytes); }
  std::size_t largest_script() const { return largest_script_; }

 private:
  WebKitWebView* view_ = nullptr;
  shell_core::PageQueue queue_;
  std::size_t largest_script_ = 0;
};

// Queues one message (`shell_core::answer_message`, `event_message`) for the page, from any
// thread. Batches run one at a time, each when the main loop is idle (input and drawing go
// first), the page has run the one before and `PageQueue::kPageTurn` has passed since; once the
// page is gone they are dropped.
void send_from_any_thread(const std::shared_ptr<PageLink>& page, std::string message,
                          shell_core::Place place = shell_core::Place::Behind);

}  // namespace shell
