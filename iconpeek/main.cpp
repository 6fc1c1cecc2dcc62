// iconpeek: the icon the desktop shows for a path, as a square RGBA PNG on standard output.
//   iconpeek <path> <size>
// Exit 0 with the PNG; otherwise a non-zero status, one line on standard error and no output.
#include <glib.h>

#include <cstdio>
#include <optional>
#include <string>

#include "iconpeek/icon_choice.h"
#include "iconpeek/icon_render.h"
#include "iconpeek/icon_size.h"
#include "platform/private_stdout.h"

namespace {

enum Exit { kOk = 0, kUsage = 1, kBadSize = 2, kNoIcon = 3, kWriteFailed = 4 };

int fail(Exit status, const char* reason) {
  std::fprintf(stderr, "iconpeek: %s\n", reason);
  return status;
}

// GLib's and GTK's own warnings would reach standard error on success; they are dropped.
GLogWriterOutput drop_log(GLogLevelFlags, const GLogField*, gsize, gpointer) { return G_LOG_WRITER_HANDLED; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail(kUsage, "usage: iconpeek <path> <size>");
  const double size = iconpeek::parse_size(argv[2]);
  const std::optional<int> edge = iconpeek::bitmap_edge(size);
  if (!edge) return fail(kBadSize, "the size must be at least 1 and at most 1024");

  platform::PrivateStdout stdout_guard;
  g_log_set_writer_func(drop_log, nullptr, nullptr);
  GIcon* icon = iconpeek::icon_for_path(argv[1]);
  const std::optional<std::string> png = icon ? iconpeek::render_png(icon, size, *edge) : std::nullopt;
  if (icon != nullptr) g_object_unref(icon);
  if (!png) return fail(kNoIcon, "no icon could be drawn for this path");
  return stdout_guard.write_all(*png) ? kOk : fail(kWriteFailed, "standard output could not be written");
}
