// Semantic-version precedence, for deciding whether a release is newer than the running program.
#pragma once

#include <string_view>

#include "config/app_context.h"
#include "error/result.h"

namespace updater {

// <0, 0 or >0 as `a` precedes, equals or follows `b`; build metadata is ignored.
int compare_versions(const config::SemVer& a, const config::SemVer& b);

// Whether `offered` is strictly newer than `running`; an unreadable version (a leading "v" is
// allowed) is an error "invalid semantic version {text}".
error::Result<bool, std::string> is_newer(std::string_view offered, std::string_view running);

}  // namespace updater
