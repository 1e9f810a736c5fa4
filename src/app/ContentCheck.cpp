#include "app/ContentCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"
#include "engine/render/ArtCache.h"
#include "foundation/FieldDigest.h"
#include "ui/LanguageManager.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Content files under `dir` (relative to the root) with extension `ext`, relative paths, sorted so the
// first fault named is the same on every machine.
std::vector<std::string> Files(const std::string& dir, const std::string& ext, bool recursive) {
  std::vector<std::string> out;
  const fs::path root = engine::Content::Root();
  std::error_code ec;
  const fs::path base = dir.empty() ? root : root / dir;
  // A folder that does not exist gives an empty list, so its pass finds no fault.
  if (!fs::is_directory(base, ec)) return out;
  auto take = [&](const fs::directory_entry& e) {
    // The extension is compared with its dot and its case: "a.json" is taken, "a.JSON" is not.
    if (e.is_regular_file(ec) && e.path().extension() == ext)
      out.push_back(e.path().lexically_relative(root).generic_string());
  };
  if (recursive) {
    // Linked folders are walked as well. With the error_code overloads a walk error ends the loop
    // instead of throwing.
    for (auto it = fs::recursive_directory_iterator(base, fs::directory_options::follow_directory_symlink, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      take(*it);
  } else {
    for (auto it = fs::directory_iterator(base, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) take(*it);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// "scenes/Shop.json" gives "Shop", the form of name that CheckScene and CheckTemplate are called
// with.
std::string Stem(const std::string& rel) { return fs::path(rel).stem().string(); }

// True when `text` has a letter a player reads: rich-text tags are markup, digits and symbols ("+10",
// "0/30", "\u2248", "\u2713") are the same in every language. Any Latin letter counts, and any character
// outside ASCII except the general punctuation and symbol blocks (lead byte 0xE2: dashes, arrows, marks).
bool HasLetter(const std::string& text) {
  bool inTag = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (inTag) continue;
    else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    else if (c >= 0xC2 && c != 0xE2 && c < 0xF5) return true;  // the lead byte of a non-ASCII character
  }
  return false;
}

// The text rules of one scene or template: a Text showing letters takes them from the table (a LocalTool
// with a text key on its own object), and every key a LocalTool names has a row with both languages.
std::string CheckTexts(const std::string& file, const nlohmann::json& node, const std::string& path,
                       const std::map<std::string, LanguageItem>& rows) {
  if (!node.is_object()) return {};
  const std::string here = path.empty() ? node.value("name", std::string()) : path + "/" + node.value("name", std::string());
  std::string key;
  bool keyTargetsOwnText = false;
  if (node.contains("components") && node["components"].is_array()) {
    for (const auto& c : node["components"]) {
      if (!c.is_object() || c.value("type", std::string()) != "LocalTool") continue;
      key = c.value("text_key", std::string());
      const bool ownTarget = !c.contains("text_Target") || c["text_Target"].value("path", std::string()) == ".";
      keyTargetsOwnText = !key.empty() && ownTarget;
      if (key.empty()) continue;
      auto row = rows.find(key);
      if (row == rows.end()) return "content: " + file + ": " + here + ": LocalTool text_key \"" + key + "\" is not in the text table";
      if (row->second.EN.empty() || row->second.IND.empty())
        return "content: " + file + ": " + here + ": text_key \"" + key + "\" has an empty column in the text table";
    }
    for (const auto& c : node["components"]) {
      if (!c.is_object() || c.value("type", std::string()) != "Text" || !c.contains("text") || !c["text"].is_string()) continue;
      const std::string text = c["text"].get<std::string>();
      if (HasLetter(text) && !keyTargetsOwnText)
        return "content: " + file + ": " + here + ": Text.text \"" + text +
               "\" is a literal; give the object a LocalTool with a text_key of the text table";
    }
  }
  if (node.contains("children") && node["children"].is_array())
    for (const auto& ch : node["children"])
      if (std::string e = CheckTexts(file, ch, here, rows); !e.empty()) return e;
  return {};
}

// Every *.json parses, the scenes the game loads exist, every scene and template builds.
std::string CheckBuilds() {
  try {
    for (const std::string& f : Files("", ".json", true)) (void)engine::Content::Json(f);
    // The first scene and the scenes the code loads by name must be there; then every scene file builds.
    std::vector<std::string> required = engine::RequiredScenes::All();
    const auto& game = engine::Content::Json("game.json");
    if (game.is_object() && game.contains("firstScene") && game["firstScene"].is_string())
      required.push_back(game["firstScene"].get<std::string>());
    for (const std::string& s : required)
      if (!engine::Content::Exists("scenes/" + s + ".json"))
        return "content: scenes/" + s + ".json: missing (the game loads scene '" + s + "')";
    for (const std::string& f : Files("scenes", ".json", false)) engine::Content::CheckScene(Stem(f));
    for (const std::string& f : Files("templates", ".json", false)) engine::Content::CheckTemplate(Stem(f));
  } catch (const engine::ContentError& e) {
    return e.what();
  }
  return {};
}

// Every SVG reads and has a size. Touches nothing of the engine, so it may run on worker threads: the
// files are shared among a few, and the fault named is the first in file order, as one thread would find.
std::string CheckArt() {
  const std::vector<std::string> files = Files("art", ".svg", true);
  const size_t n = files.size();
  std::vector<std::string> errors(n);
  std::atomic<size_t> next{0}, firstBad{n};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < n && i < firstBad.load();) {
      engine::Vec2 size, pivot;
      if (engine::ArtCache::Rasterise(engine::Content::Path(files[i]), 1.0f, size, pivot, nullptr, errors[i])) continue;
      // Indices are taken in order, so every file before the lowest fault is still checked.
      for (size_t bad = firstBad.load(); i < bad && !firstBad.compare_exchange_weak(bad, i);) {}
    }
  };
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers(std::min<size_t>(std::min(hw, 4u) - 1, n / 8));
  for (auto& t : helpers) t = std::thread(work);
  work();
  for (auto& t : helpers) t.join();
  const size_t bad = firstBad.load();
  return bad < n ? "content: " + files[bad] + ": " + errors[bad] : std::string();
}

// Every CSV is a text table with a KEY column and rows under it.
std::string CheckTables() {
  for (const std::string& f : Files("CSV", ".csv", true)) {
    std::ifstream in(engine::Content::Path(f), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return "content: " + f + ": cannot be read";
    std::string error;
    const auto table = LanguageManager::ParseTable(text.str(), &error);
    if (!table) return "content: " + f + ": " + error;
    // A table whose header lost its KEY column (or that is empty) parses, but every lookup would miss.
    const auto rows = LanguageManager::ReadCsv(text.str());
    const bool hasKey = !rows.empty() && std::find(rows.front().begin(), rows.front().end(), "KEY") != rows.front().end();
    if (!hasKey) return "content: " + f + ": the header has no KEY column";
    if (rows.size() < 2) return "content: " + f + ": no rows under the header";
    // Every text shows in both languages: a row without one of them would show its key.
    for (const LanguageItem& item : table->items) {
      if (item.KEY.empty()) continue;
      if (item.EN.empty()) return "content: " + f + ": row \"" + item.KEY + "\" has no EN text";
      if (item.IND.empty()) return "content: " + f + ": row \"" + item.KEY + "\" has no IND text";
    }
  }
  return {};
}

// Texts a player sees come from the game's table: scenes and templates hold no literal words.
std::string CheckSceneTexts() {
  std::map<std::string, LanguageItem> rows;
  if (engine::Content::Exists(std::string("CSV/") + LanguageManager::mCfgPath + ".csv")) {
    std::ifstream in(engine::Content::Path(std::string("CSV/") + LanguageManager::mCfgPath + ".csv"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (auto table = LanguageManager::ParseTable(text.str()))
      for (const LanguageItem& item : table->items) rows.emplace(item.KEY, item);  // the first row of a key wins
  }
  try {
    for (const std::string& dir : {std::string("scenes"), std::string("templates")})
      for (const std::string& f : Files(dir, ".json", false)) {
        const auto& j = engine::Content::Json(f);
        if (j.is_object() && j.contains("objects") && j["objects"].is_array()) {
          for (const auto& o : j["objects"])
            if (std::string e = CheckTexts(f, o, "", rows); !e.empty()) return e;
        } else if (std::string e = CheckTexts(f, j, "", rows); !e.empty()) {
          return e;
        }
      }
  } catch (const engine::ContentError& e) {
    return e.what();
  }
  return {};
}

}  // namespace

std::string CheckContent() {
  // The order of the faults named: what builds, then the art, then the tables, then the scenes' words.
  std::string error = CheckBuilds();
  if (error.empty()) error = CheckArt();
  if (error.empty()) error = CheckTables();
  if (error.empty()) error = CheckSceneTexts();
  return error;
}

namespace {
std::string Digest(bool withProgram) {
  FieldDigest digest;
  // The program and the folder's place: a rebuilt game may check content differently. Without them
  // (a recording's digest) the same files anywhere digest alike.
  std::error_code ec;
  if (withProgram) {
    struct stat self {};
    if (stat("/proc/self/exe", &self) == 0)
      digest.Feed(std::to_string(self.st_dev) + ":" + std::to_string(self.st_ino) + ":" + std::to_string(self.st_size) +
           ":" + std::to_string(self.st_mtim.tv_sec) + "." + std::to_string(self.st_mtim.tv_nsec));
    else
      digest.Feed("unknown program");
    digest.Feed(fs::absolute(engine::Content::Root(), ec).generic_string());
  }
  std::vector<std::string> all;
  const fs::path root = engine::Content::Root();
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) all.push_back(it->path().lexically_relative(root).generic_string());
  std::sort(all.begin(), all.end());
  std::string bytes;
  for (const std::string& rel : all) {
    digest.Feed(rel);
    std::ifstream in(root / rel, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
    if (size > 0) in.seekg(0).read(bytes.data(), size);
    digest.Feed(in && size >= 0 ? bytes : std::string("unreadable"));
  }
  return digest.Hex();
}
}  // namespace

std::string ContentFingerprint() { return Digest(true); }
std::string ContentDigest() { return Digest(false); }

ContentCheckRun::ContentCheckRun(std::string stampFile) : stampFile_(std::move(stampFile)) {
  // The fingerprint and the SVGs are the check's slow half and need nothing the start-up is still making
  // (the store, the window, the engine modules): they run meanwhile on their own threads. The SVGs are
  // checked once the fingerprint says the folder changed (at once without a stamp file), and go on while
  // Finish builds the scenes and templates.
  std::promise<Early> early;
  early_ = early.get_future();
  art_ = std::async(std::launch::async, [stamp = stampFile_, early = std::move(early)]() mutable {
    Early e;
    if (!stamp.empty()) {
      std::string kept;
      const bool hasStamp = engine::PrivateFiles::Read(stamp, kept, 4096);
      e.print = ContentFingerprint();
      e.unchanged = hasStamp && kept == e.print + "\n";
    }
    const bool unchanged = e.unchanged;
    early.set_value(std::move(e));
    return unchanged ? std::string() : CheckArt();
  });
}

ContentCheckRun::~ContentCheckRun() {
  if (art_.valid()) art_.wait();
}

std::string ContentCheckRun::Finish() {
  Early e = early_.get();
  if (e.unchanged) {
    art_.get();
    engine::Log::Info("content: the same as at its last check, not checked again");
    return {};
  }
  std::string error = CheckBuilds();
  const std::string artError = art_.get();
  if (error.empty()) error = artError;
  if (error.empty()) error = CheckTables();
  if (error.empty()) error = CheckSceneTexts();
  if (!error.empty() || stampFile_.empty()) return error;
  // Written whole and renamed into place: a stamp is either absent or complete.
  std::string why;
  if (!engine::PrivateFiles::WriteWhole(stampFile_, e.print + "\n", false, &why))
    engine::Log::Debug("content: the check's stamp cannot be written to " + stampFile_ + " (" + why + ")");
  return {};
}

std::string CheckContentUnlessUnchanged(const std::string& stampFile) { return ContentCheckRun(stampFile).Finish(); }

}  // namespace app
