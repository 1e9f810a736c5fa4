#include "platform/CashoutHistory.h"

#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"

namespace {
// static: a lock or flag shared by the threads; it holds no game state
std::mutex g_fileMu;  // the stand-in's screen (main thread) and its SDK thread both append
}

bool CashoutHistory::Append(const CashoutHistoryEntry& e) const {
  std::lock_guard<std::mutex> hold(g_fileMu);
  nlohmann::json j = {{"trans_id", e.trans_id}, {"sdk_id", e.sdk_id},   {"rupiah", e.rupiah}, {"tokens", e.tokens},
                      {"account", e.account},   {"status", e.status}, {"time", e.time}};
  if (!engine::PrivateFiles::Append(path_, j.dump() + "\n")) {
    engine::Log::Error("cash-out stand-in: history file cannot be written; step " + e.status + " of " + e.trans_id +
                       " is only in the log");
    return false;
  }
  return true;
}

std::vector<CashoutHistoryEntry> CashoutHistory::Entries() const {
  std::lock_guard<std::mutex> hold(g_fileMu);
  std::vector<CashoutHistoryEntry> out;
  std::map<std::string, size_t> at;
  std::ifstream in(path_);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object() || !j.contains("trans_id") || !j["trans_id"].is_string()) {
      engine::Log::Warn("cash-out stand-in: history line " + std::to_string(lineNo) + " is damaged; skipped");
      continue;
    }
    CashoutHistoryEntry e;
    e.trans_id = j["trans_id"].get<std::string>();
    e.sdk_id = j.value("sdk_id", 0);
    e.rupiah = j.value("rupiah", 0);
    e.tokens = j.value("tokens", int64_t{0});
    e.account = j.value("account", std::string());
    e.status = j.value("status", std::string());
    e.time = j.value("time", int64_t{0});
    auto it = at.find(e.trans_id);
    if (it == at.end()) {
      at[e.trans_id] = out.size();
      out.push_back(std::move(e));
    } else {
      out[it->second] = std::move(e);
    }
  }
  return out;
}

std::string CashoutHistory::Mask(const std::string& account) {
  if (account.size() >= 8) return account.substr(0, 4) + "****" + account.substr(account.size() - 4);
  // Also keeps size() - 2 below from wrapping round on an empty or one-character text.
  if (account.size() <= 2) return account;
  return std::string(account.size() - 2, '*') + account.substr(account.size() - 2);
}
