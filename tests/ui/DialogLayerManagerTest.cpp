// Dialog layers: made by name under the shell's dialog root, found again while open (even hidden), gone
// after DestroyMe, kept across scene loads, one manager per process, and the pending yes/no actions.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/scene/UIText.h"
#include "shell/ShellTestKit.h"
#include "ui/DialogLayerManager.h"

using namespace shelltest;

namespace {

// Fixture that rebuilds the scratch templates and the shell for each test, so a test starts with a
// live manager and no open dialog. The base class supplies the world and the scratch content.
class DialogLayers : public ShellWorld {
 protected:
  DialogLayers() {
    // The root is named differently from the template and carries its own size and position on
    // purpose: the tests below can then tell that the manager renames, stretches and recentres
    // what it makes instead of keeping the template's values.
    scratch.Template("OnlineRewardLayer",
                     Ui("SomeOtherName", {{{"type", "LayerBase"}}},
                        {Ui("Bg", {{{"type", "Text"}, {"text", "+10"}}})}, {{"size", {300, 200}}, {"pos", {40, 50}}}));
    scratch.Template("GetRewardLayer", Ui("GetRewardLayer", {{{"type", "LayerBase"}}}));
    // This template exists but names an unknown component, so it fails while being built, a
    // different route to null from a template that cannot be found.
    scratch.Template("BrokenLayer", Ui("BrokenLayer", {{{"type", "NoSuchComponent"}}}));
    scratch.Scene("Next", json::array({Ui("Thing")}));
    UseScratch();
    // Dialogs is stretched over the canvas, which is why a dialog that fills it can be compared
    // with the size of the shell itself.
    shell = Build(Ui("Shell", {{{"type", "Canvas"}}},
                     {Ui("TopPanel"), Stretch("Dialogs", {{{"type", "DialogLayerManager"}}}), Ui("Toast")}));
    dialogs = shell->Find("Dialogs");
  }

  engine::GameObject* shell = nullptr;
  engine::GameObject* dialogs = nullptr;
};

TEST_F(DialogLayers, TheManagerOnTheShellIsTheInstanceAndKeepsTheShellAcrossScenes) {
  ASSERT_TRUE(DialogLayerManager::intance);
  EXPECT_EQ(DialogLayerManager::intance->gameObject(), dialogs);
  // It is the shell root, not only Dialogs, that hangs under the persistent root, so everything
  // below it is kept when a scene is replaced.
  EXPECT_EQ(shell->transform()->parent(), h.world->PersistentRoot());
}

TEST_F(DialogLayers, AskingTwiceWhileOpenReturnsTheSameObject) {
  engine::GameObject* a = DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer");
  ASSERT_NE(a, nullptr);
  h.Step();
  engine::GameObject* b = DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer");
  EXPECT_EQ(a, b);
  // Equal pointers alone would not show a spare copy left in the tree, so the children are counted
  // as well.
  EXPECT_EQ(dialogs->transform()->childCount(), 1);
  // Named after the layer (whatever the template's root was called), so it is found again by name.
  EXPECT_EQ(a->name(), "OnlineRewardLayer");
}

TEST_F(DialogLayers, ANewDialogIsTheLastChildStretchedOverTheShellAtTheOrigin) {
  engine::GameObject* first = DialogLayerManager::intance->CreateLayerByName("GetRewardLayer");
  engine::GameObject* second = DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto& kids = dialogs->transform()->children();
  // The count must hold before back() is called, which is undefined on an empty list.
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids.back(), second->transform());
  h.Step();
  auto* rt = second->rectTransform();
  ASSERT_NE(rt, nullptr);
  engine::Vec2 size = rt->RectSize(), shellSize = shell->rectTransform()->RectSize();
  // The template asked for 300 by 200 at (40, 50). Matching the shell's size and sitting at zero
  // shows that both values were overridden.
  EXPECT_FLOAT_EQ(size.x, shellSize.x);
  EXPECT_FLOAT_EQ(size.y, shellSize.y);
  EXPECT_FLOAT_EQ(rt->localPosition.x, 0);
  EXPECT_FLOAT_EQ(rt->localPosition.y, 0);
  EXPECT_FLOAT_EQ(rt->localScale.x, 1);
}

TEST_F(DialogLayers, AHiddenDialogIsReturnedInItsHiddenState) {
  engine::GameObject* a = DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer");
  ASSERT_NE(a, nullptr);
  // The template says "+10", so "+25" marks this very instance: a dialog built again would show
  // the old text.
  a->Find("Bg")->GetComponent<engine::UIText>()->text = "+25";
  a->SetActive(false);
  h.Step();
  engine::GameObject* b = DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer");
  EXPECT_EQ(a, b);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(b->Find("Bg")->GetComponent<engine::UIText>()->text, "+25");
}

TEST_F(DialogLayers, AClosedDialogIsMadeAfreshOnTheNextRequest) {
  engine::GameObject* a = DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer");
  ASSERT_NE(a, nullptr);
  // The Ref turns false once the object is destroyed. The raw pointer would dangle after the step
  // and must not be used there.
  engine::Ref<engine::GameObject> old = a;
  a->GetComponent<LayerBase>()->DestroyMe();
  h.Step();
  EXPECT_FALSE(old);
  engine::GameObject* b = DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(dialogs->transform()->childCount(), 1);
  EXPECT_TRUE(b->activeSelf());
}

TEST_F(DialogLayers, ADialogClosedThisFrameIsNotHandedOutAgain) {
  engine::GameObject* a = DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer");
  ASSERT_NE(a, nullptr);
  a->GetComponent<LayerBase>()->CloseLayer();
  // Still in the tree until the end of the frame, but it is going: a caller must get one that stays.
  engine::GameObject* b = DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer");
  ASSERT_NE(b, nullptr);
  // Both pointers are compared before the step, while the closed dialog still exists and its
  // address cannot have been reused.
  EXPECT_NE(a, b);
  engine::Ref<engine::GameObject> kept = b;
  h.Step();
  EXPECT_TRUE(kept);
}

TEST_F(DialogLayers, DialogsSurviveASceneLoad) {
  engine::Ref<engine::GameObject> a = DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer");
  std::string error;
  ASSERT_TRUE(h.world->LoadSceneNow("Next", &error)) << error;
  h.Step();
  ASSERT_TRUE(a);
  // Asking again must give the surviving object, which shows that the manager still finds dialogs
  // by name after the load.
  EXPECT_EQ(DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer"), a.Get());
}

TEST_F(DialogLayers, AnUnknownOrBrokenTemplateGivesNullWithALogLine) {
  // Capture starts before the requests so that the lines they log are caught.
  LogCapture log;
  EXPECT_EQ(DialogLayerManager::intance->CreateLayerByName("NoSuchLayer"), nullptr);
  EXPECT_TRUE(log.Has("没有找到对应的弹窗"));
  EXPECT_TRUE(log.Has("NoSuchLayer"));
  EXPECT_EQ(DialogLayerManager::intance->CreateLayerByName("BrokenLayer"), nullptr);
  EXPECT_TRUE(log.Has("NoSuchComponent"));
  // A failed request leaves no half-built child behind under the dialog root.
  EXPECT_EQ(dialogs->transform()->childCount(), 0);
}

TEST_F(DialogLayers, ASecondManagerDestroysItsOwnObjectAndTheFirstStays) {
  engine::Ref<DialogLayerManager> first = DialogLayerManager::intance;
  // The copy is built outside the shell with a manager of its own. It is held by a Ref because it
  // is expected to be gone after the step.
  engine::Ref<engine::GameObject> copy = Build(Ui("Dialogs", {{{"type", "DialogLayerManager"}}}));
  h.Step();
  EXPECT_FALSE(copy);
  EXPECT_TRUE(DialogLayerManager::intance == first);
}

TEST_F(DialogLayers, PendingActionsRunWhenSetStaySetAndClear) {
  DialogLayerManager& m = *DialogLayerManager::intance;
  m.OnDialogClickYes();  // nothing pending: nothing happens
  m.OnDialogClickNo();
  int yes = 0, no = 0;
  m.onYesClick = [&] { ++yes; };
  m.onNoClick = [&] { ++no; };
  m.OnDialogClickYes();
  m.OnDialogClickYes();
  m.OnDialogClickNo();
  // Two clicks give two runs: running an action does not use it up, so whoever sets it has to
  // clear it.
  EXPECT_EQ(yes, 2);
  EXPECT_EQ(no, 1);
  m.ClearDialogAction();
  m.OnDialogClickYes();
  m.OnDialogClickNo();
  EXPECT_EQ(yes, 2);
  EXPECT_EQ(no, 1);
}

TEST_F(DialogLayers, AnActionMayClearThePendingPairWhileItRuns) {
  DialogLayerManager& m = *DialogLayerManager::intance;
  int ran = 0;
  m.onYesClick = [&] {
    // The lambda still reads its captures after this call, on the next line. The manager therefore
    // has to keep the running action alive by itself, even though the stored one has just been
    // emptied.
    m.ClearDialogAction();  // the energy dialog's destroy clears the pair from inside the action
    ++ran;
  };
  m.OnDialogClickYes();
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(m.onYesClick);
}

}  // namespace
