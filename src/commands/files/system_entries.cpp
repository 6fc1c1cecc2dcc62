/*
 * Decides from an entry's name, and for some folders also from its parent, whether a listing hides
 * it. Folders pass through up to three table lookups, two of which depend on the parent; files get
 * a prefix test and then an exact test. The tables are compile-time constants, so the answer
 * depends on the arguments alone.
 */
#include "commands/files/system_entries.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/text.h"

namespace commands {
namespace {

constexpr std::array<std::string_view, 20> kSystemFolderNames = {
    "bin", "lib",  "usr",  "etc",  "var",  "dev",   "sys",   "run",   "srv", "opt",
    "mnt", "sbin", "proc", "boot", "home", "lib64", "lib32", "media", "tmp", "root",
};

// Entries must be lower case, because the parent is lower-cased before it is compared with them.
constexpr std::array<std::string_view, 21> kSystemLocations = {
    "/",    "/bin", "/sbin", "/lib",  "/lib64", "/lib32", "/usr", "/usr/bin", "/usr/sbin", "/usr/lib", "/usr/local",
    "/etc", "/var", "/dev",  "/proc", "/sys",   "/boot",  "/run", "/srv",     "/system",   "/private",
};

constexpr std::array<std::string_view, 7> kRootFolderNames = {
    "opt", "cores", "System", "Library", "private", "Volumes", "Applications",
};

constexpr std::array<std::string_view, 23> kHiddenFolderNames = {
    "Library",
    "Application Support",
    "Logs",
    "Caches",
    "Containers",
    "Preferences",
    "Group Containers",
    "Saved Application State",
    "$RECYCLE.BIN",
    "System Volume Information",
    "Lost+Dir",
    "Windows",
    "Program Files",
    "Program Files (x86)",
    "ProgramData",
    "PerfLogs",
    "node_modules",
    "target",
    "build",
    "dist",
    "DerivedData",
    "__pycache__",
    "venv",
};

// Must be lower case, like the names below. The array size must equal the number of entries: a
// spare slot would be an empty prefix, which matches every file name.
constexpr std::array<std::string_view, 4> kHiddenFilePrefixes = {"mach_kernel", "boot.efi", "com.apple.", "icon\r"};

constexpr std::array<std::string_view, 14> kHiddenFileNames = {
    "ntldr",      "io.sys",     "bootmgr",     "boot.ini",     "thumbs.db",    "msdos.sys",    "ntuser.dat",
    "ntuser.ini", "config.sys", "desktop.ini", "pagefile.sys", "hiberfil.sys", "swapfile.sys", "ntuser.dat.log",
};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool in_system_location(std::string_view parent) {
  const std::string lower = common::to_lower(parent);
  const std::string_view p = lower;
  return std::any_of(kSystemLocations.begin(), kSystemLocations.end(), [&](std::string_view loc) {
    // The character after the prefix must be a slash: "/usr/share" falls under "/usr", but
    // "/usrdata" does not. For the same reason "/" covers the root itself and not "/home", whose
    // second character is 'h'.
    return p == loc || (p.starts_with(loc) && p.size() > loc.size() && p[loc.size()] == '/');
  });
}

bool protected_folder(std::string_view name, std::string_view parent) {
  // Both halves are needed: "lib" under "/usr/local" is hidden, while "lib" inside a project
  // folder passes this test.
  if (contains(kSystemFolderNames, name) && in_system_location(parent)) return true;
  if (parent == "/" && contains(kRootFolderNames, name)) return true;
  return contains(kHiddenFolderNames, name);
}

bool protected_file(std::string_view name) {
  const std::string lower = common::to_lower(name);
  // The view points into `lower`, which must stay alive as long as it is used.
  const std::string_view l = lower;
  if (std::any_of(kHiddenFilePrefixes.begin(), kHiddenFilePrefixes.end(),
                  [&](std::string_view prefix) { return l.starts_with(prefix); })) {
    return true;
  }
  return contains(kHiddenFileNames, l);
}

}  // namespace

bool is_system_protected_entry(std::string_view name, bool is_dir, std::string_view parent) {
  return is_dir ? protected_folder(name, parent) : protected_file(name);
}

}  // namespace commands
