// Drawing a GIO icon from the icon theme into a square RGBA PNG.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

namespace iconpeek {

// The PNG file of `icon` drawn into a square of `size` pixels on an `edge` × `edge`
// transparent RGBA bitmap; nothing when no theme has the icon or encoding fails.
std::optional<std::string> render_png(GIcon* icon, double size, int edge);

}  // namespace iconpeek
