#include "engine/core/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {

SharedLibrary::SharedLibrary(std::string soname, std::string purpose)
    : soname_(std::move(soname)), purpose_(std::move(purpose)) {}

void SharedLibrary::Fail(const std::string& why) const {
  std::string line = soname_ + " cannot be loaded (" + why + "): " + purpose_;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  Log::Write(LogLevel::Error, line, false);
  std::fprintf(stderr, "vostrel: %s\n", line.c_str());
  std::fflush(nullptr);
  // Other threads may be running: nothing of the process is torn down under them.
  std::_Exit(2);
}

void* SharedLibrary::Symbol(const char* name) {
  std::call_once(once_, [this] {
    void* h = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* e = ::dlerror();
      Fail(e ? e : "not found");
    }
    handle_ = h;
  });
  ::dlerror();
  void* f = ::dlsym(handle_, name);
  if (!f) Fail(std::string("no function ") + name);
  return f;
}

}  // namespace engine
