// The text table: reading comma-separated text, the header by exact name, lookups and their fallbacks,
// the currency prefix, language change handlers, sprite variants, and the shipped table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "harness/Harness.h"
#include "ui/LanguageManager.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// One input with the rows expected from it. The name also becomes the suffix of the generated
// test, so it must be unique and use only letters, digits and underscores.
struct CsvCase {
  const char* name;
  std::string text;
  Rows rows;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of a
// dump of the struct's bytes.
void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

class LanguageCsv : public ::testing::TestWithParam<CsvCase> {};

TEST_P(LanguageCsv, SplitsRowsAndCells) {
  EXPECT_EQ(LanguageManager::ReadCsv(GetParam().text), GetParam().rows);
}

// The escapes hold only inside quotes: there a doubled quote or a backslash and quote give one
// quote, and a backslash with n gives a line break. Elsewhere, and before other letters, the
// backslash stays as text. An empty cell counts only when something follows it: "a,,c" has three
// cells but "a,b," has two. Blank lines give no row.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageCsv,
    ::testing::Values(
        CsvCase{"plain", "KEY,EN,IND\na,b,c\n", {{"KEY", "EN", "IND"}, {"a", "b", "c"}}},
        CsvCase{"crlf_and_blank_lines", "a,b\r\n\r\n\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        CsvCase{"no_final_line_break", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        CsvCase{"empty_middle_cell_kept", "a,,c\n", {{"a", "", "c"}}},
        CsvCase{"empty_last_cell_dropped", "a,b,\n", {{"a", "b"}}},
        CsvCase{"quoted_comma", "k,\"x, y\",z\n", {{"k", "x, y", "z"}}},
        CsvCase{"doubled_quote", "k,\"say \"\"hi\"\"\"\n", {{"k", "say \"hi\""}}},
        CsvCase{"backslash_quote", "k,\"a\\\"b\"\n", {{"k", "a\"b"}}},
        CsvCase{"backslash_n_is_line_break", "k,\"one\\ntwo\"\n", {{"k", "one\ntwo"}}},
        CsvCase{"line_break_inside_quotes", "k,\"one\ntwo\",z\n", {{"k", "one\ntwo", "z"}}},
        CsvCase{"everything_in_one_cell", "k,\"a, \"\"b\"\"\\nc\",d\n", {{"k", "a, \"b\"\nc", "d"}}},
        CsvCase{"empty_quoted_cell", "a,\"\",c\n", {{"a", "", "c"}}},
        CsvCase{"backslash_outside_quotes_is_text", "a\\nb,c\n", {{"a\\nb", "c"}}},
        CsvCase{"other_backslash_in_quotes_is_text", "\"a\\tb\"\n", {{"a\\tb"}}},
        CsvCase{"empty_text", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Looks `key` up in a manager holding the table `csv`, in `lang`.
std::string Lookup(const std::string& csv, const std::string& key, Language lang = Language::IND) {
  // A new harness for each lookup keeps tables and languages from leaking between calls in the
  // same test.
  engine::test::Harness h;
  LanguageManager* lm = LanguageManager::Instance();
  // The table is put in directly, past the file loading, so the answer depends on the given text
  // alone.
  lm->m_LanguageData = LanguageManager::ParseTable(csv);
  // Indonesian is not set here, so these lookups also rely on it being the language a fresh
  // manager starts in.
  if (lang != Language::IND) lm->SetLanguage(lang);
  return lm->GetTextWithKey(key);
}

TEST(LanguageManagerTable, IndonesianCellOfTheMatchingRow) {
  const std::string csv = "KEY,EN,IND\nstring_play,Play,Main\nstring_watch,Watch video,Tonton video\n";
  EXPECT_EQ(Lookup(csv, "string_watch"), "Tonton video");
  EXPECT_EQ(Lookup(csv, "string_watch", Language::EN), "Watch video");
}

TEST(LanguageManagerTable, ColumnsFoundByNameInAnyOrderOthersIgnored) {
  const std::string csv = "IND,Note,KEY,EN\nMain,for the play button,string_play,Play\n";
  EXPECT_EQ(Lookup(csv, "string_play"), "Main");
  EXPECT_EQ(Lookup(csv, "string_play", Language::EN), "Play");
}

TEST(LanguageManagerTable, EmptyOrMissingTextGivesTheKeyNotTheOtherLanguage) {
  // The row only_en ends in a comma, whose empty last cell is dropped, and short_row stops after
  // its English cell. Both end up without Indonesian text, and the lookup answers with the key
  // instead of borrowing the English.
  const std::string csv = "KEY,EN,IND\nonly_en,English only,\nshort_row,Short\nboth,Both,Dua\n";
  EXPECT_EQ(Lookup(csv, "only_en"), "only_en");
  EXPECT_EQ(Lookup(csv, "short_row"), "short_row");
  EXPECT_EQ(Lookup(csv, "short_row", Language::EN), "Short");
  EXPECT_EQ(Lookup(csv, "absent_key"), "absent_key");
}

TEST(LanguageManagerTable, FirstOfTwoRowsWithTheSameKeyWins) {
  EXPECT_EQ(Lookup("KEY,EN,IND\ndup,First,Pertama\ndup,Second,Kedua\n", "dup"), "Pertama");
}

TEST(LanguageManagerTable, QuotedCellKeepsCommaQuoteAndLineBreak) {
  // The cell passes through two layers of escaping: the C++ literal leaves a backslash and an n in
  // the table text, and the reader turns those into a real line break because the cell is quoted.
  EXPECT_EQ(Lookup("KEY,EN,IND\nk,x,\"Halo, \"\"kamu\"\"\\nlagi\"\n", "k"), "Halo, \"kamu\"\nlagi");
}

TEST(LanguageManagerTable, HeaderMatchedExactlySoALowerCaseKeyColumnFindsNothing) {
  auto cfg = LanguageManager::ParseTable("key,EN,IND\nstring_watch,Watch video,Tonton video\n");
  ASSERT_TRUE(cfg);
  // Asserted, not expected, because the next lines index the first item.
  ASSERT_EQ(cfg->items.size(), 1u);
  // The row is still read and its other columns are filled. Only KEY stays empty, so no lookup can
  // match the row, and the last check gets its own key back.
  EXPECT_EQ(cfg->items[0].KEY, "");
  EXPECT_EQ(cfg->items[0].IND, "Tonton video");
  EXPECT_EQ(Lookup("key,EN,IND\nstring_watch,Watch video,Tonton video\n", "string_watch"), "string_watch");
}

TEST(LanguageManagerTable, MissingColumnLeavesThatTextEmpty) {
  auto cfg = LanguageManager::ParseTable("KEY,EN\nstring_play,Play\n");
  ASSERT_TRUE(cfg);
  ASSERT_EQ(cfg->items.size(), 1u);
  EXPECT_EQ(cfg->items[0].EN, "Play");
  // A column absent from the header is not an error: the table parses, the field is empty, and the
  // lookup falls back to the key as it does for an empty cell.
  EXPECT_EQ(cfg->items[0].IND, "");
  EXPECT_EQ(Lookup("KEY,EN\nstring_play,Play\n", "string_play"), "string_play");
}

TEST(LanguageManagerTable, RepeatedHeaderMakesTheTableUnreadable) {
  std::string error;
  // A repeated column makes parsing return nothing, and the message names the column so that
  // whoever edits the table can find it.
  EXPECT_FALSE(LanguageManager::ParseTable("KEY,EN,EN,IND\na,b,c,d\n", &error));
  EXPECT_NE(error.find("EN"), std::string::npos);
}

TEST(LanguageManagerTable, NoTableLoadedEveryLookupIsItsKey) {
  engine::test::Harness h;
  LanguageManager* lm = LanguageManager::Instance();
  EXPECT_FALSE(lm->m_LanguageData);
  EXPECT_EQ(lm->GetTextWithKey("string_watch"), "string_watch");
}

TEST(LanguageManagerTable, MissingFileLogsOnceAndLeavesTheTableUnloaded) {
  engine::test::Harness h;
  std::vector<std::string> lines;
  engine::Log::EnableStderr(false);
  // The sink holds a reference to the local list, so it has to be removed before this test
  // returns.
  engine::Log::SetSink([&](engine::LogLevel, const std::string& l) { lines.push_back(l); });
  const std::string root = engine::Content::Root();
  // Points the content root at a folder that does not exist, which makes the load in Setup fail.
  engine::Content::SetRoot(root + "/no-such-content");
  LanguageManager* lm = LanguageManager::Instance();
  lm->Setup();
  lm->LoadLocalConfig();
  engine::Content::SetRoot(root);
  lm->LoadLocalConfig();  // loaded once per process: no retry even though the file is back
  engine::Log::SetSink(nullptr);
  engine::Log::EnableStderr(true);
  EXPECT_FALSE(lm->m_LanguageData);
  // Three loads are asked for: by Setup, by the direct call, and once more with the root restored.
  // Only the first may try and log, so exactly one line names the table.
  int failures = 0;
  for (auto& l : lines) failures += l.find("LocalLanguage") != std::string::npos;
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(lm->GetTextWithKey("string_watch"), "string_watch");
}

TEST(LanguageManagerLanguage, SetupChoosesIndonesianAndItsEmptyMoneyPrefix) {
  engine::test::Harness h;
  LanguageManager* lm = LanguageManager::Instance();
  lm->SetLanguage(Language::EN);
  EXPECT_EQ(LanguageManager::GetHB(), "");  // no "$" beside rupiah tiers
  EXPECT_EQ(lm->GetLanguage(), "EN");
  lm->Setup();
  EXPECT_EQ(lm->Language(), Language::IND);
  EXPECT_EQ(lm->GetLanguage(), "IND");
  EXPECT_EQ(LanguageManager::GetHB(), "");
}

TEST(LanguageManagerLanguage, ChangeCallsEveryHandlerUntilUnregistered) {
  engine::test::Harness h;
  LanguageManager* lm = LanguageManager::Instance();
  int a = 0, b = 0;
  // Only the addresses of these two serve, as the identity under which a handler is registered and
  // later removed. Their values are not used.
  int ra = 0, rb = 0;
  lm->Register(&ra, [&] { ++a; });
  lm->Register(&rb, [&] { ++b; });
  lm->SetLanguage(Language::EN);
  lm->Unregister(&ra);
  lm->SetLanguage(Language::IND);
  // The first handler hears the change to English and is then removed. The second also hears the
  // change back, hence one call against two.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST(LanguageManagerLanguage, HandlerMayUnregisterItselfWhileCalled) {
  engine::test::Harness h;
  LanguageManager* lm = LanguageManager::Instance();
  int self = 0, other = 0, calls = 0;
  lm->Register(&self, [&] {
    ++calls;
    // The handler list is changed while it is being walked. The manager has to cope with that
    // without skipping or repeating the handlers that remain.
    lm->Unregister(&self);
  });
  lm->Register(&other, [&] { ++calls; });
  lm->UpdateSprAndText();
  lm->UpdateSprAndText();
  // The first round calls both handlers and the second only the one still registered, which makes
  // three. A skipped neighbour in the first round would give two.
  EXPECT_EQ(calls, 3);
}

// Sprite variants are looked up as art files; a temporary content root holds a few.
class LanguageVariants : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is process-wide, so the real one is saved here for TearDown to put back.
    root_ = engine::Content::Root();
    dir_ = ::testing::TempDir() + "lang-variants";
    // Files left from an earlier run could satisfy a candidate that is meant to be missing.
    std::filesystem::remove_all(dir_);
    // Each name tests one step of the search: btn_play is in the language folder and the sub-path,
    // logo only in the sub-path, and badge only in the joined-name folders.
    for (const char* f : {"art/Language/IND/btn_play.svg", "art/Language/menu/btn_play.svg", "art/Language/menu/logo.svg",
                          "art/LanguageIND/badge.svg", "art/Languagemenu/badge.svg"}) {
      std::filesystem::path p = dir_ + "/" + f;
      // An output stream does not create missing folders, so they are made first.
      std::filesystem::create_directories(p.parent_path());
      std::ofstream(p) << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
    }
    engine::Content::SetRoot(dir_);
  }
  void TearDown() override {
    // The root goes back before the folder is deleted, so it never points at a folder that is
    // gone.
    engine::Content::SetRoot(root_);
    std::filesystem::remove_all(dir_);
  }
  std::string root_, dir_;
};

TEST_F(LanguageVariants, CandidatesInOrderPerLanguage) {
  engine::test::Harness h;
  LanguageManager* lm = LanguageManager::Instance();
  // Indonesian: the language folder first, then the sub-path, then the joined-name folders.
  EXPECT_EQ(lm->GetLanguageSpr("Language", "menu/", "btn_play"), "Language/IND/btn_play");
  // There is no logo in the language folder, so the search moves on to the sub-path.
  EXPECT_EQ(lm->GetLanguageSpr("Language", "menu/", "logo"), "Language/menu/logo");
  // The joined name is the folder followed directly by the language, "Language" and "IND", with no
  // slash between them.
  EXPECT_EQ(lm->GetLanguageSpr("Language", "menu/", "badge"), "LanguageIND/badge");
  // An empty result means that no candidate exists. The caller has to test for it before using the
  // name.
  EXPECT_EQ(lm->GetLanguageSpr("Language", "menu/", "nothing"), "");
  // English skips the language-named candidates.
  lm->SetLanguage(Language::EN);
  EXPECT_EQ(lm->GetLanguageSpr("Language", "menu/", "btn_play"), "Language/menu/btn_play");
  // In English the sub-path is joined straight onto the folder name: "Language" and "menu/" give
  // "Languagemenu/badge".
  EXPECT_EQ(lm->GetLanguageSpr("Language", "menu/", "badge"), "Languagemenu/badge");
  EXPECT_EQ(lm->GetLanuageMaterial("Language", "menu/", "btn_play"), "Language/menu/btn_play");
  lm->SetLanguage(Language::IND);
  EXPECT_EQ(lm->GetLanuageMaterial("Language", "menu/", "btn_play"), "Language/IND/btn_play");
  // The sprite lookup finds badge in a joined-name folder, but the material lookup does not try
  // those, so the same arguments give nothing.
  EXPECT_EQ(lm->GetLanuageMaterial("Language", "menu/", "badge"), "");
}

// The shipped table: readable, every key the code names present in both languages, keys unique.
TEST(LanguageManagerShipped, TableHasTheCodeKeysInBothLanguages) {
  engine::test::Harness h;
  LanguageManager* lm = LanguageManager::Instance();
  lm->Setup();
  // Asserted because the loop below dereferences the table.
  ASSERT_TRUE(lm->m_LanguageData) << "content/CSV/Language.csv did not load";
  std::set<std::string> seen;
  for (const auto& item : lm->m_LanguageData->items) {
    EXPECT_FALSE(item.KEY.empty());
    // The first row with a key wins at lookup, so a repeated row would be ignored without any
    // sign. The set's insert reports the repeat here.
    EXPECT_TRUE(seen.insert(item.KEY).second) << "key repeated: " << item.KEY;
    EXPECT_FALSE(item.EN.empty()) << item.KEY << " has no English text";
    EXPECT_FALSE(item.IND.empty()) << item.KEY << " has no Indonesian text";
  }
  // A lookup that fails returns its own key, so a result different from the key is what shows that
  // the text exists.
  for (const char* key : {"string_watch", "string_getd", "string_getc", "string_getdollar", "string_getcoin"})
    EXPECT_NE(lm->GetTextWithKey(key), key) << key;
  // The two amount formats carry their one placeholder in both languages.
  for (const char* key : {"string_getd", "string_getc"}) {
    EXPECT_NE(lm->GetTextWithKey(key).find("{0}"), std::string::npos) << key;
    lm->SetLanguage(Language::EN);
    EXPECT_NE(lm->GetTextWithKey(key).find("{0}"), std::string::npos) << key;
    // Back to Indonesian, so that the next key is also checked first in that language and then in
    // English.
    lm->SetLanguage(Language::IND);
  }
}

// Every key a scene or template asks for through a LocalTool is in the shipped table: a missing one would
// show its raw key on screen.
void CollectKeys(const nlohmann::json& node, const std::string& file, std::vector<std::pair<std::string, std::string>>& out) {
  // Walks the whole JSON tree depth first and adds a pair of file and key for each LocalTool that
  // has a key. Numbers, strings and other plain values match neither branch and end the recursion.
  if (node.is_object()) {
    const auto type = node.find("type");
    // The order of the tests matters: on a const object, operator[] must not be used for a missing
    // member, and get as a string throws on another type. Empty keys are skipped because they ask
    // for no text.
    if (type != node.end() && *type == "LocalTool" && node.contains("text_key") && node["text_key"].is_string() &&
        !node["text_key"].get<std::string>().empty())
      out.emplace_back(file, node["text_key"].get<std::string>());
    // Goes into every member whatever its name, so tools on nested children are found without
    // knowing how a scene is laid out.
    for (auto& [k, v] : node.items()) CollectKeys(v, file, out);
  } else if (node.is_array()) {
    for (auto& v : node) CollectKeys(v, file, out);
  }
}

TEST(LanguageManagerShipped, EveryKeyTheContentAsksForIsInTheTable) {
  engine::test::Harness h;
  LanguageManager* lm = LanguageManager::Instance();
  lm->Setup();
  ASSERT_TRUE(lm->m_LanguageData);
  std::set<std::string> keys;
  for (const auto& item : lm->m_LanguageData->items) keys.insert(item.KEY);
  std::vector<std::pair<std::string, std::string>> asked;
  for (const char* dir : {"scenes", "templates"}) {
    const std::filesystem::path d = std::filesystem::path(engine::Content::Root()) / dir;
    // The directory iterator throws on a missing folder, so an absent one is skipped.
    if (!std::filesystem::exists(d)) continue;
    for (auto& e : std::filesystem::directory_iterator(d)) {
      if (e.path().extension() != ".json") continue;
      // Exceptions are turned off: text that does not parse gives a discarded value, which is
      // neither object nor array and so adds no keys.
      CollectKeys(nlohmann::json::parse(std::ifstream(e.path()), nullptr, false), e.path().filename().string(), asked);
    }
  }
  // Without this the loop below would pass on an empty list, for example after the component's
  // name or the folders had changed.
  EXPECT_FALSE(asked.empty()) << "no LocalTool found in the content";
  for (const auto& [file, key] : asked) EXPECT_TRUE(keys.count(key)) << file << " asks for \"" << key << "\"";
}

}  // namespace

// The `language` setting: "IND" (the default) or "EN" picks the column every lookup answers from; any
// other value is refused and leaves the language as it was.
TEST(LanguageManagerShipped, TheStartLanguageChoosesTheColumn) {
  // One value of the setting, whether it is accepted, and the label that shows which language is
  // then in force.
  struct Case {
    const char* setting;
    bool accepted;
    const char* loading;  // the loading screen's label in the language that results
  };
  // The order is part of the test, because a refused value keeps the language of the round before.
  // So "fr" after "EN" still gives English, while "en" and the empty string after "IND" give
  // Indonesian. The "en" row also shows that case matters.
  const Case cases[] = {{"EN", true, "Loading..."}, {"fr", false, "Loading..."}, {"IND", true, "Memuat..."},
                        {"en", false, "Memuat..."}, {"", false, "Memuat..."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    engine::test::Harness h;
    // Set before Setup, which applies the start language. The choice outlives the harness of one
    // round, and the refused rows depend on that.
    EXPECT_EQ(LanguageManager::SetStartLanguage(c.setting), c.accepted);
    LanguageManager* lm = LanguageManager::Instance();
    lm->Setup();
    EXPECT_EQ(lm->GetTextWithKey("string_loading"), c.loading);
    // The fallback text must not appear: getting the real sentence shows that the key is in the
    // table for both languages.
    EXPECT_EQ(LanguageManager::TextOr("string_exit_tap", "fallback"),
              std::string(c.loading) == "Memuat..." ? "Ketuk lagi untuk keluar game" : "Tap again to leave the game");
  }
  // The setting lasts for the whole process, so the default is put back for the tests that run
  // afterwards.
  LanguageManager::SetStartLanguage("IND");
}
