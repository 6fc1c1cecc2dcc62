// Command `export_encrypted_zip` (detached): an archive of AES-256 entries next to the
// selection, written in the background with `enc-zip-progress` events.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "error/app_error.h"
#include "platform/file_ops.h"
#include "runtime/runtime.h"
#include "services/event_sink.h"

namespace commands {

// Writes the archive at `output` (which may be an empty file already reserved for it, and is
// left out of the selection's walk) and answers its path. Sends {done, total} to `sink` after every 20th item and
// after the last. A selected path with nothing there is left out; one whose status cannot be read
// for another reason fails the build ("IO error: {}"), so the archive never silently lacks it.
// Errors are the whole text: "No files selected", "the passphrase contains a NUL byte", a passphrase code,
// "invalid path", the walk's text, or "IO error: {}".
error::Result<std::string, std::string> build_encrypted_zip(const std::vector<std::string>& paths,
                                                            std::string passphrase, const std::filesystem::path& output,
                                                            const EventSink& sink, platform::FileSystem& files);

// Checks the passphrase (one holding a NUL byte is refused, as is one the passphrase rule
// refuses), reserves "archive-{%Y%m%d-%H%M%S}.zip" beside the first existing path (in the folder
// holding its last named component, also when the path ends in "/"; never taking a name already
// there: then "archive-{time}-{n}.zip"), starts the build on the blocking pool of `runtime` and
// answers the archive's path at once. The build ends with {finished, name, ok: true} or
// {error, finished, ok: false} (the archive removed), sent to `sink`, which the build keeps
// until then.
error::AppResult<std::vector<std::string>> export_encrypted_zip(std::shared_ptr<const EventSink> sink,
                                                                const std::shared_ptr<runtime::Runtime>& runtime,
                                                                const std::shared_ptr<platform::FileSystem>& files,
                                                                const std::vector<std::string>& paths,
                                                                std::string passphrase);

}  // namespace commands
