// Toasts: one at a time, in the order asked, each up for its own time, then a 1.0 s hiding phase before
// the next; the bubble is sized to its text; without a toast on screen a message is only logged.
#include <gtest/gtest.h>

#include "engine/render/NullRenderer.h"
#include "engine/scene/CanvasGroup.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/UIText.h"
#include "shell/ShellTestKit.h"
#include "ui/Toast.h"

using namespace shelltest;

namespace {

class Toasts : public ShellWorld {
 protected:
  Toasts() {
    root = Build(Ui("Canvas", {{{"type", "Canvas"}}},
                    {Ui("Toast",
                        {{{"type", "Toast"},
                          {"backgroundTransform", {{"path", "./Bg"}}},
                          {"messageTransform", {{"path", "./Bg/Text"}}}},
                         {{"type", "CanvasGroup"}, {"blocksRaycasts", false}}},
                        {Ui("Bg", {{{"type", "Image"}}},
                            {Ui("Text", {{{"type", "Text"}, {"fontSize", 30}}}, json::array(),
                                {{"size", {600, 60}}})},
                            {{"size", {100, 80}}})})}));
    toast = Toast::instance.Get();
  }
  bool Up() const { return toast->transform()->Find("Bg")->gameObject()->activeSelf(); }
  std::string Text() const {
    return toast->transform()->Find("Bg/Text")->GetComponent<engine::UIText>()->text;
  }
  // Steps frames until the toast shows `msg` (at most `limit` seconds); returns the seconds it took.
  double StepUntilShowing(const std::string& msg, double limit = 10) {
    double t = 0;
    while (t < limit && !(Up() && Text() == msg)) {
      h.Step();
      t += 1.0 / 60.0;
    }
    return t;
  }

  engine::GameObject* root = nullptr;
  Toast* toast = nullptr;
};

TEST_F(Toasts, StartsHiddenAndAppearsOnTheFrameAfterTheRequest) {
  ASSERT_NE(toast, nullptr);
  EXPECT_FALSE(Up());
  Toast::ShowMessage("Ketuk lagi untuk keluar game", 2);
  EXPECT_TRUE(toast->isShowing);
  EXPECT_EQ(Text(), "Ketuk lagi untuk keluar game");
  EXPECT_FALSE(Up());  // sized and shown on the next frame
  h.Step();
  EXPECT_TRUE(Up());
}

TEST_F(Toasts, EachMessageStaysForItsTimeThenHidesForOneSecond) {
  Toast::ShowMessage("first", 2.0f);
  h.Step();
  h.StepSeconds(1.9);
  EXPECT_TRUE(Up());
  EXPECT_EQ(Text(), "first");
  h.StepSeconds(0.2);  // 2.1 s: hiding, still on screen while it fades
  EXPECT_TRUE(Up());
  EXPECT_LT(toast->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
  h.StepSeconds(1.0);  // past the hiding phase
  EXPECT_FALSE(Up());
  EXPECT_FALSE(toast->isShowing);
}

TEST_F(Toasts, QueuedMessagesShowOneAtATimeInOrderEachForItsOwnTime) {
  Toast::ShowMessage("one", 1.0f);
  Toast::ShowMessage("two", 3.0f);
  Toast::ShowMessage("three", 0.5f);
  EXPECT_EQ(toast->queue.size(), 2u);
  // "one": 1.0 s up + 1.0 s hiding; "two" follows, then "three" after its 3.0 s + 1.0 s.
  EXPECT_NEAR(StepUntilShowing("one"), 1.0 / 60, 1e-6);
  double toTwo = StepUntilShowing("two");
  EXPECT_NEAR(toTwo, 2.0, 0.05);
  double toThree = StepUntilShowing("three");
  EXPECT_NEAR(toThree, 4.0, 0.05);
  h.StepSeconds(1.6);
  EXPECT_FALSE(Up());
  EXPECT_TRUE(toast->queue.empty());
}

TEST_F(Toasts, AMessageAskedForDuringTheHidingPhaseWaitsForIt) {
  Toast::ShowMessage("one", 1.0f);
  h.Step();
  h.StepSeconds(1.5);  // hiding
  Toast::ShowMessage("two", 1.0f);
  EXPECT_EQ(Text(), "one");
  double t = StepUntilShowing("two");
  EXPECT_NEAR(t, 0.5, 0.04);
}

TEST_F(Toasts, TheBubbleIsTheTextsWidthPlusThirty) {
  auto renderer = engine::CreateNullRenderer(720, 1280);
  auto graphics = engine::Graphics::Install(*h.world, *renderer, engine::Content::Root());
  ASSERT_TRUE(graphics);
  auto* bg = static_cast<engine::RectTransform*>(toast->transform()->Find("Bg"));
  auto* label = toast->transform()->Find("Bg/Text")->GetComponent<engine::UIText>();
  Toast::ShowMessage("Terima kasih!", 1.0f);
  h.Step();
  const float shortWidth = bg->sizeDelta.x;
  EXPECT_FLOAT_EQ(shortWidth, label->PreferredSize().x + 30);
  EXPECT_GT(shortWidth, 100);
  EXPECT_FLOAT_EQ(bg->sizeDelta.y, 80);  // height unchanged
  Toast::ShowMessage("Ups... video pendeknya belum siap", 1.0f);
  StepUntilShowing("Ups... video pendeknya belum siap");
  EXPECT_FLOAT_EQ(bg->sizeDelta.x, label->PreferredSize().x + 30);
  EXPECT_GT(bg->sizeDelta.x, shortWidth + 100);
  // Longer than the screen: the bubble stops at its widest and the text is drawn smaller to fit in it.
  const std::string longText(60, 'W');
  Toast::ShowMessage(longText, 1.0f);
  StepUntilShowing(longText);
  auto* text = toast->transform()->Find("Bg/Text");
  EXPECT_FLOAT_EQ(bg->sizeDelta.x, Toast::kMaxWidth);
  EXPECT_LT(text->localScale.x, 1.0f);
  EXPECT_NEAR(label->PreferredSize().x * text->localScale.x + 30, Toast::kMaxWidth, 0.5f);
  Toast::ShowMessage("Terima kasih!", 1.0f);
  StepUntilShowing("Terima kasih!");
  EXPECT_FLOAT_EQ(text->localScale.x, 1.0f) << "a short text is drawn at its size again";
  graphics.reset();
}

TEST_F(Toasts, WithoutAToastOnScreenTheMessageIsLogged) {
  engine::Destroy(root);
  h.Step();
  ASSERT_FALSE(Toast::instance);
  LogCapture log;
  Toast::ShowMessage("Terima kasih!", 1.0f);
  EXPECT_TRUE(log.Has("Terima kasih!"));
}

}  // namespace
