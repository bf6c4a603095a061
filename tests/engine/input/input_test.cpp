#include <gtest/gtest.h>

#include "engine/input/InputFixture.h"

namespace td {
namespace {

using testing::Seen;
using InputEdges = testing::InputTest;

TEST_F(InputEdges, ButtonGoesDownOnceHeldAcrossFramesAndUpOnce) {
  EXPECT_FALSE(Step().jump);
  Key(SDLK_SPACE, true);
  Seen s = Step();
  EXPECT_TRUE(s.jumpDown);
  EXPECT_TRUE(s.jump);
  EXPECT_FALSE(s.jumpUp);
  for (int i = 0; i < 5; ++i) {
    Key(SDLK_SPACE, true, /*repeat=*/true);  // the keyboard's auto-repeat is not a new press
    s = Step();
    EXPECT_FALSE(s.jumpDown) << i;
    EXPECT_TRUE(s.jump) << i;
  }
  Key(SDLK_SPACE, false);
  s = Step();
  EXPECT_FALSE(s.jumpDown);
  EXPECT_FALSE(s.jump);
  EXPECT_TRUE(s.jumpUp);
  s = Step();
  EXPECT_FALSE(s.jumpUp);
  // Another press is another down.
  Key(SDLK_w, true);
  EXPECT_TRUE(Step().jumpDown);
  EXPECT_FALSE(Step().jumpDown);
}

TEST_F(InputEdges, PressAndReleaseBetweenTwoFramesStillCounts) {
  Frames(1);
  Key(SDLK_j, true);
  Key(SDLK_j, false);
  const auto seen = Steps(3);
  EXPECT_EQ(seen[0], (Seen{0, false, false, false, true, true, false}));
  EXPECT_EQ(seen[1], (Seen{0, false, false, false, false, false, true}));
  EXPECT_EQ(seen[2], Seen{});
}

TEST_F(InputEdges, ReleaseAndPressAgainBetweenFramesIsNotLost) {
  Key(SDLK_SPACE, true);
  EXPECT_TRUE(Step().jumpDown);
  Key(SDLK_SPACE, false);
  Key(SDLK_SPACE, true);
  const auto seen = Steps(3);
  EXPECT_TRUE(seen[0].jumpUp);
  EXPECT_FALSE(seen[0].jump);
  EXPECT_TRUE(seen[1].jumpDown);
  EXPECT_TRUE(seen[1].jump);
  EXPECT_FALSE(seen[2].jumpDown);
  EXPECT_TRUE(seen[2].jump);
}

TEST_F(InputEdges, SecondKeyOfAHeldActionIsNoNewPress) {
  Key(SDLK_SPACE, true);
  EXPECT_TRUE(Step().jumpDown);
  Key(SDLK_UP, true);
  Seen s = Step();
  EXPECT_FALSE(s.jumpDown);
  Key(SDLK_SPACE, false);  // Up still holds it
  s = Step();
  EXPECT_TRUE(s.jump);
  EXPECT_FALSE(s.jumpUp);
  Key(SDLK_UP, false);
  EXPECT_TRUE(Step().jumpUp);
}

TEST_F(InputEdges, AxisFromKeys) {
  struct Case {
    std::vector<SDL_Keycode> held;
    float h;
  };
  const Case cases[] = {
      {{}, 0},
      {{SDLK_RIGHT}, 1},
      {{SDLK_d}, 1},
      {{SDLK_LEFT}, -1},
      {{SDLK_a, SDLK_LEFT}, -1},
      {{SDLK_LEFT, SDLK_RIGHT}, 0},
      {{SDLK_a, SDLK_d}, 0},
      {{SDLK_SPACE}, 0},
  };
  for (const auto& c : cases) {
    for (SDL_Keycode k : c.held) Key(k, true);
    EXPECT_EQ(Step().h, c.h) << "case with " << c.held.size() << " keys, first " << (c.held.empty() ? 0 : c.held[0]);
    for (SDL_Keycode k : c.held) Key(k, false);
    EXPECT_EQ(Step().h, 0);
  }
}

TEST_F(InputEdges, AxisKeyPressedAndLetGoBetweenTwoFramesMovesItForOneFrame) {
  struct Case {
    const char* name;
    std::vector<SDL_Keycode> held;    // down before the taps and through both frames
    std::vector<SDL_Keycode> tapped;  // pressed and let go before the first frame
    float first, second;
  };
  const Case cases[] = {
      {"right", {}, {SDLK_RIGHT}, 1, 0},
      {"left by its second key", {}, {SDLK_a}, -1, 0},
      {"both ways", {}, {SDLK_LEFT, SDLK_RIGHT}, 0, 0},
      {"against a held key", {SDLK_RIGHT}, {SDLK_LEFT}, 0, 1},
      {"the held key's own way", {SDLK_RIGHT}, {SDLK_d}, 1, 1},
      {"not an axis key", {}, {SDLK_SPACE}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (SDL_Keycode k : c.held) Key(k, true);
    for (SDL_Keycode k : c.tapped) {
      Key(k, true);
      Key(k, false);
    }
    EXPECT_EQ(Step().h, c.first);
    EXPECT_EQ(Step().h, c.second);
    for (SDL_Keycode k : c.held) Key(k, false);
    EXPECT_EQ(Step().h, 0);
  }
  Key(SDLK_RIGHT, true);
  Key(SDLK_RIGHT, false);
  FocusLost();  // the press belonged to a window that has gone
  EXPECT_EQ(Step().h, 0);
}

TEST_F(InputEdges, ValuesHoldStillThroughTheFrame) {
  Key(SDLK_RIGHT, true);
  Key(SDLK_SPACE, true);
  Frames(1);
  // Events arriving mid-frame (from on-screen controls, say) wait for the next frame.
  Key(SDLK_RIGHT, false);
  Input::SetVirtualAxis("Horizontal", -1);
  Input::SetVirtualButton("Fire1", true);
  EXPECT_EQ(Now(), (Seen{1, true, true, false, false, false, false}));
  EXPECT_EQ(Step(), (Seen{-1, false, true, false, true, true, false}));
}

TEST_F(InputEdges, ScriptedAndVirtualAxisValuesAreTakenAsGiven) {
  input->SetScripted("Horizontal", 0.5f);
  EXPECT_EQ(Step().h, 0.5f);
  input->SetScripted("Horizontal", -0.1f);  // no dead zone for scripted values
  EXPECT_EQ(Step().h, -0.1f);
  input->SetScripted("Horizontal", 0);
  Input::SetVirtualAxis("Horizontal", 0.75f);
  EXPECT_EQ(Step().h, 0.75f);
  Input::SetVirtualAxis("Horizontal", 3.0f);  // an on-screen stick overshooting
  EXPECT_EQ(Step().h, 1.0f);
  Input::SetVirtualAxis("Horizontal", 0);
  EXPECT_EQ(Step().h, 0);
}

TEST_F(InputEdges, StrongestSourceWins) {
  struct Case {
    std::vector<SDL_Keycode> keys;
    float scripted, virt, h;
  };
  const Case cases[] = {
      {{}, 0.5f, -0.25f, 0.5f},        {{}, 0.5f, -0.75f, -0.75f}, {{SDLK_LEFT}, 0.5f, 0, -1},
      {{SDLK_RIGHT}, -0.5f, 0.25f, 1}, {{}, 0.5f, -0.5f, 0},  // equally strong opposites cancel, like both keys held
      {{SDLK_LEFT}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    for (SDL_Keycode k : c.keys) Key(k, true);
    input->SetScripted("Horizontal", c.scripted);
    input->SetVirtualAxis("Horizontal", c.virt);
    EXPECT_EQ(Step().h, c.h) << "scripted " << c.scripted << " virtual " << c.virt;
    for (SDL_Keycode k : c.keys) Key(k, false);
  }
}

TEST_F(InputEdges, ButtonHeldByAnySource) {
  Input::SetVirtualButton("Jump", true);
  EXPECT_TRUE(Step().jumpDown);
  Key(SDLK_SPACE, true);
  input->SetScripted("Jump", 1);
  EXPECT_FALSE(Step().jumpDown);
  Input::SetVirtualButton("Jump", false);
  Key(SDLK_SPACE, false);
  EXPECT_TRUE(Step().jump);  // the script still holds it
  input->SetScripted("Jump", 0);
  EXPECT_TRUE(Step().jumpUp);
}

TEST_F(InputEdges, FocusLossReleasesHeldKeysOnly) {
  Key(SDLK_RIGHT, true);
  Key(SDLK_SPACE, true);
  Input::SetVirtualButton("Fire1", true);
  EXPECT_EQ(Step(), (Seen{1, true, true, false, true, true, false}));
  FocusLost();
  // The key-up events go to whichever window has focus now; they never reach us.
  EXPECT_EQ(Step(), (Seen{0, false, false, true, false, true, false}));
  // Auto-repeat of a key still down elsewhere does not bring it back.
  Key(SDLK_SPACE, true, /*repeat=*/true);
  EXPECT_FALSE(Step().jump);
  Key(SDLK_SPACE, false);
  // Back in focus, a new press is a new press.
  Key(SDLK_SPACE, true);
  EXPECT_TRUE(Step().jumpDown);
}

class Reader : public Behaviour {
  TD_COMPONENT(Reader)
  std::string action = "Jump";
  int updates = 0;
  void Update() override {
    ++updates;
    (void)Input::GetButtonDown(action);
  }
};

TEST_F(InputEdges, UnknownActionsAreRefusedByName) {
  EXPECT_THROW(Input::GetAxisRaw("Diagonal"), std::invalid_argument);
  EXPECT_THROW(Input::SetVirtualButton("Jmup", true), std::invalid_argument);
  EXPECT_THROW(input->SetScripted("Fire2", 1), std::invalid_argument);
  try {
    Input::GetButtonDown("Fire2");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "unknown input action 'Fire2'");
  }
  // An axis is not a button and the other way round.
  try {
    Input::GetButton("Horizontal");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "input action 'Horizontal' is an axis, not a button");
  }
  EXPECT_THROW(Input::GetAxisRaw("Jump"), std::invalid_argument);
  EXPECT_THROW(Input::SetVirtualAxis("Jump", 1), std::invalid_argument);
  // Scripted values must suit the action.
  EXPECT_THROW(input->SetScripted("Jump", 0.5f), std::invalid_argument);
  EXPECT_THROW(input->SetScripted("Horizontal", 1.5f), std::invalid_argument);
  EXPECT_THROW(input->SetScripted("Horizontal", std::nanf("")), std::invalid_argument);

  // Game code asking for a misspelt action: logged at the call-back boundary, the frame goes on.
  auto* r = engine->CreateObject("player")->AddComponent<Reader>();
  r->action = "Jmup";
  Frames(3);
  EXPECT_EQ(r->updates, 3);
  EXPECT_TRUE(LogHas("unknown input action 'Jmup'"));
}

TEST(InputWithoutSystem, AskingTellsThatInputIsNotInstalled) {
  Engine engine;
  try {
    Input::GetButton("Jump");
    ADD_FAILURE();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "input is not installed in this engine");
  }
}

// ---- scripts ---------------------------------------------------------------------------------

using InputScripts = testing::InputTest;

TEST_F(InputScripts, ChangesApplyInTheirFrameCountedFromAttaching) {
  Frames(7);  // frames run before the script do not count
  input->PlayScript(
      input->ParseScript("0 Horizontal 1\n"
                         "3 Jump 1\n"
                         "4 Jump 0\n"
                         "4 Horizontal 0.5\n"
                         "6 Fire1 1\n"
                         "6 Fire1 0\n",
                         "t.txt"));
  EXPECT_FALSE(input->ScriptFinished());
  const auto seen = Steps(9);
  const std::vector<Seen> want = {
      {1, false, false, false, false, false, false},
      {1, false, false, false, false, false, false},
      {1, false, false, false, false, false, false},
      {1, true, true, false, false, false, false},
      {0.5f, false, false, true, false, false, false},
      {0.5f, false, false, false, false, false, false},
      // The same frame setting and clearing a button is a tap: down now, up next frame.
      {0.5f, false, false, false, true, true, false},
      {0.5f, false, false, false, false, false, true},
      {0.5f, false, false, false, false, false, false},
  };
  EXPECT_EQ(seen, want);
  EXPECT_TRUE(input->ScriptFinished());
}

TEST_F(InputScripts, ANewScriptStartsFromReleased) {
  input->PlayScript(input->ParseScript("0 Jump 1\n0 Horizontal -1\n", "a.txt"));
  EXPECT_TRUE(Step().jump);
  input->PlayScript(input->ParseScript("2 Jump 1\n", "b.txt"));
  const auto seen = Steps(3);
  EXPECT_EQ(seen[0], (Seen{0, false, false, true, false, false, false}));
  EXPECT_EQ(seen[2].jumpDown, true);
}

TEST_F(InputScripts, ScriptBuiltInCodeIsChecked) {
  ScriptedInput s;
  s.changes.push_back({0, "Jmp", 1});
  EXPECT_THROW(input->PlayScript(s), std::invalid_argument);
  s.changes[0] = {0, "Jump", 0.5f};
  EXPECT_THROW(input->PlayScript(s), std::invalid_argument);
}

TEST_F(InputScripts, LoadScriptNamesTheFile) {
  try {
    input->LoadScript("/nonexistent/dir/run.txt");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/run.txt"), std::string::npos) << e.what();
  }
}

TEST_F(InputScripts, RecordingOfAScriptedSessionIsTheScript) {
  const std::string script =
      "0 Horizontal 1\n"
      "12 Jump 1\n"
      "13 Jump 0\n"
      "20 Horizontal -0.5\n"
      "20 Fire1 1\n"
      "21 Horizontal 0.3\n"
      "40 Fire1 0\n"
      "41 Horizontal 0\n"
      "41 Jump 1\n";
  input->PlayScript(input->ParseScript(script, "run.txt"));
  input->StartRecording();
  Frames(60);
  EXPECT_EQ(input->RecordedScript(), script);
}

// A real session, with taps shorter than a frame and keys held for a long time, replays from its
// recording to the same frames, and the recording has a line only where a value changed.
TEST_F(InputScripts, RecordedSessionReplaysToTheSameFrames) {
  input->StartRecording();
  std::vector<Seen> live;
  const auto frame = [&] { live.push_back(Step()); };
  frame();
  Key(SDLK_RIGHT, true);
  for (int i = 0; i < 10; ++i) frame();
  Key(SDLK_SPACE, true);
  Key(SDLK_SPACE, false);  // a tap within one frame
  frame();
  Key(SDLK_LEFT, true);  // both directions: no movement
  frame();
  Key(SDLK_RIGHT, false);
  Key(SDLK_j, true);
  frame();
  Key(SDLK_j, false);
  Key(SDLK_j, true);  // released and pressed again between two frames
  frame();
  frame();
  input->SetVirtualAxis("Horizontal", 0.6f);
  Key(SDLK_LEFT, false);
  for (int i = 0; i < 5; ++i) frame();
  Key(SDLK_j, false);
  input->SetVirtualAxis("Horizontal", 0);
  frame();
  frame();
  const std::string recorded = input->RecordedScript();
  EXPECT_EQ(recorded,
            "1 Horizontal 1\n"
            "11 Jump 1\n"
            "12 Horizontal 0\n"
            "12 Jump 0\n"
            "13 Horizontal -1\n"
            "13 Fire1 1\n"
            "14 Fire1 0\n"
            "15 Fire1 1\n"
            "16 Horizontal 0.6\n"
            "21 Horizontal 0\n"
            "21 Fire1 0\n");

  // Replay in a fresh engine.
  engine.reset();
  engine = std::make_unique<Engine>();
  input = InputSystem::Install(*engine, testing::GameActions());
  input->PlayScript(input->ParseScript(recorded, "recorded.txt"));
  const auto replay = Steps(static_cast<int>(live.size()));
  EXPECT_EQ(replay, live);
}

TEST_F(InputScripts, RecordingStartsAtItsOwnFrameZero) {
  Key(SDLK_RIGHT, true);
  Frames(5);
  input->StartRecording();  // the key already held shows in its first frame
  Frames(3);
  Key(SDLK_RIGHT, false);
  Frames(2);
  input->StopRecording();
  Key(SDLK_SPACE, true);
  Frames(2);
  EXPECT_EQ(input->RecordedScript(), "0 Horizontal 1\n3 Horizontal 0\n");
}

}  // namespace
}  // namespace td
