// libcurl opened at its first use: a process that downloads nothing never loads it, nor the
// two dozen libraries it pulls in (TLS, Kerberos, LDAP, SSH...), before its first answer.
#pragma once

#include <curl/curl.h>

#include <string>

#include "error/result.h"

namespace net {

// The libcurl functions this program calls.
struct CurlLibrary {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// libcurl, opened and set up (curl_global_init) once per process on the first call, and
// kept for the life of the process. The error is the loader's or libcurl's text; every later
// call answers the same. Safe from any thread.
const error::Result<const CurlLibrary*, std::string>& curl_library();

}  // namespace net
