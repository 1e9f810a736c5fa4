// Sections: state · writing · reading · playback queries · outside answers · build id and digests.
#include "engine/record/Recording.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace engine {
namespace {

// ---- state ----

struct Line {
  int64_t frame = 0;
  Recording::Input input;  // 'p', 'k', 't'
  int w = 0, h = 0;        // 's'
  int64_t ms = 0;          // 'c'
  std::string channel;     // 'a'
  size_t count = 0;
  Recording::Digests digests;  // 'h'
};

struct State {
  Recording::Mode mode = Recording::Mode::Off;
  std::string path;
  int fd = -1;
  int64_t frame = 0;
  // Playback: each kind in frame order.
  std::deque<Line> inputs, screens, clocks, checkpoints;
  std::map<std::string, std::deque<Line>> answers;
  int64_t lastFrame = 0;
  bool ended = false;
  std::string finalDigest;
  std::string divergence;
  std::string copyFolder;
};

State& S() {
  static State s;  // one session per process
  return s;
}

// ---- writing ----

void Write(const std::string& line) {
  State& s = S();
  if (s.fd < 0) return;
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(s.fd, p, left);
    if (n <= 0) {
      ::close(s.fd);  // a full disk ends the recording, never the game
      s.fd = -1;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

std::string Num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
  return b;
}

std::string HexText(const std::string& t) {
  static const char* k = "0123456789abcdef";
  std::string out;
  for (unsigned char c : t) out += {k[c >> 4], k[c & 15]};
  return out;
}

bool UnHex(const std::string& h, std::string& out) {
  if (h.size() % 2) return false;
  out.clear();
  auto v = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (size_t i = 0; i < h.size(); i += 2) {
    const int a = v(h[i]), b = v(h[i + 1]);
    if (a < 0 || b < 0) return false;
    out += static_cast<char>(a * 16 + b);
  }
  return true;
}

// ---- reading ----

// One event line into `s`'s queues; false when it is not one.
bool ReadLine(const std::string& text, State& s) {
  std::istringstream in(text);
  std::string kind;
  Line l;
  if (!(in >> kind)) return true;  // a blank line
  if (kind == "end") {
    if (!(in >> l.frame)) return false;
    in >> s.finalDigest;
    s.ended = true;
    s.lastFrame = std::max(s.lastFrame, l.frame);
    return true;
  }
  if (!(in >> l.frame) || l.frame < 0) return false;
  s.lastFrame = std::max(s.lastFrame, l.frame);
  if (kind == "p") {
    std::string what;
    l.input.kind = 'p';
    if (!(in >> what >> l.input.code >> l.input.x >> l.input.y) || what.size() != 1 ||
        std::string("DUM").find(what[0]) == std::string::npos)
      return false;
    l.input.what = what[0];
    s.inputs.push_back(l);
  } else if (kind == "k") {
    std::string what;
    l.input.kind = 'k';
    if (!(in >> what >> l.input.code) || (what != "D" && what != "U") || l.input.code < 0 || l.input.code > 255)
      return false;
    l.input.what = what[0];
    s.inputs.push_back(l);
  } else if (kind == "t") {
    std::string hex;
    l.input.kind = 't';
    if (!(in >> hex) || !UnHex(hex, l.input.text)) return false;
    s.inputs.push_back(l);
  } else if (kind == "s") {
    if (!(in >> l.w >> l.h) || l.w <= 0 || l.h <= 0 || l.w > 16384 || l.h > 16384) return false;
    s.screens.push_back(l);
  } else if (kind == "c") {
    if (!(in >> l.ms)) return false;
    s.clocks.push_back(l);
  } else if (kind == "a") {
    if (!(in >> l.channel >> l.count) || l.count > 1000000) return false;
    s.answers[l.channel].push_back(l);
  } else if (kind == "h") {
    std::string part;
    while (in >> part) {
      const size_t eq = part.find('=');
      if (eq == std::string::npos || eq == 0) return false;
      try {
        size_t used = 0;
        const uint64_t v = std::stoull(part.substr(eq + 1), &used, 16);
        if (used != part.size() - eq - 1) return false;
        l.digests.emplace_back(part.substr(0, eq), v);
      } catch (const std::exception&) {
        return false;
      }
    }
    if (l.digests.empty()) return false;
    s.checkpoints.push_back(l);
  } else {
    return false;
  }
  return true;
}

// Drops the lines of `q` recorded before `frame` (they were not asked for) and returns those at it.
template <class F>
void TakeAt(std::deque<Line>& q, int64_t frame, F&& each) {
  while (!q.empty() && q.front().frame < frame) q.pop_front();
  while (!q.empty() && q.front().frame == frame) {
    each(q.front());
    q.pop_front();
  }
}

}  // namespace

bool Recording::StartRecording(const std::string& path, const nlohmann::json& header, std::string& error) {
  Finish(false);
  State& s = S();
  // Never through a symbolic link someone left in the way; only the player reads it.
  s.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (s.fd < 0) {
    error = "the recording " + path + " cannot be written: " + std::strerror(errno);
    return false;
  }
  ::fchmod(s.fd, 0600);
  s.mode = Mode::Record;
  s.path = path;
  s.frame = 0;
  Write(header.dump() + "\n");
  return true;
}

bool Recording::StartReplay(const std::string& path, nlohmann::json& header, std::string& error) {
  Finish(false);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "the recording " + path + " cannot be read";
    return false;
  }
  std::string first;
  std::getline(in, first);
  try {
    header = nlohmann::json::parse(first);
  } catch (const std::exception&) {
    header = nullptr;
  }
  if (!header.is_object() || header.value("vostrel_recording", 0) != 1) {
    error = path + " is not a Vostrel recording";
    return false;
  }
  State fresh;
  size_t n = 1;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (!ReadLine(line, fresh)) {
      // A crash can cut the last line short; anywhere else a bad line is a damaged file.
      if (in.peek() == std::char_traits<char>::eof()) break;
      error = path + ": line " + std::to_string(n) + " is not a recorded event";
      return false;
    }
  }
  State& s = S();
  s = std::move(fresh);
  s.mode = Mode::Replay;
  s.path = path;
  return true;
}

void Recording::Finish(bool ended, const std::string& finalDigest) {
  State& s = S();
  if (s.mode == Mode::Record && s.fd >= 0) {
    if (ended) Write("end " + std::to_string(s.frame) + (finalDigest.empty() ? "" : " " + finalDigest) + "\n");
    ::close(s.fd);
  }
  std::string folder = std::move(s.copyFolder);
  s = State{};
  s.copyFolder = std::move(folder);
}

void Recording::SetCopyFolder(const std::string& folder) { S().copyFolder = folder; }

std::string Recording::SaveCopy() {
  State& s = S();
  if (s.mode != Mode::Record || s.fd < 0 || s.copyFolder.empty()) return {};
  ::mkdir(s.copyFolder.c_str(), 0700);
  // Named by the recording and the frame it was saved at: two saves of one session never collide.
  std::string name = s.path.substr(s.path.find_last_of('/') + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".rec") == 0) name.resize(name.size() - 4);
  const std::string to = s.copyFolder + "/" + name + "-frame" + std::to_string(s.frame) + ".rec";
  std::ifstream in(s.path, std::ios::binary);
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = in && fd >= 0;
  char buf[65536];
  while (ok && in) {
    in.read(buf, sizeof buf);
    const std::streamsize got = in.gcount();
    for (std::streamsize done = 0; ok && done < got;) {
      const ssize_t n = ::write(fd, buf + done, static_cast<size_t>(got - done));
      if (n <= 0) ok = false;
      else done += n;
    }
  }
  if (fd >= 0) ::close(fd);
  return ok ? to : std::string();
}

Recording::Mode Recording::mode() { return S().mode; }
const std::string& Recording::Path() { return S().path; }
void Recording::SetFrame(int64_t frame) { S().frame = frame; }
int64_t Recording::Frame() { return S().frame; }

void Recording::NoteInput(const Input& in) {
  if (S().mode != Mode::Record) return;
  const std::string f = std::to_string(S().frame);
  if (in.kind == 'p')
    Write("p " + f + " " + in.what + " " + std::to_string(in.code) + " " + Num(in.x) + " " + Num(in.y) + "\n");
  else if (in.kind == 'k')
    Write("k " + f + " " + in.what + " " + std::to_string(in.code) + "\n");
  else if (in.kind == 't' && !in.text.empty())
    Write("t " + f + " " + HexText(in.text) + "\n");
}

void Recording::NoteScreen(int w, int h) {
  if (S().mode == Mode::Record)
    Write("s " + std::to_string(S().frame) + " " + std::to_string(w) + " " + std::to_string(h) + "\n");
}

void Recording::NoteClock(int64_t ms) {
  if (S().mode == Mode::Record) Write("c " + std::to_string(S().frame) + " " + std::to_string(ms) + "\n");
}

void Recording::NoteCheckpoint(const Digests& d) {
  if (S().mode != Mode::Record) return;
  std::string line = "h " + std::to_string(S().frame);
  for (const auto& [name, v] : d) line += " " + name + "=" + Hex(v);
  Write(line + "\n");
}

// ---- playback queries ----

std::vector<Recording::Input> Recording::InputsNow() {
  std::vector<Input> out;
  if (S().mode == Mode::Replay) TakeAt(S().inputs, S().frame, [&](const Line& l) { out.push_back(l.input); });
  return out;
}

bool Recording::ScreenNow(int& w, int& h) {
  bool got = false;
  if (S().mode == Mode::Replay)
    TakeAt(S().screens, S().frame, [&](const Line& l) {
      w = l.w;
      h = l.h;
      got = true;
    });
  return got;
}

bool Recording::ClockNow(int64_t& ms) {
  bool got = false;
  if (S().mode == Mode::Replay)
    TakeAt(S().clocks, S().frame, [&](const Line& l) {
      ms = l.ms;
      got = true;
    });
  return got;
}

std::string Recording::CheckpointNow(const Digests& d, bool& had) {
  had = false;
  std::string differ;
  if (S().mode != Mode::Replay) return differ;
  TakeAt(S().checkpoints, S().frame, [&](const Line& l) {
    had = true;
    for (const auto& [name, v] : l.digests) {
      bool same = false;
      for (const auto& [n2, v2] : d)
        if (n2 == name) same = v2 == v;
      if (!same) differ += (differ.empty() ? "" : ", ") + name;
    }
  });
  return differ;
}

int64_t Recording::LastFrame() { return S().lastFrame; }
bool Recording::EndedNormally() { return S().ended; }
const std::string& Recording::FinalDigest() { return S().finalDigest; }

// ---- outside answers ----

size_t Recording::Admit(const char* channel, const std::function<size_t()>& available, double waitSeconds) {
  State& s = S();
  if (s.mode == Mode::Off) return available();
  if (s.mode == Mode::Record) {
    const size_t n = available();
    if (n > 0) Write(std::string("a ") + std::to_string(s.frame) + " " + channel + " " + std::to_string(n) + "\n");
    return n;
  }
  size_t want = 0;
  auto it = s.answers.find(channel);
  if (it != s.answers.end()) TakeAt(it->second, s.frame, [&](const Line& l) { want += l.count; });
  if (want == 0) return 0;
  // The thread that answers runs the same steps as in the session; it may just be slower this time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
  size_t have = available();
  while (have < want && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    have = available();
  }
  if (have < want && s.divergence.empty())
    s.divergence = std::string("the answer of \"") + channel + "\" recorded here did not come";
  return std::min(have, want);
}

const std::string& Recording::Divergence() { return S().divergence; }

// ---- build id and digests ----

std::string Recording::BuildId() {
  std::string id;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        // The first object is the program itself.
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
          const char* end = p + ph.p_memsz;
          while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto* nh = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const char* name = p + sizeof(ElfW(Nhdr));
            const char* desc = name + ((nh->n_namesz + 3) & ~3u);
            if (nh->n_type == NT_GNU_BUILD_ID && nh->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0 &&
                desc + nh->n_descsz <= end) {
              static const char* k = "0123456789abcdef";
              auto* s = static_cast<std::string*>(out);
              for (uint32_t j = 0; j < nh->n_descsz; ++j) {
                const auto b = static_cast<unsigned char>(desc[j]);
                *s += {k[b >> 4], k[b & 15]};
              }
              return 1;
            }
            p = desc + ((nh->n_descsz + 3) & ~3u);
          }
        }
        return 1;
      },
      &id);
  return id.empty() ? "unknown" : id;
}

uint64_t Recording::Hash(const void* data, size_t n, uint64_t h) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ULL;
  }
  return h;
}

std::string Recording::Hex(uint64_t v) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}

}  // namespace engine
