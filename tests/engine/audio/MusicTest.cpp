// The music sequencer: note strings, loop length, seamless looping, and the game's two tunes.
#include "engine/audio/Music.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioTestSupport.h"
#include "engine/audio/Voice.h"

namespace engine {
namespace {

using audio_test::DbFs;
using audio_test::kPeakLimit;
using audio_test::Peak;
using audio_test::Rms;

// Turns tunes written as JSON into interleaved stereo 16-bit samples and checks the numbers rather
// than the sound. Tune parses the text into MusicParams, throwing SoundContentError on a bad
// field, and Synthesize renders the result. Peak, Rms and StepsOf then measure loudness, silence
// and how well the end of a loop meets its start. The note parser is also tested directly, without
// rendering. The last test runs the same measurements over the music the game ships.
constexpr int kRate = 44100;

MusicParams Tune(const char* json) { return nlohmann::json::parse(json).get<MusicParams>(); }

// The tune mixed the plain way: every note added into one float buffer of the whole tune, then
// converted. The synthesiser mixes a block at a time to keep its memory small; it must give these
// samples exactly.
std::vector<int16_t> MixWhole(const MusicParams& m, int rate) {
  const double spb = 60.0 / m.tempo;
  const size_t loopFrames = static_cast<size_t>(std::llround(m.LoopBeats() * spb * rate));
  std::vector<float> mix(loopFrames * 2, 0.0f);
  if (loopFrames == 0) return {};
  for (size_t ti = 0; ti < m.tracks.size(); ++ti) {
    const MusicTrack& track = m.tracks[ti];
    const double angle = (track.pan + 1.0) * 0.25 * 3.141592653589793;
    const float gainL = static_cast<float>(std::cos(angle) * std::sqrt(2.0));
    const float gainR = static_cast<float>(std::sin(angle) * std::sqrt(2.0));
    const int repeats = static_cast<int>(std::lround(m.LoopBeats() / track.Beats()));
    uint32_t noteIndex = 0;
    for (int r = 0; r < repeats; ++r) {
      double beat = r * track.Beats();
      for (const Note& note : track.notes) {
        const double startBeat = beat;
        beat += note.beats;
        ++noteIndex;
        if (note.midi < 0) continue;
        const double hold = std::max(0.0, note.beats * spb * track.hold - track.voice.attack);
        const uint32_t seed = 0x9E3779B9u * (static_cast<uint32_t>(ti) + 1) + 0x85EBCA6Bu * noteIndex;
        const std::vector<float> voice = audio_detail::RenderVoice(track.voice, NoteFrequency(note.midi), hold, rate, seed);
        const size_t start = static_cast<size_t>(std::llround(startBeat * spb * rate));
        if (!m.loop && (start + voice.size()) * 2 > mix.size()) mix.resize((start + voice.size()) * 2, 0.0f);
        size_t f = m.loop ? start % loopFrames : start;
        for (size_t i = 0; i < voice.size(); ++i, ++f) {
          if (m.loop && f == loopFrames) f = 0;
          mix[f * 2] += voice[i] * gainL;
          mix[f * 2 + 1] += voice[i] * gainR;
        }
      }
    }
  }
  return audio_detail::ToPcm16(mix);
}

// Largest sample-to-sample jump in one channel, and the jump from the last frame back to the first.
struct Steps {
  int inside = 0, wrap = 0;
};
// Samples are interleaved, so frame f of a channel sits at s[f * 2 + channel]. A loop counts as
// seamless when wrap is no larger than inside, meaning the seam moves no faster than the waveform
// itself does. The buffer must hold at least one frame, because frames - 1 is unsigned.
Steps StepsOf(const std::vector<int16_t>& s, int channel) {
  Steps st;
  const size_t frames = s.size() / 2;
  for (size_t f = 1; f < frames; ++f)
    st.inside = std::max(st.inside, std::abs(s[f * 2 + channel] - s[(f - 1) * 2 + channel]));
  st.wrap = std::abs(s[channel] - s[(frames - 1) * 2 + channel]);
  return st;
}

TEST(SynthMusicTest, NoteStringsParse) {
  struct Case {
    const char* text;
    std::vector<Note> notes;
  };
  // A note's number is 12 * (octave + 1) plus its semitone, so C4 is 60, A4 is 69 and B8 is 12 * 9
  // + 11 = 119. Accidentals can cross the octave: B#3 is 48 + 11 + 1 = 60 and Cb4 is 59. A rest is
  // -1, a missing length means one beat, and bar lines add no note. Blank text parses to an empty
  // list here, although a track with empty notes is refused when a tune is read.
  const Case cases[] = {
      {"A4:1", {{69, 1}}},
      {"C4:0.5 R:1.5 | C#4:2 Db4 Bb3:0.25", {{60, 0.5}, {-1, 1.5}, {61, 2}, {61, 1}, {58, 0.25}}},
      {"C0 B8", {{12, 1}, {119, 1}}},
      {"B#3 Cb4", {{60, 1}, {59, 1}}},
      {"  ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<Note> notes;
    std::string error;
    ASSERT_TRUE(ParseNotes(c.text, notes, error)) << error;
    ASSERT_EQ(notes.size(), c.notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(notes[i].midi, c.notes[i].midi) << i;
      EXPECT_DOUBLE_EQ(notes[i].beats, c.notes[i].beats) << i;
    }
  }
  // Equal temperament: 440 * 2^((midi - 69) / 12), so note 60 is nine semitones below A4.
  EXPECT_NEAR(NoteFrequency(69), 440.0, 1e-9);
  EXPECT_NEAR(NoteFrequency(60), 261.6256, 1e-3);
}

TEST(SynthMusicTest, BadNoteTokensAreNamed) {
  for (const char* bad : {"H4:1", "C:1", "C9:1", "C4:0", "C4:x", "C4:", "c4:1", "C#:1", "C44:1"}) {
    SCOPED_TRACE(bad);
    std::vector<Note> notes;
    std::string error;
    // The bad token sits between two good ones, so the parser has to fail partway through and
    // quote the right token.
    EXPECT_FALSE(ParseNotes(std::string("C4:1 ") + bad + " E4:1", notes, error));
    // Searching with the quotes included makes the match exact: "C4:" would otherwise also be
    // found inside "C4:1".
    EXPECT_NE(error.find(std::string("\"") + bad + "\""), std::string::npos) << error;
  }
}

TEST(SynthMusicTest, LoopLastsTheBeatsAtTheTempo) {
  struct Case {
    const char* json;
    double beats;
  };
  // The longest track sets the loop, and rests count: 1 + 3 + 4 = 8 beats in the second case,
  // where the two-beat track fits four times.
  const Case cases[] = {
      {R"({"tempo":120,"tracks":[{"voice":{},"notes":"C4:1 E4:1 G4:2"}]})", 4},
      {R"({"tempo":90,"tracks":[{"voice":{},"notes":"C4:1 R:3 | R:4"},{"voice":{},"notes":"C3:2"}]})", 8},
      {R"({"tempo":137,"tracks":[{"voice":{},"notes":"C4:0.5 E4:0.25 G4:0.25"}]})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const MusicParams m = Tune(c.json);
    EXPECT_DOUBLE_EQ(m.LoopBeats(), c.beats);
    const std::vector<int16_t> pcm = Synthesize(m);
    // Rounding happens on frames, before the channel count is applied, so the buffer holds whole
    // frames. One beat at tempo 137 is 19313.87 frames, which gives 19314 frames or 38628 samples.
    EXPECT_EQ(pcm.size(), kMusicChannels * static_cast<size_t>(std::llround(c.beats * 60.0 / m.tempo * kRate)));
  }
}

TEST(SynthMusicTest, ShortTrackRepeatsAcrossTheLoop) {
  // A one-beat click under a four-beat rest: it must sound on every beat.
  const MusicParams m = Tune(R"({"tempo":60,"tracks":[
      {"voice":{"wave":"sine","decay":0.05,"volume":0.5},"hold":0.05,"notes":"A4:1"},
      {"voice":{},"notes":"R:4"}]})");
  const std::vector<int16_t> pcm = Synthesize(m);
  ASSERT_EQ(pcm.size(), 2u * 4 * kRate);
  for (int beat = 0; beat < 4; ++beat) {
    // At tempo 60 a beat is 44100 frames, or 2 * kRate samples. The onset window is the first 0.1
    // s of the beat and the gap is its second half, long after the short click has died away.
    const std::vector<int16_t> onset(pcm.begin() + beat * 2 * kRate, pcm.begin() + beat * 2 * kRate + 2 * kRate / 10);
    const std::vector<int16_t> gap(pcm.begin() + beat * 2 * kRate + kRate, pcm.begin() + (beat + 1) * 2 * kRate);
    EXPECT_GT(Peak(onset), 8000) << "beat " << beat;
    EXPECT_EQ(Peak(gap), 0) << "beat " << beat;
  }
}

TEST(SynthMusicTest, LoopingTuneWrapsItsTailsOneShotKeepsThem) {
  // The last note rings past the loop's end: looped, its tail sounds at the start; one-shot, the
  // tune grows to hold it and still ends at silence.
  const char* kLooped = R"({"tempo":120,"tracks":[{"voice":{"wave":"triangle","decay":0.4},"hold":1,"notes":"R:1 C4:1"}]})";
  const char* kOneShot = R"({"tempo":120,"loop":false,"tracks":[{"voice":{"wave":"triangle","decay":0.4},"hold":1,"notes":"R:1 C4:1"}]})";
  const std::vector<int16_t> looped = Synthesize(Tune(kLooped));
  const std::vector<int16_t> oneShot = Synthesize(Tune(kOneShot));
  ASSERT_EQ(looped.size(), 2u * kRate);
  // Two beats at tempo 120 last one second and the first half second is a rest. These 0.1 s can
  // therefore only hold the tail of C4 carried over from the end.
  EXPECT_GT(Peak({looped.begin(), looped.begin() + kRate / 5}), 1000);
  const Steps st = StepsOf(looped, 0);
  EXPECT_LE(st.wrap, st.inside);
  // One second of beats plus the 0.4 s decay is 61740 frames, or 123480 samples. The tolerance of
  // 4 samples is two frames.
  EXPECT_NEAR(oneShot.size(), 2.0 * (1.0 + 0.4) * kRate, 4);
  // kRate / 2 samples are 0.25 s of stereo, well inside the opening rest, so any sound here would
  // be a tail that wrapped in a one-shot.
  EXPECT_EQ(Peak({oneShot.begin(), oneShot.begin() + kRate / 2}), 0);
  EXPECT_LE(std::abs(oneShot[oneShot.size() - 2]), 4);
}

// The length the silent device is given: a looping tune's loop; a one-shot tune's latest tail.
TEST(SynthMusicTest, LengthWithoutRenderingIsTheRenderedLength) {
  std::vector<std::string> tunes = {
      R"({"tempo":120,"tracks":[{"voice":{"wave":"triangle","decay":0.4},"hold":1,"notes":"R:1 C4:1"}]})",
      R"({"tempo":120,"loop":false,"tracks":[{"voice":{"wave":"triangle","decay":0.4},"hold":1,"notes":"R:1 C4:1"}]})",
      R"({"tempo":97,"loop":false,"tracks":[{"voice":{"attack":0.02,"decay":0.01},"notes":"C4:1 D4:1 E4:1 F4:1"},
                                           {"voice":{"decay":0.9},"hold":0.3,"notes":"C3:2"}]})",
      R"({"tempo":133,"loop":false,"tracks":[{"voice":{"decay":0.05},"hold":0.5,"notes":"C4:1 R:3"}]})",
  };
  std::ifstream in(VOSTREL_CONTENT_DIR "/sound/music.json");
  ASSERT_TRUE(in) << "content/sound/music.json";
  const nlohmann::json shipped = nlohmann::json::parse(in);
  for (const auto& [name, json] : shipped.items()) tunes.push_back(json.dump());
  for (const std::string& text : tunes) {
    SCOPED_TRACE(text.substr(0, 80));
    const MusicParams m = Tune(text.c_str());
    EXPECT_EQ(SynthesizedFrames(m) * kMusicChannels, Synthesize(m).size());
  }
}

TEST(SynthMusicTest, PanMovesATrackBetweenChannels) {
  const std::vector<int16_t> left = Synthesize(Tune(R"({"tracks":[{"voice":{"wave":"sine"},"pan":-1,"notes":"A4:1"}]})"));
  const std::vector<int16_t> centre = Synthesize(Tune(R"({"tracks":[{"voice":{"wave":"sine"},"notes":"A4:1"}]})"));
  // The second argument of Peak picks the channel and the stride of 2 stays on it: 0 is left, 1 is
  // right.
  EXPECT_GT(Peak(left, 0, 2), 10000);
  EXPECT_LE(Peak(left, 1, 2), 1);
  EXPECT_EQ(Peak(centre, 0, 2), Peak(centre, 1, 2));
}

TEST(SynthMusicTest, BadTunesAreRejectedNamingTheField) {
  struct Case {
    const char* json;
    const char* field;
  };
  // Unknown keys are refused along with bad values, as with baseFreq in a voice or volume on a
  // track. A shorter track must divide the longest evenly, so 3 beats against 4 fails. In the last
  // case each note is acceptable, but 128 beats at tempo 30 last 256 s, so the error names the
  // tracks as a whole.
  const Case cases[] = {
      {R"({"tempo":"fast","tracks":[{"voice":{},"notes":"C4"}]})", "tempo"},
      {R"({"tempo":1000,"tracks":[{"voice":{},"notes":"C4"}]})", "tempo"},
      {R"({"loop":1,"tracks":[{"voice":{},"notes":"C4"}]})", "loop"},
      {R"({"tempo":120})", "tracks"},
      {R"({"tracks":[]})", "tracks"},
      {R"({"tracks":[{"voice":{},"notes":"C4 H4"}]})", "tracks[0].notes"},
      {R"({"tracks":[{"voice":{},"notes":""}]})", "tracks[0].notes"},
      {R"({"tracks":[{"notes":"C4"}]})", "tracks[0].voice"},
      {R"({"tracks":[{"voice":{"decay":"long"},"notes":"C4"}]})", "tracks[0].voice.decay"},
      {R"({"tracks":[{"voice":{"baseFreq":440},"notes":"C4"}]})", "tracks[0].voice.baseFreq"},
      {R"({"tracks":[{"voice":{},"notes":"C4:4"},{"voice":{},"notes":"C4:3"}]})", "tracks[1].notes"},
      {R"({"tracks":[{"voice":{},"notes":"C4","pan":2}]})", "tracks[0].pan"},
      {R"({"tracks":[{"voice":{},"notes":"C4","volume":1}]})", "tracks[0].volume"},
      {R"({"tempo":30,"tracks":[{"voice":{},"notes":"C4:64 C4:64"}]})", "tracks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      (void)Tune(c.json);
      ADD_FAILURE() << "accepted";
    } catch (const SoundContentError& e) {
      // rfind with position 0 is a prefix test. The colon keeps "tracks" from matching an error
      // about "tracks[0].notes".
      EXPECT_EQ(std::string(e.what()).rfind(std::string(c.field) + ":", 0), 0u) << e.what();
    }
  }
}

TEST(SynthMusicTest, ShippedTunesLoopCleanlyAtSaneLevels) {
  struct Expect {
    const char* name;
    double minBars, maxBars;
  };
  const Expect expected[] = {{"home_music", 8, 16}, {"game_music", 8, 16}};
  std::ifstream in(VOSTREL_CONTENT_DIR "/sound/music.json");
  ASSERT_TRUE(in) << "content/sound/music.json";
  const nlohmann::json tunes = nlohmann::json::parse(in);
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(tunes.contains(e.name));
    const MusicParams m = tunes[e.name].get<MusicParams>();
    EXPECT_TRUE(m.loop);
    // Bars are counted as four beats each, so 8 to 16 bars means 32 to 64 beats.
    EXPECT_GE(m.LoopBeats() / 4, e.minBars);
    EXPECT_LE(m.LoopBeats() / 4, e.maxBars);
    EXPECT_GE(m.tracks.size(), 2u) << "a melody and a bass line at least";
    const std::vector<int16_t> pcm = Synthesize(m);
    EXPECT_EQ(pcm.size(), kMusicChannels * static_cast<size_t>(std::llround(m.LoopSeconds() * kRate)));
    EXPECT_LE(Peak(pcm), kPeakLimit) << DbFs(Peak(pcm)) << " dBFS";
    // -30 dBFS is an RMS of about 1036, a floor that catches a tune rendered almost silent.
    EXPECT_GE(DbFs(Rms(pcm)), -30.0);
    // Panned tracks make the channels differ, so each one needs its own check at the seam.
    for (int ch = 0; ch < 2; ++ch) {
      const Steps st = StepsOf(pcm, ch);
      EXPECT_LE(st.wrap, st.inside) << "the loop point jumps, channel " << ch;
    }
  }
}

// Every shipped tune, looping and one-shot, and a tune whose note rings longer than two loops (its tail
// wraps onto the same frames more than once, across block edges): the block mixer's samples are the
// whole-tune mix's, bit for bit.
TEST(SynthMusicTest, BlockMixingGivesTheWholeTuneMixExactly) {
  std::vector<std::pair<std::string, MusicParams>> tunes;
  std::ifstream in(std::string(VOSTREL_CONTENT_DIR) + "/sound/music.json");
  const nlohmann::json doc = nlohmann::json::parse(in);
  for (auto it = doc.begin(); it != doc.end(); ++it) tunes.emplace_back(it.key(), it.value().get<MusicParams>());
  ASSERT_GE(tunes.size(), 2u);
  tunes.emplace_back("long tail", Tune(R"({"tempo":240,"tracks":[{"voice":{"wave":"noise","decay":3.5},
                                          "notes":"C4:1 R:2 E4:1","hold":1}]})"));
  for (auto& [name, tune] : tunes) {
    for (bool loop : {true, false}) {
      tune.loop = loop;
      const auto whole = MixWhole(tune, kRate);
      ASSERT_FALSE(whole.empty()) << name;
      EXPECT_TRUE(Synthesize(tune, kRate) == whole) << name << (loop ? " (looping)" : " (one-shot)");
    }
  }
}

}  // namespace
}  // namespace engine
