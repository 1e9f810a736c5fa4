// Sections: configuration kept for the handler, async-signal-safe writing helpers, the handler,
// the terminate handler, Start/Stop, waiting reports.
#include "platform/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#define BACKWARD_HAS_DW 1
#include <backward.hpp>

#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"
#include "engine/time/Clock.h"

namespace {

// Everything the handler needs, prepared at Start so the handler only copies bytes.
constexpr size_t kPath = 1024;
// CopyOut keeps one byte for the terminator, so a version, app id or exception text is cut to 511
// bytes.
constexpr size_t kText = 512;
constexpr int kFrames = 64;
constexpr size_t kLogTail = 4096;
// A signal's position here is also its slot in Prepared::previous, which is how Stop hands each
// signal its own old action back.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

struct Prepared {
  char crashDir[kPath] = {};
  char logFile[kPath] = {};
  char version[kText] = {};
  char appId[kText] = {};
  char recording[kPath] = {};
  char exceptionText[kText] = {};  // set by the terminate handler before it aborts
  void* frames[kFrames] = {};
  char logTail[kLogTail + 1] = {};
  struct sigaction previous[kSignalCount] = {};
  std::terminate_handler previousTerminate = nullptr;
  bool running = false;
};
// static: what the signal handler needs, prepared before any crash (a handler may not allocate)
Prepared g;
std::atomic<bool> g_inHandler{false};
std::atomic<int64_t> g_frame{-1};
// Ids the report must not show, lower-cased; the handler reads g_idCount entries.
constexpr int kIds = 8;
constexpr size_t kIdLen = 128;
// static: what the signal handler needs, prepared before any crash (a handler may not allocate)
char g_ids[kIds][kIdLen] = {};
std::atomic<int> g_idCount{0};
// The handler's own stack: symbolising with libdw needs far more than a default signal stack. Mapped
// once, untouched pages cost nothing.
constexpr size_t kAltStack = 8 * 1024 * 1024;
// static: what the signal handler needs, prepared before any crash (a handler may not allocate)
void* g_altStack = nullptr;

// Copies at most cap - 1 bytes and always terminates, so `cap` must be at least 1.
void CopyOut(char* dst, size_t cap, const std::string& src) {
  const size_t n = std::min(cap - 1, src.size());
  std::memcpy(dst, src.data(), n);
  dst[n] = 0;
}

// ---- async-signal-safe helpers: no allocation, no stdio ----
void Put(int fd, const char* s) {
  size_t left = std::strlen(s);
  while (left > 0) {
    const ssize_t w = ::write(fd, s, left);
    if (w <= 0) return;
    s += w;
    left -= static_cast<size_t>(w);
  }
}
// Decimal digits of `v`, zero-padded to `width`.
void PutNum(char* out, int64_t v, int width) {
  char tmp[24];
  int n = 0;
  const bool neg = v < 0;
  uint64_t u = neg ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
  do {
    tmp[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u && n < 22);
  while (n < width && n < 22) tmp[n++] = '0';
  int o = 0;
  if (neg) out[o++] = '-';
  while (n) out[o++] = tmp[--n];
  out[o] = 0;
}
void Append(char* dst, size_t cap, const char* src) {
  const size_t at = std::strlen(dst);
  size_t i = 0;
  while (src[i] && at + i + 1 < cap) {
    dst[at + i] = src[i];
    ++i;
  }
  dst[at + i] = 0;
}
// YYYYMMDD-HHMMSS (UTC) of Unix seconds `t`, by the civil-from-days rule.
void FormatUtc(char* out, size_t cap, int64_t t) {
  int64_t days = t / 86400, secs = t % 86400;
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  char n[24];
  out[0] = 0;
  PutNum(n, y, 4), Append(out, cap, n);
  PutNum(n, m, 2), Append(out, cap, n);
  PutNum(n, d, 2), Append(out, cap, n);
  Append(out, cap, "-");
  PutNum(n, secs / 3600, 2), Append(out, cap, n);
  PutNum(n, secs / 60 % 60, 2), Append(out, cap, n);
  PutNum(n, secs % 60, 2), Append(out, cap, n);
}
const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
  }
  return "unknown signal";
}
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Replaces every private id in `text` by "***", in place (the text only shrinks).
void RedactIds(char* text) {
  const int count = g_idCount.load(std::memory_order_acquire);
  for (int k = 0; k < count; ++k) {
    const char* id = g_ids[k];
    const size_t n = std::strlen(id);
    if (n < 4) continue;
    size_t len = std::strlen(text);
    for (size_t at = 0; at + n <= len;) {
      size_t i = 0;
      while (i < n && LowerAscii(text[at + i]) == id[i]) ++i;
      if (i < n) {
        ++at;
        continue;
      }
      std::memcpy(text + at, "***", 3);
      std::memmove(text + at + 3, text + at + n, len - (at + n) + 1);
      len -= n - 3;
      at += 3;
    }
  }
}

// The last whole lines of the log, read with plain system calls.
void PutLogTail(int fd) {
  if (!g.logFile[0]) return;
  const int in = ::open(g.logFile, O_RDONLY);
  if (in < 0) return;
  const off_t end = ::lseek(in, 0, SEEK_END);
  const off_t from = end > static_cast<off_t>(kLogTail) ? end - static_cast<off_t>(kLogTail) : 0;
  ssize_t got = 0;
  if (::lseek(in, from, SEEK_SET) == from) got = ::read(in, g.logTail, kLogTail);
  ::close(in);
  if (got <= 0) return;
  g.logTail[got] = 0;
  RedactIds(g.logTail);
  const char* start = g.logTail;
  if (from > 0) {
    const char* nl = std::strchr(g.logTail, '\n');
    if (nl) start = nl + 1;
  }
  Put(fd, start);
}
// Opens a new report file; a second crash in the same second gets "-2", "-3", ...
int OpenReport() {
  char stamp[32];
  FormatUtc(stamp, sizeof stamp, engine::Clock::UnixSeconds());
  for (int k = 1; k < 100; ++k) {
    char path[kPath + 64] = {};
    Append(path, sizeof path, g.crashDir);
    Append(path, sizeof path, "/");
    Append(path, sizeof path, stamp);
    if (k > 1) {
      char n[24];
      PutNum(n, k, 1);
      Append(path, sizeof path, "-");
      Append(path, sizeof path, n);
    }
    Append(path, sizeof path, ".txt");
    // Owner-only, and never an existing name (a planted link included).
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::fchmod(fd, 0600);  // whatever the umask
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void WriteReport(int sig, siginfo_t* info, void* context) {
  const int fd = OpenReport();
  if (fd < 0) return;
  char n[24];
  Put(fd, "Vostrel crash report\nsignal: ");
  PutNum(n, sig, 1);
  Put(fd, n);
  Put(fd, " ");
  Put(fd, SignalName(sig));
  Put(fd, "\n");
  if (g.exceptionText[0]) {
    Put(fd, "uncaught exception: ");
    Put(fd, g.exceptionText);
    Put(fd, "\n");
  }
  Put(fd, "version: ");
  Put(fd, g.version);
  Put(fd, "\napp id: ");
  Put(fd, g.appId[0] ? g.appId : "(none)");
  Put(fd, "\ntime: ");
  PutNum(n, engine::Clock::UnixSeconds(), 1);
  Put(fd, n);
  Put(fd, " (Unix seconds)\n");
  if (g.recording[0]) {
    Put(fd, "recording: ");
    Put(fd, g.recording);
    Put(fd, "\nframe: ");
    PutNum(n, g_frame.load(), 1);
    Put(fd, n);
    Put(fd, "\nplay it again: vostrel --replay <recording> --headless --fast\n");
  }
  Put(fd, "\nraw frames:\n");
  const int count = ::backtrace(g.frames, kFrames);
  ::backtrace_symbols_fd(g.frames, count, fd);
  Put(fd, "\nlast log lines:\n");
  PutLogTail(fd);
  Put(fd, "\nstack trace:\n");
  ::fsync(fd);
  // Symbolising reads the debug information and allocates: last, so everything above is on disk first.
  backward::StackTrace st;
  void* at = nullptr;
  if (context) at = reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
  if (at)
    st.load_from(at, kFrames, context, info ? info->si_addr : nullptr);
  else
    st.load_here(kFrames, context, info ? info->si_addr : nullptr);
  backward::Printer printer;
  printer.color_mode = backward::ColorMode::never;
  printer.address = true;
  printer.object = true;
  std::ostringstream text;
  printer.print(st, text);
  Put(fd, text.str().c_str());
  ::fsync(fd);
  ::close(fd);
}

// The signal stays blocked while its handler runs, so the one raised at the end is delivered on
// return, when the default action is already in place and ends the process.
void Handler(int sig, siginfo_t* info, void* context) {
  if (!g_inHandler.exchange(true)) WriteReport(sig, info, context);
  // Die of the same signal, with the default action, so the exit status tells what happened.
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
}

// Works together with Handler: the text is stored first, then abort() raises SIGABRT, whose report
// includes it. Rethrowing is the way to get from the exception pointer to what().
void OnTerminate() {
  // The exception's text goes into the report the abort below writes.
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      CopyOut(g.exceptionText, kText, ex.what());
    } catch (...) {
      CopyOut(g.exceptionText, kText, "(not a std::exception)");
    }
  } else {
    CopyOut(g.exceptionText, kText, "(terminate without an active exception)");
  }
  std::abort();
}

}  // namespace

bool CrashReporter::Start(const CrashReporterConfig& config) {
  if (g.running) Stop();
  const std::string why = engine::PrivateFiles::MakeFolder(config.crashDir);
  if (!why.empty()) {
    engine::Log::Warn("crash reporter: " + why + "; crash reports are off");
    return false;
  }
  CopyOut(g.crashDir, kPath, config.crashDir);
  CopyOut(g.logFile, kPath, config.logFile);
  CopyOut(g.version, kText, config.version);
  CopyOut(g.appId, kText, config.appId);
  g.exceptionText[0] = 0;
  g_inHandler = false;
  // backtrace() loads its unwinder on first use, which allocates: do that now, not in the handler.
  ::backtrace(g.frames, kFrames);
  // Its own stack, so a stack overflow can still be reported.
  if (!g_altStack) {
    void* mem = ::mmap(nullptr, kAltStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem != MAP_FAILED) {
      g_altStack = mem;
      stack_t ss = {};
      ss.ss_sp = g_altStack;
      ss.ss_size = kAltStack;
      ::sigaltstack(&ss, nullptr);
    }
  }
  struct sigaction sa = {};
  sa.sa_sigaction = &Handler;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &sa, &g.previous[i]);
  g.previousTerminate = std::set_terminate(&OnTerminate);
  g.running = true;
  for (const std::string& name : TakeWaitingReports(config.crashDir))
    engine::Log::Info("crash reporter: a report from an earlier run is waiting: " + config.crashDir + "/" + name);
  return true;
}

// Does nothing unless Start succeeded, so it may be called twice.
void CrashReporter::Stop() {
  if (!g.running) return;
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &g.previous[i], nullptr);
  std::set_terminate(g.previousTerminate);
  g.running = false;
}

bool CrashReporter::Running() { return g.running; }

void CrashReporter::SetRecording(const std::string& path) { CopyOut(g.recording, kPath, path); }
void CrashReporter::NoteFrame(int64_t frame) { g_frame.store(frame, std::memory_order_relaxed); }
void CrashReporter::AddPrivateId(const std::string& id) {
  if (id.size() < 4 || id.size() >= kIdLen) return;
  std::string lower = id;
  for (char& c : lower) c = LowerAscii(c);
  const int count = g_idCount.load(std::memory_order_acquire);
  for (int k = 0; k < count; ++k)
    if (lower == g_ids[k]) return;
  if (count >= kIds) return;
  CopyOut(g_ids[count], kIdLen, lower);
  g_idCount.store(count + 1, std::memory_order_release);
}

std::vector<std::string> CrashReporter::TakeWaitingReports(const std::string& crashDir) {
  namespace fs = std::filesystem;
  const fs::path seenPath = fs::path(crashDir) / ".announced";
  std::set<std::string> seen;
  {
    std::ifstream in(seenPath);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) seen.insert(line);
  }
  std::vector<std::string> fresh;
  std::error_code ec;
  for (fs::directory_iterator it(crashDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->path().extension() == ".txt" && !seen.count(name)) fresh.push_back(name);
  }
  std::sort(fresh.begin(), fresh.end());
  if (!fresh.empty()) {
    std::string lines;
    for (const auto& n : fresh) lines += n + '\n';
    (void)engine::PrivateFiles::Append(seenPath.string(), lines);
  }
  return fresh;
}
