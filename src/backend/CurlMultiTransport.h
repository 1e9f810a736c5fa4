// CurlMultiTransport: HttpTransport over one libcurl multi handle.
//
// All transfers share the multi handle and are advanced by Poll (curl_multi_perform with no wait, then
// curl_multi_info_read), so no thread is made per request and the frame never blocks on the network.
// TLS peer and host verification stay at libcurl's defaults (on). Redirects are not followed, and an
// answer above HttpTransfer::maxAnswerBytes fails its transfer. Main thread only.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "backend/HttpTransport.h"

class CurlMultiTransport : public HttpTransport {
 public:
  CurlMultiTransport();
  // Abandons every unfinished transfer without calling its callback.
  ~CurlMultiTransport() override;
  CurlMultiTransport(const CurlMultiTransport&) = delete;
  CurlMultiTransport& operator=(const CurlMultiTransport&) = delete;

  void Start(HttpTransfer transfer, Done done) override;
  void Poll() override;
  size_t InFlight() const override { return transfers_.size() + failedAtStart_.size(); }

  struct Transfer;  // one easy handle and what it has received (defined in the .cpp)

 private:
  void* multi_ = nullptr;  // CURLM*
  std::map<void*, std::unique_ptr<Transfer>> transfers_;  // by CURL* easy handle
  std::vector<std::function<void()>> failedAtStart_;      // reported from the next Poll
};
