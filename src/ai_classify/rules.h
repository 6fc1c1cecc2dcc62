// First stage of a run by the built-in scheme: a category from a file's name and kind word
// alone (keyword tables in several languages, extensions, kind words). Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ai_classify {

inline constexpr std::string_view kReasonFilenameKeyword = "Filename keyword";
inline constexpr std::string_view kReasonFileExtension = "File extension";
inline constexpr std::string_view kReasonFileType = "File type";

struct RuleMatch {
  std::string category;  // a child name of the scheme, or 待分类
  float confidence = 0.0f;
  std::string reason;  // one of the three reasons above
};

// Filename keywords (longest keyword wins, earlier row on ties), then the extension, then the
// kind word (exact). Nothing when none applies.
std::optional<RuleMatch> rule_classify(std::string_view name, std::string_view kind);

}  // namespace ai_classify
