#include "engine/audio/Synth.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/audio/Voice.h"

namespace engine {
namespace {

// Ties a JSON key to the float it fills and its inclusive bounds. A number field without a row in
// the table below is rejected as unknown.
struct NumberField {
  const char* name;
  float ClipParams::*member;
  float min, max;
};

// Ranges keep content from producing silence, ear-splitting output or endless clips.
constexpr NumberField kNumberFields[] = {
    {"baseFreq", &ClipParams::baseFreq, 1, 48000},
    {"freqSlide", &ClipParams::freqSlide, -100, 100},
    {"freqDeltaSlide", &ClipParams::freqDeltaSlide, -1000, 1000},
    {"vibratoDepth", &ClipParams::vibratoDepth, 0, 1},
    {"vibratoSpeed", &ClipParams::vibratoSpeed, 0, 200},
    {"attack", &ClipParams::attack, 0, 10},
    {"sustain", &ClipParams::sustain, 0, 10},
    {"punch", &ClipParams::punch, 0, 1},
    {"decay", &ClipParams::decay, 0, 10},
    {"duty", &ClipParams::duty, 0, 1},
    {"dutySweep", &ClipParams::dutySweep, -10, 10},
    {"lowPass", &ClipParams::lowPass, 0, 48000},
    {"lowPassSweep", &ClipParams::lowPassSweep, -50, 50},
    {"lowPassResonance", &ClipParams::lowPassResonance, 0, 1},
    {"highPass", &ClipParams::highPass, 0, 48000},
    {"highPassSweep", &ClipParams::highPassSweep, -50, 50},
    {"volume", &ClipParams::volume, 0, 1},
    {"arpMul", &ClipParams::arpMul, 0.01f, 100},
    {"arpTime", &ClipParams::arpTime, 0, 10},
    {"repeatSpeed", &ClipParams::repeatSpeed, 0, 10},
    {"delay", &ClipParams::delay, 0, 10},
    {"length", &ClipParams::length, 0, 60},
};

// Paired by index with kWaves, so both arrays must keep the same order.
constexpr const char* kWaveNames[] = {"square", "saw", "sine", "noise", "triangle"};
constexpr Wave kWaves[] = {Wave::Square, Wave::Saw, Wave::Sine, Wave::Noise, Wave::Triangle};

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Layers sound side by side, so the longest counts, not the sum: a delay of 0.1 s over layers of
// 0.5 s and 0.8 s gives 0.9 s. ClipSeconds brings in each layer's own delay and padding.
double NaturalSeconds(const ClipParams& p) {
  if (p.layers.empty()) return p.delay + p.attack + p.sustain + std::max(p.decay, kMinDecay);
  double longest = 0;
  for (const ClipParams& layer : p.layers) longest = std::max(longest, ClipSeconds(layer));
  return p.delay + longest;
}

// Renders p (and its layers) into a float buffer of at least ClipSeconds(p) frames.
void Render(const ClipParams& p, int sampleRate, uint32_t seed, std::vector<float>& out, size_t offset) {
  // Delays add up through nested layers, since each level passes its offset down.
  offset += static_cast<size_t>(std::lround(p.delay * sampleRate));
  if (p.layers.empty()) {
    std::vector<float> voice = audio_detail::RenderVoice(p, p.baseFreq, p.sustain, sampleRate, seed);
    // Offset and voice are rounded separately and can outrun the mix. At 10 frames per second, a
    // 0.06 s delay takes 1 frame and a 0.31 s voice 4, but the mix holds ceil(3.7) = 4.
    if (out.size() < offset + voice.size()) out.resize(offset + voice.size());
    for (size_t i = 0; i < voice.size(); ++i) out[offset + i] += voice[i];
    return;
  }
  // Each layer gets its own noise seed so two noise layers are not the same hiss.
  for (size_t i = 0; i < p.layers.size(); ++i) Render(p.layers[i], sampleRate, seed * 2654435761u + 97u * (i + 1), out, offset);
}

// The buffer size Render leaves: `frames` grown to hold p's voices from `offset` on.
size_t RenderedFrames(const ClipParams& p, int sampleRate, size_t offset, size_t frames) {
  offset += static_cast<size_t>(std::lround(p.delay * sampleRate));
  if (p.layers.empty()) return std::max(frames, offset + audio_detail::VoiceFrames(p, p.sustain, sampleRate));
  for (const ClipParams& layer : p.layers) frames = RenderedFrames(layer, sampleRate, offset, frames);
  return frames;
}

}  // namespace

void from_json(const nlohmann::json& j, ClipParams& p) {
  if (!j.is_object()) throw SoundContentError(std::string("expected an object, got ") + j.type_name());
  p = ClipParams{};
  // Looked up before the loop so that a voice field is refused even when it is visited before
  // "layers".
  const bool layered = j.contains("layers");
  for (const auto& [key, value] : j.items()) {
    if (key == "layers") {
      if (!value.is_array() || value.empty()) throw SoundContentError("layers: expected a non-empty array of clips");
      for (size_t i = 0; i < value.size(); ++i) {
        ClipParams layer;
        try {
          from_json(value[i], layer);
        } catch (const SoundContentError& e) {
          // Each level prefixes its index, giving paths such as "layers[1].duty: expected a
          // number, got string".
          throw SoundContentError("layers[" + std::to_string(i) + "]." + e.what());
        }
        p.layers.push_back(std::move(layer));
      }
      continue;
    }
    if (layered && key != "length" && key != "delay")
      throw SoundContentError(key + ": a clip with layers takes only layers, delay and length");
    if (key == "wave") {
      if (!value.is_string()) throw SoundContentError(std::string("wave: expected a string, got ") + value.type_name());
      const std::string name = value.get<std::string>();
      auto it = std::find(std::begin(kWaveNames), std::end(kWaveNames), name);
      if (it == std::end(kWaveNames))
        throw SoundContentError("wave: \"" + name + "\" is not one of square, saw, sine, noise, triangle");
      p.wave = kWaves[it - std::begin(kWaveNames)];
      continue;
    }
    auto field = std::find_if(std::begin(kNumberFields), std::end(kNumberFields),
                              [&](const NumberField& f) { return key == f.name; });
    if (field == std::end(kNumberFields)) throw SoundContentError(key + ": unknown field");
    if (!value.is_number()) throw SoundContentError(key + ": expected a number, got " + value.type_name());
    const double v = value.get<double>();
    // Written as a negated test so that NaN, which fails both comparisons, is rejected too.
    if (!(v >= field->min && v <= field->max))
      throw SoundContentError(key + ": " + Num(v) + " is outside " + Num(field->min) + ".." + Num(field->max));
    p.*(field->member) = static_cast<float>(v);
  }
  const double natural = NaturalSeconds(p);
  // Checked after the loop because the natural length depends on several fields. With the default
  // 0.1 s sustain and 0.2 s decay, a length of 0.25 is refused and 0.5 pads with silence; the
  // small slack absorbs float rounding.
  if (p.length > 0 && p.length + 1e-6 < natural)
    throw SoundContentError("length: " + Num(p.length) + " s is shorter than the sound (" + Num(natural) + " s)");
}

// Length can only extend a clip: for parameters that did not come through from_json, a shorter
// value still yields the full sound.
double ClipSeconds(const ClipParams& p) { return p.length > 0 ? std::max<double>(p.length, NaturalSeconds(p)) : NaturalSeconds(p); }

std::vector<int16_t> Synthesize(const ClipParams& p, int sampleRate) {
  assert(sampleRate > 0);
  std::vector<float> mix(static_cast<size_t>(std::ceil(ClipSeconds(p) * sampleRate)), 0.0f);
  // Starting from a constant seed makes the noise repeat exactly from call to call.
  Render(p, sampleRate, 0x2545F491u, mix, 0);
  return audio_detail::ToPcm16(mix);
}

size_t SynthesizedFrames(const ClipParams& p, int sampleRate) {
  assert(sampleRate > 0);
  return RenderedFrames(p, sampleRate, 0, static_cast<size_t>(std::ceil(ClipSeconds(p) * sampleRate)));
}

}  // namespace engine
