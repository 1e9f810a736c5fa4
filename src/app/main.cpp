// vostrel: the game. See README.md for the options.
#include <cstdio>
#include <exception>

#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  // No exception leaves main: whatever escapes start-up or play is one line and exit code 2.
  try {
    app::Options opt;
    std::string error, help;
    if (!app::ParseOptions(argc, argv, opt, error, help)) {
      if (!help.empty()) {
        std::fputs(help.c_str(), stdout);
        return 0;
      }
      std::fprintf(stderr, "vostrel: %s\n", error.c_str());
      return 2;
    }
    app::App a(std::move(opt));
    return a.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vostrel: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "vostrel: stopped by an unknown error\n");
  }
  return 2;
}
