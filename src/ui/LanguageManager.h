// LanguageManager: the game's text table and the current language.
//
// Loads the comma-separated table content/CSV/Language.csv once (the loading scene calls Setup at
// start-up) and answers lookups by key in the current language, falling back to the key itself when the
// table, the row or the text is missing — a missing text shows its key, never an empty label. The game runs
// in Indonesian (IND); the English column is kept beside it. Also gives the currency prefix of money
// figures and the language variants of sprites (LocalTool swaps them).
//
// The table's first row names the columns by exact, case-sensitive text: "KEY", "EN", "IND" (any order;
// other columns ignored). Cells may be quoted: inside quotes a comma or line break is text, "" or \" is
// one double quote and \n a line break. Rows whose key repeats an earlier row are never reached.
// A process-wide singleton (BaseSingleton). Main thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/BaseSingleton.h"
#include "platform/GameContext.h"

enum class Language { EN = 0, IND = 1 };

// One row of the table.
struct LanguageItem {
  std::string KEY;
  std::string EN;
  std::string IND;
};

// The loaded table: rows in file order.
struct LanguageConfig {
  ::Language Language = ::Language::IND;
  std::vector<LanguageItem> items;
};

class LanguageManager : public BaseSingleton<LanguageManager> {
 public:
  static constexpr const char* mCfgPath = "Language";  // the table: content/CSV/<mCfgPath>.csv

  std::optional<LanguageConfig> m_LanguageData;  // none until loaded, or when loading failed

  // The app at start-up (before the first scene) and the loading scene: the language becomes the one
  // the player's settings chose (IND unless told otherwise; the device's own language is not used), then
  // the table loads.
  void Setup() override;
  // The app, from the `language` setting, before Setup: "IND" or "EN" (exact). False for anything else,
  // which leaves the start language as it was.
  static bool SetStartLanguage(const std::string& name);
  // Loads the table on the first call (a missing or unreadable table logs one line); later calls do nothing.
  void LoadLocalConfig();
  // Any label: the text of `key` in the current language; `key` itself when there is none.
  std::string GetTextWithKey(const std::string& key) const;
  // Code that writes a text itself (toasts): the table text of `key` in the current language, or
  // `fallback` (the Indonesian wording) when the table is not loaded or has no text for it.
  static std::string TextOr(const std::string& key, const std::string& fallback);
  // Money labels: the prefix before a money figure: "" in both languages (no "$" beside rupiah tiers).
  static std::string GetHB();
  // The current language's name, "EN" or "IND" (LocalTool shows the child object of that name).
  std::string GetLanguage() const;
  ::Language Language() const { return language_; }
  // Changes the language and tells every registered element (nothing in the game switches it).
  void SetLanguage(::Language language);
  // LocalTool: the handler `callback` of `receiver` runs on every language change. A receiver holds one.
  void Register(const void* receiver, std::function<void()> callback);
  // Removes the handler of `receiver`, if any.
  void Unregister(const void* receiver);
  // Calls every registered handler (SetLanguage does).
  void UpdateSprAndText();

  // Sprite variant of art `name` for the current language: the first existing art among
  // pre/IND/name, pre/path+name, preIND/name, pre+path+name (EN: the second and fourth only);
  // "" when none exists. `pre` is LocalTool's root folder "Language".
  std::string GetLanguageSpr(const std::string& pre, const std::string& path, const std::string& name) const;
  // Texture variant: pre/IND/name (IND only), then pre/path+name; "" when none exists.
  std::string GetLanuageMaterial(const std::string& pre, const std::string& path, const std::string& name) const;

  // ---- the table format (tests, tools) ----
  // Splits comma-separated text into rows of cells. Empty lines add no row; an empty last cell before a
  // line end is dropped.
  static std::vector<std::vector<std::string>> ReadCsv(const std::string& text);
  // Builds the table from comma-separated text; none (with `error` set) when a header text repeats.
  static std::optional<LanguageConfig> ParseTable(const std::string& text, std::string* error = nullptr);

  void OnDestroy() override;

 private:
  // Hands the lookup and the language's number style to engine::Texts.
  void Publish();
  // The language the settings chose, set before the first scene (a slot of the game context).
  struct StartLanguage {
    ::Language language = ::Language::IND;
  };
  static ::Language& StartLanguage_() { return GameContext::Current().Get<StartLanguage>().language; }
  ::Language language_ = ::Language::IND;
  bool loadTried_ = false;
  std::vector<std::pair<const void*, std::function<void()>>> m_Callback;
};
