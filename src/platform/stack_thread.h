// A joinable thread with a stack of a chosen size.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "error/result.h"

namespace platform {

// Runs `body` on a new thread named `name` (at most 15 bytes are kept) with a stack of
// `stack_size` bytes and waits for it. Fails with the system's error text when the thread
// cannot be created; `body` has then not run.
error::Result<error::Unit, std::string> run_on_thread_with_stack(const std::string& name, std::size_t stack_size,
                                                                 std::function<void()> body);

}  // namespace platform
