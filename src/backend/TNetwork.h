// TNetwork: the game's HTTP request runner.
//
// Each request is a Routine on one hidden persistent object ("TNetwork"): wait (0 s, or the retry
// interval), send through the HttpTransport, wait for the answer, judge the body, retry or answer the
// handler. The transport is polled once a frame from the runner's Update, so the frame never blocks and
// no thread is made per request. A request reaches its handler exactly once (success or final failure)
// unless it is cancelled, in which case never; cancelling does not abort a transfer in flight, its result
// is dropped when it arrives.
//
// Everything here is static and main-thread only, except RunAsync's worker step and the URL escaping
// (pure functions, callable anywhere).
#pragma once
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/HttpTransport.h"
#include "engine/core/Component.h"

// Form or query fields in the caller's order (the order they travel in).
using FormParams = std::vector<std::pair<std::string, std::string>>;
// Extra request headers.
using Headers = std::map<std::string, std::string>;
// Identity used to cancel requests: compared by address; nullptr is "no tag".
using RequestTag = const void*;

struct Response;
using ResponseHandler = std::function<void(const Response&)>;

// One call; shared by the caller and the runner.
struct Request {
  std::string Url;                  // full URL; for GET it includes the query string
  std::string Method;               // "get" or "post"
  std::optional<FormParams> Form;   // POST fields; absent for GET
  std::optional<::Headers> Headers;  // extra headers, may be absent
  int Timeout = 8;                  // requested seconds; the runner uses at least 8
  int RetryTimes = 0;               // retries still allowed
  float RetryInterval = 1.0f;       // seconds (real time) before a retry
  ResponseHandler Handler;          // may be empty
  RequestTag Tag = nullptr;         // cancel key
  bool Canceled = false;            // cancelled, or reached its final outcome
};

struct Response {
  bool Successful = false;
  std::optional<std::string> ResponseBody;
  std::shared_ptr<::Request> Request;
};

// A pre-bound endpoint: (param, headers, handler, tag) -> Request with the bound values.
using ProxyCall = std::function<void(const FormParams& param, const std::optional<Headers>& headers,
                                     ResponseHandler handler, RequestTag tag)>;

class TNetwork : public engine::Component {
 public:
  // The runner; made on first use as the persistent object "TNetwork". Null when no World is running.
  static TNetwork* Instance();

  // Any caller: GET `url` + "?" + escaped `queryParams` (the bare URL when there are none).
  static void Get(const std::string& url, const FormParams& queryParams, const std::optional<Headers>& headers,
                  ResponseHandler handler, RequestTag tag = nullptr, int retryTimes = 0,
                  float retryInterval = 1.0f, int timeout = 8);
  // Any caller: POST `formParams` as an "application/x-www-form-urlencoded" body, fields in order.
  static void Post(const std::string& url, const FormParams& formParams, const std::optional<Headers>& headers,
                   ResponseHandler handler, RequestTag tag = nullptr, int retryTimes = 0,
                   float retryInterval = 1.0f, int timeout = 12);
  // Any caller: `baseUrl` + `path` (plain concatenation) by method name, "get" or "post"; any other
  // method logs "Method not support." and sends nothing.
  static void Request(const std::string& baseUrl, const std::string& path, const std::string& method,
                      const FormParams& param, const std::optional<Headers>& headers, ResponseHandler handler,
                      RequestTag tag = nullptr, int retryTimes = 0, float retryInterval = 1.0f,
                      int timeout = 12);
  // AdminService at start-up: one bound endpoint per API path.
  static ProxyCall Proxy(const std::string& baseUrl, const std::string& path, const std::string& method,
                         int retryTimes = 0, float retryInterval = 1.0f, int timeout = 15);

  // Any caller: marks every listed request with this tag cancelled and unlists it.
  static void CancelRequest(RequestTag tag);
  // Any caller: marks every listed request cancelled and empties the list.
  static void CancelAllRequest();

  // Runs `async` on a new worker thread; once it has finished, `completed` runs on the main thread (checked
  // once a frame). An empty `async` runs `completed` at the next check. `async` must touch no game state.
  static void RunAsync(std::function<void()> async, std::function<void()> completed);

  // Form-style escaping of UTF-8 text: space -> %20, reserved and non-printable bytes -> %xx (lower-case
  // hex); letters, digits and - _ . ~ ( ) * are kept. The signature of the backend API relies on it.
  static std::string UrlEncode(std::string_view str);
  // The inverse: "+" -> space, %xx -> the byte; a malformed escape is kept as written.
  static std::string UrlDecode(std::string_view str);
  // The answer-body rule: no network or HTTP error, status not 0, a non-empty body that starts with "{"
  // or "[" and ends with "}" or "]".
  static bool IsValidBody(const HttpResult& result);

  // What a log line may show of an answer body or error text: one line, at most kLogPrefixBytes bytes
  // (then "... (N bytes)"), with every registered secret replaced by "***". Any caller, main thread.
  static std::string LogPrefix(const std::string& text);
  // A URL for a log line: user name and password in it become "***@", secrets become "***".
  static std::string LogUrl(const std::string& url);
  // AdminService::Setup: texts that must never reach a log line (the key and the secret).
  static void SetLogSecrets(std::vector<std::string> secrets);
  static constexpr size_t kLogPrefixBytes = 160;

  // Tests: the transport the next runner will use (null: libcurl). Install before the first request.
  static void InstallTransport(std::shared_ptr<HttpTransport> transport);
  // Requests waiting or in flight (tests, debug panel).
  static size_t PendingCount();

  // ---- component ----
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Get and Post: starts the request on the runner (logged and dropped when there is none). `form` is
  // the POST body's fields; none for GET.
  static void Send(std::string url, const char* method, std::optional<FormParams> form,
                   const std::optional<Headers>& headers, ResponseHandler handler, RequestTag tag, int retryTimes,
                   float retryInterval, int timeout);
  engine::Routine Run(std::shared_ptr<::Request> req, double delay);
  engine::Routine WaitAsync(std::shared_ptr<std::future<void>> work, std::function<void()> completed);
  void Unlist(const std::shared_ptr<::Request>& req);

  // static: a weak handle to the one live object; it reads null once the object is gone
  static inline engine::Ref<TNetwork> sInstance;
  std::vector<std::shared_ptr<::Request>> mRequests;
  std::shared_ptr<HttpTransport> transport_;
};
