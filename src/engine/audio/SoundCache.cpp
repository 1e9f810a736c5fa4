#include "engine/audio/SoundCache.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/core/PrivateFiles.h"

namespace engine {
namespace {

constexpr char kMagic[8] = {'V', 'S', 'N', 'D', 'P', 'C', 'M', '2'};
constexpr int kMinRate = 8000, kMaxRate = 192000;

// A checksum over the samples (catches damaged or rewritten files; not a key).
uint64_t Sum(const int16_t* p, size_t n, uint64_t h) {
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint16_t>(p[i])) * 1099511628211ULL;
  return h;
}

template <class T>
void Put(std::string& o, T v) {
  o.append(reinterpret_cast<const char*>(&v), sizeof v);
}

struct Reader {
  std::string_view in;
  size_t at = 0;
  template <class T>
  bool Take(T& v) {
    if (in.size() - at < sizeof v) return false;
    std::memcpy(&v, in.data() + at, sizeof v);
    at += sizeof v;
    return true;
  }
  size_t Left() const { return in.size() - at; }
};

uint64_t MaxSamples(const SoundCacheEntry& e, int rate) {
  return (static_cast<uint64_t>(std::ceil(e.maxSeconds * rate)) + 1) * static_cast<uint64_t>(e.channels);
}

}  // namespace

bool ParseSoundCache(std::string_view bytes, int rate, const std::map<std::string, SoundCacheEntry>& expected,
                     SoundCacheClips& out) {
  if (rate < kMinRate || rate > kMaxRate) return false;
  Reader r{bytes};
  char magic[8];
  uint32_t count = 0;
  if (!r.Take(magic) || std::memcmp(magic, kMagic, 8) != 0 || !r.Take(count) || count != expected.size()) return false;
  SoundCacheClips got;
  std::map<std::string, bool> seen;
  uint64_t sum = 1469598103934665603ULL;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t nameLen = 0, channels = 0, fileRate = 0;
    uint64_t samples = 0;
    if (!r.Take(nameLen) || nameLen > 256 || nameLen > r.Left()) return false;
    std::string name(bytes.substr(r.at, nameLen));
    r.at += nameLen;
    auto e = expected.find(name);
    if (e == expected.end() || seen[name]) return false;
    seen[name] = true;
    if (!r.Take(channels) || !r.Take(fileRate) || !r.Take(samples)) return false;
    if (static_cast<int>(channels) != e->second.channels || static_cast<int>(fileRate) != rate) return false;
    if (samples % channels != 0 || samples > MaxSamples(e->second, rate) || samples > r.Left() / 2) return false;
    Pcm pcm;
    pcm.channels = static_cast<int>(channels);
    pcm.sampleRate = rate;
    pcm.samples.resize(static_cast<size_t>(samples));
    if (samples > 0) std::memcpy(pcm.samples.data(), bytes.data() + r.at, static_cast<size_t>(samples) * 2);
    r.at += static_cast<size_t>(samples) * 2;
    sum = Sum(pcm.samples.data(), pcm.samples.size(), sum);
    got.emplace_back(std::move(name), std::move(pcm));
  }
  uint64_t kept = 0;
  if (!r.Take(kept) || kept != sum || r.Left() != 0) return false;
  out = std::move(got);
  return true;
}

bool ReadSoundCache(const std::string& path, int rate, const std::map<std::string, SoundCacheEntry>& expected,
                    SoundCacheClips& out) {
  if (rate < kMinRate || rate > kMaxRate) return false;
  size_t bound = 8 + 4 + 8;
  for (const auto& [name, e] : expected) bound += 4 + name.size() + 16 + static_cast<size_t>(MaxSamples(e, rate)) * 2;
  std::string bytes;
  return PrivateFiles::Read(path, bytes, bound) && ParseSoundCache(bytes, rate, expected, out);
}

std::string EncodeSoundCache(const SoundCacheClips& clips) {
  std::string o;
  o.append(kMagic, 8);
  Put(o, static_cast<uint32_t>(clips.size()));
  uint64_t sum = 1469598103934665603ULL;
  for (const auto& [name, pcm] : clips) {
    Put(o, static_cast<uint32_t>(name.size()));
    o += name;
    Put(o, static_cast<uint32_t>(pcm.channels));
    Put(o, static_cast<uint32_t>(pcm.sampleRate));
    Put(o, static_cast<uint64_t>(pcm.samples.size()));
    if (!pcm.samples.empty()) o.append(reinterpret_cast<const char*>(pcm.samples.data()), pcm.samples.size() * 2);
    sum = Sum(pcm.samples.data(), pcm.samples.size(), sum);
  }
  Put(o, sum);
  return o;
}

bool WriteSoundCache(const std::string& path, const SoundCacheClips& clips) {
  const std::string dir = std::filesystem::path(path).parent_path().string();
  if (!dir.empty() && !PrivateFiles::MakeFolder(dir).empty()) return false;
  return PrivateFiles::WriteWhole(path, EncodeSoundCache(clips));
}

}  // namespace engine
