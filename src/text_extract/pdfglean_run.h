// The text of a PDF as the pdfglean helper prints it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_ops_fwd.h"

namespace text_extract {

// The helper's standard output (first 20 pages) as text, invalid UTF-8 replaced; nothing when
// it fails, ends with another status than 0, or runs past 20 seconds. Not trimmed.
std::optional<std::string> pdfglean_via_tool(const std::filesystem::path& tool, const std::filesystem::path& pdf,
                                             platform::FileSystem& files);

}  // namespace text_extract
