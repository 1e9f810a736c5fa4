// Every button of every dialog a player can open answers a real tap at its centre (nothing drawn over
// it, something there to hit), and the out-of-energy dialogs' "Nanti saja" closes the dialog as its X
// does, declining the pending action. Taps go through the input and the event system, not Click().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "harness/Harness.h"
#include "state/GameHooks.h"
#include "ui/DialogLayerManager.h"
#include "ui/LanguageManager.h"

namespace {

engine::Vec2 CentreOf(engine::Transform* t) {
  engine::Vec2 c[4];
  static_cast<engine::RectTransform*>(t)->GetWorldCorners(c);
  return (c[0] + c[2]) * 0.5f;
}

bool Under(engine::Transform* root, engine::Transform* t) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
}

class DialogButtons : public ::testing::Test {
 protected:
  DialogButtons() {
    GameHooks::ClearAll();
    engine::Screen::Reset();
    engine::Input::Install(*h.world);
    engine::EventSystem::Install(*h.world);
    LanguageManager::Instance()->Setup();
    // The shell's dialog root: a canvas over the screen, as the shell template has it.
    engine::GameObject* canvas = engine::GameObject::Create("ShellCanvas", nullptr, true);
    canvas->AddComponent<engine::Canvas>()->sortingOrder = 60;
    engine::GameObject* layers = engine::GameObject::Create("Dialogs", canvas->transform(), true);
    engine::RectTransform* rt = layers->rectTransform();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    layers->AddComponent<DialogLayerManager>();
  }
  ~DialogButtons() override { GameHooks::ClearAll(); }
  engine::GameObject* Open(const std::string& name) {
    engine::GameObject* go = DialogLayerManager::intance->CreateLayerByName(name);
    h.Step(2);
    return go;
  }
  // A player's tap on a dialog that is already on screen (its buttons ignore the taps of its first moment).
  void Tap(engine::Vec2 p) {
    h.StepSeconds(engine::Button::kAppearGuard);
    engine::Input::InjectTapCanvas(p);
    h.Step(2);
  }
  engine::test::Harness h;
};

TEST_F(DialogButtons, EveryShownButtonOfEveryDialogIsHitByATapAtItsCentre) {
  for (const char* name : {"OutOfPower", "AddPowerLayer", "OutOfTimesLayer", "GameOverLayer"}) {
    SCOPED_TRACE(name);
    engine::GameObject* dialog = Open(name);
    ASSERT_NE(dialog, nullptr);
    std::vector<engine::Button*> buttons;
    dialog->GetComponentsInChildren(buttons);
    int shown = 0;
    for (engine::Button* b : buttons) {
      if (!b->isActiveAndEnabled()) continue;
      ++shown;
      const auto hit = engine::EventSystem::Raycast(engine::Screen::CanvasToScreen(CentreOf(b->transform())));
      EXPECT_TRUE(hit.gameObject && Under(b->transform(), hit.gameObject->transform()))
          << b->gameObject()->name() << " is not reached: the tap lands on "
          << (hit.gameObject ? hit.gameObject->name() : std::string("nothing"));
    }
    EXPECT_GT(shown, 0);
    engine::Destroy(dialog);
    h.Step();
  }
}

// "Nanti saja" and the X of both energy dialogs: a real tap closes the dialog and declines.
TEST_F(DialogButtons, LaterAndTheCloseButtonCloseTheEnergyDialogsAndDecline) {
  for (const char* name : {"OutOfPower", "AddPowerLayer"})
    for (const char* button : {"Bg/btnLater", "Bg/btnClose"}) {
      SCOPED_TRACE(std::string(name) + " " + button);
      engine::GameObject* dialog = Open(name);
      ASSERT_NE(dialog, nullptr);
      int no = 0, yes = 0;
      DialogLayerManager::intance->onNoClick = [&] { ++no; };
      DialogLayerManager::intance->onYesClick = [&] { ++yes; };
      engine::GameObject* b = dialog->Find(button);
      ASSERT_NE(b, nullptr);
      engine::Ref<engine::GameObject> ref(dialog);
      Tap(CentreOf(b->transform()));
      h.Step();
      EXPECT_TRUE(!ref || ref->IsDestroyed()) << "the dialog closed";
      EXPECT_EQ(no, 1);
      EXPECT_EQ(yes, 0);
    }
}

}  // namespace
