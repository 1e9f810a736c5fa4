// ScriptedTransport: an HttpTransport for runner tests. It records every transfer with the game time it
// was started at; answers come from `autoAnswer` (delivered on the next Poll) or from Answer(i, result).
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "backend/HttpTransport.h"
#include "engine/core/Time.h"

namespace backendtest {

class ScriptedTransport : public HttpTransport {
 public:
  struct Sent {
    HttpTransfer transfer;
    double startedAt = 0;  // engine::Time::unscaledTime() at Start
    Done done;
    std::optional<HttpResult> answer;  // set: delivered on the next Poll
    bool delivered = false;
  };

  // When set, every new transfer is answered with autoAnswer(index) on the next Poll.
  std::function<HttpResult(size_t index)> autoAnswer;
  std::vector<Sent> sent;

  void Start(HttpTransfer transfer, Done done) override {
    Sent s{std::move(transfer), engine::Time::unscaledTime(), std::move(done), std::nullopt, false};
    if (autoAnswer) s.answer = autoAnswer(sent.size());
    sent.push_back(std::move(s));
  }
  void Poll() override {
    for (size_t i = 0; i < sent.size(); ++i) {
      if (sent[i].delivered || !sent[i].answer) continue;
      sent[i].delivered = true;
      auto done = sent[i].done;
      done(*sent[i].answer);
    }
  }
  size_t InFlight() const override {
    size_t n = 0;
    for (auto& s : sent) n += s.delivered ? 0 : 1;
    return n;
  }
  // Answers transfer `i` (delivered on the next Poll).
  void Answer(size_t i, HttpResult r) { sent.at(i).answer = std::move(r); }

  static HttpResult Ok(const std::string& body, long status = 200) { return HttpResult{false, status, body, ""}; }
  static HttpResult Status(long status, const std::string& body) { return HttpResult{false, status, body, ""}; }
  static HttpResult NetworkDown() { return HttpResult{true, 0, std::nullopt, "Couldn't connect to server"}; }
};

}  // namespace backendtest
