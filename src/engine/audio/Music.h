// Music: a small sequencer that renders a tune from note strings, one synthesised voice per track.
//
// A tune has a tempo and tracks; each track plays its notes with a voice (ClipParams' oscillator,
// envelope and filters, without baseFreq/sustain: the note gives the pitch and its length the hold).
// The loop lasts as long as the longest track; a shorter track (a two-bar bass riff under an
// eight-bar melody) repeats, so every track's length must divide the loop's.
//
// Notes are a compact string: "C4:1 E4:0.5 F#4:0.5 Bb3:2 R:1 | G4" — name, optional # or b, octave
// (C4 is middle C, A4 = 440 Hz), then beats (default 1). R is a rest; "|" marks a bar and is ignored.
//
// Content form (content/sound/music.json, one object per tune):
//   {"tempo": 104, "loop": true, "tracks": [{"voice": {"wave": "triangle", "decay": 0.3},
//                                            "notes": "C5:1 E5:1 G5:2", "pan": -0.2, "hold": 0.6}]}
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/Synth.h"

namespace engine {

// Music is rendered as interleaved stereo, left then right.
inline constexpr int kMusicChannels = 2;

struct Note {
  int midi = -1;  // MIDI note number (60 = C4); -1 is a rest
  double beats = 1.0;
};

struct MusicTrack {
  ClipParams voice;
  std::vector<Note> notes;
  float pan = 0.0f;   // -1 left .. 1 right
  float hold = 0.8f;  // fraction of each note's length the voice holds before its decay rings out
  double Beats() const;
};

struct MusicParams {
  float tempo = 120.0f;  // beats per minute
  // A looping tune is rendered so its end runs seamlessly into its start (notes ringing past the end
  // sound at the start); a one-shot tune is rendered with its last notes' tails.
  bool loop = true;
  std::vector<MusicTrack> tracks;
  double LoopBeats() const;  // the longest track's beats
  double LoopSeconds() const { return LoopBeats() * 60.0 / tempo; }
};

double NoteFrequency(int midi);

// Parses a note string into out; on failure returns false and sets error to a short reason naming the
// offending token.
bool ParseNotes(const std::string& text, std::vector<Note>& out, std::string& error);

// Reads a tune; throws SoundContentError naming the field ("tracks[1].notes: ...") on bad content.
void from_json(const nlohmann::json& j, MusicParams& m);

// Renders one pass of the tune as interleaved stereo (kMusicChannels). A looping tune yields exactly
// round(LoopSeconds() * sampleRate) frames.
std::vector<int16_t> Synthesize(const MusicParams& m, int sampleRate = kAudioSampleRate);
// The frames (samples per channel) Synthesize(m, sampleRate) returns, without rendering them.
size_t SynthesizedFrames(const MusicParams& m, int sampleRate = kAudioSampleRate);

}  // namespace engine
