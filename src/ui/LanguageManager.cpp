// LanguageManager: the table reader, lookups and language variants.
#include "ui/LanguageManager.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Texts.h"

namespace {

bool ArtExists(const std::string& name) { return engine::Content::Exists("art/" + name + ".svg"); }

// Lower-case letters and digits only: the alias a header cell is also known by.
std::string Normalised(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 'A' && c <= 'Z') out.push_back(static_cast<char>(c - 'A' + 'a'));
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace

// ---- the table format ----

std::vector<std::vector<std::string>> LanguageManager::ReadCsv(const std::string& text) {
  // Walks the text once with `quoted` as its only state. The line a,"b,c" gives two cells, a and
  // b,c, because the comma inside the quotes is plain text.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    const char next = i + 1 < n ? text[i + 1] : '\0';
    if (!quoted) {
      if (c == '\r' || c == '\n') {
        // The \n of a \r\n pair finds cell and row empty and adds nothing. A line A,, gives {A,
        // ""}, so a row can be shorter than the header.
        if (!cell.empty()) row.push_back(std::move(cell));
        cell.clear();
        if (!row.empty()) rows.push_back(std::move(row));
        row.clear();
      } else if (c == ',') {
        row.push_back(std::move(cell));
        cell.clear();
      } else if (c == '"') {
        quoted = true;
      } else {
        cell.push_back(c);
      }
      continue;
    }
    // Tested before the lone quote below, otherwise the first half of a doubled quote would close
    // the cell.
    if ((c == '\\' || c == '"') && next == '"') {
      cell.push_back('"');
      ++i;
    } else if (c == '\\' && next == 'n') {
      cell.push_back('\n');
      ++i;
    } else if (c == '"') {
      // A lone quote closes the cell at once; the comma after it is that cell's end, not a new empty one.
      row.push_back(std::move(cell));
      cell.clear();
      quoted = false;
      if (next == ',') ++i;
    } else {
      cell.push_back(c);
    }
  }
  // Text that lacks a final line break still delivers its last cell and row.
  if (!cell.empty()) row.push_back(std::move(cell));
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

std::optional<LanguageConfig> LanguageManager::ParseTable(const std::string& text, std::string* error) {
  const auto rows = ReadCsv(text);
  LanguageConfig cfg;
  // Empty text is a table with no items, not an error. Past this point a header row exists, so
  // front() is valid and rows.size() - 1 cannot wrap.
  if (rows.empty()) return cfg;

  // Exact header texts, and their normalised aliases where no column has claimed that name yet.
  std::map<std::string, size_t> columns;
  std::map<std::string, bool> exact;
  const auto& header = rows.front();
  for (size_t c = 0; c < header.size(); ++c) {
    const std::string& h = header[c];
    // Only identical texts count as a repeat: KEY and Key may stand together, while two empty
    // header cells fail the table.
    if (exact[h]) {
      if (error) *error = "the header names column \"" + h + "\" twice";
      return std::nullopt;
    }
    exact[h] = true;
    columns[h] = c;
    const std::string alias = Normalised(h);
    if (!columns.count(alias)) columns[alias] = c;
  }
  auto column = [&](const char* name) -> std::optional<size_t> {
    auto it = columns.find(name);
    if (it == columns.end()) return std::nullopt;
    return it->second;
  };
  const auto kKey = column("KEY"), kEn = column("EN"), kInd = column("IND");
  auto take = [](const std::vector<std::string>& row, std::optional<size_t> col, std::string& out) {
    // The bounds check is needed because ReadCsv drops an empty last cell; a short row or an
    // absent column leaves the field empty.
    if (col && *col < row.size() && !row[*col].empty()) out = row[*col];
  };
  cfg.items.reserve(rows.size() - 1);
  for (size_t r = 1; r < rows.size(); ++r) {
    LanguageItem item;
    take(rows[r], kKey, item.KEY);
    take(rows[r], kEn, item.EN);
    take(rows[r], kInd, item.IND);
    cfg.items.push_back(std::move(item));
  }
  return cfg;
}

// ---- start-up and lookups ----

void LanguageManager::Setup() {
  // The player's setting, Indonesian by default, whatever the device says.
  const bool changed = language_ != StartLanguage_();
  language_ = StartLanguage_();
  LoadLocalConfig();
  if (m_LanguageData) m_LanguageData->Language = language_;
  Publish();
  // Elements shown before the table was loaded, or in the other language, refresh now.
  if (changed) UpdateSprAndText();
}

bool LanguageManager::SetStartLanguage(const std::string& name) {
  if (name == "IND") StartLanguage_() = ::Language::IND;
  else if (name == "EN") StartLanguage_() = ::Language::EN;
  else return false;
  return true;
}

void LanguageManager::LoadLocalConfig() {
  if (loadTried_) return;
  // Marked before the file is opened, so a failed load is neither retried nor logged again.
  loadTried_ = true;
  const std::string relative = std::string("CSV/") + mCfgPath + ".csv";
  std::ifstream in(engine::Content::Path(relative), std::ios::binary);
  if (!in) {
    engine::Log::Warn("Json / LocalLanguage 资源读取失败！ (" + relative + " missing)");
    return;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  auto cfg = ParseTable(ss.str(), &error);
  if (!cfg) {
    engine::Log::Warn("Json / LocalLanguage 资源读取失败！ (" + relative + ": " + error + ")");
    return;
  }
  cfg->Language = language_;
  m_LanguageData = std::move(cfg);
}

std::string LanguageManager::GetTextWithKey(const std::string& key) const {
  if (!m_LanguageData) return key;
  // The first row with the key decides: if its text is empty, the key is returned and a later
  // duplicate is not consulted.
  for (const LanguageItem& item : m_LanguageData->items) {
    if (item.KEY != key) continue;
    const std::string& text = language_ == ::Language::IND ? item.IND : item.EN;
    return text.empty() ? key : text;
  }
  return key;
}

std::string LanguageManager::TextOr(const std::string& key, const std::string& fallback) {
  if (!engine::World::Exists()) return fallback;
  LanguageManager* m = Instance();
  if (!m) return fallback;
  const std::string text = m->GetTextWithKey(key);
  // GetTextWithKey reports a miss by returning the key, so a row whose text equals its key also
  // yields the fallback.
  return text == key ? fallback : text;
}

std::string LanguageManager::GetHB() {
  // No World (a plain unit test) or a manager already gone: the shipped language, Indonesian.
  if (!engine::World::Exists()) return "";
  LanguageManager* m = Instance();
  (void)m;
  // Money figures carry no sign in either language: the cash balance is the game's own figure, and the
  // cash-out tiers, priced in rupiah, write "Rp" themselves (a "$" beside them would name two currencies).
  return "";
}

void LanguageManager::Publish() {
  // Engine and platform screens (the stand-in video, the desktop cash-out screen) read the table through
  // engine::Texts; every figure takes the separators of the language.
  engine::Texts::Install([](const std::string& key) -> std::string {
    if (!engine::World::Exists()) return {};
    LanguageManager* m = Instance();
    if (!m) return {};
    std::string text = m->GetTextWithKey(key);
    return text == key ? std::string() : text;
  });
  if (language_ == ::Language::EN)
    engine::Texts::SetNumberStyle(',', '.');
  else
    engine::Texts::SetNumberStyle('.', ',');
}

// These names also serve as folder names in the variant lookups and as child object names in
// LocalTool, so they must match the content.
std::string LanguageManager::GetLanguage() const { return language_ == ::Language::EN ? "EN" : "IND"; }

void LanguageManager::SetLanguage(::Language language) {
  language_ = language;
  if (m_LanguageData) m_LanguageData->Language = language;
  Publish();
  UpdateSprAndText();
}

void LanguageManager::Register(const void* receiver, std::function<void()> callback) {
  // Earlier entries are not checked: a receiver registered twice runs twice, and Unregister
  // removes just its first entry.
  m_Callback.emplace_back(receiver, std::move(callback));
}

void LanguageManager::Unregister(const void* receiver) {
  auto it = std::find_if(m_Callback.begin(), m_Callback.end(), [receiver](const auto& e) { return e.first == receiver; });
  if (it != m_Callback.end()) m_Callback.erase(it);
}

void LanguageManager::UpdateSprAndText() {
  // A handler may unregister (its element destroyed itself): walk a copy.
  const auto copy = m_Callback;
  // A handler removed during the walk still runs from the copy, so callbacks must tolerate a
  // vanished receiver, as LocalTool's does through its Ref.
  for (const auto& [receiver, callback] : copy)
    if (callback) callback();
}

std::string LanguageManager::GetLanguageSpr(const std::string& pre, const std::string& path,
                                            const std::string& name) const {
  const bool ind = language_ == ::Language::IND;
  const std::string lang = GetLanguage();
  // With Language, btn/ and play in Indonesian the order is Language/IND/play, Language/btn/play,
  // LanguageIND/play, Languagebtn/play. Nothing is inserted between path and name, so path must
  // carry its own slash.
  const std::string candidates[4] = {pre + "/" + lang + "/" + name, pre + "/" + path + name, pre + lang + "/" + name,
                                     pre + path + name};
  for (int i = 0; i < 4; ++i) {
    if (!ind && (i == 0 || i == 2)) continue;
    if (ArtExists(candidates[i])) return candidates[i];
  }
  return "";
}

std::string LanguageManager::GetLanuageMaterial(const std::string& pre, const std::string& path,
                                                const std::string& name) const {
  if (language_ == ::Language::IND) {
    const std::string first = pre + "/" + GetLanguage() + "/" + name;
    if (ArtExists(first)) return first;
  }
  // Reached in English, or when the Indonesian file is absent; with Language, bg/ and sky it
  // checks Language/bg/sky.
  const std::string second = pre + "/" + path + name;
  return ArtExists(second) ? second : "";
}

void LanguageManager::OnDestroy() {
  engine::Texts::Install({});
  engine::Texts::SetNumberStyle('.', ',');
  BaseSingleton<LanguageManager>::OnDestroy();
}
