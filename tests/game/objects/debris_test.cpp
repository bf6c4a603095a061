#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "game/GameFixture.h"
#include "game/objects/Debris.h"
#include "game/play/GameCtrl.h"

namespace td {
namespace {

class DebrisTest : public testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    PhysicsSystem::Install(*engine);
  }
  GameObject* Body(const std::string& name, Vec2 pos, const std::string& tag, bool trigger = false,
                   RigidbodyType2D type = RigidbodyType2D::Dynamic, Transform* parent = nullptr) {
    GameObject* go = engine->CreateObject(name, parent);
    go->tag = tag;
    go->transform()->SetPosition(pos);
    if (!parent) go->AddComponent<Rigidbody2D>()->bodyType = type;
    go->AddComponent<BoxCollider2D>()->isTrigger = trigger;
    return go;
  }
};

TEST_F(DebrisTest, FragmentIsFlungOnceIgnoringZAndRemovedLater) {
  auto roots = engine->LoadSceneJson(Json::parse(R"({"objects": [{"name": "frag", "components": [
    {"type": "Rigidbody2D", "fields": {"gravityScale": 0}}, {"type": "BoxCollider2D"},
    {"type": "FragmentCtrl", "fields": {"jumpForce": [100, 200, 50], "destroyDelay": 0.5}}]}]})"),
                                     "t");
  Ref<GameObject> frag = roots[0];
  auto* rb = frag->GetComponent<Rigidbody2D>();
  Frames(1);                                            // started before the step, which applies the force once
  EXPECT_NEAR(rb->velocity().x, 100.0f / 60.0f, 1e-3);  // F/m * dt
  EXPECT_NEAR(rb->velocity().y, 200.0f / 60.0f, 1e-3);
  EXPECT_EQ(rb->pendingForce(), Vec2(0, 0));
  Frames(1);
  EXPECT_NEAR(rb->velocity().x, 100.0f / 60.0f, 1e-3);
  Frames(28);  // 30 frames: the delay counts from the start in frame 1, so it ends in frame 31
  EXPECT_TRUE(frag);
  Frames(1);
  EXPECT_FALSE(frag);
}

TEST_F(DebrisTest, DestroyWithDelayCountsFromItsStart) {
  auto roots = engine->LoadSceneJson(Json::parse(R"({"objects": [
    {"name": "now", "components": [{"type": "DestroyWithDelay", "fields": {"delay": 0}}]},
    {"name": "later", "components": [{"type": "DestroyWithDelay", "enabled": false, "fields": {"delay": 0.25}}]}]})"),
                                     "t");
  Ref<GameObject> now = roots[0], later = roots[1];
  Frames(1);
  EXPECT_FALSE(now);  // gone at the end of the frame it started in
  Frames(60);
  EXPECT_TRUE(later);  // disabled: never started
  later->GetComponent<DestroyWithDelay>()->SetEnabled(true);
  Frames(15);
  EXPECT_TRUE(later);
  Frames(1);
  EXPECT_FALSE(later);
}

TEST_F(DebrisTest, KillVolumeRemovesAnythingButThePlayerWhoDiesInstead) {
  LoadStore();
  auto* gc = engine->CreateObject("GameCtrl")->AddComponent<GameCtrl>();
  gc->data = DataCtrl::instance->data;
  const int lives = gc->data->lives;
  GameObject* kill = Body("Kill", {0, 0}, "Untagged", true, RigidbodyType2D::Static);
  kill->GetComponent<BoxCollider2D>()->size = {40, 2};
  kill->AddComponent<GarbageCtrl>();

  Ref<GameObject> coin = Body("coin", {-10, 0.5f}, "Coin");
  Ref<GameObject> enemy = Body("enemy", {-5, 0.5f}, "Enemy");
  // A platform carrying the player, and a big object of which only one child part falls in.
  GameObject* platform = Body("platform", {5, 0.5f}, "Platform");
  Ref<GameObject> player = Body("player", {5, 3}, "Player");
  player->transform()->SetParent(platform->transform());
  Ref<GameObject> platformRef = platform;
  GameObject* big = engine->CreateObject("big");
  big->transform()->SetPosition({10, 5});
  big->AddComponent<Rigidbody2D>()->gravityScale = 0;
  Ref<GameObject> bigRef = big;
  Ref<GameObject> leg = Body("leg", {10, 0.5f}, "Untagged", false, RigidbodyType2D::Dynamic, big->transform());

  Frames(2);
  EXPECT_FALSE(coin);
  EXPECT_FALSE(enemy);
  EXPECT_FALSE(platformRef);
  EXPECT_FALSE(leg);
  EXPECT_TRUE(bigRef);
  ASSERT_TRUE(player);  // carried off the platform, not down with it
  EXPECT_EQ(player->parentObject(), nullptr);
  EXPECT_NEAR(player->transform()->position().x, 5, 0.1);
  EXPECT_EQ(gc->data->lives, lives);  // the player itself has not touched the volume

  player->transform()->SetPosition({0, 0});
  Frames(2);
  ASSERT_TRUE(player);
  EXPECT_EQ(gc->data->lives, lives - 1);
}

}  // namespace
}  // namespace td
