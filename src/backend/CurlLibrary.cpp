#include "backend/CurlLibrary.h"

#include "engine/core/SharedLibrary.h"

static_assert(LIBCURL_VERSION_MAJOR == 7 || LIBCURL_VERSION_MAJOR == 8, "the libcurl opened is libcurl.so.4");

const CurlFunctions& Curl() {
  // static: the library's functions, resolved once per process (thread-safe); no game state
  static const CurlFunctions f = [] {
    // static: the library is opened once per process
    static engine::SharedLibrary lib("libcurl.so.4", "the game's network requests are made with it");
    CurlFunctions t;
#define VOSTREL_RESOLVE(member, fn) t.member = lib.Function<decltype(&::fn)>(#fn);
    VOSTREL_CURL_FUNCTIONS(VOSTREL_RESOLVE)
#undef VOSTREL_RESOLVE
    t.global_init(CURL_GLOBAL_DEFAULT);  // once, before any other call, as libcurl asks
    return t;
  }();
  return f;
}
