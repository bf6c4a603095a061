/*
 * Exercises rigid bodies and colliders through whole engine frames, then checks poses, velocities,
 * Box2D state and the contact calls that objects heard. A typical test builds objects with Box or
 * Ground, lets Frames create the bodies and fixtures and step the world, changes something, and
 * steps again. ContactLog gathers the calls between steps, and Take empties it, so later
 * expectations cover only what is new. Changes made through components generally need one more
 * frame before Box2D state is read. Expected numbers come from plain mechanics at a sixtieth of a
 * second per frame.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/Register.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsFixture.h"

namespace td {
namespace {

using testing::ContactLog;
using testing::Events;
using Dyn = std::optional<RigidbodyType2D>;
// The step length that one frame is expected to advance the world by; the velocity and distance
// expectations below multiply it by the frame count.
constexpr float kDt = 1.0f / 60.0f;
// Optionals because Box takes one: a value adds a Rigidbody2D of that type, and an empty one
// leaves the collider on its own.
const Dyn kDynamic = RigidbodyType2D::Dynamic;
const Dyn kKinematic = RigidbodyType2D::Kinematic;
const Dyn kNoBody = std::nullopt;

// Fails inside a contact handler, so a test can see whether the other listeners of the same
// contact are still called. The message text is matched against the log.
class Thrower : public Behaviour {
  TD_COMPONENT(Thrower)
  void OnCollisionEnter2D(const Collision2D&) override { throw std::runtime_error("boom on landing"); }
};

// Shifts its transform by a fixed amount per Update, which is movement by code with no velocity
// for physics to know of.
class Mover : public Behaviour {
  TD_COMPONENT(Mover)
  Vec3 step;
  void Update() override { transform()->Translate(step); }
};

class PhysicsBodies : public testing::PhysicsTest {};

TEST_F(PhysicsBodies, FallingBoxLandsOnGroundBothSidesHearItOnceAndTheExitWhenItLeaves) {
  GameObject* ground = Ground();
  GameObject* box = Box("box", {0, 3}, {1, 1}, kDynamic);
  box->tag = "Player";
  // Falling 2 units takes about 0.64 s, or 39 frames, so two seconds leave time to land and
  // settle. Half the ground's height plus half the box's gives the resting centre: 0.5 + 0.5 = 1.
  Frames(120);
  EXPECT_NEAR(Pos(box).y, 1.0f, 0.02f);  // resting on the ground's top at 0.5
  EXPECT_EQ(LogOf(box)->Take(), (Events{"enter ground/Ground"}));
  EXPECT_EQ(LogOf(ground)->Take(), (Events{"enter box/Player"}));

  // Take emptied the event strings only; the stored collisions in enters stay, and both objects
  // still live, so their pointers can be read.
  const Collision2D& hit = LogOf(box)->enters.at(0);
  EXPECT_EQ(hit.collider, ground->GetComponent<BoxCollider2D>());
  // The ground has no Rigidbody2D component, so the field is null even though Box2D holds a static
  // body for its collider.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.transform, ground->transform());
  EXPECT_EQ(hit.ownCollider, box->GetComponent<BoxCollider2D>());
  EXPECT_EQ(hit.ownRigidbody, Rb(box));
  // Asserted, not just expected, because the next lines index the first contact point.
  ASSERT_GE(hit.contactCount(), 1);
  EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-4f);  // from the ground toward the box
  EXPECT_NEAR(hit.contacts[0].point.y, 0.5f, 0.02f);
  // The fall reaches about 6.3 units per second, the square root of 2 * 9.81 * 2. The sign is the
  // other party's motion as seen by the listener, so the ground's copy below is negative.
  EXPECT_GT(hit.relativeVelocity.y, 3.0f);  // seen from the box, the ground rushes up
  const Collision2D& seen = LogOf(ground)->enters.at(0);
  EXPECT_EQ(seen.gameObject, box);
  EXPECT_EQ(seen.rigidbody, Rb(box));
  EXPECT_NEAR(seen.contacts.at(0).normal.y, -1.0f, 1e-4f);
  EXPECT_LT(seen.relativeVelocity.y, -3.0f);

  // At 8 upwards, ten frames lift the box by about 1.18 after gravity's share, to roughly 2.18.
  // That clears the 1.5 checked below and parts the contact.
  Rb(box)->SetVelocity({0, 8});
  EXPECT_EQ(Rb(box)->velocity(), Vec2(0, 8));  // on the body at once
  Frames(10);
  EXPECT_GT(Pos(box).y, 1.5f);
  EXPECT_EQ(LogOf(box)->Take(), (Events{"exit ground"}));
  EXPECT_EQ(LogOf(ground)->Take(), (Events{"exit box"}));
}

TEST_F(PhysicsBodies, AddForceIsAContinuousForceForTheNextStepOnly) {
  // With gravity off, the velocities below come from the applied forces alone.
  physics->SetGravity({0, 0});
  GameObject* box = Box("box", {0, 0}, {2, 2}, kDynamic);
  Rigidbody2D* rb = Rb(box);
  // A 2 by 2 box at density 1 would weigh 4, so a measured mass of 2 shows that the field decides
  // the mass, not the area.
  rb->mass = 2;
  for (int i = 0; i < 10; ++i) {  // the first one before the body exists
    rb->AddForce({4, 0});
    Frames(1);
  }
  // Force over mass times time: 4 / 2 / 60 is 0.0333 per step, and ten steps give 0.333.
  const float after10 = 4.0f / 2.0f * kDt * 10;
  EXPECT_NEAR(rb->velocity().x, after10, 1e-5f);
  EXPECT_NEAR(rb->body()->GetMass(), 2.0f, 1e-5f);
  // Ten frames with no new force: had the last one stayed on the body, the speed would have
  // doubled.
  Frames(10);
  EXPECT_NEAR(rb->velocity().x, after10, 1e-5f);  // nothing left over from earlier steps

  // Summed within a frame, and zeroing the velocity afterwards does not cancel it.
  rb->AddForce({0, 3});
  // The two calls add up to 6, so one step gives 6 / 2 / 60 = 0.05. Keeping only the latest call
  // would give 0.025.
  rb->AddForce({0, 3});
  // Clears the 0.333 sideways speed left from above, which is why x can be compared with exactly
  // 0, while the waiting force survives.
  rb->SetVelocity({0, 0});
  Frames(1);
  EXPECT_NEAR(rb->velocity().y, 6.0f / 2.0f * kDt, 1e-6f);
  EXPECT_EQ(rb->velocity().x, 0.0f);
  Frames(5);
  EXPECT_NEAR(rb->velocity().y, 6.0f / 2.0f * kDt, 1e-6f);
}

TEST_F(PhysicsBodies, KinematicSwitchAtRunTimeStopsAndRestartsGravity) {
  GameObject* box = Box("box", {0, 20}, {1, 1}, kDynamic);
  Rigidbody2D* rb = Rb(box);
  Frames(10);
  // Ten frames of gravity give about -1.64. This value is the base for both the coasting and the
  // falling checks.
  const Vec2 v = rb->velocity();
  ASSERT_LT(v.y, -1.0f);
  rb->SetKinematic(true);
  EXPECT_TRUE(rb->isKinematic());
  const float y = Pos(box).y;
  Frames(10);
  EXPECT_EQ(rb->body()->GetType(), b2_kinematicBody);
  // Exact equality holds because Box2D applies no forces or damping to kinematic bodies; only the
  // position moves on, here by -1.64 * 10 / 60, about -0.27.
  EXPECT_EQ(rb->velocity(), v);  // coasting, no gravity
  EXPECT_NEAR(Pos(box).y, y + v.y * 10 * kDt, 1e-4f);
  rb->SetKinematic(false);
  Frames(10);
  // Gravity picks up from the coasting speed instead of from rest: -1.64 - 1.64 is about -3.27.
  EXPECT_NEAR(rb->velocity().y, v.y - 9.81f * 10 * kDt, 1e-3f);
}

TEST_F(PhysicsBodies, BodySwitchesAndShapeChangesKeepTouchingContactsWithoutExtraCalls) {
  physics->SetGravity({0, 0});
  GameObject* platform = Box("platform", {0, 0}, {4, 1}, kKinematic, true);
  // The feet reach down to 0.35 and the platform's top is at 0.5, so they overlap by 0.15. As both
  // are triggers, nothing pushes them apart during the test.
  GameObject* feet = Box("feet", {0, 0.6f}, {0.5f, 0.5f}, kDynamic, true);
  Frames(2);
  EXPECT_EQ(LogOf(feet)->Take(), (Events{"trigger enter platform"}));
  EXPECT_EQ(LogOf(platform)->Take(), (Events{"trigger enter feet"}));

  // Box2D drops a body's contacts when its type changes and finds them again at the next step.
  // Handlers must hear neither the end nor the new start, since the overlap itself never stopped.
  Rb(platform)->SetKinematic(false);
  Frames(3);
  EXPECT_EQ(Rb(platform)->body()->GetType(), b2_dynamicBody);
  EXPECT_TRUE(LogOf(feet)->Take().empty());
  EXPECT_TRUE(LogOf(platform)->Take().empty());
  // The wider shape still overlaps the feet, so replacing the fixture must be as silent as the
  // type change was.
  platform->GetComponent<BoxCollider2D>()->size = {5, 1};  // a rebuilt fixture
  Frames(3);
  EXPECT_TRUE(LogOf(feet)->Take().empty());
  EXPECT_TRUE(LogOf(platform)->Take().empty());

  // Kinematic against kinematic never touches: that end is real and goes out.
  Rb(platform)->SetKinematic(true);
  // Box2D keeps a contact only if at least one of the two bodies is dynamic, so the pair ends
  // although the shapes still overlap.
  Rb(feet)->SetKinematic(true);
  Frames(1);
  EXPECT_EQ(LogOf(feet)->Take(), (Events{"trigger exit platform"}));
  EXPECT_EQ(LogOf(platform)->Take(), (Events{"trigger exit feet"}));
}

TEST_F(PhysicsBodies, TurningASolidIntoATriggerSwapsTheKindOfContact) {
  GameObject* ground = Ground();
  GameObject* box = Box("box", {0, 1}, {1, 1}, kDynamic);
  // The box starts with its underside exactly on the ground's top at 0.5. Without gravity it stays
  // there once it becomes a trigger, instead of dropping through.
  Rb(box)->gravityScale = 0;
  Frames(2);
  EXPECT_EQ(LogOf(box)->Take(), (Events{"enter ground/Ground"}));
  box->GetComponent<BoxCollider2D>()->isTrigger = true;
  Frames(1);
  // Both calls arrive in the same frame, and in this order: the solid contact closes before the
  // trigger contact opens.
  EXPECT_EQ(LogOf(box)->Take(), (Events{"exit ground", "trigger enter ground"}));
  // The ground's log was not emptied after the first contact, so it also holds that opening enter.
  EXPECT_EQ(LogOf(ground)->Take(), (Events{"enter box/Untagged", "exit box", "trigger enter box"}));
}

// A collider already in the world and left alone for a while: each change made to it in code
// reaches its fixture at the next step (the step passes over colliders with nothing new).
TEST_F(PhysicsBodies, ChangesToASettledColliderReachItsFixtureAtTheNextStep) {
  // One kind of edit: change makes it on the component, and applied looks for its result on the
  // Box2D fixture. applied must be false beforehand, or the case would prove nothing.
  struct Case {
    const char* what;
    std::function<void(GameObject*, BoxCollider2D*)> change;
    std::function<bool(const b2Fixture*)> applied;
  };
  // Measures the real shape, not the component's size. Box2D's bounds include a thin skin around
  // polygons, hence the 0.05 tolerance where the result is compared with 3.
  const auto halfWidth = [](const b2Fixture* f) {
    b2AABB box;
    f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
    return (box.upperBound.x - box.lowerBound.x) * 0.5f;
  };
  const Case cases[] = {
      {"friction", [](GameObject*, BoxCollider2D* c) { c->friction = 0.9f; },
       [](const b2Fixture* f) { return f->GetFriction() == 0.9f; }},
      {"bounciness", [](GameObject*, BoxCollider2D* c) { c->bounciness = 0.5f; },
       [](const b2Fixture* f) { return f->GetRestitution() == 0.5f; }},
      {"made a trigger", [](GameObject*, BoxCollider2D* c) { c->isTrigger = true; },
       [](const b2Fixture* f) { return f->IsSensor(); }},
      {"resized",
       [](GameObject*, BoxCollider2D* c) {
         c->size = {6, 1};
       },
       [&](const b2Fixture* f) { return std::fabs(halfWidth(f) - 3) < 0.05f; }},
      {"offset",
       [](GameObject*, BoxCollider2D* c) {
         // A box 4 wide spans -2 to 2; shifted by 2 it spans 0 to 4, so the lower bound moves to
         // about 0.
         c->offset = {2, 0};
       },
       [](const b2Fixture* f) { return std::fabs(f->GetAABB(0).lowerBound.x - 0) < 0.05f; }},
      {"moved",
       [](GameObject* go, BoxCollider2D*) {
         // Checked on the body's position and not the shape's bounds: a moved collider without a
         // Rigidbody2D must end up on a body placed at x = 5.
         go->transform()->SetPosition({5, 0, 0});
       },
       [](const b2Fixture* f) { return f->GetBody()->GetPosition().x == 5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* go = Box("settled", {0, 0}, {4, 1}, std::nullopt);
    auto* box = go->GetComponent<BoxCollider2D>();
    // Lets the collider settle, so the edit is not simply picked up while the fixture is first
    // being made.
    Frames(3);
    ASSERT_NE(box->fixture(), nullptr);
    ASSERT_FALSE(c.applied(box->fixture()));
    c.change(go, box);
    Frames(1);
    // The fixture is fetched afresh, because an edit may have replaced it and a pointer kept from
    // before could be stale.
    ASSERT_NE(box->fixture(), nullptr);
    EXPECT_TRUE(c.applied(box->fixture()));
    // The cases share the origin, so the object has to be gone before the next one is built there.
    engine->Destroy(go);
    Frames(1);
  }
}

TEST_F(PhysicsBodies, TriggerPairsFollowBox2DRulesOfWhoTouches) {
  physics->SetGravity({0, 0});
  struct Case {
    const char* what;
    Dyn moverBody;
    bool moverTrigger;
    bool standTrigger;
    bool reported;
  };
  // Only the pairs with a dynamic mover are expected to report. A kinematic body against a static
  // one makes no contact in Box2D, even with a sensor involved.
  const Case cases[] = {
      {"dynamic sensor on static solid", kDynamic, true, false, true},
      {"dynamic solid in static sensor", kDynamic, false, true, true},
      {"sensor on sensor", kDynamic, true, true, true},
      {"kinematic sensor on static solid", kKinematic, true, false, false},
      {"kinematic solid in static sensor", kKinematic, false, true, false},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ten units between cases keep one pair from touching the next, as the objects are left in
    // place.
    x += 10;
    GameObject* stand = Box("stand", {x, 0}, {2, 2}, kNoBody, c.standTrigger);
    GameObject* mover = Box("mover", {x, 0.5f}, {1, 1}, c.moverBody, c.moverTrigger);
    Frames(2);
    if (!c.reported) {
      EXPECT_TRUE(LogOf(mover)->Take().empty());
      EXPECT_TRUE(LogOf(stand)->Take().empty());
      continue;
    }
    EXPECT_EQ(LogOf(mover)->Take(), (Events{"trigger enter stand"}));
    EXPECT_EQ(LogOf(stand)->Take(), (Events{"trigger enter mover"}));
    EXPECT_EQ(LogOf(mover)->lastTrigger, stand->GetComponent<BoxCollider2D>());
    EXPECT_EQ(LogOf(stand)->lastTrigger, mover->GetComponent<BoxCollider2D>());
    // At y = 5 the mover's underside is at 4.5, well above the stand's top at 1, so one step is
    // enough to end the overlap.
    mover->transform()->SetPosition({x, 5});
    Frames(1);
    EXPECT_EQ(LogOf(mover)->Take(), (Events{"trigger exit stand"}));
    EXPECT_EQ(LogOf(stand)->Take(), (Events{"trigger exit mover"}));
  }
}

TEST_F(PhysicsBodies, SwitchedOffCollidersLeaveTheWorldAndOnlyActivePartiesHearTheEnd) {
  GameObject* ground = Ground();
  GameObject* a = Box("a", {-3, 1}, {1, 1}, kDynamic);
  GameObject* b = Box("b", {3, 1}, {1, 1}, kDynamic);
  Frames(30);
  // Drops the landing events, so the lists below hold only the effects of switching.
  for (GameObject* g : {ground, a, b}) LogOf(g)->Take();

  auto* ca = a->GetComponent<BoxCollider2D>();
  // Only the collider goes off; the object stays active. Its fixture is removed, the ground hears
  // the exit, and the party that was switched off hears nothing.
  ca->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(ca->fixture(), nullptr);
  EXPECT_EQ(LogOf(ground)->Take(), (Events{"exit a"}));
  EXPECT_TRUE(LogOf(a)->Take().empty());
  ca->SetEnabled(true);
  Frames(1);
  EXPECT_NE(ca->fixture(), nullptr);
  EXPECT_EQ(LogOf(ground)->Take(), (Events{"enter a/Untagged"}));
  EXPECT_EQ(LogOf(a)->Take(), (Events{"enter ground/Ground"}));

  // Switching off the whole object keeps its body in the world but disabled, while the fixture is
  // removed. Switching it on again counts as a new contact for both sides.
  b->SetActive(false);
  Frames(1);
  EXPECT_FALSE(Rb(b)->body()->IsEnabled());
  EXPECT_EQ(b->GetComponent<BoxCollider2D>()->fixture(), nullptr);
  EXPECT_EQ(LogOf(ground)->Take(), (Events{"exit b"}));
  EXPECT_TRUE(LogOf(b)->Take().empty());
  b->SetActive(true);
  Frames(1);
  EXPECT_EQ(LogOf(ground)->Take(), (Events{"enter b/Untagged"}));
  EXPECT_EQ(LogOf(b)->Take(), (Events{"enter ground/Ground"}));

  // Destroyed: the ground hears the end while the box can still be read; nothing dangles.
  const int bodies = physics->world().GetBodyCount();
  engine->Destroy(a);
  Frames(1);
  EXPECT_EQ(LogOf(ground)->Take(), (Events{"exit a"}));
  // Exactly one body fewer: the destroyed box's own. The frames after it check that the exit is
  // not delivered a second time.
  EXPECT_EQ(physics->world().GetBodyCount(), bodies - 1);
  Frames(5);
  EXPECT_TRUE(LogOf(ground)->Take().empty());
}

TEST_F(PhysicsBodies, AThrowingHandlerDoesNotStopDeliveryToOthers) {
  GameObject* ground = Ground();
  GameObject* box = engine->CreateObject("box");
  box->transform()->SetPosition({0, 2});
  box->AddComponent<Rigidbody2D>();
  box->AddComponent<BoxCollider2D>();
  // Sits ahead of the log on the same object, so the exception must hold back neither the box's
  // remaining listener nor the ground's.
  box->AddComponent<Thrower>();
  box->AddComponent<ContactLog>();
  Frames(90);
  EXPECT_EQ(LogOf(box)->Take(), (Events{"enter ground/Ground"}));
  EXPECT_EQ(LogOf(ground)->Take(), (Events{"enter box/Untagged"}));
  // The error is not swallowed silently: the log names the component, the handler and the message.
  EXPECT_TRUE(LogHas("Thrower.OnCollisionEnter2D: boom on landing"));
}

TEST_F(PhysicsBodies, ChildCollidersJoinTheNearestBodyAboveThem) {
  GameObject* ground = Ground();
  GameObject* body = engine->CreateObject("body");
  body->transform()->SetPosition({0, 3});
  Rigidbody2D* rb = body->AddComponent<Rigidbody2D>();
  body->AddComponent<BoxCollider2D>();
  GameObject* side = Box("side", {1, 3}, {1, 1}, kNoBody, false, body->transform());
  // Once the body rests at y = 1, this child is centred at 0.4 and spans 0.3 to 0.5, just inside
  // the ground's top, so it reports a trigger contact.
  GameObject* sensor = Box("sensor", {0, 2.4f}, {0.8f, 0.2f}, kNoBody, true, body->transform());
  Frames(1);
  auto* sideCol = side->GetComponent<BoxCollider2D>();
  ASSERT_NE(sideCol->fixture(), nullptr);
  EXPECT_EQ(sideCol->fixture()->GetBody(), rb->body());
  EXPECT_EQ(sensor->GetComponent<BoxCollider2D>()->fixture()->GetBody(), rb->body());
  EXPECT_EQ(sideCol->attachedRigidbody(), rb);
  EXPECT_EQ(physics->world().GetBodyCount(), 2);    // the ground's own and the compound
  EXPECT_NEAR(rb->body()->GetMass(), 1.0f, 1e-5f);  // the sensor weighs nothing
  // Midway between the solid boxes at local x 0 and 1, which holds only if they weigh the same and
  // the sensor adds nothing.
  EXPECT_NEAR(rb->body()->GetLocalCenter().x, 0.5f, 1e-5f);

  Frames(90);
  EXPECT_NEAR(Pos(side).y, 1.0f, 0.03f);
  EXPECT_NEAR(Pos(side).x - Pos(body).x, 1.0f, 1e-3f);
  Events heard = LogOf(ground)->Take();
  // Three colliders land on the ground, and the order in which their calls come is not part of
  // what is tested.
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (Events{"enter body/Untagged", "enter side/Untagged", "trigger enter sensor"}));
  // The contact made by the child names the parent's Rigidbody2D too, as the child has none of its
  // own.
  for (const Collision2D& c : LogOf(ground)->enters) EXPECT_EQ(c.rigidbody, rb);

  // A loose collider is static, on the one static body the unmoved ground is on too, until it
  // is put under the body.
  GameObject* loose = Box("loose", {8, 8}, {1, 1}, kNoBody);
  Frames(1);
  auto* looseCol = loose->GetComponent<BoxCollider2D>();
  EXPECT_EQ(looseCol->fixture()->GetBody()->GetType(), b2_staticBody);
  EXPECT_EQ(looseCol->fixture()->GetBody(), ground->GetComponent<BoxCollider2D>()->fixture()->GetBody());
  EXPECT_EQ(physics->world().GetBodyCount(), 2);
  loose->transform()->SetParent(body->transform());
  Frames(1);
  EXPECT_EQ(looseCol->fixture()->GetBody(), rb->body());
  // Still two: the loose collider left the shared static body, but the ground keeps that one in
  // use.
  EXPECT_EQ(physics->world().GetBodyCount(), 2);
}

TEST_F(PhysicsBodies, CodeThatMovesAnObjectMovesItsBody) {
  physics->SetGravity({0, 0});
  GameObject* box = Box("box", {0, 0}, {1, 1}, kDynamic);
  Rb(box)->SetVelocity({1, 0});  // kept until the body exists
  Frames(1);
  EXPECT_NEAR(Pos(box).x, kDt, 1e-6f);
  box->transform()->SetPosition({5, 5, 2});
  // Transforms take degrees and Box2D angles are radians, so the body is expected at half of pi.
  box->transform()->SetRotation(90);
  Frames(1);
  // The new place is taken over before the step, and the step then adds a sixtieth of a unit from
  // the kept velocity: 5.0167.
  EXPECT_NEAR(Rb(box)->position().x, 5 + kDt, 1e-5f);
  EXPECT_NEAR(Rb(box)->position().y, 5, 1e-6f);
  EXPECT_NEAR(Rb(box)->body()->GetAngle(), 1.5707963f, 1e-5f);
  EXPECT_EQ(Rb(box)->velocity(), Vec2(1, 0));
  EXPECT_EQ(box->transform()->position().z, 2.0f);  // depth is the transform's own

  // Ground moved away from under a resting box: the contact ends and the box falls.
  physics->SetGravity({0, -9.81f});
  GameObject* ground = Ground({20, 0}, {4, 1});
  GameObject* crate = Box("crate", {20, 1}, {1, 1}, kDynamic);
  Frames(20);
  LogOf(crate)->Take();
  ground->transform()->SetPosition({20, -10});
  Frames(10);
  EXPECT_EQ(LogOf(crate)->Take(), (Events{"exit ground"}));
  // Ten frames of free fall drop the crate by 9.81 * 55 / 3600, about 0.15, to 0.85. A crate still
  // held by the old contact would stay at 1.
  EXPECT_LT(Pos(crate).y, 0.9f);
}

TEST_F(PhysicsBodies, MovePositionTravelsThroughTheStepAndKeepsTheVelocity) {
  physics->SetGravity({0, 0});
  GameObject* pusher = Box("pusher", {0, 0}, {1, 1}, kKinematic);
  GameObject* crate = Box("crate", {1.2f, 0}, {1, 1}, kDynamic);
  for (int i = 1; i <= 30; ++i) {
    // The facing sides start 0.2 apart, so the fifth move is the first to press into the crate. At
    // the last target, 1.5, the pusher's side is at 2.0 and the crate's centre has to be near 2.5.
    Rb(pusher)->MovePosition({0.05f * i, 0});
    Frames(1);
    // The target is met exactly, and the motion used to get there does not show up as velocity
    // after the step.
    ASSERT_EQ(Pos(pusher), Vec2(0.05f * i, 0));
    ASSERT_EQ(Rb(pusher)->velocity(), Vec2(0, 0));
  }
  EXPECT_GT(Pos(crate).x, 2.4f);  // shoved along the way, not jumped through
  EXPECT_EQ(LogOf(crate)->Take().at(0), "enter pusher/Untagged");
}

TEST_F(PhysicsBodies, ChildBodiesRideTheirMovingParent) {
  // Parent moved by physics: a kinematic body with a velocity.
  GameObject* cart = Box("cart", {0, 0}, {3, 0.5f}, kKinematic);
  GameObject* rider = Box("rider", {1, 2}, {0.5f, 0.5f}, kDynamic, false, cart->transform());
  // Without gravity the rider has no motion of its own, so its offset from the cart must stay at
  // (1, 2).
  Rb(rider)->gravityScale = 0;
  Rb(cart)->SetVelocity({3, 0});
  Frames(60);
  EXPECT_NEAR(Pos(cart).x, 3.0f, 1e-3f);
  EXPECT_NEAR(Pos(rider).x - Pos(cart).x, 1.0f, 1e-4f);
  EXPECT_NEAR(Pos(rider).y - Pos(cart).y, 2.0f, 1e-4f);
  // The transform follows the parent at once, but the rider's body may trail by the distance the
  // cart covers in one step: 3 / 60 = 0.05.
  EXPECT_LE(std::fabs(Rb(rider)->position().x - Pos(rider).x), 3 * kDt + 1e-4f);  // at most one step behind

  // Parent moved by code, the player re-parented onto it after landing.
  GameObject* platform = Box("platform", {20, 0}, {4, 0.5f}, kNoBody);
  GameObject* player = Box("player", {20, 1}, {0.5f, 0.5f}, kDynamic);
  Frames(60);
  LogOf(player)->Take();
  player->transform()->SetParent(platform->transform());
  // Measured after the re-parenting, with the player already at rest, so later drift is compared
  // with the pose in which the ride begins.
  const Vec2 offset = Pos(player) - Pos(platform);
  platform->AddComponent<Mover>()->step = {0.03f, 0, 0};
  Frames(60);
  EXPECT_NEAR(Pos(platform).x, 20 + 0.03f * 60, 1e-3f);
  EXPECT_NEAR(Pos(player).x - Pos(platform).x, offset.x, 0.01f);
  EXPECT_NEAR(Pos(player).y - Pos(platform).y, offset.y, 0.01f);
  // Moving a collider by code must not break and reopen the contact; a single exit and enter pair
  // would show up here.
  EXPECT_TRUE(LogOf(player)->Take().empty());  // stood on it the whole ride
}

// Collider sizes that Box2D cannot take are refused while the scene is read.
TEST_F(PhysicsBodies, ColliderSizesOutOfRangeAreRefused) {
  // Scene files name components by their type, so the types have to be registered before anything
  // is loaded.
  register_engine_components();
  // One bad value per case: a negative size, a number too large for a float, a negative radius,
  // and an offset that fits a float but is still too far out.
  for (const char* fields :
       {R"("BoxCollider2D", "fields": {"size": [-1, 1]})", R"("BoxCollider2D", "fields": {"size": [1e300, 1]})",
        R"("CircleCollider2D", "fields": {"radius": -0.5})", R"("CircleCollider2D", "fields": {"offset": [1e38, 0]})"}) {
    SCOPED_TRACE(fields);
    try {
      // Each fragment begins in the middle of a component, right after its type key, and the
      // closing brackets added here complete the scene.
      engine->LoadSceneJson(Json::parse(std::string(R"({"objects": [{"name": "K", "components": [{"type": )") + fields + "}]}]}"),
                            "scenes/T.json");
      // Reached only if the load returned normally. The error has to give the reason and also name
      // the object, so that the scene's writer can find it.
      ADD_FAILURE() << "accepted";
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("'K'"), std::string::npos) << e.what();
    }
  }
}

TEST_F(PhysicsBodies, SceneFieldsConfigureTheBodyCreatedAtTheNextStep) {
  register_engine_components();
  auto roots = engine->LoadSceneJson(Json::parse(R"({"objects": [
    {"name": "crate", "position": [0, 5], "components": [
      {"type": "Rigidbody2D", "fields": {"bodyType": 1, "mass": 3, "gravityScale": 0.5,
                                         "fixedRotation": true, "linearDrag": 0.25}},
      {"type": "BoxCollider2D", "fields": {"size": [2, 1], "offset": [0.5, 0], "isTrigger": true,
                                           "friction": 0.1, "bounciness": 0.3}},
      {"type": "CircleCollider2D", "fields": {"radius": 0.25}}]}]})"),
                                     "scenes/T.json");
  Rigidbody2D* rb = roots.at(0)->GetComponent<Rigidbody2D>();
  ASSERT_NE(rb, nullptr);
  EXPECT_TRUE(rb->isKinematic());
  // Loading fills in the fields only; the Box2D body appears at the next step. The velocity set
  // below is therefore held until then.
  EXPECT_EQ(rb->body(), nullptr);
  rb->SetVelocity({1, 0});
  Frames(1);
  // This pointer is used again after the switch to dynamic, so the switch has to change the
  // existing body and not replace it.
  b2Body* b = rb->body();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetType(), b2_kinematicBody);
  EXPECT_EQ(b->GetGravityScale(), 0.5f);
  EXPECT_TRUE(b->IsFixedRotation());
  EXPECT_EQ(b->GetLinearDamping(), 0.25f);
  EXPECT_NEAR(b->GetLinearVelocity().x, 1.0f, 1e-6f);
  b2Fixture* box = roots[0]->GetComponent<BoxCollider2D>()->fixture();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsSensor());
  EXPECT_FLOAT_EQ(box->GetFriction(), 0.1f);
  EXPECT_FLOAT_EQ(box->GetRestitution(), 0.3f);
  rb->SetKinematic(false);
  Frames(1);
  // Box2D gives mass to dynamic bodies only, which is why the mass is read after the switch.
  EXPECT_NEAR(b->GetMass(), 3.0f, 1e-5f);  // all on the circle: the trigger box weighs nothing
}

// Scene files name an enumeration's values or give their numbers; a wrong name is refused with
// the names it could have been.
TEST_F(PhysicsBodies, BodyTypesReadByNameOrNumber) {
  register_engine_components();
  // Puts the given text into the scene as raw JSON, so a name must bring its own quotes while a
  // number goes in bare. Returns the first root object.
  const auto load = [this](const std::string& value) {
    return engine->LoadSceneJson(
        Json::parse(R"({"objects": [{"name": "B", "components": [{"type": "Rigidbody2D", "fields": {"bodyType": )" + value +
                    "}}]}]}"),
        "scenes/T.json")[0];
  };
  const std::pair<const char*, RigidbodyType2D> cases[] = {{R"("Dynamic")", RigidbodyType2D::Dynamic},
                                                           {R"("Kinematic")", RigidbodyType2D::Kinematic},
                                                           {R"("Static")", RigidbodyType2D::Static},
                                                           {"1", RigidbodyType2D::Kinematic},
                                                           {"2", RigidbodyType2D::Static}};
  for (const auto& [value, want] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(load(value)->GetComponent<Rigidbody2D>()->bodyType, want);
  }
  try {
    load(R"("Frozen")");
    ADD_FAILURE() << "an unknown name was read";
  } catch (const std::exception& e) {
    const std::string what = e.what();
    // The message must quote the bad name, list the accepted ones and name the field.
    EXPECT_NE(what.find("'Frozen'"), std::string::npos) << what;
    EXPECT_NE(what.find("Dynamic, Kinematic, Static"), std::string::npos) << what;
    EXPECT_NE(what.find("bodyType"), std::string::npos) << what;
  }
}

TEST_F(PhysicsBodies, TheSameSceneTwiceEndsBitIdentical) {
  auto run = [this] {
    // The old engine is gone before the new one is built, so the runs never overlap, and the
    // physics pointer has to be fetched again from the new one.
    engine.reset();
    engine = std::make_unique<Engine>();
    physics = PhysicsSystem::Install(*engine);
    Ground();
    for (int i = 0; i < 24; ++i) {
      // Four columns with a small sideways shift make the pieces hit off centre and tumble. Piece
      // 5 starts at x = 0.9 - 1.3 + 0.1 = -0.3 and y = 5.
      const Vec2 at{(i % 4) * 0.9f - 1.3f + (i % 3) * 0.05f, 1.0f + i * 0.8f};
      GameObject* go = engine->CreateObject("piece");
      go->transform()->SetPosition(at);
      go->transform()->SetRotation(i * 17.0f);
      go->AddComponent<Rigidbody2D>();
      if (i % 2)
        go->AddComponent<CircleCollider2D>()->radius = 0.35f;
      else
        go->AddComponent<BoxCollider2D>()->size = {0.7f, 0.5f};
    }
    Frames(240);
    std::vector<float> out;
    for (GameObject* go : engine->RootObjects()) {
      out.push_back(go->transform()->position().x);
      out.push_back(go->transform()->position().y);
      out.push_back(go->transform()->rotation());
    }
    return out;
  };
  const std::vector<float> first = run();
  const std::vector<float> second = run();
  ASSERT_EQ(first.size(), second.size());
  // Compares the bits with no tolerance, so even a difference in the last digit fails.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // Each object adds x, y and rotation, so the second value from the end is the last object's
  // height. The top piece started at 1 + 23 * 0.8 = 19.4.
  EXPECT_LT(first[first.size() - 2], 10.0f);  // the top piece did fall
}

// A scene plays the same whether the run starts with it or it comes after another scene: the
// world it steps in and the random numbers it draws do not remember what went before.
TEST_F(PhysicsBodies, ASceneAfterAnotherPlaysAsWhenItCameFirst) {
  register_engine_components();
  // Writes a scene of falling pieces like the one above as JSON text. The text is made once per
  // scene, so both loads of B read the same rounded coordinates.
  const auto pile = [](int count, float spread) {
    std::string objects = R"({"name": "ground", "position": [0, 0], "components": [
        {"type": "BoxCollider2D", "fields": {"size": [20, 1]}}]})";
    for (int i = 0; i < count; ++i) {
      const float x = (i % 4) * spread - 1.3f + (i % 3) * 0.05f, y = 1.0f + i * 0.8f;
      objects += R"(, {"name": "piece", "position": [)" + std::to_string(x) + ", " + std::to_string(y) + R"(], "rotation": )" +
                 std::to_string(i * 17) + R"(, "components": [{"type": "Rigidbody2D"}, )" +
                 (i % 2 ? R"({"type": "CircleCollider2D", "fields": {"radius": 0.35}}]})"
                        : R"({"type": "BoxCollider2D", "fields": {"size": [0.7, 0.5]}}]})");
    }
    return R"({"objects": [)" + objects + "]}";
  };
  // A differs from B in both piece count and spacing, so anything it left behind in the world
  // would likely disturb B's pile.
  files["scenes/A.json"] = pile(40, 0.7f);
  files["scenes/B.json"] = pile(24, 0.9f);
  const auto playB = [this] {
    Frames(240);
    // Object slots are reused in another order after a load: compare the poses as a set.
    std::vector<std::array<float, 3>> poses;
    for (GameObject* go : engine->RootObjects())
      poses.push_back({go->transform()->position().x, go->transform()->position().y, go->transform()->rotation()});
    std::sort(poses.begin(), poses.end());
    std::vector<float> out;
    for (const auto& p : poses) out.insert(out.end(), p.begin(), p.end());
    // Adds one random draw to the result. Shifting a 64-bit value by 40 leaves 24 bits, which a
    // float holds without rounding.
    out.push_back(static_cast<float>(Random::Next() >> 40));
    return out;
  };
  // Seeded only once. The second B is not seeded again here, so its draw can match only if loading
  // a scene restarts the sequence.
  Random::Seed(7);
  engine->LoadSceneNow("B");
  const std::vector<float> first = playB();
  engine->LoadScene("A");
  // This frame carries out the requested load, and so does the one after B is requested. It must
  // not move B forward, as both runs are compared after the same 240 frames.
  Frames(1);
  Frames(90);
  for (int i = 0; i < 5; ++i) Random::Next();  // what the scene's enemies would have drawn
  engine->LoadScene("B");
  Frames(1);
  const std::vector<float> after = playB();
  ASSERT_EQ(first.size(), after.size());
  EXPECT_EQ(std::memcmp(first.data(), after.data(), first.size() * sizeof(float)), 0);
  // Heights sit at indexes 1, 4, 7 and so on; the closing random number is not among them.
  for (size_t i = 1; i + 1 < first.size(); i += 3) EXPECT_LT(first[i], 10.0f);  // every piece fell
}

// Bodies at rest fall asleep, and what would have reached an awake body still reaches a
// sleeping one: a trigger made or switched on over it, a collider moved onto it by code, the
// ground taken away, its gravity changed.
TEST_F(PhysicsBodies, SleepingBodiesWakeForWhatAppearsAroundThem) {
  // act makes one change near a sleeping box, and reached tells afterwards whether the box
  // responded.
  struct Case {
    const char* what;
    std::function<void(GameObject* box, GameObject* ground)> act;
    std::function<bool(GameObject* box)> reached;
  };
  // Builds a check for an event that begins with the given text, because collision entries also
  // carry a tag after the name. The text is captured by value, as the check outlives this call.
  const auto heard = [](const std::string& event) {
    return [event](GameObject* box) {
      const testing::Events& e = LogOf(box)->events;
      return std::any_of(e.begin(), e.end(), [&](const std::string& s) { return s.rfind(event, 0) == 0; });
    };
  };
  // Captured by reference in the case list, since the object is created only later, while the
  // scenes are set up.
  GameObject* switchedOn = nullptr;
  const std::vector<Case> cases = {
      {"a trigger made over it",
       [this](GameObject* box, GameObject*) {
         Box("made", Pos(box), {2, 2}, std::nullopt, true);
       },
       heard("trigger enter made")},
      {"a trigger switched on over it", [&switchedOn](GameObject*, GameObject*) { switchedOn->SetActive(true); },
       heard("trigger enter switched")},
      {"a wall moved onto it",
       [this](GameObject* box, GameObject*) {
         // Centres 0.9 apart make two boxes of width 1 overlap by 0.1, enough for a contact.
         Box("wall", Pos(box) + Vec2(5, 0), {1, 1}, std::nullopt)->transform()->SetPosition(Pos(box) + Vec2(0.9f, 0));
       },
       heard("enter wall")},
      {"its ground taken away", [this](GameObject*, GameObject* ground) { engine->Destroy(ground); },
       [](GameObject* box) { return Pos(box).y < 0; }},
      {"its gravity turned round", [](GameObject* box, GameObject*) { Rb(box)->gravityScale = -1; },
       [](GameObject* box) { return Pos(box).y > 2; }},
  };
  std::vector<std::pair<GameObject*, GameObject*>> scenes;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Fifty units between the scenes keep one case's change from waking another case's box.
    const float x = static_cast<float>(i) * 50;
    GameObject* ground = Ground({x, 0}, {6, 1});
    scenes.emplace_back(Box("box", {x, 1}, {1, 1}, kDynamic), ground);
    // Index 1 is the switched-on case in the list above; the two have to be kept in step if cases
    // are added or reordered.
    if (i == 1) {
      switchedOn = Box("switched", {x, 1}, {2, 2}, std::nullopt, true);
      switchedOn->SetActive(false);
    }
  }
  // Box2D puts a body to sleep after about half a second at rest, and two seconds cover the
  // landing as well.
  Frames(120);
  // Finds the box's body in the world by type and by x position, which is enough with the scenes
  // so far apart. If none is found it returns false, so the expectation fails instead of passing
  // by accident.
  const auto asleep = [this](GameObject* box) {
    for (b2Body* b = physics->world().GetBodyList(); b; b = b->GetNext())
      if (b->GetType() == b2_dynamicBody && std::fabs(b->GetPosition().x - Pos(box).x) < 0.5f) return !b->IsAwake();
    return false;
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_TRUE(asleep(scenes[i].first)) << "the box should be asleep before the change";
    // Forgets the landing, so only events after the change can satisfy the check.
    LogOf(scenes[i].first)->Take();
    cases[i].act(scenes[i].first, scenes[i].second);
  }
  // The cases share this one second. Free fall covers about 4.9 units in it, taking a box from 1
  // to below 0, or above 2 with gravity reversed.
  Frames(60);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_TRUE(cases[i].reached(scenes[i].first));
  }
}

}  // namespace
}  // namespace td
