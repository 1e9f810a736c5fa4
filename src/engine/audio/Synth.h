// Synth: makes a sound clip from a handful of numbers, in the manner of the classic sfxr generators.
//
// A clip is one voice (an oscillator through a pitch sweep, an envelope and two filters) or a mix of
// several voices ("layers"), each possibly delayed. Units are physical so content reads plainly:
// hertz, seconds, octaves per second. Output is mono signed 16-bit PCM.
//
// Synthesis is deterministic: noise comes from a fixed-seed generator local to each call, so the same
// parameters always give the same samples (tests and golden comparisons rely on it).
//
// Content form (content/sound/clips.json, one object per clip; every field optional):
//   {"wave": "noise", "baseFreq": 8000, "lowPass": 900, "lowPassSweep": 3, "decay": 0.2, "volume": 0.5}
//   {"layers": [{...}, {"delay": 0.05, ...}], "length": 1.0}
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

inline constexpr int kAudioSampleRate = 44100;

enum class Wave { Square, Saw, Sine, Noise, Triangle };

// Every default lives here; a clip states only what differs.
struct ClipParams {
  Wave wave = Wave::Square;
  // Pitch in Hz. For noise it is how many new random values are drawn per second: lower is darker.
  float baseFreq = 440.0f;
  float freqSlide = 0.0f;       // octaves per second (negative falls)
  float freqDeltaSlide = 0.0f;  // change of freqSlide, octaves per second per second
  float vibratoDepth = 0.0f;    // fraction of the pitch, 0..1
  float vibratoSpeed = 0.0f;    // Hz

  // Envelope, in seconds: rise to full, hold, fall to silence. The fall is never shorter than
  // kMinDecay so that every clip ends at zero without a click.
  float attack = 0.0f;
  float sustain = 0.1f;
  float punch = 0.0f;  // 0..1: extra loudness at the start of the hold, fading to normal across it
  float decay = 0.2f;

  float duty = 0.5f;       // square wave's high fraction, 0..1
  float dutySweep = 0.0f;  // change of duty per second

  float lowPass = 0.0f;           // cutoff Hz; 0 = no low-pass
  float lowPassSweep = 0.0f;      // octaves per second
  float lowPassResonance = 0.0f;  // 0..1
  float highPass = 0.0f;          // cutoff Hz; 0 = no high-pass
  float highPassSweep = 0.0f;     // octaves per second

  float volume = 0.5f;  // 0..1

  // One pitch jump: after arpTime seconds the pitch is multiplied by arpMul (arpTime 0 = none).
  float arpMul = 1.0f;
  float arpTime = 0.0f;
  // Every repeatSpeed seconds the pitch, slides, arpeggio and duty start over (0 = never); the
  // envelope does not, so one clip can hold a rapid trill.
  float repeatSpeed = 0.0f;

  float delay = 0.0f;   // seconds of silence before this voice starts (useful in layers)
  float length = 0.0f;  // total seconds, padded with silence (a looped tick's period); 0 = as long as the sound

  // When not empty the clip is the sum of these voices and the fields above (but length) are unused.
  std::vector<ClipParams> layers;
};

inline constexpr float kMinDecay = 0.005f;

// Thrown by the from_json readers; what() names the field ("baseFreq: expected a number").
// Only the content loaders catch it: it never leaves a load.
class SoundContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a clip; absent fields keep their defaults. Throws SoundContentError on a wrong type, an unknown
// field, or a value out of its range.
void from_json(const nlohmann::json& j, ClipParams& p);

// Seconds the clip lasts: delay + attack + sustain + decay (the longest layer), or length when set.
double ClipSeconds(const ClipParams& p);

// Renders the clip, mono. Parameters must have passed from_json's checks or be equally sane (asserted).
std::vector<int16_t> Synthesize(const ClipParams& p, int sampleRate = kAudioSampleRate);
// The number of samples Synthesize(p, sampleRate) returns, without rendering them.
size_t SynthesizedFrames(const ClipParams& p, int sampleRate = kAudioSampleRate);

}  // namespace engine
