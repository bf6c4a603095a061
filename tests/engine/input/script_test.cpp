/*
 * Checks the two text formats behind the input system: scripts of timed action changes, and the
 * JSON settings that define the actions. The actions are built first, because ParseScript looks up
 * every name in them and uses the kind, axis or button, to decide which values are allowed. Most
 * tests work on these parsers alone with no engine; the last one installs the shipped project
 * settings into a real one.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/input/InputFixture.h"

namespace td {
namespace {

using testing::GameActions;

// Covers the loose layout a hand-written script may have: leading spaces, tabs, trailing comments,
// CRLF line ends and a last line without a newline. For example, "  30\tJump 1   # take off" gives
// frame 30, action Jump, value 1.
TEST(InputScript, ReadsChangesSkippingCommentsAndBlankLines) {
  const auto actions = InputActions::FromJson(GameActions());
  const auto s = ParseScript(actions,
                             "# walk right, then jump\n"
                             "\n"
                             "0 Horizontal 1\r\n"
                             "  30\tJump 1   # take off\n"
                             "30 Horizontal -0.5\n"
                             "31 Jump 0\n"
                             "31 Jump 1.0\n"
                             "40 Horizontal +0.25",
                             "walk.txt");
  EXPECT_EQ(s.source, "walk.txt");
  // Stops the test on a wrong count, since the loop below indexes changes by the size of want.
  ASSERT_EQ(s.changes.size(), 6u);
  // Both changes to Jump in frame 31 are kept, in the order written. Merging them would lose a
  // release and new press within one frame.
  const std::vector<std::tuple<long long, std::string, float>> want = {{0, "Horizontal", 1},      {30, "Jump", 1},
                                                                       {30, "Horizontal", -0.5f}, {31, "Jump", 0},
                                                                       {31, "Jump", 1},           {40, "Horizontal", 0.25f}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(s.changes[i].frame, std::get<0>(want[i])) << i;
    EXPECT_EQ(s.changes[i].action, std::get<1>(want[i])) << i;
    EXPECT_EQ(s.changes[i].value, std::get<2>(want[i])) << i;
  }
  EXPECT_TRUE(ParseScript(actions, "", "empty.txt").changes.empty());
  EXPECT_TRUE(ParseScript(actions, "# nothing\n\n   \n", "empty.txt").changes.empty());
}

// Each message starts with the source name and a line number counted from 1, so that the author of
// a script can find the fault.
TEST(InputScript, RefusesBadLinesNamingFileLineAndFault) {
  const auto actions = InputActions::FromJson(GameActions());
  struct Case {
    const char* text;
    const char* message;
  };
  // Frames may repeat but not go back, and names are case-sensitive. The twenty-digit frame number
  // is over the limit of a 64-bit integer, about 9.2e18, and must be refused rather than wrapped.
  // Numbers must use up the whole word, so 1.5 is no frame and 0.5x is no value.
  const Case cases[] = {
      {"0 Jump", "s.txt:1: expected FRAME ACTION VALUE"},
      {"0 Jump 1 extra", "s.txt:1: expected FRAME ACTION VALUE"},
      {"x Jump 1", "s.txt:1: bad frame number 'x'"},
      {"-1 Jump 1", "s.txt:1: bad frame number '-1'"},
      {"1.5 Jump 1", "s.txt:1: bad frame number '1.5'"},
      {"99999999999999999999 Jump 1", "s.txt:1: bad frame number"},
      {"5 Jump 1\n4 Jump 0", "s.txt:2: frame 4 comes after frame 5"},
      {"0 Jmp 1", "s.txt:1: unknown action 'Jmp'"},
      {"0 jump 1", "s.txt:1: unknown action 'jump'"},
      {"0 Horizontal abc", "s.txt:1: bad value 'abc'"},
      {"0 Horizontal 0.5x", "s.txt:1: bad value '0.5x'"},
      {"0 Horizontal nan", "s.txt:1: bad value 'nan'"},
      {"0 Horizontal inf", "s.txt:1: bad value 'inf'"},
      {"0 Jump 0.5", "s.txt:1: button 'Jump' takes 0 or 1, not 0.5"},
      {"0 Fire1 -1", "s.txt:1: button 'Fire1' takes 0 or 1, not -1"},
      {"0 Horizontal 1.5", "s.txt:1: axis 'Horizontal' value 1.5 is outside -1..1"},
      {"0 Horizontal -1.01", "s.txt:1: axis 'Horizontal' value -1.01 is outside -1..1"},
      // Comments and blank lines still count towards the line number.
      {"# header\n\n0 Jump 1\n   \n0 Jmp 0\n", "s.txt:5: unknown action 'Jmp'"},
      {"0 Jump 1\r\n1 Jump 0\r\n2 Jump\r\n", "s.txt:3: expected FRAME ACTION VALUE"},
  };
  for (const auto& c : cases) {
    try {
      ParseScript(actions, c.text, "s.txt");
      // Reached only when the parser accepts the bad text. An exception of another type is not
      // caught below and fails the test as well.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputScriptError& e) {
      // Looks for a part of the message, as the case with the huge frame number gives only its
      // beginning.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << "script: " << c.text << "\nmessage: " << e.what();
    }
  }
}

TEST(InputScript, WrittenLinesReadBackToTheSameValues) {
  const auto actions = InputActions::FromJson(GameActions());
  // Values such as 1/3 have no short decimal form, so the writer must print enough digits to get
  // the identical float back. A recording would otherwise drift from the session it was made from.
  const float values[] = {1, -1, 0, -0.0f, 0.5f, 0.25001526f, -0.9999695f, 1.0f / 3.0f};
  std::string text;
  // ScriptLine ends its text with a newline, so the pieces join without a separator. Using the
  // index as frame keeps the frames rising, as the parser demands.
  for (size_t i = 0; i < std::size(values); ++i) text += ScriptLine(static_cast<long long>(i), "Horizontal", values[i]);
  const auto s = ParseScript(actions, text, "w.txt");
  ASSERT_EQ(s.changes.size(), std::size(values));
  // Negative zero passes although it is written as plain 0, because -0.0f == 0.0f.
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(s.changes[i].value, values[i]) << text;
  EXPECT_EQ(ScriptLine(3, "Horizontal", -0.0f), "3 Horizontal 0\n");
  EXPECT_EQ(ScriptLine(12, "Jump", 1), "12 Jump 1\n");
}

TEST(InputActionsSettings, RefusesBadActionsNamingActionAndKey) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Misspelt field names are errors too, such as "key" for "keys" or "button" for "buttons".
  // Ignoring them would leave an action without its keys and give no hint why.
  const Case cases[] = {
      {R"({"buttons": {"Jump": {"keys": ["Spcae"]}}})", "input action 'Jump': unknown key 'Spcae' in \"keys\""},
      {R"({"buttons": {"Jump": {"keys": "Space"}}})", "input action 'Jump': \"keys\" must be a list of names"},
      {R"({"buttons": {"Jump": {"keys": [32]}}})", "input action 'Jump': \"keys\" must be a list of names"},
      {R"({"buttons": {"Fire1": {"controller": ["z"]}}})",
       "input action 'Fire1': unknown controller button 'z' in \"controller\""},
      {R"({"buttons": {"Jump": {"key": ["Space"]}}})", "input action 'Jump': unknown field \"key\""},
      {R"({"buttons": {"Jump": true}})", "input action 'Jump': must be an object"},
      {R"({"axes": {"Horizontal": {"positive": ["Rigth"]}}})", "input action 'Horizontal': unknown key 'Rigth' in \"positive\""},
      {R"({"axes": {"Horizontal": {"controllerAxis": "stick"}}})", "input action 'Horizontal': unknown controller axis 'stick'"},
      {R"({"axes": {"Horizontal": {"controllerAxis": 0}}})", "input action 'Horizontal': \"controllerAxis\" must be a name"},
      {R"({"axes": {"Horizontal": {"controllerNegative": ["left"]}}})",
       "input action 'Horizontal': unknown controller button 'left' in \"controllerNegative\""},
      {R"({"axes": {"Jump": {}}, "buttons": {"Jump": {}}})", "input action 'Jump': is defined both as an axis and as a button"},
      {R"({"button": {}})", "input: unknown field \"button\""},
      {R"({"axes": []})", "input: \"axes\" must be an object"},
      {R"([1])", "input: settings must be an object"},
  };
  // The whole message is compared here, so a change of wording in the settings reader must be
  // repeated in the table. Exceptions of the JSON library do not derive from std::runtime_error;
  // one that escapes the reader fails the test.
  for (const auto& c : cases) {
    try {
      InputActions::FromJson(nlohmann::json::parse(c.json));
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.json;
    }
  }
}

TEST(InputActionsSettings, ReadsKeysAndControlsByTheirSdlNames) {
  const auto actions = InputActions::FromJson(GameActions());
  ASSERT_EQ(actions.all().size(), 4u);
  // Axes first, then buttons by name: the order of lines within a recorded frame.
  EXPECT_EQ(actions.all()[0].name, "Horizontal");
  // This order differs from that in the JSON, where Jump comes before Fire1. Scripts recorded in
  // one order and compared as text depend on it staying put.
  EXPECT_EQ(actions.all()[1].name, "Vertical");
  EXPECT_EQ(actions.all()[2].name, "Fire1");
  EXPECT_EQ(actions.all()[3].name, "Jump");
  const auto* h = actions.Find("Horizontal");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, ActionKind::Axis);
  // Keys keep the order of the project's list, and the names become SDL key codes: "Left", "A"
  // turns into SDLK_LEFT, SDLK_a.
  EXPECT_EQ(h->negativeKeys, (std::vector<int32_t>{SDLK_LEFT, SDLK_a}));
  EXPECT_EQ(h->positiveKeys, (std::vector<int32_t>{SDLK_RIGHT, SDLK_d}));
  EXPECT_EQ(h->controllerAxis, SDL_CONTROLLER_AXIS_LEFTX);
  EXPECT_EQ(h->controllerNegative, (std::vector<int>{SDL_CONTROLLER_BUTTON_DPAD_LEFT}));
  const auto* fire = actions.Find("Fire1");
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->keys, (std::vector<int32_t>{SDLK_LCTRL, SDLK_RCTRL, SDLK_j}));
  EXPECT_EQ(fire->controllerButtons, (std::vector<int>{SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_B}));
  EXPECT_TRUE(actions.Find("Vertical")->controllerAxisInverted);
  // Horizontal does not mention the inversion field, so this pins its default.
  EXPECT_FALSE(h->controllerAxisInverted);
  EXPECT_EQ(actions.Find("Diagonal"), nullptr);
  // A null document means no actions and is accepted, whereas the list [1] above is refused.
  EXPECT_TRUE(InputActions::FromJson(nlohmann::json()).all().empty());
}

TEST(InputActionsSettings, TheShippedProjectInstalls) {
  std::ifstream f(std::string(THISTLEDOWN_ASSETS_DIR) + "/project.json");
  // Without this stop, a wrong assets path would show up as a JSON parse error on an empty stream.
  ASSERT_TRUE(f) << "assets/project.json";
  const auto project = ProjectSettings::FromJson(nlohmann::json::parse(f), "project.json");
  Engine engine;
  auto* input = InputSystem::Install(engine, project.input);
  for (const char* name : {"Horizontal", "Jump", "Fire1"}) EXPECT_GE(input->actions().IndexOf(name), 0) << name;
  // An engine takes one input system. The second install must fail instead of replacing the first,
  // to which callers may hold the raw pointer that Install returned.
  EXPECT_THROW(InputSystem::Install(engine, project.input), std::runtime_error);
}

}  // namespace
}  // namespace td
