#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/input/InputFixture.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Virtual controllers through SDL's own game controller layer, so the same events arrive as
// from a real pad: joystick and controller device events, then button and axis events.
class Controllers : public testing::InputTest {
 protected:
  void SetUp() override {
    testing::InputTest::SetUp();
    ASSERT_TRUE(InputSystem::InitControllers(true)) << SDL_GetError();
    Pump();
  }
  void TearDown() override {
    for (auto* j : pads_)
      if (j) SDL_JoystickClose(j);
    while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
    testing::InputTest::TearDown();  // closes the engine's controllers while SDL still runs
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (!dataDir_.empty()) fs::remove_all(dataDir_);
  }

  // A pad whose buttons and axes are numbered as SDL's controller buttons and axes.
  SDL_Joystick* Attach(const char* name, SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = static_cast<Uint16>(type);
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.vendor_id = 0x7d01;
    d.product_id = static_cast<Uint16>(0x100 + pads_.size());
    d.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&d);
    if (index < 0) {
      ADD_FAILURE() << "cannot attach a virtual controller: " << SDL_GetError();
      return nullptr;
    }
    SDL_Joystick* j = SDL_JoystickOpen(index);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    pads_.push_back(j);
    return j;
  }
  void Detach(SDL_Joystick* j) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(j);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        SDL_JoystickDetachVirtual(i);
        break;
      }
    SDL_JoystickClose(j);
    std::erase(pads_, j);
  }
  void Pump() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) input->HandleEvent(e);
  }
  void Button(SDL_Joystick* j, int button, bool down) {
    SDL_JoystickSetVirtualButton(j, button, down ? SDL_PRESSED : SDL_RELEASED);
    Pump();
  }
  void Axis(SDL_Joystick* j, int axis, float value) {
    SDL_JoystickSetVirtualAxis(j, axis, static_cast<Sint16>(value * 32767.0f));
    Pump();
  }
  std::string DataDir() {
    dataDir_ = (fs::temp_directory_path() / ("td-input-" + std::to_string(::getpid()))).string();
    fs::create_directories(dataDir_);
    return dataDir_;
  }

  std::vector<SDL_Joystick*> pads_;
  std::string dataDir_;
};

TEST_F(Controllers, ButtonsOfAPadDriveTheActions) {
  SDL_Joystick* pad = Attach("Test Pad");
  Pump();
  ASSERT_EQ(input->ControllerCount(), 1);
  EXPECT_TRUE(LogHas("Input: controller connected: "));

  Button(pad, SDL_CONTROLLER_BUTTON_A, true);
  testing::Seen s = Step();
  EXPECT_TRUE(s.jumpDown);
  EXPECT_TRUE(s.jump);
  EXPECT_FALSE(Step().jumpDown);
  Button(pad, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_TRUE(Step().jumpUp);

  // Either of two buttons fires; a quick tap between frames still counts.
  Button(pad, SDL_CONTROLLER_BUTTON_B, true);
  Button(pad, SDL_CONTROLLER_BUTTON_B, false);
  EXPECT_TRUE(Step().fireDown);
  EXPECT_TRUE(Step().fireUp);
  Button(pad, SDL_CONTROLLER_BUTTON_X, true);
  EXPECT_TRUE(Step().fireDown);
  Button(pad, SDL_CONTROLLER_BUTTON_Y, true);  // not bound
  s = Step();
  EXPECT_FALSE(s.jump);
  EXPECT_TRUE(s.fire);

  // A d-pad tap between frames moves the axis for one frame (a step in a menu).
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_EQ(Step().h, -1);
  EXPECT_EQ(Step().h, 0);
}

// A window without focus takes no controller input (when asked, as windowed play does): held
// buttons let go and presses wait until focus is back. Headless runs keep taking it.
TEST_F(Controllers, UnfocusedWindowIgnoresThePadWhenAsked) {
  SDL_Joystick* pad = Attach("Test Pad");
  Pump();
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore ? "windowed" : "headless");
    input->IgnoreControllersWithoutFocus(ignore);
    Button(pad, SDL_CONTROLLER_BUTTON_A, true);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    EXPECT_TRUE(Step().jump);
    FocusLost();
    testing::Seen s = Step();
    EXPECT_EQ(s.jump, !ignore);
    EXPECT_EQ(s.h, ignore ? 0.0f : 1.0f);
    Button(pad, SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_EQ(Step().fire, !ignore);
    FocusGained();
    Button(pad, SDL_CONTROLLER_BUTTON_A, false);
    Button(pad, SDL_CONTROLLER_BUTTON_X, false);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Steps(2);
    Button(pad, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(Step().jumpDown) << "with focus back the pad counts again";
    Button(pad, SDL_CONTROLLER_BUTTON_A, false);
    Steps(2);
  }
}

TEST_F(Controllers, StickHasADeadZoneAndTheDpadIsFull) {
  SDL_Joystick* pad = Attach("Test Pad");
  Pump();
  ASSERT_EQ(input->ControllerCount(), 1);
  struct Case {
    float stick;
    float h;  // expected, within one step of the stick's 16-bit value
  };
  const Case cases[] = {{0.5f, 0.5f}, {-0.8f, -0.8f}, {0.2f, 0}, {-0.24f, 0}, {0.3f, 0.3f}, {1, 1}, {-1, -1}, {0, 0}};
  for (const auto& c : cases) {
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.stick);
    EXPECT_NEAR(Step().h, c.h, 1.0 / 32767) << "stick " << c.stick;
  }
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0.9f);  // not bound
  EXPECT_EQ(Step().h, 0);

  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_EQ(Step().h, -1);
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0.6f);  // the d-pad is the stronger
  EXPECT_EQ(Step().h, -1);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_NEAR(Step().h, 0.6f, 1.0 / 32767);
  Key(SDLK_LEFT, true);  // the keyboard is the stronger
  EXPECT_EQ(Step().h, -1);
}

// A stick's y grows downwards; the menus' Vertical axis is up-positive like the keys.
TEST_F(Controllers, InvertedAxisTurnsTheStickUpsideDown) {
  SDL_Joystick* pad = Attach("Test Pad");
  Pump();
  ASSERT_EQ(input->ControllerCount(), 1);
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -0.8f);  // pushed up
  Step();
  EXPECT_NEAR(input->GetAxisRaw("Vertical"), 0.8f, 1.0 / 32767);
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  Step();
  EXPECT_EQ(input->GetAxisRaw("Vertical"), -1);
}

TEST_F(Controllers, PadsComeAndGo) {
  EXPECT_EQ(input->ControllerCount(), 0);
  SDL_Joystick* first = Attach("First Pad");
  SDL_Joystick* second = Attach("Second Pad");
  Pump();
  EXPECT_EQ(input->ControllerCount(), 2);

  Button(first, SDL_CONTROLLER_BUTTON_A, true);
  Axis(second, SDL_CONTROLLER_AXIS_LEFTX, -0.5f);
  testing::Seen s = Step();
  EXPECT_TRUE(s.jumpDown);
  EXPECT_NEAR(s.h, -0.5f, 1.0 / 32767);

  // Pulling a pad out releases what it held.
  Detach(first);
  Pump();
  EXPECT_EQ(input->ControllerCount(), 1);
  EXPECT_TRUE(LogHas("Input: controller disconnected: First Pad"));
  s = Step();
  EXPECT_TRUE(s.jumpUp);
  EXPECT_NEAR(s.h, -0.5f, 1.0 / 32767);
  Detach(second);
  Pump();
  EXPECT_EQ(input->ControllerCount(), 0);
  EXPECT_EQ(Step().h, 0);

  // Plugged in again: works as before.
  SDL_Joystick* again = Attach("First Pad");
  Pump();
  EXPECT_EQ(input->ControllerCount(), 1);
  Button(again, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(Step().jumpDown);
}

TEST_F(Controllers, RecordingOfAPadReplaysWithoutIt) {
  SDL_Joystick* pad = Attach("Test Pad");
  Pump();
  input->StartRecording();
  std::vector<testing::Seen> live;
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0.37f);
  live.push_back(Step());
  Button(pad, SDL_CONTROLLER_BUTTON_A, true);
  Button(pad, SDL_CONTROLLER_BUTTON_A, false);
  live.push_back(Step());
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -0.93f);
  live.push_back(Step());
  live.push_back(Step());
  const std::string recorded = input->RecordedScript();

  Detach(pad);
  Pump();
  input->PlayScript(input->ParseScript(recorded, "pad.txt"));
  std::vector<testing::Seen> replay;
  for (size_t i = 0; i < live.size(); ++i) replay.push_back(Step());
  EXPECT_EQ(replay, live) << recorded;
}

// A pad SDL knows no mapping for becomes a controller through the user's mapping file, which
// must therefore be read before any pad is opened.
TEST_F(Controllers, UserMappingFileIsReadBeforeOpening) {
  const std::string dir = DataDir();
  input->SetMappingsDir(dir);
  SDL_Joystick* stick = Attach("Odd Stick", SDL_JOYSTICK_TYPE_UNKNOWN);
  ASSERT_NE(stick, nullptr);
  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(stick), guid, sizeof guid);
  {
    std::ofstream f(dir + "/gamecontrollerdb.txt");
    f << "# a user's own pads\n"
      << guid << ",Odd Stick,a:b5,x:b6,leftx:a3,platform:" << SDL_GetPlatform() << ",\n"
      << "03000000aaaa0000bbbb000000000000,Other Pad,a:b0,platform:" << SDL_GetPlatform() << ",\n";
  }
  Pump();
  ASSERT_EQ(input->ControllerCount(), 1);
  EXPECT_TRUE(LogHas("Input: 2 controller mappings added from " + dir + "/gamecontrollerdb.txt"));

  Button(stick, 0, true);  // unmapped by the file
  EXPECT_FALSE(Step().jump);
  Button(stick, 5, true);
  EXPECT_TRUE(Step().jumpDown);
  SDL_JoystickSetVirtualAxis(stick, 3, -32768);
  Pump();
  EXPECT_EQ(Step().h, -1);
}

TEST_F(Controllers, NoMappingFileIsNoFault) {
  input->SetMappingsDir(DataDir());
  Attach("Test Pad");
  Pump();
  EXPECT_EQ(input->ControllerCount(), 1);
  for (const auto& l : Log::Lines()) {
    EXPECT_EQ(l.find("mappings"), std::string::npos) << l;
    EXPECT_EQ(l.find("warning"), std::string::npos) << l;
  }
}

}  // namespace
}  // namespace td
