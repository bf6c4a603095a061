/*
 * Plays committed replays headless inside the test process and looks at the live engine between
 * frames as well as at the final report. The replay files found in the inputs folder become the
 * parameters of the camera test, and the last frame named in a file sets how long its run may
 * last. Each run gets an emptied data folder and goes through Start, repeated Frame calls and
 * Finish before its report is read. The second test plays two replays twice, with the feedback
 * options off and then on, and compares chosen parts of the reports.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/App.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "game/play/GameCtrl.h"
#include "game/player/PlayerCtrl.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Every level's committed completion replay, whatever is committed now.
std::vector<std::string> LevelReplays() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(THISTLEDOWN_SOURCE_DIR) / "tests/scenes/inputs")) {
    const std::string name = e.path().filename().string();
    const size_t dash = name.find('-');
    // For "Level13-boss.input" the dash is at 7, so two characters from position 5 give "13".
    // "TestLevel-run.input" does not begin with "Level" and gives an empty number, which the next
    // check turns down.
    const std::string number = dash == std::string::npos || name.rfind("Level", 0) != 0 ? "" : name.substr(5, dash - 5);
    const bool numbered = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
    if (numbered && (name.substr(dash) == "-complete.input" || name.substr(dash) == "-boss.input")) names.push_back(name);
  }
  // Directory order is unspecified, so sorting keeps the test order steady. It goes by characters:
  // Level10 comes before Level2.
  std::sort(names.begin(), names.end());
  return names;
}

// The last frame a replay acts on.
long long LastFrame(const fs::path& input) {
  std::ifstream in(input);
  long long last = 0, frame = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    // Only a line's first word counts, and a line that does not begin with a number is passed
    // over. Taking the maximum means the lines need not be in order; a file with no such line
    // gives 0.
    if (words >> frame) last = std::max(last, frame);
  }
  return last;
}

class CameraView : public ::testing::TestWithParam<std::string> {};

// Frame by frame through a level's replay: the player's feet, and the ground under them when
// there is some within four tiles, are inside the camera's view.
TEST_P(CameraView, TheFeetAndTheGroundUnderThemStayInView) {
  const std::string name = GetParam();
  const std::string scene = name.substr(0, name.find('-'));
  const fs::path input = fs::path(THISTLEDOWN_SOURCE_DIR) / "tests/scenes/inputs" / name;
  const fs::path data = fs::temp_directory_path() / ("thistledown-camera-" + std::to_string(::getpid()) + "-" + scene);
  fs::remove_all(data);
  fs::create_directories(data);
  const long long frames = LastFrame(input) + 1200;  // a replay may end running for the exit
  app::Run run({"--headless", "--scene", scene, "--frames", std::to_string(frames), "--data-dir", data.string(), "--assets",
                std::string(THISTLEDOWN_BINARY_DIR) + "/assets", "--input", input.string()});
  // The frame loop is entered only after Start has returned -1; with another result the test stops
  // here.
  ASSERT_EQ(run.Start(), -1);
  // The ray starts 0.1 above the feet, so that feet resting on or slightly in the ground still
  // find it. Its length grows by the same 0.1, which leaves a reach of 4 below the feet.
  constexpr float kReach = 4, kAbove = 0.1f;
  int checked = 0, outside = 0;
  std::string first;
  int after = 0;
  // Stops after 120 frames with the level completed, or earlier if the run itself ends.
  while (after < 120 && run.Frame()) {
    if (GameCtrl* gc = GameCtrl::instance.Get(); gc && gc->LevelCompleted()) ++after;  // on into the panel
    Engine& engine = *run.engine();
    // Looked up anew after each frame, because a frame may destroy objects or load a scene again
    // and leave an older pointer dangling.
    GameObject* player = engine.Find("Player");
    const Camera* cam = Camera::main();
    if (!player || !player->activeInHierarchy() || !cam) continue;
    const auto* pc = player->GetComponent<PlayerCtrl>();
    if (!pc || !pc->IsEnabled() || !pc->feet) continue;  // knocked out: nothing to land on
    const Vec3 c = cam->transform()->position();
    const Vec2 half = cam->ViewSize() / 2;
    const Vec3 f = pc->feet->position();
    float low = f.y;
    const PhysicsSystem::RayHit ground =
        Physics2D::Raycast({f.x, f.y + kAbove}, {0, -1}, kReach + kAbove, pc->whatIsGround.value);
    // Without ground in reach the feet are the lowest point. The minimum also keeps it so when the
    // ray hits between its raised start and the feet.
    if (ground.collider) low = std::min(low, ground.point.y);
    ++checked;
    // The top edge is tested against the feet and the bottom edge against the lower point. With
    // feet at 2, ground at -1 and a view from -0.5 to 9.5, the feet are inside but the frame
    // counts as outside.
    const bool inside = std::abs(f.x - c.x) <= half.x && f.y <= c.y + half.y && low >= c.y - half.y - 1e-3f;
    // The count goes up for each frame outside, but the message is built only when it was still 0,
    // so it describes the first.
    if (!inside && outside++ == 0) {
      std::ostringstream o;
      o << "frame " << Time::frameCount() << ": feet at " << f.x << ", " << f.y << ", ground at " << low << ", view "
        << c.x - half.x << ".." << c.x + half.x << " x " << c.y - half.y << ".." << c.y + half.y;
      first = o.str();
    }
  }
  run.Finish();
  fs::remove_all(data);
  const nlohmann::ordered_json& report = run.finalReport();
  ASSERT_TRUE(report.is_object());
  EXPECT_TRUE(report["levelCompleted"].get<bool>()) << "the replay played";
  // Skipped frames are not counted, so without this floor a run that hardly ever found the player
  // would pass with nothing outside.
  EXPECT_GT(checked, 600);
  EXPECT_EQ(outside, 0) << outside << " of " << checked << " frames; the first at " << first;
}

INSTANTIATE_TEST_SUITE_P(Replays, CameraView, ::testing::ValuesIn(LevelReplays()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                           // Test names may hold only letters, digits and underscores, so
                           // "Level13-boss.input" becomes "Level13_boss".
                           std::string n = i.param.substr(0, i.param.find('.'));
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

// The feedback switches change what is drawn and felt, never the run: a level with stomps and
// the boss level play to the same report with every switch on as with every switch off.
TEST(FeedbackSwitches, LeaveEveryReplayAsItIs) {
  for (const char* name : {"Level2-complete.input", "Level13-boss.input"}) {
    SCOPED_TRACE(name);
    const std::string scene = std::string(name).substr(0, std::string(name).find('-'));
    const fs::path input = fs::path(THISTLEDOWN_SOURCE_DIR) / "tests/scenes/inputs" / name;
    nlohmann::ordered_json reports[2];
    for (int on = 0; on < 2; ++on) {
      // Both passes use the same path, so it is emptied before each one; a save left by the first
      // would give the second a different start.
      const fs::path data = fs::temp_directory_path() / ("thistledown-feedback-" + std::to_string(::getpid()) + "-" + scene);
      fs::remove_all(data);
      fs::create_directories(data);
      app::Run run({"--headless", "--scene", scene, "--frames", std::to_string(LastFrame(input) + 1200), "--data-dir",
                    data.string(), "--assets", std::string(THISTLEDOWN_BINARY_DIR) + "/assets", "--input", input.string()});
      ASSERT_EQ(run.Start(), -1);
      // The options belong to the engine, so they are set after Start and before the first frame,
      // and the whole replay plays under one setting.
      for (const char* option : {"screenShake", "squash", "hitFlash", "rumble"})
        ASSERT_TRUE(run.engine()->options().Set(option, on == 1 ? "on" : "off"));
      int after = 0;
      while (after < 120 && run.Frame())
        if (GameCtrl* gc = GameCtrl::instance.Get(); gc && gc->LevelCompleted()) ++after;
      run.Finish();
      fs::remove_all(data);
      // The report is copied because the run ends with this pass, while the comparison needs both.
      reports[on] = run.finalReport();
    }
    // Rules out two equal reports of a level that was never finished. Completion in the other run
    // follows from comparing the same key below.
    ASSERT_TRUE(reports[1]["levelCompleted"].get<bool>());
    for (const char* key :
         {"player", "camera", "record", "deaths", "levelCompleted", "levelCompletedFrame", "boss", "objects", "objectsByTag"})
      EXPECT_EQ(reports[0][key], reports[1][key]) << key;
  }
}

}  // namespace
}  // namespace td
