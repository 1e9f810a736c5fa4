#include "engine/audio/Music.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/Voice.h"

namespace engine {
namespace {

// At tempo 120 this allows 360 beats; a loop of exactly this length still passes.
constexpr double kMaxLoopSeconds = 180;

std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

float ReadNumber(const nlohmann::json& v, const std::string& field, double min, double max) {
  if (!v.is_number()) throw SoundContentError(field + ": expected a number, got " + v.type_name());
  const double x = v.get<double>();
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  if (!(x >= min && x <= max)) throw SoundContentError(field + ": " + Num(x) + " is outside " + Num(min) + ".." + Num(max));
  return static_cast<float>(x);
}

void ReadTrack(const nlohmann::json& j, MusicTrack& t, const std::string& path) {
  if (!j.is_object()) throw SoundContentError(path + ": expected an object, got " + j.type_name());
  bool haveVoice = false, haveNotes = false;
  for (const auto& [key, value] : j.items()) {
    if (key == "voice") {
      // The note decides pitch and hold, so a voice stating them would be silently overruled.
      for (const char* owned : {"baseFreq", "sustain", "delay", "length", "layers"})
        if (value.is_object() && value.contains(owned))
          throw SoundContentError(path + ".voice." + owned + ": a music voice takes its pitch and hold from the notes");
      try {
        from_json(value, t.voice);
      } catch (const SoundContentError& e) {
        // Puts the track's path in front, so the message locates the field within the whole tune.
        throw SoundContentError(path + ".voice." + e.what());
      }
      haveVoice = true;
    } else if (key == "notes") {
      if (!value.is_string()) throw SoundContentError(path + ".notes: expected a string, got " + value.type_name());
      std::string error;
      if (!ParseNotes(value.get<std::string>(), t.notes, error)) throw SoundContentError(path + ".notes: " + error);
      haveNotes = true;
    } else if (key == "pan") {
      t.pan = ReadNumber(value, path + ".pan", -1, 1);
    } else if (key == "hold") {
      t.hold = ReadNumber(value, path + ".hold", 0, 1);
    } else {
      throw SoundContentError(path + "." + key + ": unknown field");
    }
  }
  if (!haveVoice) throw SoundContentError(path + ".voice: missing");
  // A string holding only "|" parses without error but yields no notes, and is caught here. A
  // track of rests alone has a length and is accepted.
  if (!haveNotes || t.Beats() <= 0) throw SoundContentError(path + ".notes: missing or empty");
}

}  // namespace

double MusicTrack::Beats() const {
  double beats = 0;
  for (const Note& n : notes) beats += n.beats;
  return beats;
}

double MusicParams::LoopBeats() const {
  double beats = 0;
  for (const MusicTrack& t : tracks) beats = std::max(beats, t.Beats());
  return beats;
}

// Each 12 semitones double the frequency: 69 gives 440 Hz, 81 gives 880 and 57 gives 220.
double NoteFrequency(int midi) { return 440.0 * std::exp2((midi - 69) / 12.0); }

// Stops at the first bad token, leaving the notes before it in `out`, so the result is usable only
// when this returns true.
bool ParseNotes(const std::string& text, std::vector<Note>& out, std::string& error) {
  // Indexed by letter from A, but counted in semitones above C, because octave numbers change at
  // C.
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  out.clear();
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    if (token == "|") continue;
    const auto bad = [&](const std::string& why) {
      error = "\"" + token + "\" " + why;
      return false;
    };
    const size_t colon = token.find(':');
    const std::string name = token.substr(0, colon);
    Note note;
    if (colon != std::string::npos) {
      const std::string len = token.substr(colon + 1);
      char* end = nullptr;
      note.beats = std::strtod(len.c_str(), &end);
      // The end pointer must reach the terminator, so "1x" is refused, as is the empty length in
      // "C4:". NaN fails the range test.
      if (len.empty() || *end != '\0' || !(note.beats > 0 && note.beats <= 64))
        return bad("has no valid length in beats (like C4:1 or C4:0.5)");
    }
    if (name == "R") {
      out.push_back(note);
      continue;
    }
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return bad("is not a note (like C4:1, F#3:0.5, Bb4:2 or R:1)");
    int semitone = kSemitone[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') ++semitone, ++i;
    else if (name[i] == 'b') --semitone, ++i;
    // Exactly one digit must remain. The size is compared first, so a name like "C#" is refused
    // without reading past its end.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return bad("has no octave 0..8 (like C4:1)");
    // C4 gives 12 * 5 + 0 = 60 and Bb3 gives 12 * 4 + 10 = 58. Cb4 gives 59, the same as B3, so an
    // accidental may cross the octave.
    note.midi = 12 * (name[i] - '0' + 1) + semitone;
    out.push_back(note);
  }
  return true;
}

void from_json(const nlohmann::json& j, MusicParams& m) {
  if (!j.is_object()) throw SoundContentError(std::string("expected an object, got ") + j.type_name());
  // Starts from the defaults, so absent fields get them and tracks from an earlier read are not
  // kept.
  m = MusicParams{};
  bool haveTracks = false;
  for (const auto& [key, value] : j.items()) {
    if (key == "tempo") {
      m.tempo = ReadNumber(value, "tempo", 30, 300);
    } else if (key == "loop") {
      if (!value.is_boolean()) throw SoundContentError(std::string("loop: expected true or false, got ") + value.type_name());
      m.loop = value.get<bool>();
    } else if (key == "tracks") {
      if (!value.is_array() || value.empty()) throw SoundContentError("tracks: expected a non-empty array of tracks");
      for (size_t i = 0; i < value.size(); ++i) {
        MusicTrack t;
        ReadTrack(value[i], t, "tracks[" + std::to_string(i) + "]");
        m.tracks.push_back(std::move(t));
      }
      haveTracks = true;
    } else {
      throw SoundContentError(key + ": unknown field");
    }
  }
  if (!haveTracks) throw SoundContentError("tracks: missing");
  const double loop = m.LoopBeats();
  for (size_t i = 0; i < m.tracks.size(); ++i) {
    const double repeats = loop / m.tracks[i].Beats();
    // In a 32-beat loop an 8-beat track repeats 4 times and passes; a 6-beat one would need 5.33
    // repeats and is refused. The tolerance absorbs rounding in summed fractional beats.
    if (std::fabs(repeats - std::round(repeats)) > 1e-6)
      throw SoundContentError("tracks[" + std::to_string(i) + "].notes: " + Num(m.tracks[i].Beats()) +
                              " beats do not divide the " + Num(loop) + "-beat loop");
  }
  if (m.LoopSeconds() > kMaxLoopSeconds)
    throw SoundContentError("tracks: the loop lasts " + Num(m.LoopSeconds()) + " s, more than " + Num(kMaxLoopSeconds));
}

std::vector<int16_t> Synthesize(const MusicParams& m, int sampleRate) {
  assert(sampleRate > 0 && m.tempo > 0);
  const double secondsPerBeat = 60.0 / m.tempo;
  const double loopBeats = m.LoopBeats();
  const size_t loopFrames = static_cast<size_t>(std::llround(loopBeats * secondsPerBeat * sampleRate));
  if (loopFrames == 0) return {};
  const size_t frames = SynthesizedFrames(m, sampleRate);
  std::vector<int16_t> pcm;
  pcm.reserve(frames * kMusicChannels);

  // The tune is mixed a block of frames at a time, so only a block's floats exist beside the PCM (a whole
  // tune's float mix is twice its PCM). Each frame still sums its notes in the same order (track, pass,
  // note, then a voice's own wraps), so the samples are those of mixing the whole tune at once; a note
  // overlapping two blocks is rendered for each (the voice is deterministic).
  constexpr size_t kBlockFrames = 65536;
  std::vector<float> mix;
  for (size_t b0 = 0; b0 < frames; b0 += kBlockFrames) {
    const size_t b1 = std::min(frames, b0 + kBlockFrames);
    mix.assign((b1 - b0) * kMusicChannels, 0.0f);
    for (size_t ti = 0; ti < m.tracks.size(); ++ti) {
      const MusicTrack& track = m.tracks[ti];
      // Equal-power pan, scaled so a centred track keeps its voice's level in each channel.
      const double angle = (track.pan + 1.0) * 0.25 * 3.141592653589793;
      const float gainL = static_cast<float>(std::cos(angle) * std::sqrt(2.0));
      const float gainR = static_cast<float>(std::sin(angle) * std::sqrt(2.0));
      const double trackBeats = track.Beats();
      const int repeats = static_cast<int>(std::lround(loopBeats / trackBeats));
      uint32_t noteIndex = 0;
      for (int r = 0; r < repeats; ++r) {
        double beat = r * trackBeats;
        for (const Note& note : track.notes) {
          const double startBeat = beat;
          beat += note.beats;
          ++noteIndex;
          if (note.midi < 0) continue;
          const double hold = std::max(0.0, note.beats * secondsPerBeat * track.hold - track.voice.attack);
          const size_t start = static_cast<size_t>(std::llround(startBeat * secondsPerBeat * sampleRate));
          const size_t n = audio_detail::VoiceFrames(track.voice, hold, sampleRate);
          // A looping tune wraps tails past its end around to its start: pass j of the voice covers
          // frames s0 + i - j * loopFrames.
          const size_t s0 = m.loop ? start % loopFrames : start;
          const size_t period = m.loop ? loopFrames : frames + s0 + n;  // a one-shot never wraps
          std::vector<float> voice;
          for (size_t j = 0; j * period < s0 + n; ++j) {
            // k = s0 + i (i the voice's sample) for the samples of pass j that fall in this block.
            const size_t lo = std::max(s0, j * period + b0), hi = std::min(s0 + n, j * period + b1);
            if (lo >= hi) continue;
            if (voice.empty()) {
              const uint32_t seed = 0x9E3779B9u * (static_cast<uint32_t>(ti) + 1) + 0x85EBCA6Bu * noteIndex;
              voice = audio_detail::RenderVoice(track.voice, NoteFrequency(note.midi), hold, sampleRate, seed);
            }
            for (size_t k = lo; k < hi; ++k) {
              const size_t f = k - j * period - b0;
              const float v = voice[k - s0];
              mix[f * 2] += v * gainL;
              mix[f * 2 + 1] += v * gainR;
            }
          }
        }
      }
    }
    const std::vector<int16_t> block = audio_detail::ToPcm16(mix);
    pcm.insert(pcm.end(), block.begin(), block.end());
  }
  return pcm;
}

size_t SynthesizedFrames(const MusicParams& m, int sampleRate) {
  assert(sampleRate > 0 && m.tempo > 0);
  const double secondsPerBeat = 60.0 / m.tempo;
  const double loopBeats = m.LoopBeats();
  const size_t loopFrames = static_cast<size_t>(std::llround(loopBeats * secondsPerBeat * sampleRate));
  if (loopFrames == 0 || m.loop) return loopFrames;
  // A one-shot tune is as long as its latest note's tail, as Synthesize lays the notes out.
  size_t frames = loopFrames;
  for (const MusicTrack& track : m.tracks) {
    const double trackBeats = track.Beats();
    const int repeats = static_cast<int>(std::lround(loopBeats / trackBeats));
    for (int r = 0; r < repeats; ++r) {
      double beat = r * trackBeats;
      for (const Note& note : track.notes) {
        const double startBeat = beat;
        beat += note.beats;
        if (note.midi < 0) continue;
        const double hold = std::max(0.0, note.beats * secondsPerBeat * track.hold - track.voice.attack);
        const size_t start = static_cast<size_t>(std::llround(startBeat * secondsPerBeat * sampleRate));
        frames = std::max(frames, start + audio_detail::VoiceFrames(track.voice, hold, sampleRate));
      }
    }
  }
  return frames;
}

}  // namespace engine
