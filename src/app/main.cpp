// vostrel: the game. See README.md for the options.
#include <cstdio>

#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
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
}
