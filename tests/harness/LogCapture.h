// LogCapture: the program's log lines (debug ones included) for the life of the object.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine::test {

struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    engine::Log::EnableDebug(true);
    engine::Log::SetSink([this](engine::LogLevel, const std::string& l) { lines.push_back(l); });
  }
  ~LogCapture() {
    engine::Log::SetSink(nullptr);
    engine::Log::EnableDebug(false);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  bool Has(const std::string& part) const {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace engine::test
