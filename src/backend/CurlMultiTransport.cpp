#include "backend/CurlMultiTransport.h"

#include "backend/CurlLibrary.h"

#include <mutex>
#include <vector>

struct CurlMultiTransport::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;      // the POST body; libcurl reads it from here, so it lives as long as the transfer
  std::string received;
  size_t maxAnswer = HttpTransfer::kMaxAnswerBytes;
  bool tooLarge = false;  // the answer passed maxAnswer: the transfer was stopped
  char errbuf[CURL_ERROR_SIZE] = {0};
  Done done;
};

namespace {
size_t OnBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<CurlMultiTransport::Transfer*>(user);
  size_t bytes = size * n;
  if (bytes > t->maxAnswer - t->received.size()) {
    // Returning less than given makes libcurl stop the transfer with CURLE_WRITE_ERROR; what arrived
    // is dropped, so an oversized answer never costs more than the cap.
    t->tooLarge = true;
    t->received.clear();
    t->received.shrink_to_fit();
    return 0;
  }
  t->received.append(data, bytes);
  return bytes;
}
}  // namespace

CurlMultiTransport::CurlMultiTransport() {
  multi_ = Curl().multi_init();  // libcurl is opened and started with the first transport
}

CurlMultiTransport::~CurlMultiTransport() {
  auto* multi = static_cast<CURLM*>(multi_);
  for (auto& [easy, t] : transfers_) {
    Curl().multi_remove_handle(multi, t->easy);
    Curl().easy_cleanup(t->easy);
    Curl().slist_free_all(t->headers);
  }
  transfers_.clear();
  if (multi) Curl().multi_cleanup(multi);
}

void CurlMultiTransport::Start(HttpTransfer transfer, Done done) {
  auto t = std::make_unique<Transfer>();
  t->done = std::move(done);
  t->easy = Curl().easy_init();
  if (!t->easy || !multi_) {
    // Reported from the next Poll like any other failure, so callers see one path.
    HttpResult r;
    r.networkError = true;
    r.error = "could not create an HTTP transfer";
    auto cb = std::move(t->done);
    if (t->easy) Curl().easy_cleanup(t->easy);
    failedAtStart_.push_back([cb, r] { cb(r); });
    return;
  }
  CURL* e = t->easy;
  Curl().easy_setopt(e, CURLOPT_URL, transfer.url.c_str());
  Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(e, CURLOPT_TIMEOUT, transfer.timeoutSeconds);
  Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  t->maxAnswer = transfer.maxAnswerBytes;
  Curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
  // No redirects: a 3xx is the final answer (and fails the body rule). Following one would resend the
  // signed form to wherever the peer points, past the https-except-loopback check of the base URL.
  Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // An announced length above the cap is refused before any of the body is read.
  Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxAnswerBytes));
  // Loopback peers (development backend, tests) never go through a proxy from the environment.
  Curl().easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  if (transfer.method == "POST") {
    t->body = std::move(transfer.body);
    Curl().easy_setopt(e, CURLOPT_POST, 1L);
    Curl().easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
    Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
  } else {
    Curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  for (auto& [name, value] : transfer.headers) t->headers = Curl().slist_append(t->headers, (name + ": " + value).c_str());
  if (t->headers) Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  Curl().multi_add_handle(static_cast<CURLM*>(multi_), e);
  transfers_[e] = std::move(t);
}

void CurlMultiTransport::Poll() {
  auto startFailures = std::move(failedAtStart_);
  failedAtStart_.clear();
  for (auto& f : startFailures) f();
  if (transfers_.empty()) return;
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  Curl().multi_perform(multi, &running);
  int left = 0;
  std::vector<std::pair<Done, HttpResult>> finished;
  while (CURLMsg* msg = Curl().multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = transfers_.find(msg->easy_handle);
    if (it == transfers_.end()) continue;
    Transfer& t = *it->second;
    HttpResult r;
    CURLcode code = msg->data.result;
    long status = 0;
    Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    r.networkError = code != CURLE_OK;
    const bool tooLarge = t.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    if (tooLarge) {
      r.networkError = true;
      r.error = "answer larger than " + std::to_string(t.maxAnswer) + " bytes";
    } else if (r.networkError) {
      r.error = t.errbuf[0] ? t.errbuf : Curl().easy_strerror(code);
    }
    if (!tooLarge && (status != 0 || !t.received.empty())) r.body = std::move(t.received);
    Curl().multi_remove_handle(multi, t.easy);
    Curl().easy_cleanup(t.easy);
    Curl().slist_free_all(t.headers);
    finished.emplace_back(std::move(t.done), std::move(r));
    transfers_.erase(it);
  }
  // Callbacks run after the bookkeeping so that one may start a new transfer safely.
  for (auto& [done, r] : finished)
    if (done) done(std::move(r));
}
