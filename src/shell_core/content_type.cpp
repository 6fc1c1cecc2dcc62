/*
 * Guesses a MIME type from the file name alone, without reading the file, and falls back to a
 * generic binary type.
 */
#include "shell_core/content_type.h"

#include <gio/gio.h>

#include <memory>

namespace shell_core {

std::string content_type_for(const std::filesystem::path& path) {
  gboolean uncertain = FALSE;
  std::unique_ptr<gchar, decltype(&g_free)> type(g_content_type_guess(path.filename().c_str(), nullptr, 0, &uncertain),
                                                 &g_free);
  if (!type) return "application/octet-stream";
  std::unique_ptr<gchar, decltype(&g_free)> mime(g_content_type_get_mime_type(type.get()), &g_free);
  // An unknown type gets the same answer as a failed lookup, so callers always receive a usable
  // string.
  if (!mime || g_content_type_is_unknown(type.get())) return "application/octet-stream";
  return mime.get();
}

}  // namespace shell_core
