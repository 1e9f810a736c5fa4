// The kept sound file is untrusted: each planted or damaged form reads as "no cache" (the caller then
// synthesises and rewrites it) without allocating from what it claims.
#include "engine/audio/SoundCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace engine {
namespace {

const std::map<std::string, SoundCacheEntry> kExpected = {{"beep", {1, 1.0}}, {"tune", {2, 2.0}}};

SoundCacheClips Clips(int rate = 44100) {
  Pcm beep{std::vector<int16_t>(4410, 7), 1, rate};
  Pcm tune{std::vector<int16_t>(2 * 8820, -3), 2, rate};
  return {{"beep", beep}, {"tune", tune}};
}

// Offsets into EncodeSoundCache(Clips()): magic 8, count 4, then per entry name length 4, name,
// channels 4, rate 4, samples 8, samples.
constexpr size_t kFirstChannels = 8 + 4 + 4 + 4;
constexpr size_t kFirstRate = kFirstChannels + 4;
constexpr size_t kFirstCount = kFirstRate + 4;

template <class T>
std::string With(std::string bytes, size_t at, T v) {
  std::memcpy(bytes.data() + at, &v, sizeof v);
  return bytes;
}

TEST(SoundCache, PlantedEntriesAreRefused) {
  const std::string good = EncodeSoundCache(Clips());
  SoundCacheClips out;
  ASSERT_TRUE(ParseSoundCache(good, 44100, kExpected, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].second.samples, Clips()[1].second.samples);

  auto renamed = Clips();
  renamed[1].first = "beep";
  auto oneMono = Clips();
  oneMono[1].second.channels = 1;
  struct Case {
    const char* what;
    std::string bytes;
    int rate = 44100;
  } cases[] = {
      {"sample rate 0 in the file", With<uint32_t>(good, kFirstRate, 0)},
      {"another sample rate", With<uint32_t>(good, kFirstRate, 22050)},
      {"the device asks for rate 0", good, 0},
      {"a sample count past the file", With<uint64_t>(good, kFirstCount, 1ull << 40)},
      {"a sample count past the longest sound", With<uint64_t>(good, kFirstCount, 44100ull * 5)},
      {"a count a little past the file", With<uint64_t>(good, kFirstCount, 4411)},
      {"channels 0", With<uint32_t>(good, kFirstChannels, 0)},
      {"a tune kept as mono", EncodeSoundCache(oneMono)},
      {"a name twice", EncodeSoundCache(renamed)},
      {"a changed sample", With<int16_t>(good, good.size() - 10, 12345)},
      {"a changed checksum", With<uint8_t>(good, good.size() - 1, static_cast<uint8_t>(good.back() ^ 1))},
      {"one byte more", good + "x"},
      {"cut short", good.substr(0, good.size() - 3)},
      {"an older format", With<char>(good, 7, '1')},
      {"empty", ""},
  };
  for (auto& c : cases) {
    SoundCacheClips got;
    EXPECT_FALSE(ParseSoundCache(c.bytes, c.rate, kExpected, got)) << c.what;
    EXPECT_TRUE(got.empty()) << c.what;
  }
}

}  // namespace
}  // namespace engine
