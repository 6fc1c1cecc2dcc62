/*
 * Picks one locale variable and rewrites its value as a language tag; a chosen "C" or "POSIX" ends
 * the search with nothing instead of trying the next variable.
 */
#include "platform/locale.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> locale_to_language_tag(std::string_view locale) {
  const auto cut = locale.find_first_of(".@");
  // With neither mark present `cut` is npos, which keeps the whole text.
  std::string tag(locale.substr(0, cut));
  if (tag.empty() || tag == "C" || tag == "POSIX") return std::nullopt;
  for (auto& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

std::optional<std::string> preferred_language(const std::function<const char*(const char*)>& getenv) {
  if (const char* language = getenv("LANGUAGE"); language && *language) {
    std::string_view list(language);
    const std::string_view first = list.substr(0, list.find(':'));
    // An empty first entry, as in ":de", leaves the choice to the variables below.
    if (!first.empty()) return locale_to_language_tag(first);
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = getenv(name); value && *value) return locale_to_language_tag(value);
  }
  return std::nullopt;
}

}  // namespace platform
