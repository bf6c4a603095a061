/*
 * Drives a sprite animator through controller documents held in memory and checks which state,
 * picture and clip time it reaches on each engine frame. A document put in `files` is loaded by
 * controller name, the animator picks a state from its parameters and clip time, and the chosen
 * sprite name lands in the SpriteRenderer on the same object. One group of tests scripts a fixed
 * hero controller, a second feeds in broken documents and reads the error text, and a third
 * compares long uneven runs with a simple model computed alongside. Sprite names are compared, not
 * pixels, so no renderer is opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "engine/Register.h"
#include "engine/render/Animator.h"
#include "engine/render/RenderFixture.h"

namespace td {
namespace {

// No state lists a transition to "jump" or "rest"; they are reached only through "anyState". "run"
// leaves out "loop" so that the default gets tested, and "jump" needs both a finished clip and
// State below 2 before it leaves.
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
  // The sheet has to be in the library before a controller loads, because the frame names in a
  // clip are checked against it. Registering the components lets scene JSON create them by type
  // name.
  void SetUp() override {
    EngineTest::SetUp();
    register_engine_components();
    lib = engine->AddSystem(std::make_unique<SpriteLibrary>());
    // A blank surface is enough, since the tests look only at names; all eight sprites below share
    // the same 8x8 rectangle.
    SDL_Surface* s = testing::MakeSurface(8, 8, {});
    std::vector<SpriteFrameDef> frames;
    for (const char* n : {"i0", "i1", "r0", "r1", "r2", "j0", "j1", "s0"}) frames.push_back({n, 0, 0, 8, 8});
    lib->AddSheet("anim", s, 8, frames);
    SDL_FreeSurface(s);
    lib->InstallNameCheck();
    files["animations/hero.json"] = kHero;
  }
  // Each call points `sr` at the new object's renderer, so a test that makes two heroes can check
  // only the later one through it. The object name "Hero" is also expected in a logged warning.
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
    // Frames to run after this row's parameters are set; the expectations hold at the end of them.
    int frames;
    // Left empty, the parameter keeps the value from earlier rows; the same goes for `idle`.
    std::optional<int> state;
    std::optional<bool> idle;
    const char* expectState;
    const char* expectSprite;
  };
  // The frame that enters a state adds no time. After 1 + 5 frames the clip is at 5/60 = 0.083 s,
  // still i0, and one more makes 0.1 s and i1. Likewise the second jump has used 1/60 s when State
  // drops to 0, and 11 more frames bring it to 12/60 = 0.2 s, the full length of two pictures at
  // 10 fps, so it leaves on exactly that frame.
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
  // Transitions read parameters without resetting them: both still hold the last value set in the
  // table.
  EXPECT_EQ(a->GetInteger("State"), 1);
  EXPECT_FALSE(a->GetBool("isIdle"));
}

TEST_F(AnimatorTest, PausedGameHoldsThePicture) {
  Animator* a = MakeHero();
  // One frame enters "idle" at time 0 before the pause, so any time that leaked in during the next
  // 30 frames would show in stateTime.
  Frames(1);
  engine->SetTimeScale(0);
  Frames(30);
  EXPECT_EQ(sr->sprite.name, "i0");
  EXPECT_EQ(a->stateTime(), 0);
  a->SetInteger("State", 1);
  Frames(1);
  EXPECT_EQ(sr->sprite.name, "r0") << "transitions still follow parameters while paused";
  engine->SetTimeScale(1);
  // "run" was entered on the paused frame, so all 6 of these count: 6/60 = 0.1 s, the start of r1.
  Frames(6);
  EXPECT_EQ(sr->sprite.name, "r1");
}

TEST_F(AnimatorTest, UnknownParameterIsWarnedOnceAndIgnored) {
  Animator* a = MakeHero();
  a->SetInteger("Stat", 1);
  a->SetInteger("Stat", 2);
  EXPECT_EQ(a->GetInteger("Stat"), 0);
  // Had `true` been stored as 1, "idle" would have moved on to "run"; staying in "idle" shows that
  // the value was dropped.
  a->SetBool("State", true);  // wrong kind
  a->SetBool("State", true);
  Frames(2);
  EXPECT_EQ(a->currentState(), "idle");
  int unknown = 0, kind = 0;
  for (const auto& l : Log::Lines()) {
    // Each match adds 1, so the totals count log lines. Every mistake is made twice above and must
    // leave exactly one line.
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

  // The controller is resolved while the scene loads, so the failure comes from LoadSceneJson. The
  // message must lead from the scene file through object, component and field down to the missing
  // path.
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
  // A second parse of this text would throw, so getting the first controller back proves that the
  // file was not read again.
  files["animations/hero.json"] = "broken";
  auto again = AnimatorController::Get(*engine, "hero");
  EXPECT_EQ(first, again);
}

struct BadController {
  // Also the suffix of the generated test name, so it must be unique and made of letters, digits
  // and underscores.
  const char* what;
  const char* doc;
  // A fragment that must appear in the error message, not the whole of it.
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadController; failures then show the case's name instead of raw bytes.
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

// Messages number transitions from 1, so the first entry in a list is "transition 1". To add a
// case, keep the rest of its document valid, or another check may report first and hide the
// expected text.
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

// The frame shown, worked out plainly every frame: game time summed in float as the animator
// sums it, the clip position floored, looped or held on the last frame. An animator that skips
// work on frames where nothing can change must agree with it on every frame.
struct PlainClip {
  std::vector<std::string> frames;
  float fps;
  bool loop;
};
struct PlayCase {
  const char* what;
  PlainClip first;
  std::optional<PlainClip> then;  // entered once `first` has played through (exitTime)
};
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.what; }

// Writes the case as a controller document whose states and clips share the names "first" and
// "then". The transition carries only "exitTime" and no "when", so it depends on playing time
// alone.
std::string ControllerDoc(const PlayCase& c) {
  auto clip = [](const PlainClip& k) {
    Json frames = Json::array();
    for (const auto& f : k.frames) frames.push_back(f);
    return Json{{"frames", frames}, {"fps", k.fps}, {"loop", k.loop}};
  };
  Json doc = {{"clips", {{"first", clip(c.first)}}}, {"entry", "first"}};
  doc["states"]["first"] = {{"clip", "first"}};
  if (c.then) {
    doc["clips"]["then"] = clip(*c.then);
    doc["states"]["first"]["transitions"] = Json::array({{{"to", "then"}, {"exitTime", true}}});
    doc["states"]["then"] = {{"clip", "then"}};
  }
  return doc.dump();
}

// The reference model. It owns nothing: the case and clip it points to must outlive it, and Enter
// must be called before Update, Show or sprite(), which dereference `clip`.
struct Plain {
  const PlayCase* c = nullptr;
  const PlainClip* clip = nullptr;
  float t = 0;
  // Set by Enter so that the next Update shows time 0 instead of adding that frame's time.
  bool entered = true;
  int frame = 0;
  void Enter(const PlainClip* k) {
    clip = k;
    t = 0;
    frame = 0;
    entered = true;
  }
  void Show() {
    // The small addition absorbs float rounding at picture boundaries: at 10 fps a summed time of
    // 0.099999 s gives 0.99999, which would floor to 0, but with 0.0001 added it floors to 1. With
    // three pictures, position 7 is picture 7 % 3 = 1 when looping and picture 2 when held.
    const double pos = std::floor(static_cast<double>(t) * clip->fps + 1e-4);
    const long long n = static_cast<long long>(clip->frames.size());
    long long k = pos < 0 ? 0 : static_cast<long long>(pos);
    frame = static_cast<int>(clip->loop ? k % n : std::min(k, n - 1));
  }
  void Update(float dt, float speed) {
    if (entered)
      entered = false;
    else
      t += dt * speed;
    // Tested after time is added and before Show, so the frame that completes the first clip
    // already displays the second. A two-picture clip at 10 fps ends at 0.2 s, with 1e-5 s of
    // tolerance.
    if (c && clip == &c->first && c->then && !(t + 1e-5f < static_cast<float>(clip->frames.size()) / clip->fps)) {
      Enter(&*c->then);
      // This frame already counts as the entering one, so the next Update must add its time.
      entered = false;
    }
    Show();
  }
  const std::string& sprite() const { return clip->frames[static_cast<size_t>(frame)]; }
};

class AnimatorPlays : public AnimatorTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(AnimatorPlays, EveryFrameAsThePlainComputation) {
  const PlayCase& pc = GetParam();
  files["animations/case.json"] = ControllerDoc(pc);
  // Uses the same state name "first" with different pictures and rate, so an animator that kept
  // anything from the old controller after the switch would disagree with the model.
  const PlayCase other{"other", {{"s0", "i1", "r2"}, 9, true}, {}};
  files["animations/other.json"] = ControllerDoc(other);
  // One animator with its renderer from the start, one whose renderer comes later.
  GameObject* go = engine->CreateObject("Played");
  SpriteRenderer* renderer = go->AddComponent<SpriteRenderer>();
  Animator* a = go->AddComponent<Animator>();
  a->SetController("case");
  GameObject* late = engine->CreateObject("Late");
  Animator* b = late->AddComponent<Animator>();
  b->SetController("case");
  SpriteRenderer* lateRenderer = nullptr;
  Plain plain;
  plain.c = &pc;
  plain.Enter(&pc.first);

  // Uneven on purpose: 0.0041 s often changes nothing, while 0.3 s jumps three pictures at 10 fps.
  // The ten values repeat through all 720 frames.
  const double frameTimes[] = {1.0 / 60, 1.0 / 60, 0.0173, 1.0 / 30, 0.0041, 1.0 / 144, 0.051, 0.3, 1.0 / 60, 0.0229};
  float speed = 1, timeScale = 1;
  for (int i = 0; i < 720; ++i) {
    switch (i) {
      // The animator has been running without a renderer until now. The new one must show the
      // current picture on this very frame, even if the picture itself does not change.
      case 50: lateRenderer = late->AddComponent<SpriteRenderer>(); break;
      case 90: speed = 0.5f; break;
      case 180: speed = 2.5f; break;
      case 240: speed = -0.7f; break;  // runs back towards the clip's start
      case 270: speed = 1; break;
      case 300: timeScale = 0; break;  // paused: no time passes
      case 330: timeScale = 0.37f; break;
      case 360: timeScale = 1; break;
      // Play restarts the clip, also for a case that has already moved on to "then". The frame run
      // below is then the entering one, at time 0.
      case 400:
        a->Play("first");
        b->Play("first");
        plain.Enter(&pc.first);
        plain.Show();
        break;
      case 450:
        a->SetController("other");
        b->SetController("other");
        // The model's case must change together with its clip, since Update compares the clip with
        // the case's `first` to decide on the exit.
        plain.c = &other;
        plain.Enter(&other.first);
        break;
      case 520:
        a->SetController("case");
        b->SetController("case");
        plain.c = &pc;
        plain.Enter(&pc.first);
        break;
      default: break;
    }
    a->speed = b->speed = speed;
    engine->SetTimeScale(timeScale);
    const double dt = frameTimes[i % std::size(frameTimes)];
    engine->Frame(dt);
    // Scaled in double, then rounded to float once, and only then multiplied by speed. Another
    // order could round differently and break the exact time comparison below.
    plain.Update(static_cast<float>(dt * timeScale), speed);
    SCOPED_TRACE("frame " + std::to_string(i));
    // Time is compared for exact equality, with no tolerance. ASSERT stops at the first frame that
    // differs, as each later one would probably fail too.
    for (Animator* x : {a, b}) {
      ASSERT_EQ(x->stateTime(), plain.t);
      ASSERT_EQ(x->currentFrame(), plain.frame);
      ASSERT_EQ(x->currentSprite(), plain.sprite());
    }
    ASSERT_EQ(renderer->sprite.name, plain.sprite());
    if (lateRenderer) {
      ASSERT_EQ(lateRenderer->sprite.name, plain.sprite());
    }
  }
}

// The rates make picture boundaries fall differently against the frame times: at 60 fps each 1/60
// s step lands on a boundary, and at 24 fps a 0.3 s frame passes 7.2 pictures. The one-picture
// clips must hold still while their time goes on.
INSTANTIATE_TEST_SUITE_P(
    Clips, AnimatorPlays,
    ::testing::Values(PlayCase{"loop_fps_7", {{"r0", "r1", "r2"}, 7, true}, {}},
                      PlayCase{"loop_fps_12_5", {{"i0", "i1", "r0"}, 12.5f, true}, {}},
                      PlayCase{"loop_faster_than_frames", {{"j0", "j1"}, 24, true}, {}},
                      PlayCase{"loop_fps_60", {{"r0", "r1", "r2", "s0"}, 60, true}, {}},
                      PlayCase{"single_frame", {{"s0"}, 1, true}, {}},
                      PlayCase{"stops_on_last", {{"j0", "j1", "r2"}, 3.3f, false}, {}},
                      PlayCase{"stops_single", {{"j1"}, 5, false}, {}},
                      PlayCase{"intro_then_loop", {{"j0", "j1"}, 10, false}, PlainClip{{"i0", "i1"}, 6.5f, true}}),
    [](const ::testing::TestParamInfo<PlayCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace td
