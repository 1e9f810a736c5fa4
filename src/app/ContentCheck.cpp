#include "app/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Content.h"
#include "engine/render/ArtCache.h"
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
  if (!fs::is_directory(base, ec)) return out;
  auto take = [&](const fs::directory_entry& e) {
    if (e.is_regular_file(ec) && e.path().extension() == ext)
      out.push_back(fs::relative(e.path(), root, ec).generic_string());
  };
  if (recursive) {
    for (auto it = fs::recursive_directory_iterator(base, fs::directory_options::follow_directory_symlink, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      take(*it);
  } else {
    for (auto it = fs::directory_iterator(base, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) take(*it);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string Stem(const std::string& rel) { return fs::path(rel).stem().string(); }

}  // namespace

std::string CheckContent() {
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
  for (const std::string& f : Files("art", ".svg", true)) {
    engine::Vec2 size, pivot;
    std::string error;
    if (!engine::ArtCache::Rasterise(engine::Content::Path(f), 1.0f, size, pivot, nullptr, error))
      return "content: " + f + ": " + error;
  }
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
  }
  return {};
}

}  // namespace app
