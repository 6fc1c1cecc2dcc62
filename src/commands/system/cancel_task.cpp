/*
 * Forwards the id to the process-wide registry, which does the work.
 */
#include "commands/system/cancel_task.h"

#include "services/cancel.h"

namespace commands {

void cancel_task(std::uint32_t id) { TASK_CANCEL_FLAGS().cancel(id); }

}  // namespace commands
