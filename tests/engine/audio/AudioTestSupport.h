// Helpers shared by the audio tests: level measurement, a log capture and a throwaway content folder.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine::audio_test {

// -1 dBFS: the loudest any clip may peak, leaving headroom for the mix.
inline constexpr int kPeakLimit = 29204;  // 32767 * 10^(-1/20)

inline int Peak(const std::vector<int16_t>& s, size_t from = 0, size_t stride = 1) {
  int peak = 0;
  for (size_t i = from; i < s.size(); i += stride) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

inline double DbFs(double level) { return 20.0 * std::log10(std::max(level, 1e-9) / 32767.0); }

inline double Rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / s.size());
}

// Collects every log line while alive and keeps them off stderr.
class LogCapture {
 public:
  LogCapture() {
    Log::EnableStderr(false);
    Log::SetSink([this](LogLevel, const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() {
    Log::SetSink(nullptr);
    Log::EnableStderr(true);
  }
  std::vector<std::string> lines;
};

// A content folder with sound/clips.json and sound/music.json, removed when the test ends.
class TempContent {
 public:
  TempContent(const std::string& clips, const std::string& music) {
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("vostrel-audio-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dir_ / "sound");
    std::ofstream(dir_ / "sound" / "clips.json") << clips;
    std::ofstream(dir_ / "sound" / "music.json") << music;
  }
  ~TempContent() { std::filesystem::remove_all(dir_); }
  std::string Dir() const { return dir_.string(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace engine::audio_test
