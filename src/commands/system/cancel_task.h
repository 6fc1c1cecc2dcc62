// Command `cancel_task` (sync, on the delivering thread): stopping a long scan by the task id
// the front end gave it.
#pragma once

#include <cstdint>

namespace commands {

// Sets the flag registered under `id` in `TASK_CANCEL_FLAGS()`; when no running task holds that
// flag (none registered, or its task has ended), `id` is also remembered as cancelled early.
// Never fails.
void cancel_task(std::uint32_t id);

}  // namespace commands
