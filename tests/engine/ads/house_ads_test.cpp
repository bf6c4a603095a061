/*
 * These tests drive the house ad network twice over: first bare, with its clock moved by hand
 * through Advance, then installed in an engine whose frames move it. A load ends only when enough
 * network time has passed, so the tests request, advance and then look at State. Through the
 * engine, a shown interstitial holds time, updates and audio until a close is taken by a later
 * frame. The last group checks how the settings JSON is read, what its error messages name, and
 * that a bad file leaves the defaults working.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/ads/HouseAds.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderFixture.h"

namespace td::testing {
namespace {

using ads::AdRequest;
using ads::HouseAdNetwork;
using ads::HouseAdOptions;

AdRequest Request() { return AdRequest::Builder().Build(); }

// Show comes before the load is done, so the banner must remember the wish and appear by itself
// once the 0.5 s have passed. The first step stops at 0.45 s, just short of that, and the second
// reaches it.
TEST(HouseAdNetwork, AdsLoadAfterTheDelayOnTheNetworksClock) {
  HouseAdNetwork net(HouseAdOptions{0.5, 0, 1, 1, 1});
  auto banner = net.CreateBannerView("b", ads::AdSize::Banner(), ads::AdPosition::Top);
  auto inter = net.CreateInterstitial("i");
  banner->LoadAd(Request());
  inter->LoadAd(Request());
  banner->Show();
  net.Advance(0.45);
  EXPECT_FALSE(inter->IsLoaded());
  // The banner is listed in State from its creation, which is why at(0) works before anything has
  // loaded.
  EXPECT_FALSE(net.State().banners.at(0).visible) << "a loading banner shows nothing";
  net.Advance(0.05);
  EXPECT_TRUE(inter->IsLoaded());
  EXPECT_TRUE(net.State().banners.at(0).visible);
  banner->Destroy();
  inter->Destroy();
  // Destroy takes the banner out of State at once, although the test still holds its handle, and a
  // destroyed interstitial can still be asked IsLoaded.
  EXPECT_TRUE(net.State().banners.empty());
  EXPECT_FALSE(inter->IsLoaded());
}

// One load and its expected outcome. The name becomes the suffix of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct FailCase {
  const char* name;
  double failureRate;
  const char* adUnitId;
  bool loads;
};

class HouseAdLoads : public ::testing::TestWithParam<FailCase> {};

TEST_P(HouseAdLoads, FailWhenTheSettingAsksOrTheRequestHasNoAdUnit) {
  const FailCase& c = GetParam();
  HouseAdNetwork net(HouseAdOptions{0.1, c.failureRate, 7, 1, 1});
  auto inter = net.CreateInterstitial(c.adUnitId);
  inter->LoadAd(Request());
  // One second is ten times the 0.1 s delay, so the load has been decided either way by now.
  net.Advance(1);
  EXPECT_EQ(inter->IsLoaded(), c.loads);
  EXPECT_EQ(net.State().loadsFailed, c.loads ? 0 : 1);
  inter->Show();
  EXPECT_EQ(net.State().interstitialShowing, c.loads) << "a failed ad cannot be shown";
}

INSTANTIATE_TEST_SUITE_P(HouseAdNetwork, HouseAdLoads,
                         ::testing::Values(FailCase{"Never", 0, "i", true}, FailCase{"Always", 1, "i", false},
                                           FailCase{"NoAdUnit", 0, "", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// Each call of the lambda builds a new network, so the draws start again from the seed and 24
// loads give the same string of L and F. The two find checks make sure a rate of 0.5 gives a
// mixture; a network that always loaded would also repeat itself.
TEST(HouseAdNetwork, FailuresNowAndThenFollowTheSeed) {
  auto outcomes = [](uint32_t seed) {
    HouseAdNetwork net(HouseAdOptions{0, 0.5, seed, 1, 1});
    std::string out;
    for (int i = 0; i < 24; ++i) {
      auto inter = net.CreateInterstitial("i");
      inter->LoadAd(Request());
      // With a delay of 0, advancing by nothing is enough to finish the load.
      net.Advance(0);
      out += inter->IsLoaded() ? 'L' : 'F';
    }
    return out;
  };
  const std::string a = outcomes(3);
  EXPECT_EQ(a, outcomes(3));
  EXPECT_NE(a.find('L'), std::string::npos) << a;
  EXPECT_NE(a.find('F'), std::string::npos) << a;
}

TEST(HouseAdNetwork, TheClosedEventComesFromTheNetworksOwnThreadAndTheAdIsUsedOnce) {
  HouseAdNetwork net(HouseAdOptions{0, 0, 1, 1, 1});
  auto inter = net.CreateInterstitial("i");
  // The handler writes these two from another thread without a lock. They may be read only after
  // the Advance that follows CloseShown has returned.
  std::thread::id raisedOn;
  const void* sender = nullptr;
  inter->SubscribeOnAdClosed([&](const void* s, const ads::AdEventArgs&) {
    raisedOn = std::this_thread::get_id();
    sender = s;
  });
  inter->LoadAd(Request());
  net.Advance(0);
  inter->Show();
  EXPECT_FALSE(inter->IsLoaded()) << "a shown interstitial is spent";
  net.CloseShown();
  net.Advance(0);  // returns once the worker has raised it
  // A default thread id belongs to no running thread, so this fails if the handler was never
  // called; the next line then rules out the test's own thread.
  EXPECT_NE(raisedOn, std::thread::id());
  EXPECT_NE(raisedOn, std::this_thread::get_id());
  EXPECT_NE(sender, nullptr);
  EXPECT_EQ(net.State().interstitialsClosed, 1);
  // Showing the spent ad again must change nothing, so the count stays at 1.
  inter->Show();
  EXPECT_EQ(net.State().interstitialsShown, 1);
}

// ---- in the frame ------------------------------------------------------------------------

class Counter : public Behaviour {
  TD_COMPONENT(Counter)
  void Update() override { ++updates; }
  // Goes up once per frame in which components are updated, so a held frame leaves it as it was.
  int updates = 0;
};

// Ads load after 0.2 s here. The red and blue sprites let the drawing test tell the banner from
// the interstitial by the colour of a pixel.
ads::HouseAdsSettings Settings() {
  ads::HouseAdsSettings s;
  s.network = HouseAdOptions{0.2, 0, 1, 1, 1};
  s.banners = {{"red", "", ""}};
  s.interstitials = {{"blue", "Title", "Words"}};
  return s;
}

class HouseAdsTest : public RenderTest {
 protected:
  // Input, audio and rendering are installed before the ads that work with them. The 15 frames
  // make 0.25 s, past the 0.2 s load delay, so each test begins with an interstitial ready to
  // show. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    RenderTest::SetUp();
    input = InputSystem::Install(*engine, Json::parse(R"({"buttons": {"Cancel": {"keys": ["Escape"]}}})"));
    audio = AudioSystem::Install(*engine, {"", true});
    render = OpenOffscreen(800, 480);
    ASSERT_NE(render, nullptr);
    house = ads::HouseAds::Install(*engine, render, Settings());
    ASSERT_EQ(ads::Network(), &house->network());
    counter = engine->CreateObject("Counter")->AddComponent<Counter>();
    inter = house->network().CreateInterstitial("i");
    inter->LoadAd(Request());
    Frames(15);
    ASSERT_TRUE(inter->IsLoaded());
  }
  void TearDown() override {
    // The ad handle is let go before the base class takes down the engine it was used with.
    inter.reset();
    RenderTest::TearDown();
  }
  RenderSystem* render = nullptr;
  InputSystem* input = nullptr;
  AudioSystem* audio = nullptr;
  ads::HouseAds* house = nullptr;
  Counter* counter = nullptr;
  std::shared_ptr<ads::InterstitialAd> inter;
};

TEST_F(HouseAdsTest, AShownInterstitialHoldsTheGameAndPlayResumesWhereItStopped) {
  inter->Show();
  Frames(1);  // the frame it went up in ran to its end
  // Taken after the frame in which the ad went up, since that one still counts. The next 90
  // frames, 1.5 s, must not move the time or the update count.
  const double t = engine->time();
  const int updates = counter->updates;
  Frames(90);
  EXPECT_TRUE(engine->Held());
  EXPECT_TRUE(audio->paused());
  EXPECT_EQ(engine->time(), t);
  EXPECT_EQ(counter->updates, updates);
  house->Tap({768, 32});  // the close button
  Frames(1);
  EXPECT_TRUE(engine->Held()) << "the frame that takes the close is still covered";
  // The tap is taken by the first frame after it and play resumes in the second, so exactly one
  // update and 1/60 s are added to the values saved above.
  Frames(1);
  EXPECT_FALSE(engine->Held());
  EXPECT_FALSE(audio->paused());
  EXPECT_EQ(counter->updates, updates + 1);
  EXPECT_NEAR(engine->time(), t + 1.0 / 60.0, 1e-9);
}

// One way of giving input while an interstitial is up, and whether it should close the ad. The act
// gets the engine for raw SDL events and the input system for scripted actions.
struct CloseCase {
  const char* name;
  std::function<void(Engine&, InputSystem&)> act;
  bool closes;
};

// SDL gives finger positions as fractions of the window, so pixels are divided by 800 and 480: x
// 768 becomes 0.96. The touch and finger ids are fixed so that a down and an up count as the same
// finger.
SDL_Event Finger(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 3;
  e.tfinger.fingerId = 1;
  e.tfinger.x = x / 800;
  e.tfinger.y = y / 480;
  return e;
}

// A pointer closes the ad only if it goes down and comes up on the button at (768, 32). The cases
// that start or end at the centre of the window, (400, 240), must leave it open.
const CloseCase kCloseCases[] = {
    {"EscapeKey",
     [](Engine& eng, InputSystem& in) {
       SDL_Event e{};
       e.type = SDL_KEYDOWN;
       e.key.keysym.sym = SDLK_ESCAPE;
       eng.HandleEvent(e);
     },
     true},
    {"ControllerB",
     [](Engine& eng, InputSystem& in) {
       SDL_Event e{};
       e.type = SDL_CONTROLLERBUTTONDOWN;
       e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
       eng.HandleEvent(e);
     },
     true},
    {"ControllerA",
     [](Engine& eng, InputSystem& in) {
       SDL_Event e{};
       e.type = SDL_CONTROLLERBUTTONDOWN;
       e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
       eng.HandleEvent(e);
     },
     false},
    {"MouseOnCloseButton",
     [](Engine& eng, InputSystem& in) {
       eng.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 768, 32));
       eng.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 768, 32));
     },
     true},
    {"MouseDraggedOffTheButton",
     [](Engine& eng, InputSystem& in) {
       eng.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 768, 32));
       eng.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 400, 240));
     },
     false},
    {"MouseOnThePicture",
     [](Engine& eng, InputSystem& in) {
       eng.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 400, 240));
       eng.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 400, 240));
     },
     false},
    {"FingerOnCloseButton",
     [](Engine& eng, InputSystem& in) {
       eng.HandleEvent(Finger(SDL_FINGERDOWN, 768, 32));
       eng.HandleEvent(Finger(SDL_FINGERUP, 768, 32));
     },
     true},
    {"FingerLiftedThereWithoutGoingDownThere",
     [](Engine& eng, InputSystem& in) {
       eng.HandleEvent(Finger(SDL_FINGERDOWN, 400, 240));
       eng.HandleEvent(Finger(SDL_FINGERUP, 768, 32));
     },
     false},
    {"CancelAction", [](Engine& eng, InputSystem& in) { in.SetScripted("Cancel", 1); }, true},
};

class HouseAdsClose : public HouseAdsTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(HouseAdsClose, TheInterstitialClosesByItsButtonEscapeOrControllerB) {
  inter->Show();
  Frames(2);
  GetParam().act(*engine, *input);
  // A close needs two frames to be taken and to release the engine; the third is slack.
  Frames(3);
  const auto st = house->network().State();
  EXPECT_EQ(st.interstitialsClosed, GetParam().closes ? 1 : 0);
  EXPECT_EQ(st.interstitialShowing, !GetParam().closes);
  EXPECT_EQ(engine->Held(), !GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(HouseAds, HouseAdsClose, ::testing::ValuesIn(kCloseCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Escape and a tap arrive while no ad is up. If either were stored, it would close the
// interstitial shown afterwards, so that one must outlast three frames.
TEST_F(HouseAdsTest, CloseInputWithNothingShownDoesNothingLater) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  engine->HandleEvent(e);
  house->Tap({768, 32});
  Frames(1);
  inter->Show();
  Frames(3);
  EXPECT_TRUE(house->network().State().interstitialShowing) << "no close was kept for later";
}

TEST_F(HouseAdsTest, TheBannerDrawsAtTheTopCentreAndTheInterstitialOverEverything) {
  auto banner = house->network().CreateBannerView("b", ads::AdSize::Banner(), ads::AdPosition::Top);
  banner->LoadAd(Request());
  banner->Show();
  Frames(15);
  Picture p = render->Capture();
  // A 320 pixel banner centred in 800 spans x 240 to 560 and y 0 to 50. The points at x 245 and
  // 235 therefore fall just inside and just outside its left edge, and y 60 falls below it.
  EXPECT_TRUE(Is(p, 400, 25, kRed)) << "320x50 at the top centre";
  EXPECT_TRUE(Is(p, 245, 2, kRed));
  EXPECT_TRUE(Is(p, 400, 60, kBlack)) << "nothing below it";
  EXPECT_TRUE(Is(p, 235, 25, kBlack)) << "nothing beside it";
  banner->Hide();
  // Hide shows in the next capture with no frame run in between, and so does Show below.
  EXPECT_TRUE(Is(render->Capture(), 400, 25, kBlack));

  inter->Show();
  p = render->Capture();
  EXPECT_TRUE(Is(p, 400, 150, kBlue)) << "the picture";
  const SDL_Color corner = p.At(5, 470);
  EXPECT_LT(corner.r + corner.g + corner.b, 60) << "the rest is darkened";
  const SDL_Color close = p.At(750, 14);
  EXPECT_GT(close.r, 180) << "the close button in the top-right corner";
}

TEST_F(HouseAdsTest, TheReportSaysWhatWasCreatedLoadedShownAndClosedAndWhereTheBannerWasSeen) {
  auto banner = house->network().CreateBannerView("b", ads::AdSize::Banner(), ads::AdPosition::Top);
  banner->LoadAd(Request());
  banner->Show();
  // The scene has to be in the map before LoadSceneNow asks the asset reader for it.
  files["scenes/B.json"] = R"({"objects": []})";
  Frames(15);
  engine->LoadSceneNow("B");
  // The banner is hidden before any frame runs in B; a frame with it still visible would add B to
  // bannerSeenIn.
  banner->Hide();
  Frames(1);
  inter->Show();
  Frames(1);
  house->Tap({768, 32});
  Frames(2);
  const auto r = house->Report();
  EXPECT_EQ(r["bannerCreated"], true);
  EXPECT_EQ(r["bannerLoaded"], true);
  EXPECT_EQ(r["bannerVisible"], false);
  EXPECT_EQ(r["bannerSeenIn"], nlohmann::ordered_json::array({""})) << "seen before B loaded, never in B";
  EXPECT_EQ(r["interstitialLoaded"], false);
  EXPECT_EQ(r["interstitialsShown"], 1);
  EXPECT_EQ(r["interstitialsClosed"], 1);
}

// ---- the settings file -------------------------------------------------------------------

TEST(HouseAdsSettings, TheShippedFileReadsAndNamesPicturesOfTheSpriteSheets) {
  const std::string dir = THISTLEDOWN_ASSETS_DIR;
  Engine engine;
  engine.SetAssetsDir(dir);
  const auto s = ads::ReadHouseAdsSettings(Json::parse(engine.ReadAssetText("ads.json")), "ads.json");
  SpriteLibrary lib;
  lib.LoadFolder(dir + "/sprites");
  EXPECT_FALSE(s.banners.empty());
  EXPECT_FALSE(s.interstitials.empty());
  for (const auto& c : s.banners) EXPECT_NE(lib.Find(c.sprite), nullptr) << c.sprite;
  for (const auto& c : s.interstitials) EXPECT_NE(lib.Find(c.sprite), nullptr) << c.sprite;
  // The close picture is looked up by itself because the two lists above do not cover it.
  EXPECT_NE(lib.Find("ad_close"), nullptr);
}

struct BadSettings {
  const char* json;
  const char* fault;
};

class HouseAdsSettingsFaults : public ::testing::TestWithParam<BadSettings> {};

// The exception is caught by hand since its text matters: it must hold both the file name passed
// in and the faulty setting. An exception that is not a runtime_error escapes and fails the test.
TEST_P(HouseAdsSettingsFaults, NameTheFileAndTheSetting) {
  try {
    ads::ReadHouseAdsSettings(Json::parse(GetParam().json), "assets/ads.json");
    FAIL() << "accepted " << GetParam().json;
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("assets/ads.json"), std::string::npos) << what;
    EXPECT_NE(what.find(GetParam().fault), std::string::npos) << what;
  }
}

// The faults range from a wrong top-level type through values out of range and of the wrong type
// to an element inside a list, which is named with its index. The range messages are matched
// without their limits.
INSTANTIATE_TEST_SUITE_P(HouseAds, HouseAdsSettingsFaults,
                         ::testing::Values(BadSettings{R"([])", "expected a JSON object"},
                                           BadSettings{R"({"failureRate": 2})", "'failureRate' must be between"},
                                           BadSettings{R"({"loadSeconds": -1})", "'loadSeconds' must be between"},
                                           BadSettings{R"({"loadSeconds": "soon"})", "'loadSeconds' must be a number"},
                                           BadSettings{R"({"closeAction": 3})", "'closeAction' must be a string"},
                                           BadSettings{R"({"banners": {}})", "'banners' must be a list"},
                                           BadSettings{R"({"interstitials": [{"sprite": 1}]})", "interstitials[0].sprite"}));

TEST(HouseAdsSettings, ABrokenFileIsLoggedAndTheDefaultsServe) {
  Log::SetEcho(false);
  Log::ClearLines();
  Engine engine;
  // This reader looks up the whole path, so the key keeps its "mem/" prefix, unlike the keys in
  // the fixture's files. It must be set before Install, which reads the settings.
  std::map<std::string, std::string> files{{"mem/ads.json", R"({"failureRate": "often"})"}};
  engine.SetAssetsDir("mem");
  engine.SetAssetReader([&](const std::string& p) { return files.at(p); },
                        [&](const std::string& p) { return files.count(p) > 0; });
  ads::HouseAds* house = ads::HouseAds::Install(engine, nullptr);
  EXPECT_EQ(house->settings().network.failureRate, 0);
  bool logged = false;
  // One single line has to name both the file and the setting.
  for (const auto& l : Log::Lines())
    logged = logged || (l.find("mem/ads.json") != std::string::npos && l.find("failureRate") != std::string::npos);
  EXPECT_TRUE(logged);
  Log::SetEcho(true);
}

}  // namespace
}  // namespace td::testing
