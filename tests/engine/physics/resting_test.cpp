// Bodies at rest share Box2D bodies: static colliders that never moved sit on one static body,
// and a sleeping body of triggers only waits on a body that never wakes. What the game sees must
// not change: contacts, positions, and every way a resting body is woken.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsFixture.h"

namespace td::testing {
namespace {

constexpr std::optional<RigidbodyType2D> kNoBody = std::nullopt;
constexpr RigidbodyType2D kDynamic = RigidbodyType2D::Dynamic;

class PhysicsResting : public PhysicsTest {
 protected:
  // A coin-like body: dynamic, no gravity, a trigger, asleep after Box2D's half second of rest.
  GameObject* Coin(Vec2 pos, RigidbodySleepMode2D mode = RigidbodySleepMode2D::StartAwake, float gravity = 0) {
    GameObject* c = Box("coin", pos, {0.6f, 0.6f}, kDynamic, true);
    Rb(c)->gravityScale = gravity;
    Rb(c)->sleepMode = mode;
    return c;
  }
  GameObject* Runner(Vec2 pos, Vec2 velocity) {
    GameObject* r = Box("runner", pos, {0.8f, 0.8f}, kDynamic);
    Rb(r)->gravityScale = 0;
    Rb(r)->SetVelocity(velocity);
    return r;
  }
  bool Resting(GameObject* go) { return Rb(go)->body() == nullptr; }
};

TEST_F(PhysicsResting, StaticCollidersShareOneBodyUntilOneMoves) {
  GameObject* ground = Ground();
  GameObject* wall = Box("wall", {-6, 2}, {1, 3}, kNoBody);
  GameObject* ledge = Box("ledge", {6, 3}, {2, 0.5f}, RigidbodyType2D::Static);
  GameObject* box = Box("box", {6, 4}, {1, 1}, kDynamic);
  Frames(60);
  const b2Body* shared = ground->GetComponent<BoxCollider2D>()->fixture()->GetBody();
  EXPECT_EQ(wall->GetComponent<BoxCollider2D>()->fixture()->GetBody(), shared);
  EXPECT_EQ(ledge->GetComponent<BoxCollider2D>()->fixture()->GetBody(), shared);
  EXPECT_EQ(Rb(ledge)->body(), nullptr);
  EXPECT_EQ(physics->world().GetBodyCount(), 2);  // the shared static body and the box
  EXPECT_NEAR(Pos(box).y, 3.75f, 0.03f);          // landed on the ledge
  EXPECT_EQ(LogOf(box)->Take(), (Events{"enter ledge/Untagged"}));

  // Moved by code, the ledge gets a body of its own; the box on it keeps touching it (no end,
  // no new start).
  ledge->transform()->SetPosition({6.5f, 3});
  Frames(60);
  ASSERT_NE(Rb(ledge)->body(), nullptr);
  EXPECT_NE(ledge->GetComponent<BoxCollider2D>()->fixture()->GetBody(), shared);
  EXPECT_EQ(physics->world().GetBodyCount(), 3);
  EXPECT_NEAR(Pos(box).y, 3.75f, 0.03f);
  EXPECT_EQ(LogOf(box)->Take(), Events{});
  // Moved away under it: it falls, and the contact ends and begins again when it lands.
  ledge->transform()->SetPosition({6.5f, 2});
  Frames(60);
  EXPECT_NEAR(Pos(box).y, 2.75f, 0.03f);
  EXPECT_EQ(LogOf(box)->Take(), (Events{"exit ledge", "enter ledge/Untagged"}));
  // The same for a collider without a body.
  wall->transform()->SetPosition({-7, 2});
  Frames(1);
  EXPECT_NE(wall->GetComponent<BoxCollider2D>()->fixture()->GetBody(), shared);
  EXPECT_EQ(physics->world().GetBodyCount(), 4);
}

// A level of many coins and walls: the shared bodies hold a bounded number of fixtures each
// (Box2D walks a body's whole list to destroy one), the coins on every one of them still meet
// what passes, and hosts emptied by the coins leaving go too.
TEST_F(PhysicsResting, ManyRestingCollidersSpreadOverBoundedHosts) {
  constexpr int kCount = 700;
  std::vector<GameObject*> coins, walls;
  for (int i = 0; i < kCount; ++i) {
    coins.push_back(Coin({i * 1.0f, 1}, RigidbodySleepMode2D::StartAsleep));
    walls.push_back(Box("wall", {i * 1.0f, -5}, {0.5f, 0.5f}, kNoBody));
  }
  Frames(2);
  auto hostsOf = [](const std::vector<GameObject*>& gos) {
    std::vector<const b2Body*> hosts;
    for (GameObject* go : gos) {
      const b2Body* b = go->GetComponent<BoxCollider2D>()->fixture()->GetBody();
      if (std::find(hosts.begin(), hosts.end(), b) == hosts.end()) hosts.push_back(b);
    }
    return hosts;
  };
  for (const auto& [what, gos] : {std::pair{"coins", coins}, std::pair{"walls", walls}}) {
    SCOPED_TRACE(what);
    const auto hosts = hostsOf(gos);
    EXPECT_GE(hosts.size(), 3u);
    for (const b2Body* b : hosts) {
      int fixtures = 0;
      for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
      EXPECT_LE(fixtures, 256);
    }
  }
  ASSERT_TRUE(Resting(coins.front()));
  ASSERT_TRUE(Resting(coins.back()));
  Runner({0, 3}, {0, -6});
  Runner({kCount - 1.0f, 3}, {0, -6});
  Frames(20);
  EXPECT_EQ(LogOf(coins.front())->Take(), (Events{"trigger enter runner"}));
  EXPECT_EQ(LogOf(coins.back())->Take(), (Events{"trigger enter runner"}));

  for (GameObject* c : coins) engine->Destroy(c);
  for (GameObject* w : walls) engine->Destroy(w);
  Frames(1);
  int empty = 0;
  for (const b2Body* b = physics->world().GetBodyList(); b; b = b->GetNext()) empty += b->GetFixtureList() ? 0 : 1;
  EXPECT_LE(empty, 2);  // the hosts new fixtures would go to
}

TEST_F(PhysicsResting, ASleepingTriggerBodyRestsAndStillMeetsWhatMoves) {
  GameObject* coin = Coin({5, 1});
  Frames(40);
  ASSERT_TRUE(Resting(coin));
  EXPECT_EQ(Rb(coin)->position(), (Vec2{5, 1}));
  EXPECT_EQ(Rb(coin)->velocity(), (Vec2{}));

  GameObject* runner = Runner({0, 1}, {6, 0});
  Frames(60);  // passes through and beyond
  EXPECT_EQ(LogOf(coin)->Take(), (Events{"trigger enter runner", "trigger exit runner"}));
  EXPECT_EQ(LogOf(runner)->Take(), (Events{"trigger enter coin", "trigger exit coin"}));
  EXPECT_TRUE(Resting(coin));  // triggers never wake it
  EXPECT_EQ(Pos(coin), (Vec2{5, 1}));

  // Destroyed while something is inside it: the other side hears the end at once.
  Rb(runner)->SetVelocity({-6, 0});
  for (int i = 0; i < 60 && LogOf(runner)->events.empty(); ++i) Frames(1);
  ASSERT_EQ(LogOf(runner)->Take(), (Events{"trigger enter coin"}));
  engine->Destroy(coin);
  Frames(1);
  EXPECT_EQ(LogOf(runner)->Take(), (Events{"trigger exit coin"}));
}

// Everything that wakes a sleeping body in Box2D, or changes it, gives a resting one its body
// back, and it then behaves as a body that was never away.
TEST_F(PhysicsResting, WhatWakesASleepingBodyGivesARestingOneItsBodyBack) {
  struct Case {
    const char* what;
    std::function<void(PhysicsResting&, GameObject*)> act;
    bool woken;                       // Box2D's own rule for a sleeping body
    std::function<bool(Vec2)> after;  // where it is 30 frames later
  };
  const std::vector<Case> cases = {
      {"a velocity",
       [](PhysicsResting&, GameObject* c) {
         Rb(c)->SetVelocity({2, 0});
       },
       true, [](Vec2 p) { return p.x > 5.9f; }},
      {"a force",
       [](PhysicsResting&, GameObject* c) {
         Rb(c)->AddForce({60, 0});
       },
       true, [](Vec2 p) { return p.x > 5.1f; }},
      {"a move by code",
       [](PhysicsResting&, GameObject* c) {
         c->transform()->SetPosition({8, 1});
       },
       true,
       [](Vec2 p) {
         return p == Vec2{8, 1};
       }},
      {"MovePosition",
       [](PhysicsResting&, GameObject* c) {
         Rb(c)->MovePosition({7, 1});
       },
       true, [](Vec2 p) { return std::abs(p.x - 7) < 1e-4f; }},
      {"gravity", [](PhysicsResting&, GameObject* c) { Rb(c)->gravityScale = 1; }, true, [](Vec2 p) { return p.y < 0.5f; }},
      {"made solid", [](PhysicsResting&, GameObject* c) { c->GetComponent<BoxCollider2D>()->isTrigger = false; }, true,
       [](Vec2 p) {
         return p == Vec2{5, 1};
       }},
      {"a collider appearing over it",
       [this](PhysicsResting&, GameObject*) {
         Box("zone", {5, 1}, {2, 2}, kNoBody, true);
       },
       true,
       [](Vec2 p) {
         return p == Vec2{5, 1};
       }},
      {"a new mass", [](PhysicsResting&, GameObject* c) { Rb(c)->mass = 3; }, false,
       [](Vec2 p) {
         return p == Vec2{5, 1};
       }},
      {"a zero velocity",
       [](PhysicsResting&, GameObject* c) {
         Rb(c)->SetVelocity({0, 0});
       },
       false,
       [](Vec2 p) {
         return p == Vec2{5, 1};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* coin = Coin({5, 1});
    Frames(40);
    ASSERT_TRUE(Resting(coin));
    c.act(*this, coin);
    Frames(1);
    const bool zeroVelocity = std::string(c.what) == "a zero velocity";
    EXPECT_EQ(Resting(coin), zeroVelocity);
    if (!Resting(coin)) {
      EXPECT_EQ(Rb(coin)->body()->IsAwake(), c.woken);
    }
    Frames(30);
    EXPECT_TRUE(c.after(Pos(coin))) << Pos(coin).x << ", " << Pos(coin).y;
    engine->Destroy(coin);
    if (GameObject* zone = engine->Find("zone")) engine->Destroy(zone);
    Frames(1);
  }
}

TEST_F(PhysicsResting, ABodyMadeAsleepMeetsOnlyWhatIsAwake) {
  Box("zone", {5, 1}, {3, 3}, kNoBody, true);
  GameObject* asleep = Coin({5, 1}, RigidbodySleepMode2D::StartAsleep, 1);
  asleep->name = "asleep";
  GameObject* awake = Coin({6.2f, 1}, RigidbodySleepMode2D::StartAwake, 0);  // in the zone, clear of the other
  awake->name = "awake";
  Box("cover", {5, 1}, {1, 1}, kNoBody, true);  // made after it, in the same step: it stays asleep
  Frames(30);
  EXPECT_EQ(Pos(asleep), (Vec2{5, 1}));  // gravity waits until something wakes it
  EXPECT_TRUE(Resting(asleep));
  EXPECT_EQ(LogOf(asleep)->Take(), Events{});
  EXPECT_EQ(LogOf(awake)->Take(), (Events{"trigger enter zone"}));

  // Something awake passing through is met; a velocity wakes it and gravity takes it.
  GameObject* runner = Runner({0, 1}, {6, 0});
  Frames(70);
  EXPECT_EQ(LogOf(asleep)->Take(), (Events{"trigger enter runner", "trigger exit runner"}));
  Rb(runner)->SetVelocity({0, 0});
  Rb(asleep)->SetVelocity({0, -0.1f});
  Frames(30);
  EXPECT_LT(Pos(asleep).y, 0.5f);
  Events heard = LogOf(asleep)->Take();
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (Events{"trigger enter cover", "trigger enter zone", "trigger exit cover"}));

  // Never sleeping: never rests.
  GameObject* restless = Coin({-5, 1}, RigidbodySleepMode2D::NeverSleep);
  Frames(90);
  ASSERT_NE(Rb(restless)->body(), nullptr);
  EXPECT_TRUE(Rb(restless)->body()->IsAwake());
}

// What rests is not looked at in steps where nothing could have changed it; every change made
// in code must still reach the world at the next step, for a static collider left alone and for
// a resting trigger body alike.
TEST_F(PhysicsResting, ChangesToWhatRestsReachTheWorldAtTheNextStep) {
  struct Case {
    const char* what;
    std::function<void(GameObject* thing, GameObject* parent)> change;
    bool passes;  // whether a runner going through it afterwards still meets it
  };
  const std::vector<Case> cases = {
      {"nothing", [](GameObject*, GameObject*) {}, true},
      {"a layer that does not meet the runner's", [](GameObject* t, GameObject*) { t->layer = 11; }, false},
      {"its collider disabled", [](GameObject* t, GameObject*) { t->GetComponent<BoxCollider2D>()->SetEnabled(false); }, false},
      {"its object deactivated", [](GameObject* t, GameObject*) { t->SetActive(false); }, false},
      {"its parent moved away",
       [](GameObject*, GameObject* p) {
         p->transform()->SetPosition({0, 20});
       },
       false},
      {"put under another parent far away",
       [this](GameObject* t, GameObject*) { t->transform()->SetParent(engine->CreateObject("far")->transform(), false); }, false},
      {"put under another parent that then moves away",
       [this](GameObject* t, GameObject*) {
         GameObject* far = engine->CreateObject("far");
         far->transform()->SetPosition({5, 1});
         t->transform()->SetParent(far->transform());
         Frames(1);
         far->transform()->SetPosition({5, 30});
       },
       false},
      {"shrunk to nothing across the runner's way",
       [](GameObject* t, GameObject*) {
         t->GetComponent<BoxCollider2D>()->size = {0.6f, 0.01f};
         t->GetComponent<BoxCollider2D>()->offset = {0, 3};
       },
       false},
  };
  physics->SetLayerCollision(11, 0, false);
  for (const bool body : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (body ? ", a resting trigger body" : ", a static trigger"));
      GameObject* parent = engine->CreateObject("parent");
      parent->transform()->SetPosition({5, 1});
      GameObject* thing = body ? Coin({5, 1}) : Box("zone", {5, 1}, {0.6f, 0.6f}, kNoBody, true);
      thing->transform()->SetParent(parent->transform());
      GameObject* runner = Runner({0, 1}, {0, 0});  // there already, so nothing joins after the change
      Frames(40);
      if (body) {
        ASSERT_TRUE(Resting(thing));
      }
      c.change(thing, parent);
      Frames(1);
      Rb(runner)->SetVelocity({8, 0});
      Frames(60);
      EXPECT_EQ(!LogOf(runner)->Take().empty(), c.passes);
      engine->Destroy(runner);
      engine->Destroy(parent);
      if (GameObject* far = engine->Find("far")) engine->Destroy(far);
      Frames(1);
    }
  }
}

// A parent keeps count of what rests below it; an object put under it, which then stops
// resting, must not take the count of what still rests there with it.
TEST_F(PhysicsResting, APartOfTheHierarchyMovedElsewhereKeepsTheRestWatched) {
  GameObject* stay = engine->CreateObject("stay");
  GameObject* zone = Box("zone", {5, 1}, {0.6f, 0.6f}, kNoBody, true);
  zone->transform()->SetParent(stay->transform());
  GameObject* other = engine->CreateObject("other");
  GameObject* wanderer = Box("wanderer", {-5, 1}, {0.6f, 0.6f}, kNoBody, true);
  wanderer->transform()->SetParent(other->transform());
  GameObject* runner = Runner({0, 1}, {0, 0});
  Frames(5);
  wanderer->transform()->SetParent(stay->transform());  // and so it moved: no longer at rest
  Frames(5);
  stay->transform()->SetPosition({0, 20});  // takes the zone out of the runner's way
  Frames(1);
  Rb(runner)->SetVelocity({8, 0});
  Frames(60);
  EXPECT_EQ(LogOf(runner)->Take(), Events{});
}

// A body the physics itself moves (pulled after its step) carries what rests below it: the
// resting body follows its transform at the next step, as it would after a move by code.
TEST_F(PhysicsResting, ARestingBodyUnderABodyThePhysicsMovesFollowsIt) {
  GameObject* lift = Box("lift", {0, 0}, {1, 0.2f}, RigidbodyType2D::Kinematic);
  GameObject* coin = Coin({0, 1});
  coin->transform()->SetParent(lift->transform());
  Frames(40);
  ASSERT_TRUE(Resting(coin));
  Rb(lift)->SetVelocity({0, 2});
  Frames(30);
  ASSERT_GT(coin->transform()->position().y, 1.5f);
  EXPECT_NEAR(Rb(coin)->position().y, coin->transform()->position().y, 0.05f);
}

// An object's layer is heard by one of its colliders for all of them: a write reaches a resting
// collider beside it even when the one that hears it is disabled.
TEST_F(PhysicsResting, ALayerWrittenReachesEveryColliderOnTheObject) {
  physics->SetLayerCollision(11, 0, false);
  for (const bool written : {false, true}) {
    SCOPED_TRACE(written ? "layer written" : "layer kept");
    GameObject* zone = Box("zone", {5, 1}, {0.6f, 0.6f}, kNoBody, true);
    auto* circle = zone->AddComponent<CircleCollider2D>();
    circle->isTrigger = true;
    circle->radius = 0.3f;
    zone->GetComponent<BoxCollider2D>()->SetEnabled(false);
    GameObject* runner = Runner({0, 1}, {0, 0});
    Frames(5);
    if (written) zone->layer = 11;
    Frames(1);
    Rb(runner)->SetVelocity({8, 0});
    Frames(60);
    EXPECT_EQ(LogOf(runner)->Take().empty(), written);
    engine->Destroy(runner);
    engine->Destroy(zone);
    Frames(1);
  }
}

// A body added to an object whose collider has rested on the shared static body takes the
// collider (and a collider below it) at the next step: it falls with them.
TEST_F(PhysicsResting, ABodyAddedOverRestingCollidersTakesThem) {
  Ground();
  GameObject* crate = Box("crate", {0, 5}, {1, 1}, kNoBody);
  GameObject* lid = Box("lid", {0, 5.75f}, {1, 0.5f}, kNoBody, false, crate->transform());
  Frames(30);
  const b2Body* shared = crate->GetComponent<BoxCollider2D>()->fixture()->GetBody();
  ASSERT_EQ(shared->GetType(), b2_staticBody);
  crate->AddComponent<Rigidbody2D>();
  Frames(1);
  ASSERT_NE(Rb(crate)->body(), nullptr);
  EXPECT_EQ(crate->GetComponent<BoxCollider2D>()->fixture()->GetBody(), Rb(crate)->body());
  EXPECT_EQ(lid->GetComponent<BoxCollider2D>()->fixture()->GetBody(), Rb(crate)->body());
  Frames(90);
  EXPECT_NEAR(Pos(crate).y, 1.0f, 0.05f);
  EXPECT_NEAR(Pos(lid).y, 1.75f, 0.05f);
}

}  // namespace
}  // namespace td::testing
