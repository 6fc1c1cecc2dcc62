// The user's preferred language as a language tag, from the locale environment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "zh_CN.UTF-8" → "zh-CN", "de_DE@euro" → "de-DE", "en" → "en"; nothing for C/POSIX or empty.
std::optional<std::string> locale_to_language_tag(std::string_view locale);

// LANGUAGE (its first entry), else LC_ALL, LC_MESSAGES, LANG: the first that is set and
// not empty decides. `getenv` is injectable for tests.
std::optional<std::string> preferred_language(const std::function<const char*(const char*)>& getenv =
                                                  [](const char* n) { return std::getenv(n); });

}  // namespace platform
