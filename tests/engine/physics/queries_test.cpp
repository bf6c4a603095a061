/*
 * Checks physics queries, layer filtering and shape listing against a live Box2D world. The tests
 * share one pattern: build objects with the fixture's helpers, run Frames so that the colliders
 * get their fixtures in the world, then ask the physics object or the static Physics2D calls.
 * Positions and sizes are chosen so that a hit and a miss lie a few hundredths apart. Tests of the
 * layer matrix go through NameLayers first, since the matrix refers to layers by name.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/PhysicsFixture.h"

namespace td {
namespace {

using testing::Events;
const std::optional<RigidbodyType2D> kDynamic = RigidbodyType2D::Dynamic;
const std::optional<RigidbodyType2D> kNoBody = std::nullopt;

class PhysicsQueries : public testing::PhysicsTest {
 protected:
  // Layers 9 "Player", 10 "Enemy", 11 "Ghost" besides the fixture's "Default" and "Ground".
  void NameLayers(const char* matrix) {
    // Works on a copy of the project and hands it back whole. The matrix is applied last, from the
    // project that already holds the new names.
    ProjectSettings p = engine->project();
    p.layers[9] = "Player";
    p.layers[10] = "Enemy";
    p.layers[11] = "Ghost";
    p.collisionMatrix = Json::parse(matrix);
    engine->SetProject(p);
    physics->ApplyCollisionMatrix(engine->project());
  }
};

TEST_F(PhysicsQueries, OverlapBoxTestsTheShapesNotThePaddedTreeBoxes) {
  GameObject* block = Box("block", {0, 0}, {2, 2}, kNoBody);
  Frames(1);
  auto* col = block->GetComponent<BoxCollider2D>();

  // The tree's padded box reaches 0.05 past the block's edge; the shape does not.
  struct Count : b2QueryCallback {
    // Counts fixtures whose tree box meets the area; returning true tells Box2D to go on with the
    // search.
    int n = 0;
    bool ReportFixture(b2Fixture*) override { return ++n, true; }
  } count;
  b2AABB clear;
  // The same square as the first OverlapBox below: centre 1.55 with half a width of 0.5 gives 1.05
  // to 2.05.
  clear.lowerBound = {1.05f, -0.5f};
  clear.upperBound = {2.05f, 0.5f};
  physics->world().QueryAABB(&count, clear);
  EXPECT_EQ(count.n, 1);
  EXPECT_EQ(physics->OverlapBox({1.55f, 0}, {1, 1}, 0), nullptr);
  EXPECT_TRUE(physics->OverlapBoxAll({1.55f, 0}, {1, 1}, 0).empty());
  // The left edge is now at 0.95, inside the block's edge at 1.
  EXPECT_EQ(physics->OverlapBox({1.45f, 0}, {1, 1}, 0), col);

  // The angle is in degrees: a quarter turn makes a tall thin box wide; a full turn changes nothing.
  EXPECT_EQ(physics->OverlapBox({1.65f, 0}, {0.2f, 1.6f}, 0), nullptr);
  // Unturned, the left edge is at 1.65 - 0.1 = 1.55, a miss; turned, it is at 1.65 - 0.8 = 0.85, a
  // hit.
  EXPECT_EQ(physics->OverlapBox({1.65f, 0}, {0.2f, 1.6f}, 90), col);
  EXPECT_EQ(physics->OverlapBox({1.65f, 0}, {0.2f, 1.6f}, 360), nullptr);
  // A box wholly inside the collider counts as well, though no edges cross.
  EXPECT_EQ(Physics2D::OverlapBox({0, 0}, {0.1f, 0.1f}, 0), col);
}

TEST_F(PhysicsQueries, OverlapBoxHonoursLayerMasksCountsTriggersAndSkipsDisabledColliders) {
  GameObject* ground = Box("ground", {0, 0}, {4, 1}, kNoBody);
  ground->layer = 8;
  GameObject* zone = Box("zone", {0, 0.5f}, {1, 1}, kNoBody, true);
  Frames(1);
  auto* groundCol = ground->GetComponent<BoxCollider2D>();
  auto* zoneCol = zone->GetComponent<BoxCollider2D>();

  EXPECT_EQ(LayerMask::NameToLayer("Ground"), 8);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::LayerToName(8), "Ground");
  const int groundMask = LayerMask::GetMask({"Ground"});
  EXPECT_EQ(groundMask, 1 << 8);
  // An unknown name adds no bit, so its -1 must not end up in a shift.
  EXPECT_EQ(LayerMask::GetMask({"Ground", "Nope", "Default"}), (1 << 8) | 1);

  // Spans y 0.15 to 0.65, which meets both the ground (up to 0.5) and the zone (from 0).
  const Vec2 at{0, 0.4f}, size{0.5f, 0.5f};
  EXPECT_EQ(Physics2D::OverlapBox(at, size, 0, groundMask), groundCol);
  EXPECT_EQ(Physics2D::OverlapBox(at, size, 0, LayerMask::GetMask({"Default"})), zoneCol);
  // A mask of 0 matches nothing; it does not mean "no filter".
  EXPECT_EQ(Physics2D::OverlapBox(at, size, 0, 0), nullptr);
  EXPECT_EQ(Physics2D::OverlapBoxAll(at, size, 0), (std::vector<Collider2D*>{groundCol, zoneCol}));

  zoneCol->SetEnabled(false);  // left out at once, before the step takes the fixture away
  EXPECT_EQ(Physics2D::OverlapBoxAll(at, size, 0), (std::vector<Collider2D*>{groundCol}));
  ground->layer = 0;  // masks test the object's layer as it is now
  EXPECT_EQ(Physics2D::OverlapBox(at, size, 0, groundMask), nullptr);
}

TEST_F(PhysicsQueries, LayersInTheMatrixPassThroughEachOther) {
  // Listed under one name only, yet the pair is off in both directions, and pairs not listed still
  // collide.
  NameLayers(R"({"Player": ["Enemy"]})");
  EXPECT_FALSE(physics->LayersCollide(9, 10));
  EXPECT_FALSE(physics->LayersCollide(10, 9));
  EXPECT_TRUE(physics->LayersCollide(9, 8));

  GameObject* floor = Box("floor", {0, 0}, {6, 1}, kNoBody);
  floor->layer = 10;
  GameObject* player = Box("player", {-2, 1.5f}, {1, 1}, kDynamic);
  player->layer = 9;
  GameObject* enemy = Box("enemy", {2, 1.5f}, {1, 1}, kDynamic);
  enemy->layer = 10;
  Frames(60);
  EXPECT_LT(Pos(player).y, -1.0f);  // fell through
  EXPECT_TRUE(LogOf(player)->Take().empty());
  // The floor's top at 0.5 plus half the box. Both are on layer 10, which still collides with
  // itself.
  EXPECT_NEAR(Pos(enemy).y, 1.0f, 0.02f);
  EXPECT_EQ(LogOf(enemy)->Take(), (Events{"enter floor/Untagged"}));

  // A layer changed at run time is filtered again at the next step.
  physics->SetLayerCollision(11, 10, false);
  enemy->layer = 11;
  Frames(10);
  EXPECT_EQ(LogOf(enemy)->Take(), (Events{"exit floor"}));
  EXPECT_LT(Pos(enemy).y, 0.9f);

  // And the matrix itself can change at run time.
  physics->SetLayerCollision(9, 10, true);
  GameObject* second = Box("second", {-2, 1.5f}, {1, 1}, kDynamic);
  second->layer = 9;
  Frames(60);
  EXPECT_NEAR(Pos(second).y, 1.0f, 0.02f);
}

TEST_F(PhysicsQueries, BrokenMatrixEntriesAreReportedAndSkipped) {
  // The sound "Player" comes after two bad items in the same list, so reading must go on past
  // them.
  NameLayers(R"({"Nope": ["Ground"], "Ground": [3, "Missing", "Player"], "Default": "Ground"})");
  EXPECT_TRUE(LogHas("project.json: collisionMatrix: no layer named 'Nope'"));
  EXPECT_TRUE(LogHas("project.json: collisionMatrix: 'Ground' lists something that is not a layer name"));
  EXPECT_TRUE(LogHas("project.json: collisionMatrix: 'Ground' lists no layer named 'Missing'"));
  EXPECT_TRUE(LogHas("project.json: collisionMatrix: 'Default' must be a list of layer names"));
  EXPECT_FALSE(physics->LayersCollide(8, 9));  // the sound entry still counts
  // The entry is not a list, so it is dropped whole and this pair stays on.
  EXPECT_TRUE(physics->LayersCollide(0, 8));
}

TEST_F(PhysicsQueries, ShapesAreListedInWorldSpaceWithTheirObjectsScale) {
  GameObject* box = Box("box", {1, 2}, {1, 2}, kNoBody);
  // Scaled by 2, the offset is 1 along the box's own x, which the quarter turn points up world y.
  box->GetComponent<BoxCollider2D>()->offset = {0.5f, 0};
  box->transform()->SetLocalScale({2, 0.5f, 1});
  box->transform()->SetRotation(90);
  GameObject* ball = engine->CreateObject("ball");
  ball->transform()->SetPosition({5, 0});
  // The radius of 1.5 expected below follows the 3, not the 1.
  ball->transform()->SetLocalScale({3, 1, 1});
  ball->AddComponent<CircleCollider2D>();
  Frames(1);

  int seen = 0;
  physics->ForEachShape([&](const Collider2D& c, const std::vector<Vec2>& pts) {
    ++seen;
    if (c.gameObject() == box) {
      ASSERT_EQ(pts.size(), 4u);
      // Takes the extents of all corners, so the order they are listed in does not matter.
      float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
      for (Vec2 p : pts) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
      // 2 x 1 after scaling, stood on end, its centre (offset scaled and turned) at (1, 3).
      EXPECT_NEAR(x0, 0.5f, 1e-4f);
      EXPECT_NEAR(x1, 1.5f, 1e-4f);
      EXPECT_NEAR(y0, 2.0f, 1e-4f);
      EXPECT_NEAR(y1, 4.0f, 1e-4f);
    } else {
      // A circle comes as two points: its centre and one on its rim.
      ASSERT_EQ(pts.size(), 2u);
      EXPECT_NEAR(pts[0].x, 5.0f, 1e-5f);
      EXPECT_NEAR((pts[1] - pts[0]).Length(), 1.5f, 1e-5f);
    }
  });
  // Without this count the test would pass if nothing were listed, as the checks sit in the
  // callback.
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace td
