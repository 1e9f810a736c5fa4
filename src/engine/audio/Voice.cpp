#include "engine/audio/Voice.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine::audio_detail {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// xorshift32: tiny, local and seeded by the caller, so noise never depends on global state.
struct NoiseSource {
  uint32_t s;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }
};

// Polynomial band-limited step: softens the square's and saw's jumps so high notes do not alias into
// a harsh buzz.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// sin(2π·phase) for phase in [0, 1): folded to a quarter wave and a 9th-order series (error < 4e-6,
// far below 16-bit resolution) because libm's sin dominated start-up synthesis time.
double Sin01(double phase) {
  double x = phase < 0.5 ? phase : phase - 1.0;
  if (x > 0.25) x = 0.5 - x;
  else if (x < -0.25) x = -0.5 - x;
  const double t = kTwoPi * x, t2 = t * t;
  return t * (1 + t2 * (-1.0 / 6 + t2 * (1.0 / 120 + t2 * (-1.0 / 5040 + t2 * (1.0 / 362880)))));
}

// Envelope level at time t: rise to 1+punch, fall back to 1 across the hold, then ease to zero. The
// fall is squared so it reaches zero with zero slope: no click at the end.
double Envelope(const ClipParams& p, double sustain, double t) {
  const double a = p.attack, d = std::max<double>(p.decay, kMinDecay);
  const double peak = 1.0 + p.punch;
  if (t < a) return peak * t / a;
  t -= a;
  if (t < sustain) return 1.0 + p.punch * (1.0 - t / sustain);
  t -= sustain;
  if (t >= d) return 0.0;
  const double start = sustain > 0 ? 1.0 : peak;
  const double x = 1.0 - t / d;
  return start * x * x;
}

// Zavalishin's trapezoidal state-variable low-pass: stays stable while its cutoff sweeps.
struct LowPass {
  double ic1 = 0, ic2 = 0;
  double g = 0, k = 0, a1 = 0, a2 = 0, a3 = 0;
  double lastCutoff = -1;
  void Set(double cutoff, double resonance, int sampleRate) {
    if (cutoff == lastCutoff) return;
    lastCutoff = cutoff;
    g = std::tan(0.5 * kTwoPi * cutoff / sampleRate);
    k = 1.414 - 1.264 * resonance;  // Q from 0.7 (no resonance) to about 7
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  double Process(double v0) {
    const double v3 = v0 - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    return v2;
  }
};

struct HighPass {
  double y = 0, x1 = 0, a = 0, lastCutoff = -1;
  double Process(double x, double cutoff, int sampleRate) {
    if (cutoff != lastCutoff) a = std::exp(-kTwoPi * cutoff / sampleRate), lastCutoff = cutoff;
    y = a * (y + x - x1);
    x1 = x;
    return y;
  }
};

}  // namespace

size_t VoiceFrames(const ClipParams& p, double sustainSeconds, int sampleRate) {
  const double seconds = p.attack + sustainSeconds + std::max<double>(p.decay, kMinDecay);
  return static_cast<size_t>(std::ceil(seconds * sampleRate));
}

std::vector<float> RenderVoice(const ClipParams& params, double freqHz, double sustainSeconds, int sampleRate,
                               uint32_t seed) {
  assert(sampleRate > 0 && freqHz > 0 && sustainSeconds >= 0 && params.attack >= 0 && params.layers.empty());
  // A local copy: stores into the float output could otherwise alias the caller's float fields and
  // force every field to be re-read each sample.
  const ClipParams p = params;
  const size_t frames = VoiceFrames(p, sustainSeconds, sampleRate);
  std::vector<float> out(frames);

  const double dt = 1.0 / sampleRate;
  const double maxPitch = p.wave == Wave::Noise ? sampleRate : 0.45 * sampleRate;
  const double maxCutoff = 0.45 * sampleRate;
  const size_t declick = static_cast<size_t>(0.001 * sampleRate);  // 1 ms fade-in when attack is 0

  NoiseSource noise{seed ? seed : 0x6D2B79F5u};
  float noiseValue = noise.Next();
  LowPass lp;
  HighPass hp;

  double phase = 0, octaves = 0, slide = p.freqSlide, arp = 1.0, duty = p.duty, sinceRepeat = 0;
  bool arpDone = false;
  double lastOctaves = 0, octaveFactor = 1;  // exp2 only while the pitch slides
  double vibratoPhase = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = i * dt;
    if (p.repeatSpeed > 0 && sinceRepeat >= p.repeatSpeed) {
      sinceRepeat -= p.repeatSpeed;
      octaves = 0;
      slide = p.freqSlide;
      arp = 1.0;
      arpDone = false;
      duty = p.duty;
    }
    if (!arpDone && p.arpTime > 0 && sinceRepeat >= p.arpTime) {
      arp = p.arpMul;
      arpDone = true;
    }
    if (octaves != lastOctaves) octaveFactor = std::exp2(octaves), lastOctaves = octaves;
    double f = freqHz * octaveFactor * arp;
    if (p.vibratoDepth > 0) {
      f *= 1.0 + p.vibratoDepth * Sin01(vibratoPhase);
      vibratoPhase += p.vibratoSpeed * dt;
      vibratoPhase -= std::floor(vibratoPhase);
    }
    f = std::clamp(f, 10.0, maxPitch);
    const double inc = f * dt;

    double s = 0;
    switch (p.wave) {
      case Wave::Square:
      {
        const double fall = phase >= duty ? phase - duty : phase - duty + 1.0;  // phase since the falling edge
        s = (phase < duty ? 1.0 : -1.0) + PolyBlep(phase, inc) - PolyBlep(fall, inc);
        break;
      }
      case Wave::Saw: s = 2.0 * phase - 1.0 - PolyBlep(phase, inc); break;
      case Wave::Sine: s = Sin01(phase); break;
      case Wave::Triangle: {
        const double q = phase < 0.25 ? phase + 0.75 : phase - 0.25;
        s = 1.0 - 4.0 * std::fabs(q - 0.5);
        break;
      }
      case Wave::Noise: s = noiseValue; break;
    }
    phase += inc;
    if (phase >= 1.0) {
      phase -= std::floor(phase);
      noiseValue = noise.Next();
    }

    if (p.lowPass > 0) {
      const double cutoff = p.lowPassSweep != 0 ? p.lowPass * std::exp2(p.lowPassSweep * t) : p.lowPass;
      lp.Set(std::clamp(cutoff, 20.0, maxCutoff), p.lowPassResonance, sampleRate);
      s = lp.Process(s);
    }
    if (p.highPass > 0) {
      const double cutoff = p.highPassSweep != 0 ? p.highPass * std::exp2(p.highPassSweep * t) : p.highPass;
      s = hp.Process(s, std::clamp(cutoff, 20.0, maxCutoff), sampleRate);
    }

    double gain = Envelope(p, sustainSeconds, t) * p.volume;
    if (i < declick) gain *= static_cast<double>(i) / declick;
    out[i] = static_cast<float>(s * gain);

    slide += p.freqDeltaSlide * dt;
    octaves = std::clamp(octaves + slide * dt, -12.0, 12.0);
    duty = std::clamp(duty + p.dutySweep * dt, 0.02, 0.98);
    sinceRepeat += dt;
  }
  return out;
}

std::vector<int16_t> ToPcm16(const std::vector<float>& mix) {
  std::vector<int16_t> pcm(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    const float v = std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f;
    pcm[i] = static_cast<int16_t>(v + (v >= 0 ? 0.5f : -0.5f));
  }
  return pcm;
}

}  // namespace engine::audio_detail
