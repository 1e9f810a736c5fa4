// PlayerPrefs costs: a read from the mirror and a durable write to a file store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/store/PlayerPrefs.h"

namespace {

// A file store in a fresh temporary folder, removed afterwards.
class TempStore {
 public:
  TempStore() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vostrel-bench-prefs-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
    engine::PlayerPrefs::Open(dir_ + "/prefs.db");
  }
  ~TempStore() {
    engine::PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
};

void BM_PrefsRead(benchmark::State& state) {
  TempStore store;
  for (int i = 0; i < 200; ++i) engine::PlayerPrefs::SetInt("Key" + std::to_string(i), i);
  const std::string key = "Key123";
  for (auto _ : state) benchmark::DoNotOptimize(engine::PlayerPrefs::GetInt(key, -1));
}
BENCHMARK(BM_PrefsRead);

void BM_PrefsDurableWrite(benchmark::State& state) {
  TempStore store;
  for (int i = 0; i < 200; ++i) engine::PlayerPrefs::SetInt("Key" + std::to_string(i), i);
  const std::string key = "Key123";
  int32_t v = 0;
  for (auto _ : state) engine::PlayerPrefs::SetInt(key, ++v);  // a new value every time: a real write
}
BENCHMARK(BM_PrefsDurableWrite);

}  // namespace
