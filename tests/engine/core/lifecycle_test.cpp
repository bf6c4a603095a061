/*
 * Runs small object trees through a fixed number of engine frames and compares the call-backs
 * their components receive with an exact expected sequence. Recorder components append to one
 * global list, and the tests drain it between steps, so a check sees only what the latest step
 * caused. Some call-backs fire inside the engine call itself and others need a frame, which is why
 * calls and frames are checked separately. The remaining tests cover handles to destroyed objects,
 * logging of components that throw, and world positions across a change of parent.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

namespace td {
namespace {

// Outlives each fixture, so leftovers of one test would show up in the next. The tests that
// compare it clear it first.
std::vector<std::string> g_events;

// Records every call-back it receives as "name:Callback".
class Recorder : public Behaviour {
  TD_COMPONENT(Recorder)
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const char* what) { g_events.push_back(gameObject()->name + ":" + what); }
};

// Its Update goes through a reference that holds nothing, which raises MissingReference.
// Registering the field in Describe matters too: the fault test expects the log line to contain
// 'target'.
class Thrower : public Behaviour {
  TD_COMPONENT(Thrower)
  Ref<GameObject> target;
  static void Describe(Fields<Thrower>& f) { f.field("target", &Thrower::target); }
  void Update() override { target->SetActive(false); }  // never set: throws every frame
};

using LifecycleTest = testing::EngineTest;

// Copies before clearing, so the next call starts from an empty list. Calling it without using the
// result throws away set-up events.
std::vector<std::string> Take() {
  auto out = g_events;
  g_events.clear();
  return out;
}

TEST_F(LifecycleTest, ActiveObjectRunsAwakeEnableAtOnceAndStartBeforeFirstUpdate) {
  g_events.clear();
  GameObject* a = engine->CreateObject("a");
  a->AddComponent<Recorder>();
  // No frame has run yet, so both call-backs came from within AddComponent; Start has to wait for
  // the first frame.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  Frames(2);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:Start", "a:Update", "a:Update"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForActivation) {
  g_events.clear();
  GameObject* parent = engine->CreateObject("p");
  parent->SetActive(false);
  // The child is active itself but sits under an inactive parent. That alone holds back even its
  // Awake.
  GameObject* child = engine->CreateObject("c", parent->transform());
  child->AddComponent<Recorder>();
  Frames(1);
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());

  // Activating the parent reaches down to the child and delivers the postponed Awake before
  // OnEnable, still without a frame.
  parent->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:Start", "c:Update"}));

  parent->SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:OnDisable"}));
  // Nothing is drained after this frame, so the last check also proves that the inactive frame
  // added no Update.
  Frames(1);
  parent->SetActive(true);  // Awake and Start never run twice
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:OnEnable", "c:Update"}));
}

TEST_F(LifecycleTest, DisabledBehaviourSkipsUpdateAndStartsWhenFirstEnabled) {
  g_events.clear();
  GameObject* a = engine->CreateObject("a");
  auto* r = a->AddComponent<Recorder>();
  Take();
  // Disabled before any frame has run, so Start is still owed and must come after the later
  // OnEnable.
  r->SetEnabled(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:OnDisable"}));
  Frames(1);
  EXPECT_TRUE(Take().empty());  // neither Start nor Update while disabled
  r->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:OnEnable", "a:Start", "a:Update"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameWithChildren) {
  g_events.clear();
  GameObject* a = engine->CreateObject("a");
  a->AddComponent<Recorder>();
  GameObject* b = engine->CreateObject("b", a->transform());
  b->AddComponent<Recorder>();
  Ref<GameObject> ra = a, rb = b;
  Frames(1);
  Take();
  // Destroy only marks the object here. Both objects still get their Update in the next frame,
  // then every OnDisable runs before the first OnDestroy, parent ahead of child.
  engine->Destroy(a);
  EXPECT_TRUE(ra);  // still in place and readable until the frame ends
  EXPECT_EQ(a->name, "a");
  Frames(1);
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"a:Update", "b:Update", "a:OnDisable", "b:OnDisable", "a:OnDestroy", "b:OnDestroy"}));
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_TRUE(ra == nullptr);
  // Only a was passed to Destroy, so a count of zero shows that the child went with it.
  EXPECT_EQ(engine->ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyCountsGameTime) {
  GameObject* a = engine->CreateObject("a");
  Ref<GameObject> ra = a;
  engine->Destroy(a, 0.5f);
  // At 60 frames a second, 29 frames make about 0.483 s, just short of the 0.5 s delay.
  Frames(29);
  EXPECT_TRUE(ra);
  Frames(1);  // game time 0.5
  EXPECT_FALSE(ra);
}

TEST_F(LifecycleTest, DestroyedTargetReadsAsNullAndThrowsNamingTheField) {
  Ref<GameObject> r;
  // The label is what the exception text quotes. It survives the assignment below, since the
  // message raised after the destroy must still contain 'player'.
  r.SetLabel("player");
  EXPECT_THROW(r->SetActive(false), MissingReference);
  r = engine->CreateObject("x");
  engine->Destroy(r.Get());
  Frames(1);
  try {
    r->SetActive(true);
    // Without this line a call that did not throw would let the test pass.
    FAIL() << "no exception";
  } catch (const MissingReference& e) {
    EXPECT_NE(std::string(e.what()).find("'player'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("destroyed"), std::string::npos) << e.what();
  }
  // A new object in the freed slot is not reachable through the old handle.
  GameObject* y = engine->CreateObject("y");
  EXPECT_FALSE(r);
  EXPECT_FALSE(r == y);
}

TEST_F(LifecycleTest, ThrowingComponentIsLoggedOnceAndTheFrameGoesOn) {
  g_events.clear();
  GameObject* bad = engine->CreateObject("bad");
  bad->AddComponent<Thrower>();
  // Created after the thrower and so updated after it: its three Updates prove that a throw does
  // not cut the pass short.
  GameObject* good = engine->CreateObject("good");
  good->AddComponent<Recorder>();
  Take();
  Frames(3);
  EXPECT_EQ(Take(), (std::vector<std::string>{"good:Start", "good:Update", "good:Update", "good:Update"}));
  // Three frames throw three times, yet only one line may name the fault.
  int faults = 0;
  for (const auto& l : Log::Lines())
    if (l.find("Thrower.Update") != std::string::npos) {
      ++faults;
      EXPECT_NE(l.find("object 'bad'"), std::string::npos) << l;
      EXPECT_NE(l.find("'target'"), std::string::npos) << l;
    }
  EXPECT_EQ(faults, 1);
}

// Slots are reused: each new object with the same fault gets its own line, each object one.
TEST_F(LifecycleTest, EachThrowingObjectIsLoggedOnceEvenInAReusedSlot) {
  for (int i = 0; i < 3; ++i) {
    GameObject* bad = engine->CreateObject("bad" + std::to_string(i));
    bad->AddComponent<Thrower>();
    // Each object throws in both of these frames and again in the one that carries out its
    // destroy, so a single line also shows that repeats are suppressed.
    Frames(2);
    engine->Destroy(bad);
    Frames(1);
  }
  for (int i = 0; i < 3; ++i) {
    int lines = 0;
    for (const auto& l : Log::Lines()) lines += l.find("object 'bad" + std::to_string(i) + "'") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1) << "bad" << i;
  }
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPositionAndRotation) {
  GameObject* p = engine->CreateObject("p");
  p->transform()->SetPosition({10, 5, 0});
  p->transform()->SetRotation(90);
  GameObject* c = engine->CreateObject("c");
  c->transform()->SetPosition({10, 7, 1});
  // World values stay, so the local ones are recomputed: the offset (0, 2) under a parent turned
  // by 90 becomes (2, 0).
  c->transform()->SetParent(p->transform());
  EXPECT_NEAR(c->transform()->position().x, 10, 1e-4);
  EXPECT_NEAR(c->transform()->position().y, 7, 1e-4);
  EXPECT_NEAR(c->transform()->localPosition().x, 2, 1e-4);  // (0, 2) turned back by -90 degrees
  EXPECT_NEAR(c->transform()->localPosition().y, 0, 1e-4);
  EXPECT_NEAR(c->transform()->rotation(), 0, 1e-4);
  // Local (2, 0) turned by the parent's 90 degrees is (0, 2), now added to the origin.
  p->transform()->SetPosition({0, 0, 0});  // the child rides along
  EXPECT_NEAR(c->transform()->position().x, 0, 1e-4);
  EXPECT_NEAR(c->transform()->position().y, 2, 1e-4);
  c->transform()->SetParent(nullptr);
  EXPECT_NEAR(c->transform()->position().y, 2, 1e-4);
  EXPECT_EQ(c->transform()->localPosition(), c->transform()->position());
}

TEST_F(LifecycleTest, ReparentingUnderInactiveParentDisables) {
  g_events.clear();
  GameObject* off = engine->CreateObject("off");
  off->SetActive(false);
  GameObject* c = engine->CreateObject("c");
  c->AddComponent<Recorder>();
  Take();
  // Only the parent changes here, not the child's own active flag, yet the call-back fires within
  // SetParent.
  c->transform()->SetParent(off->transform());
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:OnDisable"}));
  c->transform()->SetParent(nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:OnEnable"}));
}

}  // namespace
}  // namespace td
