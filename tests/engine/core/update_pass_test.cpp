// Components taking themselves out of the Update pass and back in: the creation order kept, and
// every way the pass can change while it runs (switches, new components, objects going at once).
#include <gtest/gtest.h>

#include <functional>

#include "engine/EngineFixture.h"

namespace td {
namespace {

std::vector<std::string> g_calls;

// Notes its Update as its object's name, then runs what the test gave it for that frame.
class Ticker : public Behaviour {
  TD_COMPONENT(Ticker)
  std::function<void(Ticker&)> onUpdate;
  int starts = 0;
  void Start() override { ++starts; }
  void Update() override {
    g_calls.push_back(name());
    if (auto f = onUpdate) f(*this);
  }
};

class UpdatePassTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls.clear();
  }
  Ticker* Make(const std::string& name) { return engine->CreateObject(name)->AddComponent<Ticker>(); }
  // The Updates of one frame, in the order they ran.
  std::vector<std::string> Frame() {
    g_calls.clear();
    Frames(1);
    return g_calls;
  }
  using Names = std::vector<std::string>;
};

TEST_F(UpdatePassTest, OutAndBackInKeepsTheCreationOrder) {
  Ticker* a = Make("a");
  Ticker* b = Make("b");
  Ticker* c = Make("c");
  Ticker* d = Make("d");
  EXPECT_EQ(Frame(), (Names{"a", "b", "c", "d"}));
  b->SetReceivesUpdates(false);
  c->SetReceivesUpdates(false);
  EXPECT_FALSE(b->ReceivesUpdates());
  EXPECT_EQ(Frame(), (Names{"a", "d"}));
  c->SetReceivesUpdates(true);  // back in the other order than they left
  EXPECT_EQ(Frame(), (Names{"a", "c", "d"}));
  b->SetReceivesUpdates(true);
  EXPECT_EQ(Frame(), (Names{"a", "b", "c", "d"}));
  a->SetReceivesUpdates(false);  // out and in again between two frames: nothing changes
  a->SetReceivesUpdates(true);
  d->SetReceivesUpdates(false);
  d->SetReceivesUpdates(false);
  EXPECT_EQ(Frame(), (Names{"a", "b", "c"}));
  d->SetReceivesUpdates(true);
  d->SetReceivesUpdates(true);
  EXPECT_EQ(Frame(), (Names{"a", "b", "c", "d"}));
  // Out from Awake on: Start still runs in its first frame, Update only once it is back.
  GameObject* e = engine->CreateDormant("e");
  auto* et = e->AddComponent<Ticker>();
  et->SetReceivesUpdates(false);
  engine->BringToLife({e});
  EXPECT_EQ(Frame(), (Names{"a", "b", "c", "d"}));
  EXPECT_EQ(et->starts, 1);
  et->SetReceivesUpdates(true);
  EXPECT_EQ(Frame(), (Names{"a", "b", "c", "d", "e"}));
}

// During the pass "a".."d" run in order; one of them switches one (itself included) out or in.
struct SwitchCase {
  const char* what;
  const char* who;     // whose Update makes the switch (in the first frame only)
  const char* target;  // whose updates are switched
  bool outBefore;      // the target is out before the frame
  std::vector<bool> switches;
  std::vector<std::string> thisFrame, nextFrame;
};

TEST_F(UpdatePassTest, SwitchedDuringThePass) {
  const std::vector<SwitchCase> cases = {
      {"one ahead goes out: skipped at once", "a", "c", false, {false}, {"a", "b", "d"}, {"a", "b", "d"}},
      {"one behind goes out: the next pass", "c", "a", false, {false}, {"a", "b", "c", "d"}, {"b", "c", "d"}},
      {"itself out", "b", "b", false, {false}, {"a", "b", "c", "d"}, {"a", "c", "d"}},
      {"itself out and in again: no second call", "b", "b", false, {false, true}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {"first one out by the last", "d", "a", false, {false}, {"a", "b", "c", "d"}, {"b", "c", "d"}},
      {"last one out by the first", "a", "d", false, {false}, {"a", "b", "c"}, {"a", "b", "c"}},
      {"one ahead comes in: runs in this pass", "a", "c", true, {true}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {"the last comes in", "b", "d", true, {true}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {"one behind comes in: its turn has gone", "c", "a", true, {true}, {"b", "c", "d"}, {"a", "b", "c", "d"}},
      {"one ahead out and in: still runs", "a", "c", false, {false, true}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {"one behind out and in: once", "c", "b", false, {false, true}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
  };
  for (const SwitchCase& k : cases) {
    SCOPED_TRACE(k.what);
    engine = nullptr;
    EngineTest::SetUp();
    std::map<std::string, Ticker*> t;
    for (const char* n : {"a", "b", "c", "d"}) t[n] = Make(n);
    Frames(1);  // all started
    if (k.outBefore) t[k.target]->SetReceivesUpdates(false);
    Ticker* target = t[k.target];
    bool done = false;
    t[k.who]->onUpdate = [&](Ticker&) {
      if (done) return;
      done = true;
      for (bool on : k.switches) target->SetReceivesUpdates(on);
    };
    EXPECT_EQ(Frame(), k.thisFrame);
    EXPECT_EQ(Frame(), k.nextFrame);
  }
}

TEST_F(UpdatePassTest, ComponentsMadeDuringThePassWaitEvenIfSwitched) {
  Make("a");
  Ticker* b = Make("b");
  Make("c");
  Frames(1);
  Ticker* made = nullptr;
  b->onUpdate = [&](Ticker&) {
    if (made) return;
    made = Make("new");
    made->SetReceivesUpdates(false);  // out and in during the pass it was made in
    made->SetReceivesUpdates(true);
    Make("new2");
  };
  EXPECT_EQ(Frame(), (Names{"a", "b", "c"}));
  EXPECT_EQ(Frame(), (Names{"a", "b", "c", "new", "new2"}));
}

TEST_F(UpdatePassTest, OutWhileDisabledDeactivatedOrDestroyed) {
  Ticker* a = Make("a");
  Ticker* b = Make("b");
  Ticker* c = Make("c");
  Frames(1);
  // Back in while disabled or on an inactive object: still no Update until enabled and active.
  b->SetReceivesUpdates(false);
  b->SetEnabled(false);
  EXPECT_EQ(Frame(), (Names{"a", "c"}));
  b->SetReceivesUpdates(true);
  EXPECT_EQ(Frame(), (Names{"a", "c"}));
  b->SetEnabled(true);
  EXPECT_EQ(Frame(), (Names{"a", "b", "c"}));
  a->SetReceivesUpdates(false);
  a->gameObject()->SetActive(false);
  a->SetReceivesUpdates(true);
  EXPECT_EQ(Frame(), (Names{"b", "c"}));
  a->gameObject()->SetActive(true);
  EXPECT_EQ(Frame(), (Names{"a", "b", "c"}));
  // Destroyed while out, and switched in while being destroyed.
  c->SetReceivesUpdates(false);
  engine->Destroy(c->gameObject());
  EXPECT_EQ(Frame(), (Names{"a", "b"}));
  Ticker* d = Make("d");
  d->onUpdate = [](Ticker& self) {
    self.SetReceivesUpdates(false);
    self.gameObject()->engine()->Destroy(self.gameObject());
    self.SetReceivesUpdates(true);
  };
  EXPECT_EQ(Frame(), (Names{"a", "b", "d"}));
  EXPECT_EQ(Frame(), (Names{"a", "b"}));
  Ticker* e = Make("e");
  EXPECT_EQ(Frame(), (Names{"a", "b", "e"}));
  e->SetReceivesUpdates(false);
  b->SetReceivesUpdates(false);
  b->SetReceivesUpdates(true);
  EXPECT_EQ(Frame(), (Names{"a", "b"}));
}

// A scene loaded at once from an Update destroys the objects the rest of the pass would reach:
// they are not called, and the new scene's components wait for the next pass.
TEST_F(UpdatePassTest, ObjectsGoneDuringThePassAreNotReached) {
  RegisterComponent<Ticker>();
  files["scenes/A.json"] = R"({"objects": [{"name": "a", "components": [{"type": "Ticker"}]},
    {"name": "b", "components": [{"type": "Ticker"}]}, {"name": "c", "components": [{"type": "Ticker"}]}]})";
  files["scenes/B.json"] = R"({"objects": [{"name": "x", "components": [{"type": "Ticker"}]},
    {"name": "y", "components": [{"type": "Ticker"}]}]})";
  engine->LoadSceneNow("A");
  Ticker* keeper = Make("kept");
  engine->DontDestroyOnLoad(keeper->gameObject());
  Frames(1);
  bool loaded = false;
  Engine* e = engine.get();
  engine->Find("b")->GetComponent<Ticker>()->onUpdate = [&loaded, e](Ticker&) {
    if (loaded) return;
    loaded = true;
    e->LoadSceneNow("B");  // this very component is gone now
    // A component of the new scene taking itself out and in must not disturb the pass.
    Ticker* x = e->Find("x")->GetComponent<Ticker>();
    x->SetReceivesUpdates(false);
    x->SetReceivesUpdates(true);
  };
  EXPECT_EQ(Frame(), (Names{"a", "b", "kept"}));
  EXPECT_EQ(Frame(), (Names{"kept", "x", "y"}));
}

}  // namespace
}  // namespace td
