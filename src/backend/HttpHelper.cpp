// HttpHelper: one blocking exchange on a libcurl easy handle; a two-worker pool for the async variants.
#include "backend/HttpHelper.h"

#include "backend/CurlLibrary.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "backend/HttpTransport.h"
#include "engine/core/Log.h"

namespace {

std::string Pairs(const FormParams& args) {
  std::string out;
  for (auto& [k, v] : args) {
    if (!out.empty()) out += '&';
    out += TNetwork::UrlEncode(k) + "=" + TNetwork::UrlEncode(v);
  }
  return out;
}

// The same answer cap as the game's transport: past it the transfer stops (CURLE_WRITE_ERROR).
size_t OnBody(char* data, size_t size, size_t n, void* user) {
  auto* body = static_cast<std::string*>(user);
  if (size * n > HttpTransfer::kMaxAnswerBytes - body->size()) return 0;
  body->append(data, size * n);
  return size * n;
}

std::string Exchange(const std::string& url, const std::string* postBody, std::string* error) {
  CURL* e = Curl().easy_init();
  if (!e) {
    if (error) *error = "could not create an HTTP transfer";
    return "";
  }
  std::string body;
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = Curl().slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded;charset=utf-8");
  Curl().easy_setopt(e, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
  // The read-write time-out: give up after 10 s in which not a byte moved.
  Curl().easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  Curl().easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 10L);
  Curl().easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  Curl().easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  Curl().easy_setopt(e, CURLOPT_WRITEDATA, &body);
  Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
  Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HttpTransfer::kMaxAnswerBytes));
  if (postBody) {
    Curl().easy_setopt(e, CURLOPT_POST, 1L);
    Curl().easy_setopt(e, CURLOPT_POSTFIELDS, postBody->c_str());
    Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
  }
  CURLcode code = Curl().easy_perform(e);
  long status = 0;
  Curl().easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  Curl().slist_free_all(headers);
  Curl().easy_cleanup(e);
  if (code == CURLE_WRITE_ERROR || code == CURLE_FILESIZE_EXCEEDED) {
    if (error) *error = "answer larger than " + std::to_string(HttpTransfer::kMaxAnswerBytes) + " bytes";
    return "";
  }
  if (code != CURLE_OK) {
    if (error) *error = errbuf[0] ? errbuf : Curl().easy_strerror(code);
    return "";
  }
  if (status >= 400) {
    if (error) *error = "HTTP status " + std::to_string(status);
    return "";
  }
  if (error) error->clear();
  return status == 200 ? body : std::string();
}

// Two workers are plenty for a helper nothing in the game calls often; they end with the process.
class Pool {
 public:
  static Pool& Get() {
    // static: the helper's worker pool, one per process; it holds no game state
    static Pool pool;
    return pool;
  }
  void Queue(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (workers_.empty())
        for (int i = 0; i < 2; ++i) workers_.emplace_back([this] { Work(); });
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
      jobs_.clear();  // queued work is dropped at exit; running work finishes
    }
    cv_.notify_all();
    for (auto& w : workers_) w.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  bool stop_ = false;
};

void RunAsync(std::string url, std::optional<std::string> postBody, std::function<void(const std::string&)> handler,
              std::function<void()> errorHandler) {
  Pool::Get().Queue([url = std::move(url), postBody = std::move(postBody), handler = std::move(handler),
                     errorHandler = std::move(errorHandler)] {
    std::string error;
    std::string body = Exchange(url, postBody ? &*postBody : nullptr, &error);
    if (!error.empty()) {
      engine::Log::Error("HttpHelper: " + std::string(postBody ? "POST" : "GET") + " failed: " + error);
      if (errorHandler) errorHandler();
      return;
    }
    if (handler) handler(body);
  });
}

}  // namespace

std::string HttpHelper::Post(const std::string& url, const FormParams& args, std::string* error) {
  std::string body = Pairs(args);
  return Exchange(url, &body, error);
}

std::string HttpHelper::Get(const std::string& url, const FormParams& args, std::string* error) {
  return Exchange(url + "?" + Pairs(args), nullptr, error);
}

void HttpHelper::PostAsync(const std::string& url, const FormParams& args,
                           std::function<void(const std::string&)> handler, std::function<void()> errorHandler) {
  RunAsync(url, Pairs(args), std::move(handler), std::move(errorHandler));
}

void HttpHelper::GetAsync(const std::string& url, const FormParams& args,
                          std::function<void(const std::string&)> handler, std::function<void()> errorHandler) {
  RunAsync(url + "?" + Pairs(args), std::nullopt, std::move(handler), std::move(errorHandler));
}
