// Sections: the head parser, connections and their bounds, the body reader, workers, the loop.
#include "admin/HttpFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace admin {

// ---------------------------------------------------------------- the head parser

namespace {

bool TokenChar(unsigned char c) {
  return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Where the blank line that ends a head finishes (one past its "\n"), or npos. Lines end in "\n",
// optionally preceded by "\r".
size_t HeadEnd(std::string_view in) {
  for (size_t nl = in.find('\n'); nl != std::string_view::npos; nl = in.find('\n', nl + 1)) {
    size_t next = nl + 1;
    if (next < in.size() && in[next] == '\r') ++next;
    if (next < in.size() && in[next] == '\n') return next + 1;
  }
  return std::string_view::npos;
}

}  // namespace

HttpHead ParseHead(std::string_view head) {
  HttpHead h;
  auto fail = [&](int status, const char* why) {
    h.error = status;
    h.why = why;
    return h;
  };
  if (head.size() > kMaxHead) return fail(431, "head too large");
  if (head.find('\0') != std::string_view::npos) return fail(400, "NUL in the head");
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < head.size();) {
    size_t nl = head.find('\n', at);
    if (nl == std::string_view::npos) nl = head.size();
    std::string_view line = head.substr(at, nl - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = nl + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) return fail(400, "no request line");

  // "METHOD SP target SP HTTP/1.x"
  std::string_view rl = lines[0];
  const size_t sp1 = rl.find(' ');
  const size_t sp2 = sp1 == std::string_view::npos ? sp1 : rl.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || rl.find(' ', sp2 + 1) != std::string_view::npos)
    return fail(400, "malformed request line");
  std::string_view method = rl.substr(0, sp1), target = rl.substr(sp1 + 1, sp2 - sp1 - 1),
                   version = rl.substr(sp2 + 1);
  if (method.empty() || !std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
    return fail(400, "malformed method");
  if (target.empty() || target[0] != '/' ||
      !std::all_of(target.begin(), target.end(), [](unsigned char c) { return c > 32 && c < 127; }))
    return fail(400, "malformed target");
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return fail(400, "unsupported HTTP version");
  h.method = method;
  h.target = target;

  bool haveTe = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.empty()) return fail(400, "empty line inside the head");
    if (line[0] == ' ' || line[0] == '\t') return fail(400, "folded header line");
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return fail(400, "malformed header line");
    std::string_view name = line.substr(0, colon);
    if (!std::all_of(name.begin(), name.end(), [](unsigned char c) { return TokenChar(c); }))
      return fail(400, "malformed header name");
    std::string key = Lower(name);
    std::string value(Trim(line.substr(colon + 1)));
    if (key == "content-length") {
      if (value.empty() || value.size() > 19 || value.find_first_not_of("0123456789") != std::string::npos)
        return fail(400, "malformed Content-Length");
      const uint64_t n = std::stoull(value);
      if (h.contentLength && *h.contentLength != n) return fail(400, "two different Content-Length headers");
      h.contentLength = n;
    } else if (key == "transfer-encoding") {
      if (haveTe || Lower(value) != "chunked") return fail(501, "unsupported Transfer-Encoding");
      haveTe = true;
      h.chunked = true;
    } else if (key == "expect") {
      if (Lower(value) == "100-continue") h.expectContinue = true;
    }
    h.headers.emplace_back(std::move(key), std::move(value));
  }
  // Both framings at once is how requests are smuggled past proxies: refused.
  if (h.chunked && h.contentLength) return fail(400, "both Content-Length and Transfer-Encoding");
  return h;
}

// ---------------------------------------------------------------- connections and their bounds

namespace {

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const char* Reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
  }
  return "Error";
}

std::string Wire(const HttpAnswer& a) {
  return "HTTP/1.1 " + std::to_string(a.status) + " " + Reason(a.status) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(a.body.size()) +
         "\r\nConnection: close\r\n\r\n" + a.body;
}

std::string RefusalBody(const std::string& msg) {
  std::string out = "{\"status\":0,\"msg\":\"";
  for (char c : msg) out += (c == '"' || c == '\\') ? '?' : c;
  return out + "\"}";
}

enum class Phase { Head, Body, Working, Writing, Draining };
enum class Chunk { Size, Data, DataEnd, Trailer };

struct Conn {
  int fd = -1;
  uint64_t id = 0;
  int64_t started = 0;
  int64_t deadline = 0;
  Phase phase = Phase::Head;
  std::string in;  // head bytes; then a chunk-size or trailer line being read
  HttpHead head;
  HttpRequest req;
  bool keep = true;      // body bytes are kept (false: counted and dropped)
  uint64_t left = 0;     // Content-Length bytes still to come
  Chunk chunk = Chunk::Size;
  uint64_t chunkLeft = 0;
  size_t trailerBytes = 0;
  uint64_t received = 0;
  std::string out;
  size_t outPos = 0;
  uint64_t drained = 0;
  size_t held = 0;  // bytes counted against the front's budget
  bool watched = false;
  bool dead = false;  // closed; freed at the end of the loop's turn
};

// The target named by a head that is too long to parse ("" when it does not start like one).
std::string TargetOf(std::string_view in) {
  in = in.substr(0, kMaxHead);
  const size_t sp = in.find(' ');
  if (sp == std::string_view::npos || sp + 1 >= in.size() || in[sp + 1] != '/') return "";
  std::string_view t = in.substr(sp + 1);
  t = t.substr(0, std::min(t.find_first_of(" \r\n"), size_t{256}));
  return std::string(t);
}

}  // namespace

// ---------------------------------------------------------------- the front

struct HttpFront::Impl {
  HttpFrontOptions opt;
  int listenFd = -1;
  int epollFd = -1;
  int wakeFd = -1;  // workers' results and Stop()
  bool stopping = false;
  std::unordered_map<int, std::unique_ptr<Conn>> conns;  // by fd
  std::unordered_map<uint64_t, int> byId;
  uint64_t nextId = 1;
  size_t buffered = 0;

  // Workers: complete requests in, answers out.
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::pair<uint64_t, HttpRequest>> work;
  std::deque<std::pair<uint64_t, HttpAnswer>> done;
  bool quit = false;
  std::vector<std::thread> threads;
  std::atomic<bool> stopRequested{false};

  void Watch(Conn& c, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = c.fd;
    epoll_ctl(epollFd, c.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &ev);
    c.watched = true;
  }
  void Unwatch(Conn& c) {
    if (c.watched) epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
    c.watched = false;
  }
  void Hold(Conn& c) {
    const size_t now = c.in.size() + c.req.body.size() + (c.out.size() - c.outPos);
    buffered = buffered - c.held + now;
    c.held = now;
  }
  void Close(Conn& c) {
    if (c.dead) return;
    Unwatch(c);
    buffered -= c.held;
    c.held = 0;
    byId.erase(c.id);
    ::close(c.fd);
    c.dead = true;
  }
  void Purge() {
    for (auto it = conns.begin(); it != conns.end();) it = it->second->dead ? conns.erase(it) : std::next(it);
  }
  // The oldest connection still sending its request, other than `except`; nullptr when none.
  Conn* Oldest(const Conn* except) {
    Conn* best = nullptr;
    for (auto& [fd, c] : conns)
      if (c.get() != except && !c->dead && (c->phase == Phase::Head || c->phase == Phase::Body) &&
          (!best || c->started < best->started))
        best = c.get();
    return best;
  }
  // Drops the oldest unfinished connections while the front holds more than its budget.
  void Enforce(const Conn* except) {
    while (conns.size() > opt.maxConnections || buffered > opt.maxBufferedBytes) {
      Conn* victim = Oldest(except);
      if (!victim) break;
      Close(*victim);
    }
  }

  // Sends `answer` and then closes once the peer has gone (or the deadline passes). The peer may
  // still be sending: what it sends is read and dropped (up to kDrainMax), so it sees the answer.
  void Answer(Conn& c, const HttpAnswer& answer) {
    c.out = Wire(answer);
    c.outPos = 0;
    std::string().swap(c.in);
    std::string().swap(c.req.body);
    c.phase = Phase::Writing;
    c.deadline = std::max(c.deadline, NowMs() + 2000);
    Hold(c);
    Watch(c, EPOLLIN | EPOLLOUT);
    Flush(c);
  }
  void Refuse(Conn& c, int status, const std::string& why) {
    std::string path = c.head.target.substr(0, c.head.target.find('?'));
    if (opt.refused) opt.refused(status, path, std::max<uint64_t>(c.received, c.head.contentLength.value_or(0)), why);
    Answer(c, {status, RefusalBody(why)});
  }
  // Writes what is pending; true while the connection lives.
  bool Flush(Conn& c) {
    while (c.outPos < c.out.size()) {
      const ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
      if (n > 0) {
        c.outPos += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        Watch(c, EPOLLIN | EPOLLOUT);
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      Close(c);
      return false;
    }
    c.out.clear();
    c.outPos = 0;
    Hold(c);
    if (c.phase == Phase::Writing) {
      ::shutdown(c.fd, SHUT_WR);
      c.phase = Phase::Draining;
    }
    const bool reading = c.phase == Phase::Head || c.phase == Phase::Body || c.phase == Phase::Draining;
    Watch(c, reading ? EPOLLIN : 0u);
    return true;
  }

  void Dispatch(Conn& c) {
    c.phase = Phase::Working;
    c.req.method = c.head.method;
    c.req.path = c.head.target.substr(0, c.head.target.find('?'));
    c.req.headers = c.head.headers;
    c.req.bodySize = std::max<uint64_t>(c.received, c.head.contentLength.value_or(0));
    std::string().swap(c.in);
    Hold(c);
    // Not watched while a worker has it: a peer that hangs up meanwhile is noticed when writing.
    Unwatch(c);
    {
      std::lock_guard<std::mutex> lock(mu);
      work.emplace_back(c.id, std::move(c.req));
    }
    c.req = HttpRequest{};
    Hold(c);
    cv.notify_one();
  }

  // ---- the body reader: consumes `n` bytes at `p`; false when the connection was answered or closed.
  void KeepBytes(Conn& c, const char* p, size_t n) {
    c.received += n;
    if (!c.keep) return;
    if (c.req.body.size() + n > opt.maxBody) {
      c.keep = false;
      c.req.tooLarge = true;
      std::string().swap(c.req.body);
      return;
    }
    c.req.body.append(p, n);
  }
  bool FeedBody(Conn& c, const char* p, size_t n) {
    if (!c.head.chunked) {
      const size_t take = static_cast<size_t>(std::min<uint64_t>(c.left, n));
      KeepBytes(c, p, take);
      c.left -= take;
      Hold(c);
      if (c.left == 0) Dispatch(c);  // bytes past the body are not read: one request per connection
      return true;
    }
    size_t i = 0;
    while (i < n) {
      if (c.received > kDrainMax) {
        Refuse(c, 413, "request too large");
        return false;
      }
      switch (c.chunk) {
        case Chunk::Size:
        case Chunk::Trailer: {
          const char* nl = static_cast<const char*>(std::memchr(p + i, '\n', n - i));
          const size_t upto = nl ? static_cast<size_t>(nl - p) + 1 : n;
          c.in.append(p + i, upto - i);
          i = upto;
          const size_t bound = c.chunk == Chunk::Size ? kMaxChunkLine : kMaxHead;
          if (c.in.size() + (c.chunk == Chunk::Trailer ? c.trailerBytes : 0) > bound) {
            Refuse(c, c.chunk == Chunk::Size ? 400 : 431,
                   c.chunk == Chunk::Size ? "chunk-size line too long" : "trailer too large");
            return false;
          }
          if (!nl) break;
          std::string line = c.in;
          c.in.clear();
          while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
          if (c.chunk == Chunk::Trailer) {
            if (line.empty()) {
              Dispatch(c);
              return true;
            }
            c.trailerBytes += line.size() + 2;
            break;
          }
          const std::string digits = line.substr(0, line.find(';'));
          const std::string hex(Trim(digits));
          if (hex.empty() || hex.size() > 15 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            Refuse(c, 400, "malformed chunk size");
            return false;
          }
          c.chunkLeft = std::stoull(hex, nullptr, 16);
          c.chunk = c.chunkLeft == 0 ? Chunk::Trailer : Chunk::Data;
          break;
        }
        case Chunk::Data: {
          const size_t take = static_cast<size_t>(std::min<uint64_t>(c.chunkLeft, n - i));
          KeepBytes(c, p + i, take);
          c.chunkLeft -= take;
          i += take;
          if (c.chunkLeft == 0) c.chunk = Chunk::DataEnd;
          break;
        }
        case Chunk::DataEnd: {
          c.in.push_back(p[i++]);
          if (c.in == "\r") break;
          if (c.in != "\r\n" && c.in != "\n") {
            Refuse(c, 400, "malformed chunk");
            return false;
          }
          c.in.clear();
          c.chunk = Chunk::Size;
          break;
        }
      }
    }
    Hold(c);
    return true;
  }

  // The head is complete in c.in[0, end).
  void OnHead(Conn& c, size_t end) {
    c.head = ParseHead(std::string_view(c.in).substr(0, end));
    if (c.head.error) return Refuse(c, c.head.error, c.head.why);
    const uint64_t announced = c.head.contentLength.value_or(0);
    if (opt.early) {
      if (auto answer = opt.early(c.head, announced)) {
        c.received = 0;
        return Answer(c, *answer);
      }
    }
    if (c.head.expectContinue) {
      c.out += "HTTP/1.1 100 Continue\r\n\r\n";
      if (!Flush(c)) return;
    }
    std::string rest = c.in.substr(end);
    std::string().swap(c.in);
    c.phase = Phase::Body;
    c.keep = announced <= opt.maxBody;
    c.req.tooLarge = !c.keep;
    c.left = announced;
    if (!c.head.chunked && announced == 0) return Dispatch(c);
    if (!c.head.chunked && announced > kDrainMax) return Refuse(c, 413, "request too large");
    if (!rest.empty()) FeedBody(c, rest.data(), rest.size());
  }

  void OnReadable(Conn& c) {
    char buf[16 * 1024];
    for (;;) {
      // In the head the read is bounded: a peer can never make the front hold more than one head.
      size_t want = sizeof buf;
      if (c.phase == Phase::Head) want = std::min(want, kMaxHead + 1 - std::min(c.in.size(), kMaxHead));
      const ssize_t n = ::recv(c.fd, buf, want, 0);
      if (n == 0) {
        Close(c);  // the peer hung up (or has read its answer)
        return;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) Close(c);
        return;
      }
      const size_t got = static_cast<size_t>(n);
      if (c.phase == Phase::Draining || c.phase == Phase::Writing) {
        c.drained += got;
        if (c.drained > kDrainMax) return Close(c);
        continue;
      }
      if (c.phase == Phase::Body) {
        if (!FeedBody(c, buf, got)) return;
        if (c.dead || c.phase != Phase::Body) return;
        continue;
      }
      // Phase::Head
      const size_t before = c.in.size();
      c.in.append(buf, got);
      Hold(c);
      const size_t from = before >= 3 ? before - 3 : 0;  // a blank line may straddle two reads
      const size_t end = HeadEnd(std::string_view(c.in).substr(from));
      if (end != std::string_view::npos && from + end <= kMaxHead) {
        OnHead(c, from + end);
        if (c.dead || c.phase != Phase::Body) return;
        continue;
      }
      if (c.in.size() > kMaxHead) {
        const bool lineDone = std::string_view(c.in).substr(0, kMaxHead).find('\n') != std::string_view::npos;
        c.head.target = TargetOf(c.in);
        c.received = c.in.size();
        return Refuse(c, lineDone ? 431 : 414, lineDone ? "headers too large" : "request line too long");
      }
    }
  }

  void Accept() {
    for (;;) {
      sockaddr_in peer{};
      socklen_t len = sizeof peer;
      const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // EAGAIN, or out of descriptors: the oldest peers are dropped below
      }
      auto c = std::make_unique<Conn>();
      c->fd = fd;
      c->id = nextId++;
      c->started = NowMs();
      c->deadline = c->started + opt.deadlineMs;
      Conn& ref = *c;
      byId[c->id] = fd;
      conns[fd] = std::move(c);
      Watch(ref, EPOLLIN);
      Enforce(&ref);
    }
  }

  void TakeAnswers() {
    uint64_t v;
    (void)!::read(wakeFd, &v, sizeof v);
    std::deque<std::pair<uint64_t, HttpAnswer>> ready;
    {
      std::lock_guard<std::mutex> lock(mu);
      ready.swap(done);
    }
    for (auto& [id, answer] : ready) {
      auto it = byId.find(id);
      if (it == byId.end()) continue;
      auto cit = conns.find(it->second);
      if (cit == conns.end() || cit->second->dead) continue;
      Answer(*cit->second, answer);
    }
  }

  void Sweep() {
    const int64_t now = NowMs();
    std::vector<int> late;
    for (auto& [fd, c] : conns)
      if (!c->dead && c->phase != Phase::Working && now >= c->deadline) late.push_back(fd);
    for (int fd : late) Close(*conns[fd]);
  }

  void WorkerLoop() {
    for (;;) {
      std::pair<uint64_t, HttpRequest> job;
      {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait(lock, [&] { return quit || !work.empty(); });
        if (quit) return;
        job = std::move(work.front());
        work.pop_front();
      }
      HttpAnswer answer;
      try {
        answer = opt.handle(job.second);
      } catch (const std::exception&) {
        answer = {500, RefusalBody("internal error")};
      }
      {
        std::lock_guard<std::mutex> lock(mu);
        done.emplace_back(job.first, std::move(answer));
      }
      const uint64_t one = 1;
      (void)!::write(wakeFd, &one, sizeof one);
    }
  }
};

HttpFront::HttpFront(HttpFrontOptions options) : impl_(new Impl) { impl_->opt = std::move(options); }

HttpFront::~HttpFront() {
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->quit = true;
  }
  impl_->cv.notify_all();
  for (auto& t : impl_->threads) t.join();
  for (auto& [fd, c] : impl_->conns)
    if (!c->dead) ::close(fd);
  if (impl_->listenFd >= 0) ::close(impl_->listenFd);
  if (impl_->epollFd >= 0) ::close(impl_->epollFd);
  if (impl_->wakeFd >= 0) ::close(impl_->wakeFd);
  delete impl_;
}

int HttpFront::Bind(int port, std::string* error) {
  Impl& s = *impl_;
  // Every connection is a descriptor: use what the system allows.
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
    rl.rlim_cur = rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
  }
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < s.opt.maxConnections + 64)
    s.opt.maxConnections = rl.rlim_cur > 128 ? static_cast<size_t>(rl.rlim_cur) - 64 : 64;
  s.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int yes = 1;
  setsockopt(s.listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s.listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s.listenFd, SOMAXCONN) != 0) {
    if (error) *error = std::strerror(errno);
    return -1;
  }
  socklen_t len = sizeof a;
  getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

bool HttpFront::Run() {
  Impl& s = *impl_;
  if (s.listenFd < 0) return false;
  s.epollFd = epoll_create1(EPOLL_CLOEXEC);
  s.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (s.epollFd < 0 || s.wakeFd < 0) return false;
  for (int fd : {s.listenFd, s.wakeFd}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(s.epollFd, EPOLL_CTL_ADD, fd, &ev);
  }
  for (size_t i = 0; i < std::max<size_t>(1, s.opt.workers); ++i) s.threads.emplace_back([&s] { s.WorkerLoop(); });
  epoll_event events[256];
  int64_t lastSweep = NowMs();
  while (!s.stopRequested) {
    const int n = epoll_wait(s.epollFd, events, 256, 100);
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == s.listenFd) {
        s.Accept();
        continue;
      }
      if (fd == s.wakeFd) {
        s.TakeAnswers();
        continue;
      }
      auto it = s.conns.find(fd);
      if (it == s.conns.end() || it->second->dead) continue;
      Conn& c = *it->second;
      if ((events[i].events & EPOLLOUT) && !s.Flush(c)) continue;
      if (c.dead) continue;
      if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
        s.OnReadable(c);
        if (!c.dead) s.Enforce(&c);
      }
    }
    s.Purge();
    if (NowMs() - lastSweep >= 50) {
      s.Sweep();
      s.Purge();
      lastSweep = NowMs();
    }
  }
  return true;
}

void HttpFront::Stop() {
  impl_->stopRequested = true;
  if (impl_->wakeFd >= 0) {
    const uint64_t one = 1;
    (void)!::write(impl_->wakeFd, &one, sizeof one);
  }
}

}  // namespace admin
