/*
 * Opens libcurl with dlopen, fills a table of function pointers and runs its global setup, then
 * hands callers the same result from then on. The table is a static object, so the pointer in a
 * successful result stays valid for the whole process.
 */
#include "net/curl_library.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace net {
namespace {

// The ABI of libcurl 7 and 8.
constexpr const char* kLibraryName = "libcurl.so.4";

// The pointer type comes from slot, so curl's header is the only check on the signature. Only the
// first missing name is kept for the error.
template <typename Function>
bool bind(void* library, const char* name, Function& slot, std::string& missing) {
  slot = reinterpret_cast<Function>(dlsym(library, name));
  if (slot == nullptr && missing.empty()) missing = name;
  return slot != nullptr;
}

error::Result<const CurlLibrary*, std::string> open_library() {
  // Never closed: handles and callbacks may outlive any owner here.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* text = dlerror();
    return error::err(std::string(text != nullptr ? text : "cannot open libcurl"));
  }
  static CurlLibrary curl;
  std::string missing;
  decltype(&::curl_global_init) global_init = nullptr;
  bind(library, "curl_global_init", global_init, missing);
  bind(library, "curl_easy_init", curl.easy_init, missing);
  bind(library, "curl_easy_setopt", curl.easy_setopt, missing);
  bind(library, "curl_easy_perform", curl.easy_perform, missing);
  bind(library, "curl_easy_getinfo", curl.easy_getinfo, missing);
  bind(library, "curl_easy_cleanup", curl.easy_cleanup, missing);
  bind(library, "curl_easy_strerror", curl.easy_strerror, missing);
  bind(library, "curl_slist_append", curl.slist_append, missing);
  bind(library, "curl_slist_free_all", curl.slist_free_all, missing);
  // Must come before the call to global_init, since a function that was not found is null.
  if (!missing.empty()) return error::err(fmt::format("{} lacks {}", kLibraryName, missing));
  if (const CURLcode rc = global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    return error::err(std::string(curl.easy_strerror(rc)));
  }
  return &curl;
}

}  // namespace

const error::Result<const CurlLibrary*, std::string>& curl_library() {
  // Threads that arrive during the first call wait for this initialiser, which keeps
  // curl_global_init to a single run.
  static const auto library = open_library();
  return library;
}

}  // namespace net
