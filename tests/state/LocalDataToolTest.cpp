// LocalDataTool: the key encodings other features read back, and stored values that do not parse.
#include "state/LocalDataTool.h"

#include <thread>

#include "engine/store/PlayerPrefs.h"
#include "harness/LogCapture.h"
#include "state/StateFixture.h"

using engine::PlayerPrefs;

namespace {

class LocalDataToolTest : public statetest::StateFixture {};

// The type suffix belongs to the key, so the plain name stays free and one name can hold values of
// several types. Setting false stores the text "False" and does not remove the key, though both
// read as false.
TEST_F(LocalDataToolTest, BoolIsTextUnderBoolSuffix) {
  LocalDataTool::SetBool("flag", true);
  EXPECT_EQ(PlayerPrefs::GetString("flagBool"), "True");
  EXPECT_FALSE(PlayerPrefs::HasKey("flag"));
  EXPECT_TRUE(LocalDataTool::GetBool("flag"));
  LocalDataTool::SetBool("flag", false);
  EXPECT_EQ(PlayerPrefs::GetString("flagBool"), "False");
  EXPECT_FALSE(LocalDataTool::GetBool("flag"));
  EXPECT_FALSE(LocalDataTool::GetBool("never_written"));
}

// Outer whitespace is dropped and case is ignored, and what is left must be exactly "true".
// Everything else reads as false, including "1", so a switch stored as an integer cannot be read
// through GetBool.
TEST_F(LocalDataToolTest, BoolTextsFromOutside) {
  struct Case {
    const char* text;
    bool value;
  } cases[] = {
      {"True", true},    {"true", true},   {"TRUE", true},     {"  True \t", true}, {"\ntRuE\r\n", true},
      {"False", false},  {" FALSE ", false}, {"1", false},     {"0", false},        {"", false},
      {"yes", false},    {"Truex", false},  {"T rue", false},  {"True.", false},
  };
  for (const Case& c : cases) {
    // The adjacent literals join to "kBool", the key GetBool("k") reads. The text is written
    // directly because SetBool can only produce "True" or "False".
    PlayerPrefs::SetString("k" "Bool", c.text);
    EXPECT_EQ(LocalDataTool::GetBool("k"), c.value) << "text '" << c.text << "'";
  }
}

TEST_F(LocalDataToolTest, IntDefaultOnlyWhenAbsent) {
  EXPECT_EQ(LocalDataTool::GetInt("n", 7), 7);
  EXPECT_EQ(LocalDataTool::GetInt("n"), 0);
  LocalDataTool::SetInt("n", 0);
  EXPECT_EQ(LocalDataTool::GetInt("n", 7), 0);  // a stored 0 is a value, not "absent"
  LocalDataTool::SetInt("n", -12);
  EXPECT_EQ(LocalDataTool::GetInt("n", 7), -12);
}

// A value of another type is converted through its text, so the string "12" reads as 12 and the
// integer 5 as "5". When the text is no number, the caller's default is returned: 3 where it was
// passed, 0 where it was not.
TEST_F(LocalDataToolTest, ScalarsOfAnotherTypeReadByTheirTextOrAsDefaults) {
  PlayerPrefs::SetString("n", "12");
  PlayerPrefs::SetInt("s", 5);
  PlayerPrefs::SetString("f", "1.5");
  PlayerPrefs::SetString("bad", "twelve");
  EXPECT_EQ(LocalDataTool::GetInt("n", 3), 12);
  EXPECT_EQ(LocalDataTool::GetString("s"), "5");
  EXPECT_EQ(LocalDataTool::GetFloat("f"), 1.5f);
  EXPECT_EQ(LocalDataTool::GetInt("bad", 3), 3);
  EXPECT_EQ(LocalDataTool::GetFloat("bad"), 0.0f);
  EXPECT_EQ(PlayerPrefs::GetString("n"), "12");  // reading never rewrites
}

// An array is spread over several keys: the count under the name plus IntArray, and each element
// under that key plus its index. {7, 8, 9} gives aIntArray = 3 and aIntArray0 to aIntArray2.
TEST_F(LocalDataToolTest, IntArrayKeysCountLastAndShrinking) {
  LocalDataTool::SetIntArray("a", {7, 8, 9});
  EXPECT_EQ(PlayerPrefs::GetInt("aIntArray"), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("aIntArray0"), 7);
  EXPECT_EQ(PlayerPrefs::GetInt("aIntArray2"), 9);
  EXPECT_EQ(LocalDataTool::GetIntArray("a"), (std::vector<int32_t>{7, 8, 9}));

  LocalDataTool::SetIntArray("a", {1});
  EXPECT_EQ(LocalDataTool::GetIntArray("a"), (std::vector<int32_t>{1}));
  EXPECT_EQ(PlayerPrefs::GetInt("aIntArray2"), 9);  // left behind, never read: the count governs

  LocalDataTool::SetIntArray("a", {});
  EXPECT_TRUE(LocalDataTool::GetIntArray("a").empty());
  EXPECT_TRUE(LocalDataTool::GetIntArray("missing").empty());
}

// Integer arrays without elements read as empty, but float and string arrays read as a single
// default element. For those two types a caller cannot tell an array saved empty from one never
// saved, nor from one saved as {0} or {""}.
TEST_F(LocalDataToolTest, ArrayDefaultsAndMissingElements) {
  EXPECT_EQ(LocalDataTool::GetFloatArray("x"), (std::vector<float>{0.0f}));
  EXPECT_EQ(LocalDataTool::GetStringArray("x"), (std::vector<std::string>{""}));
  LocalDataTool::SetFloatArray("x", {});
  LocalDataTool::SetStringArray("x", {});
  EXPECT_EQ(LocalDataTool::GetFloatArray("x"), (std::vector<float>{0.0f}));
  EXPECT_EQ(LocalDataTool::GetStringArray("x"), (std::vector<std::string>{""}));

  LocalDataTool::SetFloatArray("x", {1.5f, -2.25f});
  // The empty string in the middle is a stored element and must not be taken for a missing one.
  LocalDataTool::SetStringArray("x", {"a", "", "c"});
  EXPECT_EQ(LocalDataTool::GetFloatArray("x"), (std::vector<float>{1.5f, -2.25f}));
  EXPECT_EQ(LocalDataTool::GetStringArray("x"), (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(PlayerPrefs::GetString("xStringArray2"), "c");

  // A count whose elements went missing reads them as defaults.
  PlayerPrefs::SetInt("yIntArray", 2);
  // Element 0 was never written, so it reads as 0 and the result is {0, 4}. The last element is
  // present here; in the test on counts past the stored elements it is missing, and there the
  // whole array falls back to its default.
  PlayerPrefs::SetInt("yIntArray1", 4);
  EXPECT_EQ(LocalDataTool::GetIntArray("y"), (std::vector<int32_t>{0, 4}));
}

// A count that is text or negative is treated as zero, so each type returns its own result for "no
// elements": empty for integers, one 0 for floats.
TEST_F(LocalDataToolTest, DamagedCountsReadAsNoElements) {
  PlayerPrefs::SetString("aIntArray", "three");  // not an integer
  PlayerPrefs::SetInt("bIntArray", -4);
  PlayerPrefs::SetInt("cFloatArray", -1);
  PlayerPrefs::SetInt("other", 42);
  EXPECT_TRUE(LocalDataTool::GetIntArray("a").empty());
  EXPECT_TRUE(LocalDataTool::GetIntArray("b").empty());
  EXPECT_EQ(LocalDataTool::GetFloatArray("c"), (std::vector<float>{0.0f}));
  EXPECT_EQ(PlayerPrefs::GetInt("other"), 42);
}

TEST_F(LocalDataToolTest, ACountPastTheStoredElementsReadsAsTheDefaultWithOneLine) {
  // The capture must exist before the first damaged read, because the message for each array
  // appears only once.
  engine::test::LogCapture log;
  PlayerPrefs::SetInt("BossResIndexAarryIntArray0", 3);
  PlayerPrefs::SetInt("BossResIndexAarryIntArray1", 5);
  // Believing this count would mean building two billion 32-bit values, about 8 GB. The read has
  // to notice the missing elements before it sizes its result.
  PlayerPrefs::SetInt("BossResIndexAarryIntArray", 2000000000);
  PlayerPrefs::SetInt("zFloatArray", 5000000);
  PlayerPrefs::SetInt("zStringArray", 3);
  PlayerPrefs::SetString("zStringArray0", "a");
  // Three rounds over three damaged arrays make nine reads. The three log lines expected below
  // show that the message is limited per array and not per read.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(LocalDataTool::GetIntArray("BossResIndexAarry").empty());
    EXPECT_EQ(LocalDataTool::GetFloatArray("z"), (std::vector<float>{0.0f}));
    EXPECT_EQ(LocalDataTool::GetStringArray("z"), (std::vector<std::string>{""}));
  }
  int lines = 0;
  for (auto& l : log.lines) lines += l.find("not all are stored") != std::string::npos;
  EXPECT_EQ(lines, 3) << "one line per damaged array";
  // The rewrite replaces the count as well as the elements, so count and stored keys agree again.
  LocalDataTool::SetIntArray("BossResIndexAarry", {4, 2, 6});
  EXPECT_EQ(LocalDataTool::GetIntArray("BossResIndexAarry"), (std::vector<int32_t>{4, 2, 6})) << "a rewrite repairs it";
}

// Each component has its own float key made of name, type and axis letter. That is why the same
// name "p" can hold a Vec2, a Vec3 and a Quat at once without one overwriting another.
TEST_F(LocalDataToolTest, VectorsAndQuaternionPerComponent) {
  EXPECT_EQ(LocalDataTool::GetVector2("p"), (engine::Vec2{0, 0}));
  EXPECT_EQ(LocalDataTool::GetVector3("p"), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(LocalDataTool::GetQuaternion("p"), (engine::Quat{0, 0, 0, 0}));  // all zero, not identity

  LocalDataTool::SetVector2("p", {1.5f, -2});
  LocalDataTool::SetVector3("p", {3, 4, 5});
  LocalDataTool::SetQuaternion("p", {0.1f, 0.2f, 0.3f, 0.9f});
  EXPECT_EQ(PlayerPrefs::GetFloat("pVector2Y"), -2.0f);
  EXPECT_EQ(PlayerPrefs::GetFloat("pVector3Z"), 5.0f);
  EXPECT_EQ(PlayerPrefs::GetFloat("pQuaternionW"), 0.9f);
  EXPECT_EQ(LocalDataTool::GetVector2("p"), (engine::Vec2{1.5f, -2}));
  EXPECT_EQ(LocalDataTool::GetVector3("p"), (engine::Vec3{3, 4, 5}));
  EXPECT_EQ(LocalDataTool::GetQuaternion("p"), (engine::Quat{0.1f, 0.2f, 0.3f, 0.9f}));
}

// Reads must work off the main thread while the main thread writes to the same store. The writes
// go to another key, so the expected values stay fixed and only the sharing of the store is put to
// the test.
TEST_F(LocalDataToolTest, ReadsFromAWorkerThread) {
  LocalDataTool::SetInt("n", 9);
  LocalDataTool::SetBool("b", true);
  LocalDataTool::SetIntArray("a", {4, 5});
  int n = 0;
  bool b = false;
  std::vector<int32_t> a;
  std::thread worker([&] {
    for (int i = 0; i < 1000; ++i) {
      // The default of -1 differs from the stored 9, so a last read that misses the key shows up
      // in the result.
      n = LocalDataTool::GetInt("n", -1);
      b = LocalDataTool::GetBool("b");
      a = LocalDataTool::GetIntArray("a");
    }
  });
  for (int i = 0; i < 1000; ++i) LocalDataTool::SetInt("other", i);  // the main thread keeps writing
  // The worker writes n, b and a through references, so they may be read only after the join.
  // Reading them earlier would be a data race.
  worker.join();
  EXPECT_EQ(n, 9);
  EXPECT_TRUE(b);
  EXPECT_EQ(a, (std::vector<int32_t>{4, 5}));
}

}  // namespace
