/*
 * Steps the Sandbox level frame by frame and checks on which frame spawners, a fish, a bee, a boss
 * and a patrolling beetle act, and what a pause does to their waits. Each Add helper loads its
 * subject from JSON with short, known delays, and the tests then count root objects by name or
 * read positions and flags between frames. Sixty frames make a second. A repeating wait ends one
 * frame late, so a 2 second delay gives copies 121 frames apart.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/ui/Widgets.h"
#include "game/LevelFixture.h"
#include "game/enemies/BomberBee.h"
#include "game/enemies/BossOneAI.h"
#include "game/enemies/EnemyPatrol.h"
#include "game/enemies/Spawners.h"
#include "game/presentation/Feedback.h"

namespace td {
namespace {

// std::to_string writes a float in plain decimal form (0.5 becomes 0.500000), so the result can be
// pasted into the JSON as a number.
std::string Num(float v) { return std::to_string(v); }

// The Sandbox level (controllers, HUD, player, floor) with the objects under test added.
class BossLevelTest : public testing::LevelTest {
 protected:
  // The raw pointers are taken after the scene has loaded and run two frames. They point into that
  // scene, so a test that loads another one must fetch them again.
  void SetUp() override {
    LevelTest::SetUp();
    engine->LoadSceneNow("Sandbox");
    Frames(2);
    gc = GameCtrl::instance.Get();
    player = engine->FindWithTag("Player");
  }
  void Pause() { gc->SetPause(); }
  void Resume() { gc->HidePausePanel(); }
  // Builds a contact by hand, so a test can call a collision handler directly without waiting for
  // physics. Only the object, its collider and its transform are filled in, and the object made
  // for it stays in the scene.
  Collision2D Hit(const std::string& tag) {
    GameObject* go = engine->CreateObject("thing_" + tag);
    go->tag = tag;
    Collision2D c;
    c.gameObject = go;
    c.collider = go->AddComponent<BoxCollider2D>();
    c.transform = go->transform();
    return c;
  }
  // Frames (from now) at which the count of objects named `name` went up, over `frames` frames.
  std::vector<int> SpawnFrames(const std::string& name, int frames, const std::function<void(int)>& each = {}) {
    // Frames are numbered from 1, and the callback runs before its frame, so a pause made at i =
    // 60 is already in place when frame 60 runs. Only a rise of the count is noted: two copies in
    // one frame give one entry, and a copy that comes as another goes gives none.
    std::vector<int> out;
    int last = CountNamed(name);
    for (int i = 1; i <= frames; ++i) {
      if (each) each(i);
      Frames(1);
      const int n = CountNamed(name);
      if (n > last) out.push_back(i);
      last = n;
    }
    return out;
  }
  GameCtrl* gc = nullptr;
  GameObject* player = nullptr;
};

// ---- spawners -----------------------------------------------------------------------------

class SpawnerTest : public BossLevelTest {
 protected:
  // The two spawner types name their prefab field differently, hence the choice of key. Both get
  // the same object to copy and a delay of 2 seconds, and the spawner member is replaced on each
  // call.
  TimedSpawner* Add(const std::string& type, bool active = true) {
    const std::string what = type == "FishSpawner" ? "fish" : "enemy";
    spawner = Load(R"({"name": "Spawner", "active": )" + std::string(active ? "true" : "false") +
                   R"(, "position": [40, 30], "components": [{"type": ")" + type + R"(", "fields": {")" + what +
                   R"(": "BossKey", "spawnDelay": 2}}]})")[0];
    return spawner->GetComponent<TimedSpawner>();
  }
  GameObject* spawner = nullptr;
};

TEST_F(SpawnerTest, EverySpawnDelayAFrameLateAtTheSpawnersPlace) {
  for (const char* type : {"EnemySpawner", "FishSpawner"}) {
    SCOPED_TRACE(type);
    TimedSpawner* s = Add(type);
    // Copies come at frames 1, 122, 243 and 364, so 370 frames hold exactly four and end inside
    // the fourth wait.
    const std::vector<int> at = SpawnFrames("BossKey", 370);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_FALSE(s->ReceivesUpdates()) << "waiting since frame 364: no Update needed";
    EXPECT_EQ(at[0], 1);  // no wait before the first
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 121);
    for (GameObject* r : engine->RootObjects()) {
      if (r->name == "BossKey") {
        EXPECT_EQ(r->transform()->position(), (Vec3{40, 30, 0}));
      }
    }
    engine->Destroy(spawner);
    for (GameObject* r : engine->RootObjects())
      if (r->name == "BossKey") engine->Destroy(r);
    Frames(1);
  }
}

TEST_F(SpawnerTest, APauseHoldsTheWaitAndAReadySpawnerStillSpawnsInIt) {
  Add("EnemySpawner");
  // Paused 60 frames into the wait: the interval grows by the pause.
  std::vector<int> at = SpawnFrames("BossKey", 320, [&](int i) {
    if (i == 60) Pause();
    if (i == 170) Resume();
  });
  ASSERT_GE(at.size(), 2u);
  // The pause lasts 170 - 60 = 110 frames, so the second copy comes near frame 1 + 121 + 110 = 232
  // and a third does not fit into the 320.
  const int pauseFrames = at[1] - at[0] - 121;
  EXPECT_GE(pauseFrames, 105);  // the time scale follows the pause state a frame later
  EXPECT_LE(pauseFrames, 111);

  // Ready when the pause begins: one copy during the pause, no more until the wait has run.
  Frames(121 - (320 - at.back()) - 1);  // the frame before the next spawn
  Pause();
  at = SpawnFrames("BossKey", 200);
  EXPECT_EQ(at.size(), 1u);
  EXPECT_LE(at.at(0), 2);
}

TEST_F(SpawnerTest, SwitchedOffAndOnAgainItSpawnsAgain) {
  struct Case {
    const char* what;
    int offAt;          // frames after the first spawn
    int expectAfterOn;  // frames from switching on to the next copy
  };
  // Off while waiting: the wait starts over when switched on. Off while ready: at once.
  const Case cases[] = {{"off while waiting", 30, 121}, {"off while ready", 121, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TimedSpawner* s = Add("EnemySpawner");
    Frames(1);
    ASSERT_EQ(CountNamed("BossKey"), 1);
    // One frame has run since Add. With offAt = 121 the total is 121 frames, and the second copy
    // would have come in the very next one.
    Frames(c.offAt - 1);
    spawner->SetActive(false);
    const int before = CountNamed("BossKey");
    Frames(300);
    EXPECT_EQ(CountNamed("BossKey"), before);  // nothing while off
    // Readiness is kept while the spawner is off, and this decides whether the next copy comes at
    // once or after a whole new wait.
    EXPECT_EQ(s->CanSpawn(), c.offAt >= 121);
    spawner->SetActive(true);
    const std::vector<int> at = SpawnFrames("BossKey", 130);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at[0], c.expectAfterOn);
    // The copies must go as well as the spawner: the next case asserts that exactly one BossKey
    // exists after its first frame.
    engine->Destroy(spawner);
    for (GameObject* r : engine->RootObjects())
      if (r->name == "BossKey") engine->Destroy(r);
    Frames(1);
  }
}

TEST_F(SpawnerTest, FirstSwitchedOnByTheLevelAndMovedSpawnerMovesLaterCopies) {
  Add("EnemySpawner", false);
  // The level's own switch acts on whatever object this member holds, so it has to be set before
  // ActivateEnemySpawner is called.
  gc->enemySpawner = spawner;
  Frames(200);
  EXPECT_EQ(CountNamed("BossKey"), 0);
  gc->ActivateEnemySpawner();
  Frames(1);
  EXPECT_EQ(CountNamed("BossKey"), 1);
  spawner->transform()->SetPosition({44, 31, 0});
  // One whole interval, so exactly one more copy is made, this time at the new place.
  Frames(121);
  int moved = 0, stayed = 0;
  for (GameObject* r : engine->RootObjects()) {
    if (r->name != "BossKey") continue;
    const Vec3 p = r->transform()->position();
    moved += p == Vec3{44, 31, 0};
    stayed += p == Vec3{40, 30, 0};
  }
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(stayed, 1);
  gc->DeactivateEnemySpawner();
  // More than two full intervals, so a spawner that was still running would have added copies.
  Frames(300);
  EXPECT_EQ(CountNamed("BossKey"), 2);
}

TEST_F(BossLevelTest, FishLeapsOnceAndIsUpsideDownUnlessRising) {
  // Still in the air with no push: vertical velocity exactly 0 shows it upside down.
  Load(R"({"template": "Fish", "name": "Still", "position": [40, 20], "overrides": [
      {"component": "FishAI", "fields": {"jumpSpeed": 0}}, {"component": "Rigidbody2D", "fields": {"gravityScale": 0}}]},
    {"template": "Fish", "name": "Leaper", "position": [50, 20]})");
  auto* still = engine->Find("Still")->GetComponent<SpriteRenderer>();
  auto* leaper = engine->Find("Leaper")->GetComponent<SpriteRenderer>();
  auto* rb = engine->Find("Leaper")->GetComponent<Rigidbody2D>();
  Frames(3);
  EXPECT_EQ(engine->Find("Still")->GetComponent<Rigidbody2D>()->velocity().y, 0);
  EXPECT_TRUE(still->flipY);
  EXPECT_GT(rb->velocity().y, 5);
  EXPECT_FALSE(leaper->flipY);
  const float startY = 20;
  int frames = 0;
  while (rb->velocity().y > 0 && frames < 300) Frames(1), ++frames;
  // The loop stops as soon as the speed is no longer upward; one more frame lets the sprite's flip
  // follow it. The fish is then just past its peak, which is why its height can still be compared
  // with the start. The limit of 300 keeps a fish that never falls from hanging the test.
  Frames(1);
  EXPECT_TRUE(leaper->flipY);
  EXPECT_GT(engine->Find("Leaper")->transform()->position().y, startY + 2);
}

// ---- bee ----------------------------------------------------------------------------------

class BeeTest : public BossLevelTest {
 protected:
  // beeSpeed is the length of a dive in seconds, not a speed: at 2 any dive takes 120 frames,
  // however far the target is.
  void Add(Vec2 at, float beeSpeed = 2) {
    Load(R"({"template": "BomberBee", "name": "Bee", "position": [)" + Num(at.x) + "," + Num(at.y) +
         R"(], "overrides": [{"component": "BomberBeeAI", "fields": {"beeSpeed": )" + Num(beeSpeed) +
         R"(, "destroyBeeDelay": 0.5}}]})");
    bee = engine->Find("Bee");
    ai = bee->GetComponent<BomberBeeAI>();
    Frames(1);
  }
  Vec3 Pos() const { return bee->transform()->position(); }
  GameObject* bee = nullptr;
  BomberBeeAI* ai = nullptr;
};

TEST_F(BeeTest, DiveTakesBeeSpeedSecondsNearOrFarEasingOut) {
  for (float dist : {1.0f, 10.0f}) {
    SCOPED_TRACE(dist);
    Add({40, 30});
    const Vec3 target{40 + dist, 30, 0};
    ai->ActivateBee(target);
    // With half the time gone, 1 - (1 - 0.5) * (1 - 0.5) = 0.75 of the way is done: 7.5 units for
    // the far target, with 0.2 allowed either way.
    Frames(60);  // half the time: quadratic ease-out has covered three quarters
    EXPECT_NEAR(Pos().x - 40, 0.75f * dist, 0.02f * dist);
    Frames(59);
    EXPECT_LT(Pos().x, target.x);
    Frames(1);
    EXPECT_EQ(Pos(), target);
    Frames(60);
    EXPECT_EQ(Pos(), target);  // it rests there
    engine->Destroy(bee);
    Frames(1);
  }
}

TEST_F(BeeTest, APauseHaltsTheDiveAndTheRemoval) {
  Add({40, 30});
  ai->ActivateBee({44, 30, 0});
  Frames(30);
  Pause();
  // The time scale follows the pause a frame late, so the bee may still move a little; its place
  // is noted only once it has settled.
  Frames(2);
  const Vec3 held = Pos();
  Frames(120);
  EXPECT_EQ(Pos(), held);
  Resume();
  // 30 of the 120 frames were flown before the pause, so about 90 remain and 120 leave some slack.
  Frames(120);
  EXPECT_EQ(Pos(), (Vec3{44, 30, 0}));
}

TEST_F(BeeTest, PassesThroughEnemiesAndCoinsExplodesOnGroundThenGoes) {
  Add({40, 30}, 1);
  Load(Block("EnemyThing", {42, 30}, {0.5f, 0.5f}, "Enemy", "Enemy", true) + "," +
       R"({"template": "Coin", "name": "CoinThing", "position": [44, 30]},)" + Block("Rock", {47, 30}, {1, 1}));
  ai->ActivateBee({50, 30, 0});
  int frames = 0;
  while (CountNamed("SFX_EnemyExplosion") == 0 && frames < 120) Frames(1), ++frames;
  ASSERT_EQ(CountNamed("SFX_EnemyExplosion"), 1);
  EXPECT_NEAR(Pos().x, 46.3f, 0.4f);  // at the rock, well past the enemy and the coin
  GameObject* boom = nullptr;
  for (GameObject* r : engine->RootObjects())
    if (r->name == "SFX_EnemyExplosion") boom = r;
  EXPECT_NEAR(boom->transform()->position().x, Pos().x, 0.4f);  // shown where the bee meets the ground
  EXPECT_TRUE(engine->Find("CoinThing") && engine->Find("EnemyThing"));
  // The delay of 0.5 seconds is 30 frames: the bee is still there after 28 and gone after 32.
  Frames(28);
  EXPECT_NE(engine->Find("Bee"), nullptr);
  Frames(4);
  EXPECT_EQ(engine->Find("Bee"), nullptr);  // destroyBeeDelay after the explosion
}

TEST_F(BeeTest, ANewerDiveReplacesTheOlderOne) {
  Add({40, 30}, 1);
  ai->ActivateBee({50, 30, 0});
  Frames(20);
  const Vec3 from = Pos();
  ai->ActivateBee({40, 36, 0});
  // The new dive takes its own full 60 frames from where the bee is now, so after 59 it has not
  // quite arrived.
  Frames(59);
  EXPECT_LT(Pos().x, from.x);  // heading for the new target only
  EXPECT_LT(Pos().y, 36);
  Frames(1);
  EXPECT_EQ(Pos(), (Vec3{40, 36, 0}));
  // Long enough for the first dive to have run out too. Had it still been active, it would have
  // pulled the bee towards x = 50.
  Frames(60);
  EXPECT_EQ(Pos(), (Vec3{40, 36, 0}));
}

TEST_F(BeeTest, OnlyThePlayerLeavingTheZoneSendsTheBee) {
  const Vec3 p = player->transform()->position();
  Load(R"({"template": "BomberBee", "name": "Bee", "position": [30, 12]},
          {"template": "BeeZone", "name": "Zone", "position": [)" +
       Num(p.x + 3) + "," + Num(p.y) +
       R"(], "overrides": [{"component": "BeeActivator", "fields": {"bee": "Bee"}},
          {"component": "BoxCollider2D", "fields": {"size": [2, 3]}}]})");
  bee = engine->Find("Bee");
  // Two frames with the player still outside, before it is put into the zone.
  Frames(2);
  player->transform()->SetPosition({p.x + 3, p.y, 0});  // in: nothing
  Frames(10);
  EXPECT_EQ(Pos(), (Vec3{30, 12, 0}));
  const Vec3 out{p.x + 8, p.y, 0};
  player->transform()->SetPosition(out);  // out: a dive at where the player is now
  Frames(2);
  EXPECT_NE(Pos(), (Vec3{30, 12, 0}));
  Frames(200);
  EXPECT_EQ(engine->Find("Bee"), nullptr);  // it met the player or the ground on the way
}

// ---- boss ---------------------------------------------------------------------------------

class BossTest : public BossLevelTest {
 protected:
  // The boss's own red tint on a hit; the white flash on top of it has its own test.
  void SetUp() override {
    BossLevelTest::SetUp();
    Feedback::DeclareOptions();
    engine->options().Set("hitFlash", "off");
  }
  // The seed is set before the boss is loaded, because its first shot comes after a random wait.
  // The health bar is the level's own and outlives each boss, so its maximum and value are set
  // again here to match the new health.
  void Add(int health = 10, int startJumpingAt = 5, float delay = 3, uint64_t seed = 7) {
    Random::Seed(seed);
    Load(R"({"template": "Boss", "name": "Boss", "position": [25, 1.4], "overrides": [{"component": "BossOneAI", "fields": {
        "health": )" +
         std::to_string(health) + R"(, "startJumpingAt": )" + std::to_string(startJumpingAt) + R"(, "delayBeforeFiring": )" +
         Num(delay) + R"(, "jumpDelay": 2}}]})");
    boss = engine->Find("Boss");
    ai = boss->GetComponent<BossOneAI>();
    sr = boss->GetComponent<SpriteRenderer>();
    rb = boss->GetComponent<Rigidbody2D>();
    slider = gc->ui.bossHealth.Get();
    ai->bossHealth = gc->ui.bossHealth;
    slider->maxValue = static_cast<float>(health);
    slider->value = static_cast<float>(health);
    Frames(1);
  }
  // Calls the handler directly, so a hit counts at once and no frame passes between hits made in a
  // row.
  void HitWith(const std::string& tag = "PlayerBullet") { ai->OnCollisionEnter2D(Hit(tag)); }
  bool Red() const { return sr->color == Color{1, 0, 0, 1}; }
  GameObject* boss = nullptr;
  BossOneAI* ai = nullptr;
  SpriteRenderer* sr = nullptr;
  Rigidbody2D* rb = nullptr;
  Slider* slider = nullptr;
};

TEST_F(BossTest, FirstShotBetweenOneSecondAndTheDelayThenEveryDelay) {
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    Add(10, 5, 3, seed);
    const std::vector<int> at = SpawnFrames("BossBullet", 60 * 10);
    // Even with the first shot at frame 182, the next two come at 363 and 544, inside the 600
    // frames.
    ASSERT_GE(at.size(), 3u);
    EXPECT_GE(at[0], 60);
    // The longest first wait is 3 seconds, 180 frames, with two more allowed for the frames on
    // which the wait starts and ends.
    EXPECT_LE(at[0], 182);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 181);
    for (GameObject* r : engine->RootObjects())
      if (r->name == "BossBullet" || r->name == "Boss") engine->Destroy(r);
    Frames(1);
  }
}

TEST_F(BossTest, JumpsOnlyFromTheShotAfterHealthFallsBelowTheThreshold) {
  Add(10, 5, 1);
  for (int i = 0; i < 5; ++i) HitWith();
  EXPECT_EQ(ai->health, 5);
  // With a delay of 1 second several shots fall into these 200 frames, so the threshold has been
  // tested by real shots and not just by the hits.
  Frames(200);
  EXPECT_FALSE(ai->IsJumping());  // 5 is not below 5
  HitWith();
  EXPECT_FALSE(ai->IsJumping());  // not at the hit
  int frames = 0;
  while (!ai->CanFire() && frames < 70) Frames(1), ++frames;
  ASSERT_TRUE(ai->CanFire());
  EXPECT_FALSE(ai->IsJumping());
  Frames(1);  // the shot
  EXPECT_TRUE(ai->IsJumping());
  Frames(2);
  EXPECT_GT(rb->velocity().y, 1);  // the first jump at once
  int rises = 0;
  // Starts as true so that the first jump, already under way, is not counted. The 270 frames are
  // 4.5 seconds and hold the jumps at about 2 and 4 seconds.
  bool wasRising = true;
  for (int i = 0; i < 60 * 4 + 30; ++i) {
    Frames(1);
    const bool rising = rb->velocity().y > 1;
    rises += rising && !wasRising;
    wasRising = rising;
  }
  EXPECT_EQ(rises, 2);  // then every jumpDelay (2 s)
}

TEST_F(BossTest, HitNPlusOneDestroysItAndItsBarShowsEachCountedHit) {
  Add(3, 1, 3);
  for (int i = 1; i <= 3; ++i) {
    HitWith();
    EXPECT_EQ(ai->health, 3 - i);
    EXPECT_EQ(slider->value, static_cast<float>(3 - i));
    EXPECT_TRUE(Red());
    // Longer than the tenth of a second the tint lasts, so each check for red sees the tint of its
    // own hit.
    Frames(10);
  }
  EXPECT_NE(engine->Find("Boss"), nullptr);
  Frames(1);
  // Health is tested before it is lowered: this hit takes nothing off and shows no tint, but ends
  // the boss, which is gone a frame later.
  HitWith();  // finds health 0
  EXPECT_FALSE(Red());
  EXPECT_EQ(slider->value, 0);
  Frames(1);
  EXPECT_EQ(engine->Find("Boss"), nullptr);
  EXPECT_EQ(CountNamed("BigCoin"), 1);
  EXPECT_EQ(CountNamed("SFX_EnemyExplosion"), 1);
}

// Hits fall on frames 0 and 3. The tint ends on frame 6, counted from the first; the second hit
// neither prolongs it to frame 9 nor brings it back.
TEST_F(BossTest, TwoHitsApartAFlashEndsATenthAfterTheFirst) {
  Add();
  HitWith();
  Frames(3);  // 0.05 s
  HitWith();
  EXPECT_TRUE(Red());
  Frames(2);
  EXPECT_TRUE(Red());
  Frames(1);  // 0.1 s after the first hit
  EXPECT_FALSE(Red());
  Frames(4);  // past the second hit's own restore
  EXPECT_FALSE(Red());
  EXPECT_EQ(ai->health, 8);
}

TEST_F(BossTest, OtherContactsChangeNothing) {
  Add();
  // The tag is compared exactly, so playerBullet with a small p does not count as a hit.
  for (const char* tag : {"Player", "Ground", "Enemy", "playerBullet", "Untagged"}) {
    SCOPED_TRACE(tag);
    HitWith(tag);
    EXPECT_EQ(ai->health, 10);
    EXPECT_FALSE(Red());
  }
}

TEST_F(BossTest, APauseHoldsReloadJumpAndColourButADueShotStillFires) {
  // The threshold of 11 is above the full health of 10, so health is below it from the start.
  Add(10, 11, 1);  // jumping from the first shot
  int frames = 0;
  while (!ai->CanFire() && frames < 120) Frames(1), ++frames;
  ASSERT_TRUE(ai->CanFire());
  // The tint begins just before the pause, so its restore is still due when time stops.
  HitWith();
  Pause();
  const std::vector<int> shots = SpawnFrames("BossBullet", 300);
  EXPECT_EQ(shots.size(), 1u);  // the due one
  EXPECT_TRUE(Red());
  EXPECT_FALSE(ai->CanFire());
  EXPECT_TRUE(ai->IsJumping());
  const float y = boss->transform()->position().y;
  Frames(60);
  EXPECT_EQ(boss->transform()->position().y, y);
  Resume();
  // The tint needs about 6 more frames and the reload 61, so 12 frames are enough to lose the red
  // without reaching the next shot. The 65 after them take in that one shot and no second.
  Frames(12);
  EXPECT_FALSE(Red());
  EXPECT_EQ(SpawnFrames("BossBullet", 65).size(), 1u);
}

TEST_F(BossTest, ARealPlayerBulletCountsAndEnds) {
  // The fixture's SetUp turned the flash off; here it is wanted.
  engine->options().Set("hitFlash", "on");
  Add();
  const Vec3 b = boss->transform()->position();
  Load(R"({"template": "Bullet_Right", "name": "Shot", "position": [)" + Num(b.x - 4) + "," + Num(b.y) + "]}");
  const int rumbles = input->RumblesAsked();
  bool white = false;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    // The flash is short, so white is remembered from any of the 40 frames, and after the loop the
    // fill must be clear again.
    white = white || sr->fill == Color{1, 1, 1, 1};
  }
  EXPECT_EQ(ai->health, 9);
  EXPECT_EQ(engine->Find("Shot"), nullptr);
  // The hit is felt and seen: a rumble asked for, the boss's flash drawn white and over.
  EXPECT_EQ(input->RumblesAsked(), rumbles + 1);
  EXPECT_TRUE(white);
  EXPECT_EQ(sr->fill.a, 0);
}

// ---- level events and patrol --------------------------------------------------------------

TEST_F(BossLevelTest, KeysInALevelWithoutAFinalPhaseChangeNothingElse) {
  // The test only means something in a level without these objects, so that is checked first. The
  // log size is taken before the calls, and any line they add fails the last check.
  ASSERT_FALSE(gc->signPlatform);
  const size_t logged = Log::Lines().size();
  for (int k : {0, 1, 2}) gc->UpdateKeyCount(k);
  gc->ShowLever();
  gc->ActivateEnemySpawner();
  gc->DeactivateEnemySpawner();
  Frames(5);
  EXPECT_TRUE(gc->TimerOn());
  EXPECT_FALSE(gc->ui.bossHealth->gameObject()->activeSelf());
  EXPECT_EQ(Log::Lines().size(), logged);  // no set-up faults reported
}

TEST_F(BossLevelTest, APatrolSwitchedOffInItsTurnPauseTurnsWhenSwitchedOn) {
  // The beetle starts at -3, already beyond the right bound at -4, so it goes into its turn pause
  // almost at once. Equal least and greatest delays fix that pause at 1 second.
  Load(R"({"name": "L", "position": [-9, 0]}, {"name": "R", "position": [-4, 0]},
    {"template": "Beetle", "position": [-3, 0.5], "overrides": [{"component": "EnemyPatrol", "fields": {
      "leftBound": "L:Transform", "rightBound": "R:Transform", "speed": 2, "minDelay": 1, "maxDelay": 1}}]})");
  GameObject* beetle = engine->Find("Beetle");
  auto* patrol = beetle->GetComponent<EnemyPatrol>();
  Frames(10);
  ASSERT_EQ(patrol->speed, 0);  // pausing at the right bound
  beetle->SetActive(false);
  // Twice the length of the pause, yet the time spent off does not count: after switching on, the
  // beetle still stands for 59 frames and moves left by the 61st.
  Frames(120);
  beetle->SetActive(true);
  Frames(59);
  EXPECT_EQ(patrol->speed, 0);
  Frames(2);
  EXPECT_EQ(patrol->speed, -2);
  EXPECT_TRUE(patrol->CanTurn());
}

}  // namespace
}  // namespace td
