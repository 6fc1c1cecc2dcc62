/*
 * Forwards the line unchanged, so `TypedStore`'s template code need not call `FileSystem` itself.
 */
#include "services/typed_store.h"

#include "platform/file_ops.h"

namespace commands {

void log_line(platform::FileSystem& files, std::string_view line) { files.log(line); }

}  // namespace commands
