#include <gtest/gtest.h>

#include <optional>

#include "engine/Register.h"
#include "engine/render/Animator.h"
#include "engine/render/RenderFixture.h"

namespace td {
namespace {

constexpr const char* kHero = R"({
  "parameters": {"State": 0, "isIdle": false},
  "clips": {
    "idle": {"frames": ["i0", "i1"], "fps": 10, "loop": true},
    "run": {"frames": ["r0", "r1", "r2"], "fps": 10},
    "jump": {"frames": ["j0", "j1"], "fps": 10, "loop": false},
    "rest": {"frames": ["s0"], "fps": 1}
  },
  "entry": "idle",
  "states": {
    "idle": {"clip": "idle", "transitions": [{"to": "run", "when": [{"param": "State", "equals": 1}]}]},
    "run": {"clip": "run", "transitions": [{"to": "idle", "when": [{"param": "State", "notEquals": 1}]}]},
    "jump": {"clip": "jump", "transitions": [{"to": "idle", "exitTime": true, "when": [{"param": "State", "less": 2}]}]},
    "rest": {"clip": "rest", "transitions": [{"to": "idle", "when": [{"param": "isIdle", "equals": false}]}]}
  },
  "anyState": [
    {"to": "jump", "when": [{"param": "State", "greater": 1}]},
    {"to": "rest", "when": [{"param": "isIdle", "equals": true}]}
  ]
})";

class AnimatorTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    register_engine_components();
    lib = engine->AddSystem(std::make_unique<SpriteLibrary>());
    SDL_Surface* s = testing::MakeSurface(8, 8, {});
    std::vector<SpriteFrameDef> frames;
    for (const char* n : {"i0", "i1", "r0", "r1", "r2", "j0", "j1", "s0"}) frames.push_back({n, 0, 0, 8, 8});
    lib->AddSheet("anim", s, 8, frames);
    SDL_FreeSurface(s);
    lib->InstallNameCheck();
    files["animations/hero.json"] = kHero;
  }
  Animator* MakeHero() {
    GameObject* go = engine->CreateObject("Hero");
    sr = go->AddComponent<SpriteRenderer>();
    Animator* a = go->AddComponent<Animator>();
    a->SetController("hero");
    return a;
  }
  SpriteLibrary* lib = nullptr;
  SpriteRenderer* sr = nullptr;
};

TEST_F(AnimatorTest, ParametersSelectClipsAndFramesFollowGameTime) {
  Animator* a = MakeHero();
  // Clips run at 10 frames a second, so each picture lasts 6 engine frames.
  struct Step {
    int frames;
    std::optional<int> state;
    std::optional<bool> idle;
    const char* expectState;
    const char* expectSprite;
  };
  const Step steps[] = {
      {1, {}, {}, "idle", "i0"},   {5, {}, {}, "idle", "i0"},   {1, {}, {}, "idle", "i1"}, {6, {}, {}, "idle", "i0"},  // loops
      {1, 1, {}, "run", "r0"},  // a change shows on the next frame, from the clip's start
      {6, {}, {}, "run", "r1"},    {6, {}, {}, "run", "r2"},    {6, {}, {}, "run", "r0"},  // loop is the default
      {1, 3, {}, "jump", "j0"},                                                            // any state: State > 1
      {6, {}, {}, "jump", "j1"},   {30, {}, {}, "jump", "j1"},   // a clip that does not loop holds its last picture
      {1, 0, {}, "idle", "i0"},                                  // leaves only after playing through, and State < 2
      {1, 2, {}, "jump", "j0"},    {1, 0, {}, "jump", "j0"},     // not played through yet
      {11, {}, {}, "idle", "i0"},  {1, {}, true, "rest", "s0"},  // a bool condition
      {10, 1, {}, "rest", "s0"},                                 // the rest state only listens to isIdle
      {1, {}, false, "run", "r0"},                               // rest -> idle -> run within one frame
  };
  int n = 0;
  for (const Step& s : steps) {
    if (s.state) a->SetInteger("State", *s.state);
    if (s.idle) a->SetBool("isIdle", *s.idle);
    Frames(s.frames);
    n += s.frames;
    SCOPED_TRACE("after frame " + std::to_string(n));
    EXPECT_EQ(a->currentState(), s.expectState);
    EXPECT_EQ(sr->sprite.name, s.expectSprite);
  }
  EXPECT_EQ(a->GetInteger("State"), 1);
  EXPECT_FALSE(a->GetBool("isIdle"));
}

TEST_F(AnimatorTest, PausedGameHoldsThePicture) {
  Animator* a = MakeHero();
  Frames(1);
  engine->SetTimeScale(0);
  Frames(30);
  EXPECT_EQ(sr->sprite.name, "i0");
  EXPECT_EQ(a->stateTime(), 0);
  a->SetInteger("State", 1);
  Frames(1);
  EXPECT_EQ(sr->sprite.name, "r0") << "transitions still follow parameters while paused";
  engine->SetTimeScale(1);
  Frames(6);
  EXPECT_EQ(sr->sprite.name, "r1");
}

TEST_F(AnimatorTest, UnknownParameterIsWarnedOnceAndIgnored) {
  Animator* a = MakeHero();
  a->SetInteger("Stat", 1);
  a->SetInteger("Stat", 2);
  EXPECT_EQ(a->GetInteger("Stat"), 0);
  a->SetBool("State", true);  // wrong kind
  a->SetBool("State", true);
  Frames(2);
  EXPECT_EQ(a->currentState(), "idle");
  int unknown = 0, kind = 0;
  for (const auto& l : Log::Lines()) {
    unknown += l.find("no parameter named 'Stat'") != std::string::npos;
    kind += l.find("parameter 'State' is an integer") != std::string::npos;
  }
  EXPECT_EQ(unknown, 1);
  EXPECT_EQ(kind, 1);
  EXPECT_TRUE(LogHas("'Hero'"));
}

TEST_F(AnimatorTest, SceneNamesItsControllerAndMissingOnesAreRefused) {
  auto roots = engine->LoadSceneJson(Json::parse(R"({"objects": [{"name": "P", "components": [
      {"type": "SpriteRenderer"}, {"type": "Animator", "fields": {"controller": "hero", "speed": 2}}]}]})"),
                                     "scenes/T.json");
  auto* a = roots.at(0)->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->controller.name, "hero");
  Frames(4);  // twice the speed: 4 frames make 0.133 s of clip time
  EXPECT_EQ(roots[0]->GetComponent<SpriteRenderer>()->sprite.name, "i1");

  try {
    engine->LoadSceneJson(Json::parse(R"({"objects": [{"name": "Q", "components": [
        {"type": "Animator", "fields": {"controller": "ghost"}}]}]})"),
                          "scenes/Bad.json");
    FAIL() << "a missing controller was accepted";
  } catch (const SceneError& e) {
    const std::string m = e.what();
    for (const char* part : {"scenes/Bad.json", "'Q'", "Animator", "'controller'", "animations/ghost.json", "not found"})
      EXPECT_NE(m.find(part), std::string::npos) << m;
  }
}

TEST_F(AnimatorTest, ControllersAreLoadedOnceThroughTheLibrary) {
  auto first = AnimatorController::Get(*engine, "hero");
  files["animations/hero.json"] = "broken";
  auto again = AnimatorController::Get(*engine, "hero");
  EXPECT_EQ(first, again);
}

struct BadController {
  const char* what;
  const char* doc;
  const char* expected;
};

void PrintTo(const BadController& r, std::ostream* os) { *os << r.what; }

class ControllerRefusals : public AnimatorTest, public ::testing::WithParamInterface<BadController> {};

TEST_P(ControllerRefusals, NameTheFileAndThePlace) {
  files["animations/bad.json"] = GetParam().doc;
  try {
    AnimatorController::Load(*engine, "bad");
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("animations/bad.json"), std::string::npos) << m;
    EXPECT_NE(m.find(GetParam().expected), std::string::npos) << m;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ControllerRefusals,
    ::testing::Values(
        BadController{"json", R"({"clips": )", "not valid JSON"},
        BadController{"no_clips", R"({"states": {"a": {"clip": "x"}}})", "clips: needs at least one clip"},
        BadController{"unknown_sprite", R"({"clips": {"c": {"frames": ["i0", "nope"]}}, "states": {"a": {"clip": "c"}}})",
                      "clip 'c': no sprite named 'nope'"},
        BadController{"zero_fps", R"({"clips": {"c": {"frames": ["i0"], "fps": 0}}, "states": {"a": {"clip": "c"}}})",
                      "clip 'c': \"fps\" must be a number above 0"},
        BadController{"unknown_clip", R"({"clips": {"c": {"frames": ["i0"]}}, "states": {"a": {"clip": "d"}}})",
                      "state 'a': no clip named 'd'"},
        BadController{"unknown_target", R"({"clips": {"c": {"frames": ["i0"]}}, "states": {"a": {"clip": "c",
                        "transitions": [{"to": "b"}]}}})",
                      "state 'a', transition 1: no state named 'b'"},
        BadController{"unknown_param", R"({"parameters": {"State": 0}, "clips": {"c": {"frames": ["i0"]}},
                        "states": {"a": {"clip": "c", "transitions": [{"to": "a", "when": [{"param": "Stat", "equals": 1}]}]}}})",
                      "unknown parameter 'Stat'"},
        BadController{"bool_vs_number", R"({"parameters": {"on": false}, "clips": {"c": {"frames": ["i0"]}},
                        "anyState": [{"to": "a", "when": [{"param": "on", "equals": 1}]}], "states": {"a": {"clip": "c"}}})",
                      "anyState, transition 1: parameter 'on' is a bool"},
        BadController{"greater_bool", R"({"parameters": {"on": false}, "clips": {"c": {"frames": ["i0"]}},
                        "anyState": [{"to": "a", "when": [{"param": "on", "greater": true}]}], "states": {"a": {"clip": "c"}}})",
                      "use equals or notEquals"},
        BadController{"two_ops", R"({"parameters": {"n": 0}, "clips": {"c": {"frames": ["i0"]}},
                        "anyState": [{"to": "a", "when": [{"param": "n", "equals": 1, "less": 3}]}], "states": {"a": {"clip": "c"}}})",
                      "exactly one of"},
        BadController{"no_entry", R"({"clips": {"c": {"frames": ["i0"]}}, "states": {"a": {"clip": "c"}, "b": {"clip": "c"}}})",
                      "must name its \"entry\" state"},
        BadController{"fraction_default",
                      R"({"parameters": {"n": 0.5}, "clips": {"c": {"frames": ["i0"]}}, "states": {"a": {"clip": "c"}}})",
                      "parameter 'n': default must be an integer or true/false"},
        BadController{"typo", R"({"clips": {"c": {"frames": ["i0"], "lop": true}}, "states": {"a": {"clip": "c"}}})",
                      "clip 'c': unknown key 'lop'"}),
    [](const ::testing::TestParamInfo<BadController>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace td
