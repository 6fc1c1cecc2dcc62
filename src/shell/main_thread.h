// Runs work on the GTK main thread.
#pragma once

#include <chrono>
#include <functional>

namespace shell {

// Runs `work` on the thread that owns the default main context: at once when called there,
// else queued to it. Safe from any thread.
void on_main_thread(std::function<void()> work);

// Queues `work` to the default main context at idle priority, below input and drawing; it
// never runs at once. Safe from any thread.
void on_main_thread_when_idle(std::function<void()> work);

// The same, no sooner than `delay` from now.
void on_main_thread_when_idle_after(std::chrono::milliseconds delay, std::function<void()> work);

}  // namespace shell
