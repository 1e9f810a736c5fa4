// SharedLibrary: a system library opened only when first needed (dlopen), so a start that never needs
// it neither loads nor relocates it and the libraries only it pulls in.
//
// Open() is safe from any thread and opens the library once per process. A library that cannot be opened,
// or lacks a function asked for, ends the program: one line "vostrel: SONAME cannot be loaded (why): what
// it is needed for" on stderr and in the log, and exit code 2, as every start-up failure. The callers keep
// the library's own header, so each function pointer has the type the header declares:
//   static SharedLibrary lib("libfoo.so.1", "drawing foo");
//   auto* fooDraw = lib.Function<decltype(&foo_draw)>("foo_draw");
#pragma once
#include <mutex>
#include <string>

namespace engine {

class SharedLibrary {
 public:
  // `soname`: the file name the dynamic loader looks up ("librsvg-2.so.2"); `purpose`: what the game
  // needs it for, for the error line.
  SharedLibrary(std::string soname, std::string purpose);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The function `name` of the library (opened now if it is not yet); never null.
  template <class Fn>
  Fn Function(const char* name) {
    return reinterpret_cast<Fn>(Symbol(name));
  }
  void* Symbol(const char* name);
  const std::string& Soname() const { return soname_; }

 private:
  [[noreturn]] void Fail(const std::string& why) const;
  std::string soname_, purpose_;
  std::once_flag once_;
  void* handle_ = nullptr;
};

}  // namespace engine
