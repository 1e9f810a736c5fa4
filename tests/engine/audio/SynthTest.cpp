// The clip synthesiser: what it renders, and the clips the game ships.
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioTestSupport.h"

namespace engine {
namespace {

using audio_test::DbFs;
using audio_test::kPeakLimit;
using audio_test::Peak;
using audio_test::Rms;

// Renders clips described in JSON to mono 16-bit samples and measures length, pitch, loudness and
// roughness. Clip parses the text into ClipParams, throwing SoundContentError on a bad field, and
// Synthesize turns that into samples. PitchBetween and Roughness reduce those samples to single
// numbers that can be compared with a tolerance. The final test applies the level, length and
// silence checks to every clip in the shipped content.
constexpr int kRate = 44100;

ClipParams Clip(const char* json) { return nlohmann::json::parse(json).get<ClipParams>(); }

// Pitch from rising zero crossings between two times.
double PitchBetween(const std::vector<int16_t>& s, double from, double to) {
  const size_t a = static_cast<size_t>(from * kRate), b = static_cast<size_t>(to * kRate);
  int rising = 0;
  // Counting stops at the end of the samples but the division below still uses the full window, so
  // the window must lie inside the clip or the pitch reads low.
  for (size_t i = a + 1; i < b && i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++rising;
  // A tone crosses zero upwards once per cycle, so crossings per second are its frequency. The
  // count is whole, which limits precision to 1 / (to - from): about 1.4 Hz over 0.7 s, but 25 Hz
  // over 0.04 s.
  return rising / (to - from);
}

// Mean squared sample-to-sample step: grows with high-frequency content.
double Roughness(const std::vector<int16_t>& s) {
  // Squaring makes a few large jumps outweigh many small ones. The samples must not be empty,
  // since the sum is divided by their count.
  double sum = 0;
  for (size_t i = 1; i < s.size(); ++i) sum += std::pow(static_cast<double>(s[i]) - s[i - 1], 2);
  return sum / s.size();
}

TEST(SynthTest, SameParametersGiveTheSameSamples) {
  const ClipParams noisy = Clip(R"({"wave":"noise","baseFreq":9000,"lowPass":3000,"lowPassSweep":-2,
                                    "freqSlide":-1,"sustain":0.1,"decay":0.2})");
  const std::vector<int16_t> first = Synthesize(noisy);
  std::srand(12345);  // global randomness must not leak in
  EXPECT_EQ(Synthesize(noisy), first);
  // Two silent renders would also be equal, so this proves there was something to compare.
  EXPECT_GT(Peak(first), 1000);
}

TEST(SynthTest, LengthIsDelayAttackSustainDecayOrThePaddedLength) {
  struct Case {
    const char* json;
    double seconds;
  };
  // Parts left out add nothing in these cases, except that a decay of 0 is raised to kMinDecay.
  // With layers the latest end wins: 0.1 + 0.1 = 0.2 against 0.3 + 0.2 + 0.2 = 0.7. A length pads
  // the clip, here from 0.03 s to a full second.
  const Case cases[] = {
      {R"({"attack":0.1,"sustain":0.2,"decay":0.3})", 0.6},
      {R"({"delay":0.25,"sustain":0.1,"decay":0.1})", 0.45},
      {R"({"sustain":0.1,"decay":0})", 0.1 + kMinDecay},
      {R"({"layers":[{"sustain":0.1,"decay":0.1},{"delay":0.3,"sustain":0.2,"decay":0.2}]})", 0.7},
      {R"({"layers":[{"sustain":0.01,"decay":0.02}],"length":1.0})", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const ClipParams p = Clip(c.json);
    EXPECT_NEAR(ClipSeconds(p), c.seconds, 1e-6);
    EXPECT_NEAR(Synthesize(p).size(), c.seconds * kRate, 2.0);
  }
}

TEST(SynthTest, EveryWaveSoundsAtItsPitch) {
  // Noise is left out because it has no steady pitch to count.
  for (const std::string wave : {"square", "saw", "sine", "triangle"}) {
    SCOPED_TRACE(wave);
    const ClipParams p = Clip(("{\"wave\":\"" + wave + "\",\"baseFreq\":440,\"sustain\":1.0}").c_str());
    // The window holds 0.7 * 440 = 308 cycles, so a tolerance of 4 Hz allows the count to be off
    // by about two crossings.
    EXPECT_NEAR(PitchBetween(Synthesize(p), 0.2, 0.9), 440, 4);
  }
}

TEST(SynthTest, SineHoldIsACleanSine) {
  // 441 Hz is exactly 100 samples a period; during the hold the envelope is 1.
  const std::vector<int16_t> s = Synthesize(Clip(R"({"wave":"sine","baseFreq":441,"sustain":0.5,"volume":1})"));
  int worst = 0;
  // The hold lasts 22050 samples. Starting one period in and stopping at 20000 keeps the clip's
  // start and its decay out of the comparison.
  for (size_t i = 100; i < 20000; ++i)
    worst = std::max(worst, std::abs(s[i] - static_cast<int>(std::lround(32767 * std::sin(6.283185307179586 * i / 100.0)))));
  EXPECT_LE(worst, 2);
}

TEST(SynthTest, SlidesArpeggioAndRepeatMovePitchAsStated) {
  struct Case {
    const char* json;
    double from, to, hz;
  };
  // For slides the window is centred on one second, because the pitch keeps moving: the first case
  // passes from about 434 to 446 Hz and averages close to 440. The arpeggio multiplies the pitch
  // from 0.3 s on, so 400 becomes 600. With a repeat every 0.5 s the next jump comes at 0.8 s,
  // which leaves 0.52 to 0.78 s at the base pitch.
  const Case cases[] = {
      // One octave per second up: an octave higher after a second.
      {R"({"wave":"sine","baseFreq":220,"freqSlide":1,"sustain":1.2})", 0.98, 1.02, 440},
      {R"({"wave":"sine","baseFreq":880,"freqSlide":-1,"sustain":1.2})", 0.96, 1.04, 440},
      // A delta slide of 2 oct/s^2 from rest has climbed one octave after a second (t^2 / 2 * 2).
      {R"({"wave":"sine","baseFreq":300,"freqDeltaSlide":2,"sustain":1.2})", 0.98, 1.02, 600},
      {R"({"wave":"sine","baseFreq":400,"arpMul":1.5,"arpTime":0.3,"sustain":0.8})", 0.4, 0.7, 600},
      {R"({"wave":"sine","baseFreq":400,"arpMul":1.5,"arpTime":0.3,"sustain":0.8})", 0.05, 0.28, 400},
      // Repeat restarts the arpeggio: low again just after each 0.5 s period begins.
      {R"({"wave":"sine","baseFreq":400,"arpMul":2,"arpTime":0.3,"repeatSpeed":0.5,"sustain":1.0})", 0.52, 0.78, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_NEAR(PitchBetween(Synthesize(Clip(c.json)), c.from, c.to), c.hz, c.hz * 0.03);
  }
}

TEST(SynthTest, FiltersShapeTheSpectrum) {
  const ClipParams plain = Clip(R"({"wave":"noise","baseFreq":44100,"sustain":0.3,"volume":0.3})");
  // Both copies differ from the plain noise in one filter only, so any change in the measurements
  // comes from that filter.
  ClipParams dark = plain, thin = plain;
  dark.lowPass = 400;
  thin.highPass = 4000;
  const double rough = Roughness(Synthesize(plain)) / Rms(Synthesize(plain));
  EXPECT_LT(Roughness(Synthesize(dark)) / Rms(Synthesize(dark)), rough * 0.1);
  // A high-pass keeps the fast changes but loses the body.
  EXPECT_LT(Rms(Synthesize(thin)), Rms(Synthesize(plain)) * 0.9);
}

TEST(SynthTest, ClipsStartAndEndAtSilence) {
  // Including a zero attack and a zero decay, which would otherwise click.
  for (const char* json : {R"({"wave":"square","attack":0,"sustain":0.05,"decay":0,"volume":1})",
                           R"({"wave":"noise","baseFreq":44100,"punch":1,"sustain":0,"decay":0.01,"volume":1})",
                           R"({"wave":"saw","baseFreq":3000,"sustain":0.02,"decay":0.03,"volume":1})"}) {
    SCOPED_TRACE(json);
    const std::vector<int16_t> s = Synthesize(Clip(json));
    // Stops the test before front() and back() are called on a buffer that might be empty. The
    // shortest clip here, 0.01 s, should have about 441 samples.
    ASSERT_GT(s.size(), 100u);
    EXPECT_EQ(s.front(), 0);
    // The last sample may still be on the final slope of the decay, so a few units out of 32767
    // are allowed, while the first must be exactly zero.
    EXPECT_LE(std::abs(s.back()), 4);
  }
}

TEST(SynthTest, DelayedLayerStaysSilentUntilItsDelay) {
  const std::vector<int16_t> s =
      Synthesize(Clip(R"({"layers":[{"delay":0.2,"wave":"sine","sustain":0.1,"decay":0.05,"volume":0.5}]})"));
  const std::vector<int16_t> before(s.begin(), s.begin() + static_cast<long>(0.2 * kRate));
  // Starts 10 ms after the delay ends, leaving a small gap around the boundary that neither window
  // judges.
  const std::vector<int16_t> after(s.begin() + static_cast<long>(0.21 * kRate), s.end());
  EXPECT_EQ(Peak(before), 0);
  EXPECT_GT(Peak(after), 10000);
}

TEST(SynthTest, BadFieldsAreRejectedNamingTheField) {
  struct Case {
    const char* json;
    const char* field;
  };
  // A field inside a layer is reported with its index. Once layers are given, sound fields such as
  // wave may not stand beside them at the top level. A length can only pad, so 0.2 s for a clip
  // with 0.5 s of sustain is refused.
  const Case cases[] = {
      {R"({"baseFreq":"high"})", "baseFreq"},
      {R"({"decay":true})", "decay"},
      {R"({"volume":1.5})", "volume"},
      {R"({"baseFreq":0})", "baseFreq"},
      {R"({"wave":"sqare"})", "wave"},
      {R"({"wave":3})", "wave"},
      {R"({"baseFrequency":440})", "baseFrequency"},
      {R"({"layers":[]})", "layers"},
      {R"({"layers":[{"sustain":"long"}]})", "layers[0].sustain"},
      {R"({"layers":[{}],"wave":"sine"})", "wave"},
      {R"({"sustain":0.5,"length":0.2})", "length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      (void)Clip(c.json);
      ADD_FAILURE() << "accepted";
    } catch (const SoundContentError& e) {
      // A prefix test: the message has to begin with the field's path and a colon, so naming the
      // field later in the text is not enough.
      EXPECT_EQ(std::string(e.what()).rfind(std::string(c.field) + ":", 0), 0u) << e.what();
    }
  }
}

// The silent device is told each clip's length without a render: it must be the rendered length exactly,
// also where a delayed layer runs past a padded length or a voice's rounding adds a sample.
TEST(SynthTest, LengthWithoutRenderingIsTheRenderedLength) {
  std::vector<std::string> clips = {
      R"({"sustain":0.1,"decay":0.2})",
      R"({"attack":0.013,"sustain":0.0271,"decay":0.0031})",
      R"({"delay":0.0501,"sustain":0.01,"decay":0.02})",
      R"({"layers":[{"sustain":0.01,"decay":0.02}],"length":1.0})",
      R"({"layers":[{"sustain":0.2},{"delay":0.33,"attack":0.01,"sustain":0.05,"decay":0.1}],"delay":0.02})",
      R"({"layers":[{"layers":[{"delay":0.1,"sustain":0.01}],"delay":0.07}]})",
  };
  std::ifstream in(VOSTREL_CONTENT_DIR "/sound/clips.json");
  ASSERT_TRUE(in) << "content/sound/clips.json";
  const nlohmann::json shipped = nlohmann::json::parse(in);
  for (const auto& [name, json] : shipped.items()) clips.push_back(json.dump());
  for (const std::string& text : clips) {
    SCOPED_TRACE(text);
    const ClipParams p = nlohmann::json::parse(text).get<ClipParams>();
    for (int rate : {kRate, 22050})
      EXPECT_EQ(SynthesizedFrames(p, rate), Synthesize(p, rate).size()) << rate << " Hz";
  }
}

// The game's clips: every one it plays exists, lasts as intended and sits in a sane level range.
TEST(SynthClipsTest, ShippedClipsRenderAtSaneLevelsAndLengths) {
  struct Expect {
    const char* name;
    double minSeconds, maxSeconds;
  };
  // Minimum and maximum seconds for each clip. The range for timer_tick is a single value, so with
  // the 0.001 s slack below it may be off by only about 44 samples.
  const Expect expected[] = {
      {"knife_throw", 0.15, 0.4},  {"wood_hit", 0.06, 0.25},   {"knife_hit_knife", 0.15, 0.6},
      {"target_break", 0.2, 0.8},  {"boss_break", 0.4, 1.5},   {"coin", 0.15, 0.5},
      {"cash", 0.3, 0.9},          {"bomb", 0.5, 1.6},         {"star", 0.3, 0.9},
      {"button_click", 0.02, 0.12}, {"timer_tick", 1.0, 1.0},  {"lose_life", 0.4, 1.2},  // one tick a second
      {"level_win", 0.6, 1.6},     {"reward_fly", 0.15, 0.6},  {"wheel_tick", 0.01, 0.06},
      {"wheel_win", 0.5, 1.5},     {"chest_hit", 0.08, 0.4},   {"door_open", 0.4, 1.2},
      {"toast", 0.15, 0.6},
  };
  std::ifstream in(VOSTREL_CONTENT_DIR "/sound/clips.json");
  ASSERT_TRUE(in) << "content/sound/clips.json";
  const nlohmann::json clips = nlohmann::json::parse(in);
  // EXPECT rather than ASSERT, so one run lists every missing clip.
  for (const Expect& e : expected) EXPECT_TRUE(clips.contains(e.name)) << e.name;

  // Walks the content file rather than the table, so a clip without a table entry is still
  // checked, using the default range of 0.01 to 3 seconds.
  for (const auto& [name, json] : clips.items()) {
    SCOPED_TRACE(name);
    const ClipParams p = json.get<ClipParams>();
    const std::vector<int16_t> s = Synthesize(p);
    const double seconds = static_cast<double>(s.size()) / kRate;
    double lo = 0.01, hi = 3.0;
    for (const Expect& e : expected)
      if (name == e.name) lo = e.minSeconds, hi = e.maxSeconds;
    EXPECT_GE(seconds, lo - 0.001);
    EXPECT_LE(seconds, hi + 0.001);
    EXPECT_LE(Peak(s), kPeakLimit) << DbFs(Peak(s)) << " dBFS";
    // -20 dBFS is a peak of about 3277. The RMS floor of -40 dBFS below is about 328, so a clip
    // with one loud spike and nothing else fails as well.
    EXPECT_GE(DbFs(Peak(s)), -20.0) << "too quiet to hear over the music";
    EXPECT_GE(DbFs(Rms(s)), -40.0);
    EXPECT_EQ(s.front(), 0);
    EXPECT_LE(std::abs(s.back()), 4) << "ends with a click";
  }
}

}  // namespace
}  // namespace engine
