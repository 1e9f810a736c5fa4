// EventCenter: channels, order and duplicates, re-entrant dispatch, handler kinds and their mismatches,
// the "Cannot found" warning, arguments and results, and handlers whose component was destroyed.
#include "foundation/EventCenter.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "harness/Harness.h"
#include "state/StateFixture.h"
#include "foundation/EventConst.h"

using statetest::LogCapture;

namespace {

// A screen-like receiver that records what its handlers saw.
struct Screen {
  std::string name;
  // Shared by the receivers of a test and not owned, so that its order shows the order of the
  // calls.
  std::vector<std::string>* log;
  EventCenter* center = nullptr;
  // The id that the handlers below add to, remove from or dispatch; it must be the one they were
  // registered under.
  int id = 0;
  // Has to be set before AddOther or RemoveOther runs.
  Screen* other = nullptr;

  void On() { log->push_back(name); }
  void OnAgain() { log->push_back(name + "+"); }
  // The mark after the name tells which handler ran: a colon for int, a tilde for float, a plus
  // for OnAgain.
  void OnInt(int v) { log->push_back(name + ":" + std::to_string(v)); }
  void OnFloat(float v) { log->push_back(name + "~" + std::to_string(static_cast<int>(v))); }
  void OnPair(int a, std::string b) { log->push_back(name + ":" + std::to_string(a) + b); }
  // The cast drops the fraction: 1 and 2.9 with "!" give a3! for a screen named a.
  void OnThree(int a, double b, const std::string& c) { log->push_back(name + std::to_string(a + static_cast<int>(b)) + c); }
  // Returns the length of the name, so receivers with names of different lengths give different
  // results.
  int Answer() { log->push_back(name); return static_cast<int>(name.size()); }
  std::string Echo(int v) { return name + std::to_string(v); }
  void RemoveSelf() {
    log->push_back(name);
    center->Remove(id, this, &Screen::RemoveSelf);
  }
  // Adds one more registration each time it runs, since duplicates are kept.
  void AddOther() {
    log->push_back(name);
    center->Add(id, other, &Screen::On);
  }
  void RemoveOther() {
    log->push_back(name);
    center->Remove(id, other, &Screen::On);
  }
  // The guard counts log entries, so the log must be empty at the start: the outer call sees 1
  // entry and nests, the inner one sees 2 and does not.
  void DispatchNested() {
    log->push_back(name + "<");
    if (log->size() < 2) center->Dispatch(id);  // nests once
    log->push_back(name + ">");
  }
};

// A free function has no receiver to carry the log, so the fixture points this at its own.
std::vector<std::string>* g_free = nullptr;
void FreeHandler() { g_free->push_back("free"); }

class EventCenterTest : public ::testing::Test {
 protected:
  // The channels are reached through static calls and outlive a test, so they are cleared both
  // before and after it. Log output to stderr is switched off meanwhile, as several tests provoke
  // errors on purpose.
  EventCenterTest() {
    engine::Log::EnableStderr(false);
    EventCenter::ClearData();
    g_free = &log;
  }
  ~EventCenterTest() override {
    EventCenter::ClearData();
    engine::Log::EnableStderr(true);
  }
  // Uses the default channel and id 7. Tests register the address of the local copy, so nothing
  // may be dispatched to it once the test body has returned.
  Screen S(const char* name) { return Screen{name, &log, &EventCenter::Get(), 7}; }
  std::vector<std::string> log;
};

TEST_F(EventCenterTest, ChannelsMadeOnDemandAndForgottenByClearData) {
  EventCenter& def = EventCenter::Get();
  EXPECT_EQ(&def, &EventCenter::Get(GameElement::Default));
  EXPECT_NE(&def, &EventCenter::Get(GameElement::Audio));
  Screen a = S("a");
  def.Add(1, &a, &Screen::On);
  EventCenter::Get(GameElement::Audio).Dispatch(1);  // another channel: not registered there
  EXPECT_TRUE(log.empty());
  EventCenter::ClearData();
  // The channel is fetched again instead of through def, because ClearData has forgotten the
  // channels.
  EXPECT_FALSE(EventCenter::Get().Has(1));
  EventCenter::Get().Dispatch(1);
  EXPECT_TRUE(log.empty());
}

TEST_F(EventCenterTest, OrderOfAdditionAndDuplicates) {
  EventCenter& c = EventCenter::Get();
  Screen a = S("a"), b = S("b");
  // Equal handlers are not merged: a is added twice with the same method and runs twice.
  c.Add(7, &a, &Screen::On);
  c.Add(7, &b, &Screen::On);
  c.Add(7, &a, &Screen::On);
  c.Add(7, &a, &Screen::OnAgain);  // same receiver, other method: a different handler
  c.Dispatch(7);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "a+"}));

  log.clear();
  c.Remove(7, &a, &Screen::On);  // the later of the two equal handlers goes
  c.Dispatch(7);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a+"}));

  log.clear();
  c.Remove(7, ActionDo::EventCallback<>(&b, &Screen::On));  // a handler built anew matches
  c.Remove(7, &b, &Screen::On);                             // no longer there: nothing changes
  c.Dispatch(7);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a+"}));

  log.clear();
  // Free functions follow the same rule: of two equal entries one removal takes one, and the other
  // still runs.
  c.Add(8, ActionDo::EventCallback<>(&FreeHandler));
  c.Add(8, ActionDo::EventCallback<>(&FreeHandler));
  c.Remove(8, ActionDo::EventCallback<>(&FreeHandler));
  c.Dispatch(8);
  EXPECT_EQ(log, std::vector<std::string>{"free"});
}

TEST_F(EventCenterTest, HandlerRemovingItselfRunsThisDispatchOnly) {
  EventCenter& c = EventCenter::Get();
  Screen a = S("a"), b = S("b");
  c.Add(7, &a, &Screen::RemoveSelf);
  c.Add(7, &b, &Screen::RemoveSelf);
  // Both handlers change the list while it is being dispatched; b must not be skipped because a
  // has just left.
  c.Dispatch(7);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  log.clear();
  c.Dispatch(7);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(c.Has(7));  // the emptied list stays as an entry
}

TEST_F(EventCenterTest, ChangesDuringADispatchApplyToTheNextOne) {
  EventCenter& c = EventCenter::Get();
  Screen added = S("added"), adder = S("adder"), remover = S("remover"), removed = S("removed");
  adder.other = &added;
  remover.other = &removed;
  c.Add(7, &adder, &Screen::AddOther);
  c.Add(7, &remover, &Screen::RemoveOther);
  c.Add(7, &removed, &Screen::On);  // removed by an earlier handler, but already in this dispatch's list
  c.Dispatch(7);
  EXPECT_EQ(log, (std::vector<std::string>{"adder", "remover", "removed"}));
  log.clear();
  // The adder registers added once more during this dispatch, but that entry again waits for the
  // next one, so added appears once. The remover finds nothing left to remove, which does no harm.
  c.Dispatch(7);
  EXPECT_EQ(log, (std::vector<std::string>{"adder", "remover", "added"}));
}

TEST_F(EventCenterTest, NestedDispatchFinishesBeforeTheOuterGoesOn) {
  EventCenter& c = EventCenter::Get();
  Screen a = S("a"), b = S("b");
  c.Add(7, &a, &Screen::DispatchNested);
  c.Add(7, &b, &Screen::On);
  c.Dispatch(7);
  // The outer a logs a< and nests; the inner dispatch runs a and b to the end, giving a<, a>, b;
  // then the outer one goes on with a> and b.
  EXPECT_EQ(log, (std::vector<std::string>{"a<", "a<", "a>", "b", "a>", "b"}));
}

TEST_F(EventCenterTest, ClearDataInsideAHandlerLetsTheDispatchFinish) {
  EventCenter& c = EventCenter::Get();
  Screen b = S("b");
  struct Clearer {
    std::vector<std::string>* log;
    void On() {
      log->push_back("clear");
      EventCenter::ClearData();
    }
  } clearer{&log};
  // Clearer runs first, so b is still to come when the registrations vanish; the running dispatch
  // must keep its own hold on the handlers.
  c.Add(7, &clearer, &Clearer::On);
  c.Add(7, &b, &Screen::On);
  c.Dispatch(7);
  EXPECT_EQ(log, (std::vector<std::string>{"clear", "b"}));
  EXPECT_FALSE(EventCenter::Get().Has(7));
}

TEST_F(EventCenterTest, KindMismatchIsRefusedAndLogged) {
  LogCapture logs;
  EventCenter& c = EventCenter::Get();
  Screen a = S("a");
  c.Add(7, &a, &Screen::On);
  c.Add(7, &a, &Screen::OnInt);  // one argument into a list of argument-less handlers
  EXPECT_TRUE(logs.Has("Add event error! The type is not same"));
  EXPECT_EQ(c.Count(7), 1u);

  // A handler of another kind cannot match an entry, so the removal is refused and the registered
  // one stays.
  c.Remove(7, &a, &Screen::OnInt);
  EXPECT_TRUE(logs.Has("Remove event error! The type is not same"));
  EXPECT_EQ(c.Count(7), 1u);

  c.Remove(7, &a, &Screen::On);  // empty now: any kind may come in
  c.Add(7, &a, &Screen::OnInt);
  EXPECT_EQ(c.Count(7), 1u);
  c.Dispatch(7, 5);
  EXPECT_EQ(log, std::vector<std::string>{"a:5"});

  // Cleared so that the next check cannot be met by the earlier message of the same text.
  logs.lines.clear();
  c.Add(7, &a, &Screen::OnFloat);  // same shape, other argument type: another kind
  EXPECT_TRUE(logs.Has("Add event error! The type is not same"));
  // A handler that returns a result is of another kind too, even though its int argument matches.
  c.Add(7, ActionDo::FuncCallback<std::string, int>(&a, &Screen::Echo));
  EXPECT_EQ(c.Count(7), 1u);
}

TEST_F(EventCenterTest, UnknownIdsLogCannotFound) {
  LogCapture logs;
  EventCenter& c = EventCenter::Get();
  c.Dispatch(EventConst::UpdateOnlineBox);
  EXPECT_TRUE(logs.Has("Dispatch Error! Cannot found event Id= 10003"));

  logs.lines.clear();
  // The form that asks for a result returns an empty optional, and its warning has no equals sign
  // after Id, unlike the plain form's.
  EXPECT_FALSE(c.Dispatch<int>(EventConst::UpdateOnlineBox).has_value());
  EXPECT_TRUE(logs.Has("Dispatch Error! Cannot found event Id 10003"));

  // Registered and removed again: the id stays, empty; a dispatch calls nothing and logs nothing.
  Screen home = S("home");
  c.Add(EventConst::UpdateOnlineBox, &home, &Screen::On);
  c.Remove(EventConst::UpdateOnlineBox, &home, &Screen::On);
  logs.lines.clear();
  c.Dispatch(EventConst::UpdateOnlineBox);
  EXPECT_TRUE(logs.lines.empty());
  EXPECT_TRUE(log.empty());

  // Remove without a handler drops the id: "Cannot found" again.
  c.Add(EventConst::UpdateOnlineBox, &home, &Screen::On);
  // Unlike removing the last handler, which leaves an empty entry behind.
  c.Remove(EventConst::UpdateOnlineBox);
  c.Dispatch(EventConst::UpdateOnlineBox);
  EXPECT_TRUE(logs.Has("Dispatch Error! Cannot found event Id= 10003"));
  EXPECT_TRUE(log.empty());

  c.Add(9, &home, &Screen::On);
  c.Remove(9, ActionDo::EventCallback<>());  // an empty handler removes the whole id too
  EXPECT_FALSE(c.Has(9));
}

TEST_F(EventCenterTest, ArgumentsConvertToTheHandlersParameters) {
  EventCenter& c = EventCenter::Get();
  Screen a = S("a");
  c.Add(1, &a, &Screen::OnPair);
  c.Dispatch(1, 4L, "x");  // long -> int, C string -> std::string
  c.Add(2, &a, &Screen::OnThree);
  // int, float and string reach int, double and const string&; the handler then adds 1 and the
  // truncated 2.
  c.Dispatch(2, 1, 2.9f, std::string("!"));
  c.Add(3, &a, &Screen::OnFloat);
  c.Dispatch(3, 8);  // int -> float
  EXPECT_EQ(log, (std::vector<std::string>{"a:4x", "a3!", "a~8"}));
}

TEST_F(EventCenterTest, ResultOfTheLastHandler) {
  EventCenter& c = EventCenter::Get();
  Screen ab = S("ab"), abcd = S("abcd");
  c.Add(1, ActionDo::FuncCallback<int>(&ab, &Screen::Answer));
  c.Add(1, ActionDo::FuncCallback<int>(&abcd, &Screen::Answer));
  // Both handlers run, but the 2 from ab is dropped and the 4 from abcd is returned.
  EXPECT_EQ(c.Dispatch<int>(1), 4);
  EXPECT_EQ(c.Dispatch<double>(1), 4.0);  // converted to the asked type
  EXPECT_EQ(log, (std::vector<std::string>{"ab", "abcd", "ab", "abcd"}));
  c.Dispatch(1);  // the plain form calls them and drops the results
  // Three dispatches with two handlers make six entries.
  EXPECT_EQ(log.size(), 6u);

  c.Add(2, ActionDo::FuncCallback<std::string, int>(&ab, &Screen::Echo));
  EXPECT_EQ(c.Dispatch<std::string>(2, 5), "ab5");

  Screen s = S("s");
  c.Add(3, &s, &Screen::On);
  // The handler exists, but it returns nothing, so there is no value to hand back.
  EXPECT_FALSE(c.Dispatch<int>(3).has_value());  // handlers without a result
  c.Remove(3, &s, &Screen::On);
  EXPECT_FALSE(c.Dispatch<int>(3).has_value());  // empty list
}

TEST_F(EventCenterTest, ArgumentsThatDoNotFitAreAProgrammerError) {
  EventCenter& c = EventCenter::Get();
  Screen a = S("a"), b = S("b");
  c.Add(1, &a, &Screen::OnInt);
  c.Add(1, &b, &Screen::OnInt);
#ifdef NDEBUG
  LogCapture logs;
  c.Dispatch(1);                     // too few
  c.Dispatch(1, std::string("no"));  // does not convert
  c.Dispatch(1, 1, 2);               // too many
  EXPECT_TRUE(log.empty());          // the dispatch stops before any handler runs
  // This text belongs to the second dispatch, with the one argument that does not convert; the
  // others passed none and two.
  EXPECT_TRUE(logs.Has("EventCenter: event 1 dispatched with 1 argument(s) that do not fit a handler taking 1"));
#else
  // Without NDEBUG the mismatch ends the process, so the dispatch runs in a child process of the
  // death test.
  EXPECT_DEATH(c.Dispatch(1, std::string("no")), "do not fit");
#endif
}

TEST_F(EventCenterTest, HandlerOfADestroyedComponentIsSkipped) {
  engine::test::Harness h;
  struct Panel : engine::Component {
    std::vector<std::string>* log = nullptr;
    void On() { log->push_back("panel"); }
  };
  engine::GameObject* go = engine::GameObject::Create("Panel");
  Panel* p = go->AddComponent<Panel>();
  p->log = &log;
  Screen a = S("a");
  EventCenter::Get().Add(7, p, &Panel::On);
  EventCenter::Get().Add(7, &a, &Screen::On);
  EventCenter::Get().Dispatch(7);
  // The panel is not removed from the channel by hand; once it is destroyed and a frame has
  // passed, the dispatch has to pass over it and still reach a.
  engine::Destroy(go);
  h.Step();
  EventCenter::Get().Dispatch(7);
  EXPECT_EQ(log, (std::vector<std::string>{"panel", "a", "a"}));
}

}  // namespace
