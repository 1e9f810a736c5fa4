// The shell's panels in the game's own home scene: the settings switches start from the stored
// settings and write through at once; the legal links and the support mail open through the platform's
// URL opener, the mail link encoded so the device name cannot add or cut fields; the rating rule, the
// two answers and the rating hook; the debug panel's absence without IsDebug and its operations with it;
// and the e-mail check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/record/Recording.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "platform/UrlOpener.h"
#include "shell/DebugController.h"
#include "shell/EmailUI.h"
#include "shell/EvaluationDialog.h"
#include "shell/SettingUI.h"
#include "state/GameHooks.h"
#include "shell/ShellTestKit.h"
#include "shell/SupportMail.h"
#include "state/GameConst.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"
#include "ui/Toast.h"
#include "ui/UIPanelManager.h"
#include "engine/scene/UIText.h"

using namespace shelltest;

namespace {
// One day in seconds, the unit of the Unix times passed to the rating rule.
constexpr int64_t kDay = 86400;

// Runs the panels inside the real home scene. Tests store settings or flags, load the scene, press
// buttons by their object path, and then check stored state, toasts, the recorded links and the
// event log.
class ShellPanelsTest : public ShellWorld {
 protected:
  // The recording opener keeps links in a list instead of handing them to the system. The settings
  // supply the addresses that the link tests compare with.
  ShellPanelsTest() {
    UrlOpener::Install(opener);
    engine::Settings::Set({{"tosUrl", "https://vostrel.example/terms"},
                           {"policyUrl", "https://vostrel.example/privacy"},
                           {"emailUrl", "help@vostrel.example"}});
  }
  // Opener, settings and IsDebug are process-wide. Undoing them here rather than in the test
  // bodies also covers a test that an ASSERT ends early.
  ~ShellPanelsTest() override {
    UrlOpener::Install(nullptr);
    engine::Settings::Clear();
    GameConst::IsDebug = false;
  }
  void LoadHome() {
    std::string error;
    ASSERT_TRUE(h.world->LoadSceneNow("HomeScene", &error)) << error;
    h.Step(2);
  }
  engine::GameObject* Find(const std::string& p) { return h.world->FindPath(p); }
  // Fires the button directly, without pointer input. An ASSERT ends just this helper, so after a
  // missing path the test continues and its later checks fail too.
  void Click(const std::string& path) {
    engine::GameObject* go = Find(path);
    ASSERT_NE(go, nullptr) << path;
    go->GetComponent<engine::Button>()->Click();
  }
  // The row is an object name on the settings screen: "Sound", "Music" or "Vibration".
  engine::Toggle* ToggleAt(const char* row) {
    return Find(std::string("Shell/ShellPanels/SettingUI/SettingScreen/") + row + "/Toggle")->GetComponent<engine::Toggle>();
  }
  // Sets the field's text; the value takes effect when the test clicks the matching button.
  void Type(const char* field, const std::string& text) {
    Find(std::string("Shell/ShellPanels/DebugController/Bg/") + field + "/Input")->GetComponent<engine::InputField>()->SetText(text);
  }
  // Initialized before the constructor body runs, so Install receives a live object, and the test
  // keeps its own handle to read the links.
  std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
  EventLog events;
};

TEST_F(ShellPanelsTest, TheSettingsButtonOpensTheScreenWithTheStoredSwitchesAndChangesWriteThrough) {
  GameManager::SetSound(true);
  GameManager::SetMusic(false);
  GameManager::SetVibration(true);
  LoadHome();
  Click("Canvas/MainMenu/BaseScreen/btn_settings");
  h.Step(2);
  ASSERT_TRUE(Find("Shell/ShellPanels/SettingUI")->activeSelf());
  EXPECT_TRUE(ToggleAt("Sound")->isOn());
  EXPECT_FALSE(ToggleAt("Music")->isOn());
  EXPECT_TRUE(ToggleAt("Vibration")->isOn());
  // Restoring the switches wrote nothing back.
  EXPECT_FALSE(GameManager::Music());
  ToggleAt("Sound")->SetIsOn(false);
  ToggleAt("Music")->SetIsOn(true);
  EXPECT_FALSE(GameManager::Sound());
  EXPECT_TRUE(GameManager::Music());
  // Closing slides it out on unscaled time, also while the game is paused.
  engine::Time::setTimeScale(0);
  Click("Shell/ShellPanels/SettingUI/SettingScreen/btn_close");
  h.Step(30);
  EXPECT_FALSE(Find("Shell/ShellPanels/SettingUI")->activeSelf());
}

TEST_F(ShellPanelsTest, TheLegalLinksAndTheSupportMailOpenWithTheUrlOpener) {
  LoadHome();
  Click("Canvas/MainMenu/BaseScreen/btn_settings");
  h.Step(2);
  Click("Shell/ShellPanels/SettingUI/SettingScreen/btn_service");
  Click("Shell/ShellPanels/SettingUI/SettingScreen/btn_safe");
  Click("Shell/ShellPanels/SettingUI/SettingScreen/btn_contact");
  ASSERT_EQ(opener->opened.size(), 3u);
  EXPECT_EQ(opener->opened[0], "https://vostrel.example/terms");
  EXPECT_EQ(opener->opened[1], "https://vostrel.example/privacy");
  EXPECT_EQ(opener->opened[2].rfind("mailto:help@vostrel.example?subject=Hello%20Vostrel&body=Device%3A", 0), 0u)
      << opener->opened[2];
}

// Without the studio's settings the shipped addresses open; a link the settings leave empty says so on
// screen instead of doing nothing.
TEST_F(ShellPanelsTest, TheShippedLinksOpenAndAnEmptyOneShowsAToast) {
  engine::Settings::Clear();
  LoadHome();
  Click("Canvas/MainMenu/BaseScreen/btn_settings");
  h.Step(2);
  Click("Shell/ShellPanels/SettingUI/SettingScreen/btn_service");
  Click("Shell/ShellPanels/SettingUI/SettingScreen/btn_safe");
  Click("Shell/ShellPanels/SettingUI/SettingScreen/btn_contact");
  ASSERT_EQ(opener->opened.size(), 3u);
  EXPECT_EQ(opener->opened[0], GameConst::kDefaultTosUrl);
  EXPECT_EQ(opener->opened[1], GameConst::kDefaultPolicyUrl);
  EXPECT_EQ(opener->opened[2].rfind(std::string("mailto:") + GameConst::kDefaultEmail + "?", 0), 0u) << opener->opened[2];
  for (const char* url : {GameConst::kDefaultTosUrl, GameConst::kDefaultPolicyUrl}) EXPECT_TRUE(UrlOpener::Acceptable(url)) << url;

  struct Unset {
    const char* setting;
    const char* button;
  };
  for (const Unset u : {Unset{"tosUrl", "btn_service"}, Unset{"policyUrl", "btn_safe"}, Unset{"emailUrl", "btn_contact"}}) {
    SCOPED_TRACE(u.setting);
    engine::Settings::Set({{u.setting, ""}});
    h.StepSeconds(3.0);  // the last toast is gone
    Toast* toast = Find("Shell/Toast")->GetComponent<Toast>();
    ASSERT_FALSE(toast->isShowing);
    Click(std::string("Shell/ShellPanels/SettingUI/SettingScreen/") + u.button);
    h.Step(2);
    EXPECT_EQ(opener->opened.size(), 3u);  // nothing opened
    EXPECT_TRUE(toast->isShowing);
    EXPECT_EQ(toast->messageTransform->gameObject()->GetComponent<engine::UIText>()->text, "Tautan ini belum tersedia");
  }
}

// The device name carries the characters that separate parts of a link. Each must arrive
// percent-encoded: & as %26, ? as %3F, # as %23 and = as %3D. Line breaks in the body become
// %0D%0A.
TEST_F(ShellPanelsTest, TheMailLinkKeepsADeviceNameWithLinkCharactersInsideTheBody) {
  const std::string body = SupportMail::Body("Tab&Co ?#=1", "Linux 6 (x=y)", "123-456");
  const std::string link = SupportMail::Link("help@vostrel.example", "Hello Vostrel", body);
  // One "?" and exactly one "&" remain: the subject and the body fields, nothing added or cut.
  EXPECT_EQ(std::count(link.begin(), link.end(), '?'), 1);
  EXPECT_EQ(std::count(link.begin(), link.end(), '&'), 1);
  EXPECT_EQ(std::count(link.begin(), link.end(), '#'), 0);
  EXPECT_EQ(link,
            "mailto:help@vostrel.example?subject=Hello%20Vostrel&body=Device%3ATab%26Co%20%3F%23%3D1%0D%0ASystem%3A"
            "Linux%206%20%28x%3Dy%29%0D%0AID%3A123-456");
  // The encoded link must also pass the opener's own check, or it would not be opened.
  EXPECT_TRUE(UrlOpener::Acceptable(link));
}

// The score is the stored answer: 0 for none, -1 for a decline, 1 to 5 for stars.
struct ScoreCase {
  const char* what;
  int score;
  int64_t answeredDaysAgo;  // in UTC+8 calendar days
  bool ask;
};
class RatingRule : public ::testing::TestWithParam<ScoreCase> {};
// The rule takes both times as arguments, so it needs neither a scene nor a clock. Subtracting
// whole days keeps the time of day at 09:00, so the calendar distance equals answeredDaysAgo.
TEST_P(RatingRule, AsksByTheStoredAnswerAndTheCalendarDaysSinceIt) {
  const ScoreCase& c = GetParam();
  const int64_t now = 1767225600 + 10 * kDay + 3600;  // 09:00 UTC+8
  EXPECT_EQ(EvaluationDialog::ShouldUserScore(c.score, now - c.answeredDaysAgo * kDay, now), c.ask) << c.what;
}
// A decline holds for the rest of its day, while three stars still hold on the next day and lapse
// on the second. Five stars hold even after 100 days, and a negative value other than -1 counts as
// no answer.
INSTANTIATE_TEST_SUITE_P(Answers, RatingRule,
                         ::testing::Values(ScoreCase{"never answered", 0, 0, true},
                                           ScoreCase{"odd negative value", -3, 0, true},
                                           ScoreCase{"five stars, long ago", 5, 100, false},
                                           ScoreCase{"declined today", -1, 0, false},
                                           ScoreCase{"declined yesterday", -1, 1, true},
                                           ScoreCase{"three stars yesterday", 3, 1, false},
                                           ScoreCase{"three stars two days ago", 3, 2, true},
                                           ScoreCase{"one star two days ago", 1, 2, true}));

TEST_F(ShellPanelsTest, ADeclineYesterdayInUtcPlus8IsAskedAgainToday) {
  // 23:30 UTC+8 yesterday and 00:30 UTC+8 today are one hour apart but two calendar days.
  const int64_t todayStart = 1767225600 - 8 * 3600 + 5 * kDay;
  // In UTC these two times are 15:30 and 16:30 of the same day, so counting days in UTC would
  // wrongly give false.
  EXPECT_TRUE(EvaluationDialog::ShouldUserScore(-1, todayStart - 1800, todayStart + 1800));
  // Both times, 00:01 and 00:30, fall on the same UTC+8 day, so the decline still holds.
  EXPECT_FALSE(EvaluationDialog::ShouldUserScore(-1, todayStart + 60, todayStart + 1800));
}

TEST_F(ShellPanelsTest, FiveStarsOpenTheStorePageWithoutAToastAndFourShowThanksAndOpenNothing) {
  LoadHome();
  ASSERT_TRUE(GameHooks::rating->Open);
  GameHooks::rating->Open();
  EvaluationDialog* d = EvaluationDialog::intance.Get();
  ASSERT_TRUE(d && d->isShow);
  EXPECT_EQ(d->index, 5);
  Click("Shell/ShellPanels/EvaluationDialog/Bg/Card/btn_rate");
  EXPECT_EQ(opener->opened, (std::vector<std::string>{EvaluationDialog::kStoreUrl}));
  EXPECT_EQ(PlayerInfo::UserScore(), 5);
  EXPECT_EQ(PlayerInfo::UserScoreTime(), h.clock->NowUnixMillis() / 1000);
  EXPECT_FALSE(d->isShow);
  h.Step(2);
  EXPECT_EQ(Toast::instance->Current(), "");
  // A five-star rater is never asked again.
  GameHooks::rating->Open();
  EXPECT_FALSE(d->isShow);

  PlayerInfo::SetUserScore(0);
  GameHooks::rating->Open();
  d->index = 4;
  Click("Shell/ShellPanels/EvaluationDialog/Bg/Card/btn_rate");
  h.Step(2);
  EXPECT_EQ(Toast::instance->Current(), "Terima kasih!");
  EXPECT_EQ(opener->opened.size(), 1u);
  EXPECT_EQ(PlayerInfo::UserScore(), 4);
  EXPECT_EQ(d->index, 5);  // reset on hide
  EXPECT_NE(std::find(events.names.begin(), events.names.end(), "evaluation_star_5"), events.names.end());
  EXPECT_NE(std::find(events.names.begin(), events.names.end(), "evaluation_star_4"), events.names.end());
}

TEST_F(ShellPanelsTest, LaterStoresTheDeclineAndRunsTheFinishAction) {
  LoadHome();
  int finished = 0;
  EvaluationDialog::intance->showUI([&] { ++finished; });
  Click("Shell/ShellPanels/EvaluationDialog/Bg/Card/btn_later");
  EXPECT_EQ(PlayerInfo::UserScore(), -1);
  EXPECT_EQ(finished, 1);
  EXPECT_NE(std::find(events.names.begin(), events.names.end(), "evaluation_refused"), events.names.end());
  // Declined today: not asked again today.
  GameHooks::rating->Open();
  EXPECT_FALSE(EvaluationDialog::intance->isShow);
}

TEST_F(ShellPanelsTest, WithoutIsDebugThereIsNoDebugPanel) {
  LoadHome();
  h.Step(2);
  EXPECT_EQ(Find("Shell/ShellPanels/DebugController"), nullptr);
}

// IsDebug is set before the load, because the panel exists just in scenes loaded with it.
TEST_F(ShellPanelsTest, TheDebugPanelChangesStateThroughTheSettersAndParsesNumbersStrictly) {
  GameConst::IsDebug = true;
  LoadHome();
  Click("Shell/ShellPanels/DebugController/btn_open");
  ASSERT_TRUE(Find("Shell/ShellPanels/DebugController/Bg")->activeSelf());

  // The level buttons stop at both ends: adding at 50 and reducing at 1 change nothing, while
  // adding at 1 gives 2.
  PlayerInfo::SetPlayerLevel(50);
  Click("Shell/ShellPanels/DebugController/Bg/Btns/btn_level_add");
  EXPECT_EQ(PlayerInfo::PlayerLevel(), 50);
  PlayerInfo::SetPlayerLevel(1);
  Click("Shell/ShellPanels/DebugController/Bg/Btns/btn_level_reduce");
  EXPECT_EQ(PlayerInfo::PlayerLevel(), 1);
  Click("Shell/ShellPanels/DebugController/Bg/Btns/btn_level_add");
  EXPECT_EQ(PlayerInfo::PlayerLevel(), 2);

  int redeemEvents = 0;
  // The event center registers an object with a member function, so a small local type does the
  // counting.
  struct Counter {
    int* n;
    void On() { ++*n; }
  } counter{&redeemEvents};
  EventCenter::Get(GameElement::Default).Add(EventConst::UpdateRedeem, &counter, &Counter::On);
  const float money = GameManager::Money();
  Type("Money", "0,25");  // the Indonesian decimal comma
  Click("Shell/ShellPanels/DebugController/Bg/Money/btn_add");
  Type("Money", "0.25");
  Click("Shell/ShellPanels/DebugController/Bg/Money/btn_add");
  // Comma and point are both read as 0.25, so two presses add 0.5.
  EXPECT_NEAR(GameManager::Money(), money + 0.5f, 1e-4);
  // A second separator makes the whole text invalid. Reading just the leading "0.5" would raise
  // the balance and fail the next check.
  Type("Money", "0.5.1");
  Click("Shell/ShellPanels/DebugController/Bg/Money/btn_add");
  EXPECT_NEAR(GameManager::Money(), money + 0.5f, 1e-4);
  EXPECT_GE(redeemEvents, 1);
  // The counter lives on the stack, so it must be unregistered before the test ends.
  EventCenter::Get(GameElement::Default).Remove(EventConst::UpdateRedeem, &counter, &Counter::On);

  const int gold = GameManager::Gold();
  // None of these is a whole number: lenient parsing could take 12 from "12x" or 1000 from "1e3".
  // The gold must stay as it was.
  for (const char* junk : {"12x", "", "1e3"}) {
    Type("Gold", junk);
    Click("Shell/ShellPanels/DebugController/Bg/Gold/btn_add");
  }
  EXPECT_EQ(GameManager::Gold(), gold);
  // Zero parses but is not positive, so it gives a toast and leaves the gold unchanged.
  Type("Gold", "0");
  Click("Shell/ShellPanels/DebugController/Bg/Gold/btn_add");
  h.Step(2);
  EXPECT_EQ(Toast::instance->Current(), "数值不能<=0");
  EXPECT_EQ(GameManager::Gold(), gold);
  Type("Gold", "12");
  Click("Shell/ShellPanels/DebugController/Bg/Gold/btn_add");
  EXPECT_EQ(GameManager::Gold(), gold + 12);

  Find("Shell/ShellPanels/DebugController/Bg/NoAd/Toggle")->GetComponent<engine::Toggle>()->SetIsOn(true);
  EXPECT_TRUE(GameConst::NoAd);
  // The fixture does not reset this global, so the test puts it back itself.
  GameConst::NoAd = false;
}

// The submit button starts disabled and is judged again at each text change, without a frame in
// between. An incomplete address both disables it and shows the hint.
TEST_F(ShellPanelsTest, TheDebugPanelOpensTheEmailDialogWhoseSubmitFollowsTheAddress) {
  GameConst::IsDebug = true;
  LoadHome();
  Click("Shell/ShellPanels/DebugController/btn_open");
  Click("Shell/ShellPanels/DebugController/Bg/Btns/btn_email");
  EmailUI* e = EmailUI::intance.Get();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->bgImage->activeSelf());
  EXPECT_FALSE(e->button->interactable);
  e->inputField->SetText("pemain@contoh.co.id");
  EXPECT_TRUE(e->button->interactable);
  EXPECT_FALSE(e->textTips->activeSelf());
  e->inputField->SetText("pemain@");
  EXPECT_FALSE(e->button->interactable);
  EXPECT_TRUE(e->textTips->activeSelf());
}

struct MailCase {
  const char* text;
  bool ok;
};
class EmailCheck : public ::testing::TestWithParam<MailCase> {};
TEST_P(EmailCheck, MatchesTheWholeText) { EXPECT_EQ(EmailUI::IsEmail(GetParam().text), GetParam().ok) << GetParam().text; }
// Spaces around an address are accepted, but not inside it. In the part before the @, a hyphen
// passes ahead of the dot ("first-x.last_1") and fails after it ("first.last-x"). The domain needs
// a dot, and a ten-letter ending is too long.
INSTANTIATE_TEST_SUITE_P(Addresses, EmailCheck,
                         ::testing::Values(MailCase{"a@b.co", true}, MailCase{"  first-x.last_1@mail.example.com ", true}, MailCase{"first.last-x@mail.example.com", false},
                                           MailCase{"user@host", false}, MailCase{"user@host.toolongend", false},
                                           MailCase{"@host.com", false}, MailCase{"us er@host.com", false},
                                           MailCase{"user@@host.com", false}, MailCase{"", false}));

}  // namespace

// "Save this session" copies the recording so far into the copy folder and names the copy in a toast in
// the player's language; a session that is not recorded says so.
TEST_F(ShellPanelsTest, TheDebugPanelSavesACopyOfTheSessionsRecording) {
  namespace fs = std::filesystem;
  GameConst::IsDebug = true;
  LoadHome();
  Click("Shell/ShellPanels/DebugController/btn_open");
  const std::string button = "Shell/ShellPanels/DebugController/Bg/Btns/btn_save_session";
  EXPECT_EQ(Find(button + "/Label")->GetComponent<engine::UIText>()->text, "Simpan sesi ini");
  Click(button);
  EXPECT_EQ(Toast::instance->Current(), "Sesi ini tidak sedang direkam");

  const fs::path dir = fs::path(::testing::TempDir()) / "vostrel-saved-session";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string error;
  ASSERT_TRUE(engine::Recording::StartRecording((dir / "session-1.rec").string(), {{"vostrel_recording", 1}}, error))
      << error;
  engine::Recording::SetCopyFolder((dir / "saved").string());
  engine::Recording::SetFrame(42);
  engine::Recording::NoteScreen(405, 720);
  h.Step(600);  // the first toast goes
  Click(button);
  h.Step(2);
  const fs::path copy = dir / "saved" / "session-1-frame42.rec";
  ASSERT_TRUE(fs::exists(copy));
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(copy), read(dir / "session-1.rec"));
  EXPECT_NE(read(copy).find("s 42 405 720\n"), std::string::npos);
  EXPECT_EQ(Toast::instance->Current(), "Sesi disimpan: session-1-frame42.rec");
  engine::Recording::Finish(false);
  fs::remove_all(dir);
}
