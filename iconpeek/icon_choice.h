// Which icon the desktop's file manager shows for a path, as a GIO icon.
#pragma once

#include <gio/gio.h>

#include <string>

namespace iconpeek {

// A new reference to the icon for `path`: an application's own icon for a .desktop file,
// a drive for a mount point, the special folders' and content types' icons from GIO, and
// for a path that cannot be read the icon of the content type its name suggests.
GIcon* icon_for_path(const std::string& path);

}  // namespace iconpeek
