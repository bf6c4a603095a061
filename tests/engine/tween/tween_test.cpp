/*
 * Checks tweens by stepping an engine a set number of frames and comparing the animated values
 * with hand-worked ones. The fixture installs the tween system and makes one panel, and the tests
 * start tweens on it or on extra objects, run frames, then look at positions, completion counts
 * and how many tweens are still active. A frame advances a sixtieth of a second, so durations turn
 * into exact frame counts: 0.5 s is 30 frames. The easing curves and the case with no tween system
 * installed are tested without the fixture.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITween.h"

namespace td {
namespace {

class TweenTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TweenSystem::Install(*engine);  // no window: tweens are game logic
    rt = engine->CreateObject("Panel")->AddComponent<RectTransform>();
    // These starting values feed the expected numbers below: y falls from 600, the size shrinks
    // from 150, and the nonzero x would show a stray write.
    rt->anchoredPosition = {7, 600};
    rt->sizeDelta = {150, 150};
  }
  RectTransform* rt = nullptr;
};

TEST(Easing, CurvesMeetTheirEnds) {
  for (Ease e : {Ease::OutQuad, Ease::Linear, Ease::InQuad, Ease::InOutQuad}) {
    EXPECT_FLOAT_EQ(Evaluate(e, 0), 0);
    EXPECT_FLOAT_EQ(Evaluate(e, 1), 1);
  }
  // Ease-out is 1 - (1 - t)², so 0.5 gives 1 - 0.25 = 0.75; ease-in is t², giving 0.25.
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
}

TEST_F(TweenTest, AnchoredYEasesOutAndEndsExactlyOnTarget) {
  int completed = 0;
  UITween::AnchoredY(rt, 0, 0.5f).OnComplete([&] { ++completed; });
  Frames(15);  // half of 0.5 s: quadratic ease-out has covered three quarters
  // Three quarters of the way from 600 to 0 leaves 600 * 0.25 = 150.
  EXPECT_NEAR(rt->anchoredPosition.y, 150, 0.05);
  EXPECT_EQ(rt->anchoredPosition.x, 7) << "only y moves";
  Frames(14);
  // At frame 29 of 30 the remainder is 600 * (1/30)², about 0.67, so the tween is close but must
  // not have completed yet.
  EXPECT_GT(rt->anchoredPosition.y, 0);
  EXPECT_EQ(completed, 0);
  Frames(1);
  EXPECT_EQ(rt->anchoredPosition.y, 0) << "exactly the target";
  EXPECT_EQ(completed, 1);
  Frames(10);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(engine->GetSystem<TweenSystem>()->ActiveCount(), 0u);
}

TEST_F(TweenTest, SizeAndMoveWithLinearEasing) {
  GameObject* bee = engine->CreateObject("Bee");
  bee->transform()->SetPosition({0, 4, 1});
  UITween::Size(rt, {100, 50}, 1.0f, Ease::Linear);
  TweenHandle move = Tween::Move(bee, {6, -2, 1}, 1.0f);
  Frames(30);
  // Halfway on a straight line: 150 to 100 gives 125, and 150 to 50 gives 100.
  EXPECT_NEAR(rt->sizeDelta.x, 125, 0.05);
  EXPECT_NEAR(rt->sizeDelta.y, 100, 0.05);
  EXPECT_NEAR(bee->transform()->position().x, 4.5, 1e-3);  // ease-out: 0.75 of 6
  // The y distance is -6, so 4 - 0.75 * 6 = -0.5.
  EXPECT_NEAR(bee->transform()->position().y, -0.5, 1e-3);
  EXPECT_TRUE(move.IsActive());
  Frames(30);
  EXPECT_EQ(rt->sizeDelta, Vec2(100, 50));
  EXPECT_EQ(bee->transform()->position(), Vec3(6, -2, 1));
  EXPECT_FALSE(move.IsActive());
}

TEST_F(TweenTest, PausedGameFreezesTweens) {
  UITween::AnchoredY(rt, 0, 0.5f);
  Frames(6);
  const float at = rt->anchoredPosition.y;
  engine->SetTimeScale(0);
  Frames(60);
  EXPECT_EQ(rt->anchoredPosition.y, at);
  engine->SetTimeScale(1);
  // With the 6 frames before the pause this makes 30, the full 0.5 s; the 60 paused frames must
  // count for nothing.
  Frames(24);
  EXPECT_EQ(rt->anchoredPosition.y, 0);
}

// A tween on real time runs through a stopped game (the pause panel sliding in) and completes.
TEST_F(TweenTest, AnUnscaledTweenRunsWhileTheGameStandsStill) {
  int completed = 0;
  engine->SetTimeScale(0);
  UITween::AnchoredY(rt, 0, 0.5f).Unscaled().OnComplete([&] { ++completed; });
  Frames(15);
  EXPECT_NEAR(rt->anchoredPosition.y, 150, 0.05);
  Frames(15);
  EXPECT_EQ(rt->anchoredPosition.y, 0);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(engine->time(), 0) << "no game time passed";
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweenSilently) {
  int completed = 0;
  GameObject* go = rt->gameObject();
  UITween::AnchoredY(rt, 0, 0.5f).OnComplete([&] { ++completed; });
  GameObject* bee = engine->CreateObject("Bee");
  Tween::Move(bee, {1, 1, 0}, 0.2f).OnComplete([&] { ++completed; });
  Frames(2);
  engine->Destroy(go);
  engine->Destroy(bee);
  // Long enough for both tweens to have finished had their targets lived, so a late callback or a
  // logged error would show.
  Frames(60);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(engine->GetSystem<TweenSystem>()->ActiveCount(), 0u);
  EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(TweenTest, NewTweenOfTheSamePropertyReplacesTheOldFromWhereItIs) {
  int first = 0, second = 0;
  TweenHandle a = UITween::AnchoredY(rt, 0, 0.5f).OnComplete([&] { ++first; });
  UITween::Size(rt, {10, 10}, 0.5f);  // another property: runs alongside
  Frames(15);
  const float mid = rt->anchoredPosition.y;
  UITween::AnchoredY(rt, 600, 1.0f).OnComplete([&] { ++second; });
  // The replacement takes effect as soon as the new tween is created, before another frame runs.
  EXPECT_FALSE(a.IsActive());
  Frames(1);
  EXPECT_GT(rt->anchoredPosition.y, mid) << "the new tween starts where the old one left it";
  Frames(59);
  EXPECT_EQ(rt->anchoredPosition.y, 600);
  EXPECT_EQ(rt->sizeDelta, Vec2(10, 10));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(TweenTest, CompletionMayStartTheNextTweenAndFaultsAreContained) {
  UITween::AnchoredY(rt, 300, 0.1f).OnComplete([&] { UITween::AnchoredY(rt, 0, 0.1f); });
  Frames(6);
  // The tween started by the callback has not moved the value yet; its own 6 frames begin with the
  // next one.
  EXPECT_EQ(rt->anchoredPosition.y, 300);
  Frames(6);
  EXPECT_EQ(rt->anchoredPosition.y, 0);

  UITween::Size(rt, {1, 1}, 0).OnComplete([] { throw std::runtime_error("callback broke"); });
  // The exception must not escape the frame; it ends up in the log instead.
  Frames(1);
  EXPECT_EQ(rt->sizeDelta, Vec2(1, 1)) << "a zero duration lands at the next step";
  EXPECT_TRUE(LogHas("callback broke"));
}

TEST_F(TweenTest, CancelStopsWithoutCompleting) {
  int completed = 0;
  TweenHandle h = UITween::AnchoredY(rt, 0, 0.5f).OnComplete([&] { ++completed; });
  Frames(3);
  h.Cancel();
  const float at = rt->anchoredPosition.y;
  Frames(60);
  EXPECT_EQ(rt->anchoredPosition.y, at);
  UITween::Size(rt, {0, 0}, 0.5f);
  // Cancels by target rather than by handle, before a frame has run, so the size stays at 150.
  Tween::Cancel(rt);
  Frames(60);
  EXPECT_EQ(rt->sizeDelta, Vec2(150, 150));
  EXPECT_EQ(completed, 0);
}

TEST(TweenWithoutSystem, IsAClearFault) {
  Engine engine;
  RectTransform* rt = engine.CreateObject("P")->AddComponent<RectTransform>();
  EXPECT_THROW(UITween::AnchoredY(rt, 0, 1), std::logic_error);
  // A null target is reported as a missing reference, even though no tween system is installed
  // here either.
  EXPECT_THROW(UITween::Size(nullptr, {0, 0}, 1), MissingReference);
}

}  // namespace
}  // namespace td
