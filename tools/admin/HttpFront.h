// HttpFront: the reference backend's own HTTP/1.1 server, built so that no peer can make it hold much
// memory or a worker for long.
//
// One thread reads every connection without blocking (epoll). A request's head (request line and every
// header, up to the blank line) may be at most kMaxHead bytes: a longer request line gets 414, longer
// headers 431, and nothing past the bound is ever kept. The body (Content-Length or chunked, chunk-size
// lines at most kMaxChunkLine bytes) is kept up to the body limit and read and dropped past it (up to
// kDrainMax), so that the peer still sees its 413. The whole request, head and body, must arrive within
// the deadline of its connection (a slow peer loses its connection, whatever it trickles). Only a
// complete request reaches a worker, so idle or trickling peers never hold a worker at all; when too
// many peers hold too much, the oldest unfinished connection is dropped. One request per connection:
// every answer says "Connection: close", and the connection is closed once the peer has read it.
//
// Owned by main(); Run() blocks until Stop() (from any thread, e.g. a signal waiter).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace admin {

struct HttpRequest {
  std::string method;   // "POST"
  std::string path;     // the target without its query, e.g. "/api/login"
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased, in arrival order
  std::string body;     // empty when the body was too large (see tooLarge)
  uint64_t bodySize = 0;  // bytes announced or received, whichever is larger
  bool tooLarge = false;  // the body passed the limit (its bytes were dropped)
};

struct HttpAnswer {
  int status = 200;
  std::string body;  // JSON
};

// What a request's head says, parsed by ParseHead (exposed for tests and the fuzz target).
struct HttpHead {
  int error = 0;  // 0 when the head is acceptable; else the status to answer (400, 414, 431, 501)
  std::string why;
  std::string method, target;
  std::vector<std::pair<std::string, std::string>> headers;  // lower-cased names
  std::optional<uint64_t> contentLength;
  bool chunked = false;
  bool expectContinue = false;
};

constexpr size_t kMaxHead = 8 * 1024;     // request line + every header + the blank line
constexpr size_t kMaxChunkLine = 256;     // one chunk-size line, extensions included
constexpr uint64_t kDrainMax = 128ull << 20;  // a refused body is read and dropped up to this

// Parses a complete head (everything up to and including the blank line).
HttpHead ParseHead(std::string_view head);

struct HttpFrontOptions {
  size_t maxBody = 64 * 1024;
  int deadlineMs = 5000;          // the whole request, from the connection's start
  size_t workers = 4;
  size_t maxConnections = 1024;   // past it the oldest unfinished connection is dropped
  size_t maxBufferedBytes = 32u << 20;  // the same, for the bytes all connections hold together
  // Called on the front's thread as soon as a head is read; an answer refuses the request at once
  // (unknown path, announced body too large) and its body is dropped.
  std::function<std::optional<HttpAnswer>(const HttpHead&, uint64_t announced)> early;
  // Called on a worker for every complete request that `early` let through.
  std::function<HttpAnswer(const HttpRequest&)> handle;
  // Called on the front's thread for a request refused by the front itself (400/414/431/501 and
  // bodies that grow past the limit without an announced length); `path` may be empty.
  std::function<void(int status, const std::string& path, uint64_t size, const std::string& why)> refused;
};

class HttpFront {
 public:
  explicit HttpFront(HttpFrontOptions options);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds 127.0.0.1:port (0 picks one). The bound port, or -1 with `error` set.
  int Bind(int port, std::string* error);
  // Serves until Stop(); false when the loop could not run.
  bool Run();
  // Safe from any thread and from a signal waiter.
  void Stop();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace admin
