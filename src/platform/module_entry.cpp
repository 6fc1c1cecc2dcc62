/*
 * Loads a shared library and looks up one symbol in it; the handle is not closed, so the returned
 * address stays valid.
 */
#include "platform/module_entry.h"

#include <dlfcn.h>

namespace platform {

error::Result<const void*, std::string> open_module_entry(const std::filesystem::path& file, const char* entry) {
  // Clears an older error, so that the text read below belongs to these calls.
  dlerror();
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  const void* address = library != nullptr ? dlsym(library, entry) : nullptr;
  if (address == nullptr) {
    const char* text = dlerror();
    return error::err(std::string(text != nullptr ? text : file.string()));
  }
  return address;
}

}  // namespace platform
