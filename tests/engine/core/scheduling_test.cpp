/*
 * Checks work that is spread over frames: coroutines, delayed and repeating calls, and the lookup
 * of engine systems. Waiter notes the frame numbers at which its routines resume and its Tick
 * runs, and the tests compare these with due times worked out at 60 frames a second. Timed work
 * follows game time, so it stops when the time scale is zero.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

namespace td {
namespace {

class Waiter : public Behaviour {
  TD_COMPONENT(Waiter)
  std::vector<long long> wokeAt;  // frame numbers
  std::vector<int> calls;
  void Tick() { calls.push_back(static_cast<int>(Time::frameCount())); }
  // The second wait counts from the frame in which the first one resumed, not from the start of
  // the routine.
  Routine WaitTwice(float a, float b) {
    co_await WaitForSeconds(a);
    wokeAt.push_back(Time::frameCount());
    co_await WaitForSeconds(b);
    wokeAt.push_back(Time::frameCount());
  }
  // Throws only after a wait, so the exception arises while the engine resumes the routine and not
  // inside StartRoutine.
  Routine Throws() {
    co_await WaitForSeconds(0.1f);
    throw std::runtime_error("boom in routine");
  }
  Routine EveryFrame() {
    for (;;) {
      co_await NextFrame{};
      wokeAt.push_back(Time::frameCount());
    }
  }
};

using SchedulingTest = testing::EngineTest;

TEST_F(SchedulingTest, RoutineResumesInFirstFrameReachingItsTime) {
  auto* w = engine->CreateObject("w")->AddComponent<Waiter>();
  Frames(1);  // game time 1/60
  w->StartRoutine(w->WaitTwice(1.5f, 0.25f));
  Frames(89);  // 90/60 = 1.5 < 1/60 + 1.5
  EXPECT_TRUE(w->wokeAt.empty());
  Frames(1);  // 91/60 reaches it
  ASSERT_EQ(w->wokeAt.size(), 1u);
  EXPECT_EQ(w->wokeAt[0], 91);
  // 0.25 s is 15 frames, counted from the wake-up in frame 91, which gives 106.
  Frames(15);
  ASSERT_EQ(w->wokeAt.size(), 2u);
  EXPECT_EQ(w->wokeAt[1], 106);
}

TEST_F(SchedulingTest, NothingTimedAdvancesWhileTimeScaleIsZero) {
  auto* w = engine->CreateObject("w")->AddComponent<Waiter>();
  w->StartRoutine(w->WaitTwice(0.5f, 10));
  w->Invoke(&Waiter::Tick, 0.5f);
  w->StartRoutine(w->EveryFrame());
  Frames(10);
  // Taken before the pause, so the later comparison shows that even a routine waiting for the next
  // frame is not resumed at scale zero.
  const size_t everyFrame = w->wokeAt.size();
  engine->SetTimeScale(0);
  Frames(120);
  EXPECT_EQ(w->wokeAt.size(), everyFrame);
  EXPECT_TRUE(w->calls.empty());
  EXPECT_NEAR(engine->time(), 10.0 / 60.0, 1e-9);
  EXPECT_EQ(engine->deltaTime(), 0.0f);
  EXPECT_NEAR(engine->unscaledDeltaTime(), 1.0 / 60.0, 1e-6);
  engine->SetTimeScale(1);
  // 10 frames before the pause and 20 after it make 30, or 0.5 s; the 120 paused frames count for
  // nothing.
  Frames(20);  // time 0.5
  EXPECT_EQ(w->calls.size(), 1u);
}

TEST_F(SchedulingTest, InvokesRunOnceOrRepeatAndEndWithTheirComponent) {
  GameObject* go = engine->CreateObject("w");
  auto* w = go->AddComponent<Waiter>();
  w->Invoke(&Waiter::Tick, 0.1f);
  w->InvokeRepeating(&Waiter::Tick, 0.2f, 0.25f);
  Frames(60);  // 0.1, 0.2, 0.45, 0.7, 0.95
  EXPECT_EQ(w->calls, (std::vector<int>{6, 12, 27, 42, 57}));
  EXPECT_TRUE(w->IsInvoking());
  // Would be due in frame 63, inside the next six frames. The repeating call is next due at 1.2 s,
  // frame 72, so no new entry may appear.
  const auto one = w->Invoke(&Waiter::Tick, 0.05f);
  w->CancelInvoke(one);  // only that call is off
  Frames(6);
  EXPECT_EQ(w->calls.size(), 5u);
  EXPECT_TRUE(w->IsInvoking());
  w->CancelInvoke();
  EXPECT_FALSE(w->IsInvoking());
  Frames(60);
  EXPECT_EQ(w->calls.size(), 5u);

  // A destroyed component's pending calls and routines never run.
  auto* w2 = engine->CreateObject("w2")->AddComponent<Waiter>();
  Ref<Waiter> r2 = w2;
  w2->InvokeRepeating(&Waiter::Tick, 0.1f, 0.1f);
  w2->StartRoutine(w2->WaitTwice(0.1f, 0.1f));
  engine->Destroy(w2->gameObject());
  Frames(30);
  EXPECT_FALSE(r2);
}

TEST_F(SchedulingTest, DeactivationEndsRoutinesButNotInvokes) {
  GameObject* go = engine->CreateObject("w");
  auto* w = go->AddComponent<Waiter>();
  w->StartRoutine(w->WaitTwice(0.1f, 0.1f));
  w->Invoke(&Waiter::Tick, 0.2f);
  // Both due times pass during the 30 inactive frames. The call still runs once, whereas the
  // routine is gone for good and does not resume on reactivation.
  go->SetActive(false);
  Frames(30);
  go->SetActive(true);
  Frames(30);
  EXPECT_TRUE(w->wokeAt.empty());
  EXPECT_EQ(w->calls.size(), 1u);
}

TEST_F(SchedulingTest, RoutineFaultIsLoggedAndEndsOnlyThatRoutine) {
  auto* w = engine->CreateObject("w")->AddComponent<Waiter>();
  w->StartRoutine(w->Throws());
  // Needs 0.4 s, or 24 frames, so both wake-ups fit into the 30 frames if the other routine's
  // fault leaves it alone.
  w->StartRoutine(w->WaitTwice(0.2f, 0.2f));
  Frames(30);
  EXPECT_TRUE(LogHas("boom in routine"));
  EXPECT_EQ(w->wokeAt.size(), 2u);
}

// Systems are looked up once per type: one asked for before it is added must still be found after.
struct FirstSystem : EngineSystem {};
struct SecondSystem : EngineSystem {};
struct DerivedSecond : SecondSystem {};

TEST_F(SchedulingTest, SystemsAskedForBeforeTheyAreAddedAreFoundAfter) {
  // Asking first matters: a lookup that remembered its empty result would keep returning null
  // after the system is added.
  EXPECT_EQ(engine->GetSystem<FirstSystem>(), nullptr);
  EXPECT_EQ(engine->GetSystem<SecondSystem>(), nullptr);
  auto* first = engine->AddSystem(std::make_unique<FirstSystem>());
  EXPECT_EQ(engine->GetSystem<FirstSystem>(), first);
  EXPECT_EQ(engine->GetSystem<SecondSystem>(), nullptr);
  auto* second = engine->AddSystem(std::make_unique<DerivedSecond>());
  EXPECT_EQ(engine->GetSystem<SecondSystem>(), second);  // found through its base
  EXPECT_EQ(engine->GetSystem<DerivedSecond>(), second);
  EXPECT_EQ(engine->GetSystem<FirstSystem>(), first);
}

}  // namespace
}  // namespace td
