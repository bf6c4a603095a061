#include <gtest/gtest.h>

#include <algorithm>

#include "game/LevelFixture.h"

namespace td {
namespace {

// The real player under a plank 1.5 above the floor: a one-way plank lets the jump through and
// then holds the player up; a plain one stops the rise at its underside.
class OneWayTest : public testing::LevelTest {};

TEST_F(OneWayTest, PlayerJumpsUpThroughAOneWayPlankAndStandsOnIt) {
  constexpr float kTop = 1.75f;
  for (bool oneWay : {true, false}) {
    SCOPED_TRACE(oneWay ? "one-way plank" : "solid plank");
    auto roots = Load(Controllers() + "," + Block("Floor", {0, -0.5f}, {40, 1}) + "," +
                      R"({"name": "Plank", "tag": "Platform", "layer": "Ground", "position": [0, 1.5], "components": [
                          {"type": "Rigidbody2D", "fields": {"bodyType": 2}},
                          {"type": "BoxCollider2D", "fields": {"size": [4, 0.5], "oneWay": )" +
                      std::string(oneWay ? "true" : "false") + R"(}}]},
                      {"template": "Player", "position": [0, 0.63]})");
    auto* pc = engine->Find("Player")->GetComponent<PlayerCtrl>();
    Frames(20);
    ASSERT_TRUE(pc->isGrounded);
    input->SetScripted("Jump", 1);
    float top = 0;
    for (int i = 0; i < 30; ++i) {  // held as a player holds a full jump
      Frames(1);
      top = std::max(top, pc->transform()->position().y);
    }
    input->SetScripted("Jump", 0);
    Frames(90);
    const float feet = pc->transform()->position().y - 0.63f;
    if (oneWay) {
      EXPECT_GT(top - 0.63f, kTop) << "the feet rose above the plank";
      EXPECT_NEAR(feet, kTop, 0.05f) << "standing on the plank";
      EXPECT_TRUE(pc->isGrounded);
      EXPECT_NEAR(pc->GetComponent<Rigidbody2D>()->velocity().y, 0, 0.05f);
    } else {
      EXPECT_LT(top, 1.25f) << "the head stopped under the plank";
      EXPECT_NEAR(feet, 0, 0.05f) << "back on the floor";
    }
    for (GameObject* r : roots) engine->Destroy(r);
    Frames(2);
  }
}

}  // namespace
}  // namespace td
