// The month strategy: each file under the UTC month ("%Y%m") of its last modification.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_ops_fwd.h"

namespace ai_classify {

inline constexpr std::string_view kUnknownDate = "Unknown date";
inline constexpr std::string_view kDateArchive = "Date archive";
inline constexpr float kMonthConfidence = 0.95f;

// "%Y%m" in UTC of whole seconds since the epoch; "Unknown date" for 0 or less.
std::string month_text_of_seconds(std::int64_t seconds);

// The month text of the file's modification time (links followed); "Unknown date" when it
// cannot be read.
std::string month_text(const std::filesystem::path& path, platform::FileSystem& files);

}  // namespace ai_classify
