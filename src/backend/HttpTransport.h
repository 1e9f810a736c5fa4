// HttpTransport: the non-blocking HTTP client TNetwork drives once a frame.
//
// TNetwork hands it one transfer at a time and polls it from its Update; a finished transfer's callback
// runs inside Poll, on the main thread. The game uses CurlMultiTransport (libcurl's multi interface, TLS
// verified); tests install a scripted transport through TNetwork::InstallTransport.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One HTTP exchange as the transport sees it: everything is already encoded. Redirects are never
// followed (the backend API has none, and a hop could lead a signed form off the checked address).
struct HttpTransfer {
  std::string url;
  std::string method;  // "GET" or "POST"
  std::string body;    // the POST body; ignored for GET
  std::vector<std::pair<std::string, std::string>> headers;
  long timeoutSeconds = 8;  // whole exchange, connection included
  // Answers longer than this fail the transfer (the backend's answers are a few hundred bytes).
  size_t maxAnswerBytes = kMaxAnswerBytes;
  static constexpr size_t kMaxAnswerBytes = size_t{1} << 20;  // 1 MiB
};

// The outcome of a transfer.
struct HttpResult {
  bool networkError = false;          // no usable answer: resolve, connect, TLS or time-out failure
  long status = 0;                    // HTTP status; 0 when nothing was answered
  std::optional<std::string> body;    // absent when nothing was received
  std::string error;                  // the client's error text; empty when none
};

class HttpTransport {
 public:
  using Done = std::function<void(HttpResult)>;
  virtual ~HttpTransport() = default;
  // TNetwork, main thread: begins a transfer; `done` runs exactly once, from a later Poll.
  virtual void Start(HttpTransfer transfer, Done done) = 0;
  // TNetwork's Update, once a frame: advances the transfers without blocking and reports finished ones.
  virtual void Poll() = 0;
  // Transfers started and not yet reported (tests, shutdown).
  virtual size_t InFlight() const = 0;
};
