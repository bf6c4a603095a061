// The engine's own bookkeeping stops a sanitizer run where it breaks, naming what broke, rather
// than frames later somewhere else.
#include <gtest/gtest.h>

#include <functional>

#include "engine/EngineFixture.h"
#include "engine/core/Invariant.h"

namespace td {
namespace {

class Plain : public Behaviour {
  TD_COMPONENT(Plain)
};

class InvariantTest : public testing::EngineTest {};

TEST_F(InvariantTest, BrokenRostersStopTheRunWhereTheyBreak) {
  if (!kCheckInvariants) GTEST_SKIP() << "invariant checks are compiled out of this build";
  // In this style the child process starts the test program anew and runs this test up to the
  // death statement, instead of continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<void(Engine&)> breakIt;
    const char* says;
  };
  const Case cases[] = {
      {"an object's place among the engine's objects is wrong",
       [](Engine& e) {
         GameObject* a = e.CreateObject("a");
         // Object a now carries b's index, so the place it names in the engine's list holds
         // another object.
         a->engineIndex = e.CreateObject("b")->engineIndex;
         e.Destroy(a);
         e.Frame(1.0 / 60.0);
       },
       "engineIndex is its place"},
      {"a component is given to a second object",
       [](Engine& e) {
         auto c = std::make_unique<Plain>();
         c->AttachTo(e.CreateObject("first"));
         e.CreateObject("second")->AddComponentPtr(std::move(c));
       },
       "a component belongs to one object"},
      {"a live object is deleted as if it were dormant",
       [](Engine& e) { e.DeleteDormant({e.CreateObject("live")}); },
       "only dormant objects are deleted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The broken step runs in a child process, so the engine here stays intact for the next row.
    // The expected text is matched as a regular expression against the child's error output.
    EXPECT_DEATH(c.breakIt(*engine), c.says);
  }
}

}  // namespace
}  // namespace td
