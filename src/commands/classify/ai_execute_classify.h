// Command `ai_execute_classify`: carries out a confirmed plan by moving each categorised file
// into its item's `target_folder`. Runs as one task on the blocking pool (renames can wait on a
// slow volume), items one after another.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ai_classify/records.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace ai_classify {

// Fixed English prefixes of the lines, whatever the page's language: the page counts the lines
// that begin with neither as moved files.
inline constexpr std::string_view kFailedPrefix = "Failed: ";
inline constexpr std::string_view kSkippedPrefix = "Skipped (protected): ";

// Only the items of `plan.categories` are handled (categories in map order, items in list
// order); one line per item, in the order made:
//   "{file_path} → {destination}"          moved;
//   "Failed: {file_path} → {why}"          not moved: the system's error text, or the refusal
//                                          of a target folder (see plan_target.h) or of a path;
//   "Skipped (protected): {file_name}"     a protected item, left in place.
// An item whose file already lies in its target folder gives no line. A missing target folder
// is created with its parents; when that fails only its item fails. The destination is the
// target folder joined with the file's name; a file is never put over an existing entry and
// never copied across file systems. A target folder that leads (through a link) out of the
// file's folder is refused. Never fails as a whole: the lines tell what happened.
error::AppResult<std::vector<std::string>> ai_execute_classify(const ClassifyPlan& plan, platform::FileSystem& files);

}  // namespace ai_classify
