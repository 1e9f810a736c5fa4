// TNetwork: runner object, request routine, cancelling, RunAsync, URL escaping, body rule.
#include "backend/TNetwork.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>

#include "backend/CurlMultiTransport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/StandinHost.h"

using engine::Log;

namespace {

// Frames from a request to its answer in a run on the game clock (about a phone's round trip).
constexpr int kGameClockAnswerFrames = 6;
// Holds the transport that InstallTransport sets for the next runner. Awake copies it once, so a
// change made afterwards does not reach a runner that already exists.
std::shared_ptr<HttpTransport>& InstalledTransport() {
  // static: the transport a test installs (null: libcurl), for the next runner
  static std::shared_ptr<HttpTransport> t;
  return t;
}

// The log's own redaction (any letter case); applied here too so that the cut below never splits a secret.
std::string Redact(const std::string& s) { return Log::Redact(s); }

// Builds both the query string and the form body, so the two are escaped alike. The pairs ("a", "1
// 2") and ("b", "&") give "a=1%202&b=%26". Every pair writes at least "=", so a non-empty `out`
// reliably means that a separator is due, even after an empty key.
std::string JoinEscaped(const FormParams& params) {
  std::string out;
  for (auto& [k, v] : params) {
    if (!out.empty()) out += '&';
    out += TNetwork::UrlEncode(k);
    out += '=';
    out += TNetwork::UrlEncode(v);
  }
  return out;
}

// Header names are case-insensitive in HTTP but the Headers map compares them exactly, so a
// caller's "content-type" has to be found by this scan.
bool HasHeader(const std::optional<Headers>& headers, const std::string& name) {
  if (!headers) return false;
  for (auto& [k, v] : *headers)
    if (k.size() == name.size() &&
        std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return true;
  return false;
}
}  // namespace

// ---------------------------------------------------------------- runner object

TNetwork* TNetwork::Instance() {
  if (TNetwork* n = sInstance.Get()) return n;
  // Without a World no object can be made; Send and RunAsync test for the null and log instead of
  // starting a routine.
  if (!engine::World::Exists()) return nullptr;
  auto* go = engine::GameObject::Create("TNetwork");
  // The runner has to outlive scene changes, because its OnDestroy cancels everything that is
  // pending.
  engine::World::Get().DontDestroyOnLoad(go);
  auto* n = go->AddComponent<TNetwork>();
  sInstance = n;
  return n;
}

void TNetwork::Awake() {
  transport_ = InstalledTransport();
  if (!transport_) transport_ = std::make_shared<CurlMultiTransport>();
}

void TNetwork::Update() {
  // Finished transfers run their callbacks inside this call, which fills the `answer` box that the
  // matching Run routine is waiting on.
  if (transport_) transport_->Poll();
}

void TNetwork::OnDestroy() {
  // Each request is marked before the list is dropped, because a routine holds its own pointer and
  // learns of the cancel only through the flag.
  for (auto& r : mRequests) r->Canceled = true;
  mRequests.clear();
  // Cleared only if it still points here, so destroying a stale runner cannot unhook a newer one.
  if (sInstance.Get() == this) sInstance.Reset();
}

void TNetwork::InstallTransport(std::shared_ptr<HttpTransport> transport) { InstalledTransport() = std::move(transport); }

size_t TNetwork::PendingCount() {
  TNetwork* n = sInstance.Get();
  return n ? n->mRequests.size() : 0;
}

// ---------------------------------------------------------------- requests

void TNetwork::Send(std::string url, const char* method, std::optional<FormParams> form,
                    const std::optional<Headers>& headers, ResponseHandler handler, RequestTag tag, int retryTimes,
                    float retryInterval, int timeout) {
  TNetwork* n = Instance();
  if (!n) {
    Log::Error("TNetwork: no runner (engine not running); request to " + LogUrl(url) + " not sent");
    return;
  }
  auto req = std::make_shared<::Request>();
  req->Url = std::move(url);
  req->Method = method;
  req->Form = std::move(form);
  req->Headers = headers;
  req->Handler = std::move(handler);
  req->Tag = tag;
  req->RetryTimes = retryTimes;
  req->RetryInterval = retryInterval;
  req->Timeout = timeout;
  n->StartCoroutine(n->Run(std::move(req), 0));
}

void TNetwork::Get(const std::string& url, const FormParams& queryParams, const std::optional<Headers>& headers,
                   ResponseHandler handler, RequestTag tag, int retryTimes, float retryInterval, int timeout) {
  Send(queryParams.empty() ? url : url + "?" + JoinEscaped(queryParams), "get", std::nullopt, headers,
       std::move(handler), tag, retryTimes, retryInterval, timeout);
}

void TNetwork::Post(const std::string& url, const FormParams& formParams, const std::optional<Headers>& headers,
                    ResponseHandler handler, RequestTag tag, int retryTimes, float retryInterval, int timeout) {
  Send(url, "post", formParams, headers, std::move(handler), tag, retryTimes, retryInterval, timeout);
}

void TNetwork::Request(const std::string& baseUrl, const std::string& path, const std::string& method,
                       const FormParams& param, const std::optional<Headers>& headers, ResponseHandler handler,
                       RequestTag tag, int retryTimes, float retryInterval, int timeout) {
  std::string url = baseUrl + path;
  // The comparison is case-sensitive: "GET" falls through to the log line, and the handler is then
  // never called.
  if (method == "get")
    Get(url, param, headers, std::move(handler), tag, retryTimes, retryInterval, timeout);
  else if (method == "post")
    Post(url, param, headers, std::move(handler), tag, retryTimes, retryInterval, timeout);
  else
    Log::Debug("Method not support.");
}

ProxyCall TNetwork::Proxy(const std::string& baseUrl, const std::string& path, const std::string& method,
                          int retryTimes, float retryInterval, int timeout) {
  // Captured by copy, since the returned callable outlives the arguments of this call.
  return [=](const FormParams& param, const std::optional<Headers>& headers, ResponseHandler handler,
             RequestTag tag) {
    Request(baseUrl, path, method, param, headers, std::move(handler), tag, retryTimes, retryInterval, timeout);
  };
}

void TNetwork::Unlist(const std::shared_ptr<::Request>& req) {
  // Erasing a request that is no longer listed does nothing, so Run may call this after
  // CancelRequest has already removed it.
  mRequests.erase(std::remove(mRequests.begin(), mRequests.end(), req), mRequests.end());
}

engine::Routine TNetwork::Run(std::shared_ptr<::Request> req, double delay) {
  for (;;) {
    if (std::find(mRequests.begin(), mRequests.end(), req) == mRequests.end()) mRequests.push_back(req);
    if (delay > 0) co_await engine::RealSeconds(delay);
    if (req->Canceled) {
      Unlist(req);
      co_return;
    }

    HttpTransfer t;
    t.url = req->Url;
    t.method = req->Method == "post" ? "POST" : "GET";
    t.timeoutSeconds = std::max(8, req->Timeout);
    if (req->Method == "post") {
      t.body = req->Form ? JoinEscaped(*req->Form) : std::string();
      if (!HasHeader(req->Headers, "Content-Type"))
        t.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    }
    if (req->Headers)
      for (auto& [k, v] : *req->Headers) t.headers.emplace_back(k, v);
    Log::Debug("[Request]: " + LogUrl(req->Url) + " " + req->Method + " retries left " + std::to_string(req->RetryTimes) +
               " interval " + std::to_string(req->RetryInterval));
    auto answer = std::make_shared<std::optional<HttpResult>>();
    transport_->Start(std::move(t), [answer](HttpResult r) { *answer = std::move(r); });
    // The wait captures a plain pointer: `answer` lives in this frame until the wait is over, and GCC 12
    // mishandles awaitable temporaries whose captures own resources (double release).
    const std::optional<HttpResult>* arrived = answer.get();
    if (StandinHost::AnswersOnGameClock()) {
      // A run that must repeat takes the answer a fixed number of frames after the request, waiting
      // for the network there if it is slower (the transfer's own time-out bounds the wait).
      for (int i = 0; i < kGameClockAnswerFrames; ++i) co_await engine::NextFrame();
      while (!arrived->has_value()) {
        transport_->Poll();
        if (!arrived->has_value()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    } else {
      co_await engine::Until([arrived] { return arrived->has_value(); });
    }

    // Cancelled while in flight: the result is dropped and the handler never runs.
    if (req->Canceled) {
      Unlist(req);
      co_return;
    }
    const HttpResult& r = **answer;
    if (IsValidBody(r)) {
      if (req->Handler) req->Handler(Response{true, r.body, req});
    } else if (req->RetryTimes > 0) {
      req->RetryTimes -= 1;
      delay = req->RetryInterval;
      continue;
    } else {
      Log::Warn("[Request Failed]:[" + LogUrl(req->Url) + "],[" + std::to_string(r.status) + "],[" + LogPrefix(r.error) +
                "],[" + LogPrefix(r.body.value_or("")) + "]");
      if (req->Handler) req->Handler(Response{false, r.body, req});
    }
    req->Canceled = true;
    Unlist(req);
    co_return;
  }
}

// Tags are compared by address, so passing nullptr cancels every listed request that was sent
// without a tag.
void TNetwork::CancelRequest(RequestTag tag) {
  TNetwork* n = sInstance.Get();
  if (!n) return;
  auto& list = n->mRequests;
  for (auto& r : list)
    if (r->Tag == tag) r->Canceled = true;
  list.erase(std::remove_if(list.begin(), list.end(), [tag](auto& r) { return r->Tag == tag; }), list.end());
}

void TNetwork::CancelAllRequest() {
  TNetwork* n = sInstance.Get();
  if (!n) return;
  for (auto& r : n->mRequests) r->Canceled = true;
  n->mRequests.clear();
}

// ---------------------------------------------------------------- RunAsync

void TNetwork::RunAsync(std::function<void()> async, std::function<void()> completed) {
  TNetwork* n = Instance();
  if (!n) {
    Log::Error("TNetwork: no runner (engine not running); RunAsync dropped");
    return;
  }
  std::shared_ptr<std::future<void>> work;
  // The future is the done mark: written by the worker, read here once a frame, safely.
  if (async) work = std::make_shared<std::future<void>>(std::async(std::launch::async, std::move(async)));
  // A future from std::async waits for its worker when the last owner releases it, so dropping
  // this routine early blocks until `async` has returned.
  n->StartCoroutine(n->WaitAsync(std::move(work), std::move(completed)));
}

engine::Routine TNetwork::WaitAsync(std::shared_ptr<std::future<void>> work, std::function<void()> completed) {
  co_await engine::NextFrame();
  // On the game clock the next frame waits for the worker: its step then ends on a frame of the game's own.
  if (work && StandinHost::AnswersOnGameClock()) work->wait();
  while (work && work->wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await engine::NextFrame();
  if (work) {
    try {
      work->get();
    } catch (const std::exception& e) {
      Log::Error(std::string("TNetwork: RunAsync worker step failed: ") + e.what());
    } catch (...) {
      Log::Error("TNetwork: RunAsync worker step failed");
    }
  }
  if (completed) completed();
}

// ---------------------------------------------------------------- log lines

void TNetwork::SetLogSecrets(std::vector<std::string> secrets) { Log::SetSecrets(std::move(secrets)); }

std::string TNetwork::LogPrefix(const std::string& text) {
  // Redacted before cutting, so that a secret straddling the cut cannot leave a readable half.
  size_t longest = Log::LongestSecret();
  std::string out = Redact(text.substr(0, kLogPrefixBytes + longest));
  bool cut = text.size() > kLogPrefixBytes || out.size() > kLogPrefixBytes;
  if (out.size() > kLogPrefixBytes) out.resize(kLogPrefixBytes);
  for (char& c : out)
    if (c == '\n' || c == '\r' || c == '\0') c = ' ';
  if (cut) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string TNetwork::LogUrl(const std::string& url) {
  std::string out = url;
  auto sep = out.find("://");
  if (sep != std::string::npos) {
    size_t hostStart = sep + 3;
    size_t hostEnd = out.find_first_of("/?#", hostStart);
    if (hostEnd == std::string::npos) hostEnd = out.size();
    size_t at = out.rfind('@', hostEnd);
    if (at != std::string::npos && at >= hostStart) out.replace(hostStart, at - hostStart, "***");
  }
  return Redact(out);
}

// ---------------------------------------------------------------- escaping and the body rule

std::string TNetwork::UrlEncode(std::string_view str) {
  static constexpr char kReserved[] = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(str.size() * 3);
  for (char ch : str) {
    // Where char is signed, a byte above 127 would be negative and c >> 4 would index outside
    // kHex.
    auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out += "%20";
    } else if (c < 32 || c > 126 || std::memchr(kReserved, c, sizeof(kReserved) - 1)) {
      // Works byte by byte, so a two-byte UTF-8 character such as C3 A9 becomes "%c3%a9".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string TNetwork::UrlDecode(std::string_view str) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(str.size());
  for (size_t i = 0; i < str.size(); ++i) {
    char c = str[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < str.size() && hex(str[i + 1]) >= 0 && hex(str[i + 2]) >= 0) {
      // "%2f" gives 2 * 16 + 15 = 47, which is "/". A cut-off "%4" or a "%zz" fails the test above
      // and is copied as it stands.
      out += static_cast<char>(hex(str[i + 1]) * 16 + hex(str[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool TNetwork::IsValidBody(const HttpResult& r) {
  if (r.networkError || r.status == 0 || r.status >= 400) return false;
  if (!r.body || r.body->empty()) return false;
  char first = r.body->front(), last = r.body->back();
  // Only the outer characters are looked at and nothing is parsed, so a line break after the
  // closing brace makes the body invalid.
  return (first == '{' || first == '[') && (last == '}' || last == ']');
}
