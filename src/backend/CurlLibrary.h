// CurlLibrary: libcurl, opened with the first HTTP transfer (a start without a backend to talk to never
// loads it, nor the TLS, LDAP, SSH and other libraries it pulls in). The functions keep the types of
// curl.h; a libcurl that cannot be opened ends the program with one line and exit code 2
// (engine/core/SharedLibrary.h). Call them as Curl().easy_init(). Safe from any thread.
#pragma once
#include <curl/curl.h>

#define VOSTREL_CURL_FUNCTIONS(X)                                                                       \
  X(global_init, curl_global_init) X(easy_init, curl_easy_init) X(easy_setopt, curl_easy_setopt)        \
  X(easy_getinfo, curl_easy_getinfo) X(easy_perform, curl_easy_perform) X(easy_cleanup, curl_easy_cleanup) \
  X(easy_strerror, curl_easy_strerror) X(slist_append, curl_slist_append)                              \
  X(slist_free_all, curl_slist_free_all) X(multi_init, curl_multi_init) X(multi_cleanup, curl_multi_cleanup) \
  X(multi_add_handle, curl_multi_add_handle) X(multi_remove_handle, curl_multi_remove_handle)          \
  X(multi_perform, curl_multi_perform) X(multi_info_read, curl_multi_info_read)

struct CurlFunctions {
#define VOSTREL_DECLARE_FUNCTION(member, fn) decltype(&::fn) member;
  VOSTREL_CURL_FUNCTIONS(VOSTREL_DECLARE_FUNCTION)
#undef VOSTREL_DECLARE_FUNCTION
};

// libcurl's functions (libcurl.so.4 opened, and curl_global_init called, on the first call).
const CurlFunctions& Curl();
