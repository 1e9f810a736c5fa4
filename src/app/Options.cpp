#include "app/Options.h"

#include <CLI/CLI.hpp>

namespace app {

bool ParseOptions(int argc, char** argv, Options& o, std::string& error, std::string& helpText) {
  CLI::App cli{"Vostrel - throw knives, win rewards"};
  cli.add_flag("--headless", o.headless, "No window: draw with the headless software renderer");
  cli.add_flag("--null-render", o.nullRender, "Draw nothing (fastest simulation)");
  cli.add_option("--frames", o.frames, "Run N frames of game time, then exit")->check(CLI::NonNegativeNumber);
  cli.add_option("--seconds", o.seconds, "Run S seconds of game time, then exit")->check(CLI::NonNegativeNumber);
  cli.add_flag("--fast", o.fast, "Headless: simulate as fast as possible instead of real time");
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame");
  cli.add_option("--data-dir", o.dataDir, "Folder for the store, logs and every file the game writes");
  cli.add_option("--settings", o.settings, "Settings file (JSON)");
  cli.add_option("--scene", o.scene, "Start in this scene");
  uint64_t seed = 0;
  auto* seedOpt = cli.add_option("--seed", seed, "Scripted random and a fixed wall-clock start");
  int64_t clockStart = 0;
  auto* clockOpt = cli.add_option("--clock-start", clockStart,
                                  "Start the game's clock at this Unix time (seconds); it then runs with game time")
                       // Years 1 to 9999: a device clock may be set before 1970 as well as far ahead.
                       ->check(CLI::Range(int64_t{-62135596800}, int64_t{253402300799}));
  cli.add_option("--content", o.contentDir, "Content folder");
  cli.add_flag("--autoplay", o.autoplay, "Let the built-in player play");
  cli.add_flag("--bot-ads", o.botAds, "The built-in player watches offered videos");
  cli.add_option("--bot-skill", o.botSkill, "The built-in player plays like a person: expert, casual or novice")
      ->check(CLI::IsMember({"expert", "casual", "novice"}));
  cli.add_option("--report", o.report, "Write a JSON report at exit");
  cli.add_option("--width", o.width, "Window width in points")->check(CLI::Range(90, 4000));
  cli.add_option("--height", o.height, "Window height in points")->check(CLI::Range(160, 8000));
  cli.add_flag("--verbose", o.verbose, "Debug log lines");
  cli.add_flag("--check-content", o.checkContent,
               "Load every scene, template, sprite and table once; exit 0 when all load, else 2 with one line");
  cli.add_option("--check-store", o.checkStore,
                 "Check the store of data dir DIR (changes nothing); print each broken invariant and exit 1, "
                 "or \"store: ok\" and exit 0")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--record", o.record, "Write the session's recording to FILE (inputs, outside answers, checkpoints)");
  cli.add_option("--replay", o.replay, "Play a recording again; exit 1 at the first frame that differs");
  cli.add_option("--crash-at-frame", o.crashAtFrame, "Tests: end the run with SIGSEGV at frame N")
      ->check(CLI::NonNegativeNumber);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    helpText = cli.help();
    return false;
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return false;
  }
  if (seedOpt->count() > 0) o.seed = seed;
  if (clockOpt->count() > 0) o.clockStart = clockStart;
  if (o.nullRender) o.headless = true;
  if (!o.record.empty() && !o.replay.empty()) {
    error = "--record and --replay cannot be used together";
    return false;
  }
  return true;
}

}  // namespace app
