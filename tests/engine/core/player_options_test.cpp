/*
 * Exercises player options whose permitted values and defaults are declared once for the whole
 * program, while each PlayerOptions object holds its own current values. An option must be
 * declared before it can be read or set, which the fixture does ahead of each test. The tests
 * follow values through setting, stepping, saving only what differs from the default, and loading
 * from JSON that may not fit.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/PlayerOptions.h"

namespace td {
namespace {

// Declarations are static and outlive a test, so SetUp repeats them for each one and depends on an
// identical declaration being accepted. The options member is new for each test and starts at the
// defaults.
class PlayerOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerOptions::Declare("testShake", {"on", "off"}, "on");
    PlayerOptions::Declare("testSpeed", {"100", "90", "80"}, "100");
  }
  PlayerOptions options;
};

TEST_F(PlayerOptionsTest, ValuesStayInTheirListsAndOnlyChangesAreKept) {
  EXPECT_EQ(options.Get("testShake"), "on");
  EXPECT_TRUE(options.On("testShake"));
  EXPECT_EQ(options.Changed(), nlohmann::json::object());

  int told = 0;
  options.OnChange([&] { ++told; });
  // A value outside the list and an undeclared name are both refused by returning false. Setting
  // the current value again returns true but calls no listener.
  EXPECT_FALSE(options.Set("testShake", "maybe"));
  EXPECT_FALSE(options.Set("testNothing", "on"));
  EXPECT_TRUE(options.Set("testShake", "on"));  // already so: nobody is told
  EXPECT_EQ(told, 0);
  EXPECT_TRUE(options.Set("testShake", "off"));
  EXPECT_FALSE(options.On("testShake"));
  EXPECT_EQ(told, 1);

  // Stepping wraps round both ways.
  EXPECT_EQ(options.Step("testSpeed", -1), "80");
  // Steps follow the order of the declared list, not the size of the numbers: -1 from "100", the
  // first entry, lands on "80", the last, and +1 from there returns to "100".
  EXPECT_EQ(options.Step("testSpeed", 1), "100");
  EXPECT_EQ(options.Step("testSpeed", 1), "90");
  EXPECT_EQ(options.Changed(), nlohmann::json({{"testShake", "off"}, {"testSpeed", "90"}}));
  // Back at its default an option is no longer written out.
  options.Set("testShake", "on");
  EXPECT_EQ(options.Changed(), nlohmann::json({{"testSpeed", "90"}}));

  // A misspelt option in code must fail loudly, not read as a default.
  EXPECT_THROW(options.Get("testShak"), std::logic_error);
}

TEST_F(PlayerOptionsTest, DeclaringAgainIsHarmlessButNotWithOtherValues) {
  EXPECT_NO_THROW(PlayerOptions::Declare("testShake", {"on", "off"}, "on"));
  EXPECT_THROW(PlayerOptions::Declare("testShake", {"on", "off"}, "off"), std::logic_error);
  // The default must itself be one of the values, and a refused declaration leaves nothing
  // registered, as the Find below shows.
  EXPECT_THROW(PlayerOptions::Declare("testOther", {"a", "b"}, "c"), std::logic_error);
  EXPECT_EQ(PlayerOptions::Find("testOther"), nullptr);
}

TEST_F(PlayerOptionsTest, LoadingTakesWhatFitsAndNamesWhatDoesNot) {
  const auto warnings = options.Load(nlohmann::json::parse(
      R"({"testShake": "off", "testSpeed": "75", "testGone": "on", "testSpeed2": 3})"));
  EXPECT_EQ(options.Get("testShake"), "off");
  EXPECT_EQ(options.Get("testSpeed"), "100");
  ASSERT_EQ(warnings.size(), 3u);
  // The JSON library keeps object keys sorted, so the warnings come as testGone, testSpeed,
  // testSpeed2 and not in the order written above.
  EXPECT_NE(warnings[0].find("unknown option \"testGone\""), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("\"testSpeed\" must be one of 100, 90, 80; \"100\" is used"), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[2].find("unknown option \"testSpeed2\""), std::string::npos) << warnings[2];

  PlayerOptions fresh;
  // A document that is not an object yields a single warning and leaves the defaults standing,
  // without throwing.
  ASSERT_EQ(fresh.Load(nlohmann::json::array()).size(), 1u);
  EXPECT_EQ(fresh.Get("testShake"), "on");
}

}  // namespace
}  // namespace td
