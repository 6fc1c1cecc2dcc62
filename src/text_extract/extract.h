// Text of a document for the index, the classifier and content search, by its kind.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/file_ops_fwd.h"
#include "text_extract/text_source.h"

namespace text_extract {

// Plain text files read directly, ZIP-based documents from their XML entries, PDFs through the
// PDF helper at `tool` (no helper: no PDF text). Never an empty or white-space-only text.
// Every file and the helper go through `files`.
std::optional<ExtractedText> extract_text(const std::filesystem::path& path,
                                          const std::optional<std::filesystem::path>& tool,
                                          platform::FileSystem& files);

// The same as `extract_text`, under the name the classifier and the index build call.
std::optional<ExtractedText> extract_text_prefer_native(const std::filesystem::path& path,
                                                        const std::optional<std::filesystem::path>& tool,
                                                        platform::FileSystem& files);

}  // namespace text_extract
