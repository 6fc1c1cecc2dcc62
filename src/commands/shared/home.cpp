/*
 * Finds the home folder from the environment, ignoring values that aren't valid UTF-8.
 */
#include "commands/shared/home.h"

#include <cstdlib>

#include "common/text.h"

namespace commands {
namespace {

std::optional<std::filesystem::path> unicode_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !common::is_valid_utf8(value)) return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> dirs_home() {
  // An unset or non-UTF-8 HOME falls through to USERPROFILE; with neither usable the result is
  // empty.
  if (auto home = unicode_env("HOME")) return home;
  return unicode_env("USERPROFILE");
}

}  // namespace commands
