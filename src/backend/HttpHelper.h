// HttpHelper: blocking form requests, and variants that run them on a small thread pool.
//
// Separate from TNetwork and not used by the backend client. Keys and values are escaped with
// TNetwork::UrlEncode, so "&" or "=" inside a value cannot add fields. Timeouts: 10 s to connect and
// 10 s without progress while reading or writing. TLS is verified.
#pragma once
#include <functional>
#include <string>

#include "backend/TNetwork.h"

class HttpHelper {
 public:
  // Any thread; blocks. POSTs `args` as "application/x-www-form-urlencoded;charset=utf-8". Returns the
  // body of a 200 answer and "" for any other success status. A network failure, time-out or error status
  // (400 and up) returns "" and, when `error` is given, writes the client's error text there.
  static std::string Post(const std::string& url, const FormParams& args, std::string* error = nullptr);
  // Any thread; blocks. GETs `url` + "?" + `args` (the "?" is written even with no args). Same results.
  static std::string Get(const std::string& url, const FormParams& args, std::string* error = nullptr);

  // Any thread: queues Post on a pool worker and returns at once. `handler(body)` or, on an error (logged
  // as one line), `errorHandler()` runs on that worker: they must touch no game state.
  static void PostAsync(const std::string& url, const FormParams& args,
                        std::function<void(const std::string&)> handler = nullptr,
                        std::function<void()> errorHandler = nullptr);
  // Any thread: the same for Get.
  static void GetAsync(const std::string& url, const FormParams& args,
                       std::function<void(const std::string&)> handler = nullptr,
                       std::function<void()> errorHandler = nullptr);
};
