// Voice: one oscillator note of a clip, rendered into a float buffer. Internal to engine/audio: the
// clip synthesiser sums voices for layered clips and the music sequencer plays each note as a voice.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/Synth.h"

namespace engine::audio_detail {

// Frames the voice lasts when it holds for sustainSeconds (attack + hold + decay).
size_t VoiceFrames(const ClipParams& p, double sustainSeconds, int sampleRate);

// Renders the voice at pitch freqHz holding for sustainSeconds, in -1..1 scaled by p.volume. Returns
// VoiceFrames(...) samples. `seed` feeds the noise generator (fixed per use, so output is repeatable).
std::vector<float> RenderVoice(const ClipParams& p, double freqHz, double sustainSeconds, int sampleRate,
                               uint32_t seed);

// Rounds -1..1 floats to 16-bit samples, clipping anything beyond.
std::vector<int16_t> ToPcm16(const std::vector<float>& mix);

}  // namespace engine::audio_detail
