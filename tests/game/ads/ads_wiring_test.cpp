/*
 * Plays one trip from menu to level to next scene with the ad controller, the scene banner, the
 * house-ad network and the UI joined together. The scenes are JSON text in the fixture's file map,
 * and the boot scene's controller outlives the loads that follow. The UI and the network are
 * installed before the boot scene, because the controller requests its ads as it is enabled.
 */
#include <gtest/gtest.h>

#include "engine/ads/HouseAds.h"
#include "engine/ui/UISystem.h"
#include "game/GameFixture.h"
#include "game/ads/AdsCtrl.h"
#include "game/menus/Navigation.h"

namespace td::testing {
namespace {

// The way the scenes reach the shared controller: the boot scene's persistent "AdsCtrl" object
// is the target of buttons in later scenes, and each scene's SceneBanner shows or hides the banner.
class AdsWiring : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ui = UISystem::Install(*engine);
    ads::HouseAdsSettings s;
    // A quarter second is 15 frames at 60 a second, so the 30 frames spent in scene A outlast the
    // load.
    s.network.loadSeconds = 0.25;
    house = ads::HouseAds::Install(*engine, nullptr, s);
    files["scenes/A.json"] = R"({"objects": [
      {"name": "Ads", "components": [{"type": "SceneBanner", "fields": {"show": true}}]}]})";
    // The onClick calls run in the order listed: the ad has to be up before the scene change is
    // asked for, or C would load at once.
    files["scenes/B.json"] = R"({"objects": [
      {"name": "Ads", "components": [{"type": "SceneBanner", "fields": {"show": false}}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "btn_Next", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
          {"type": "Image"},
          {"type": "Button", "fields": {"onClick": [
            {"target": "AdsCtrl:AdsCtrl", "method": "ShowInterstitial"},
            {"target": "Next:SceneChanger", "method": "LoadScene", "argument": "C"}]}}]}]},
      {"name": "Next", "components": [{"type": "SceneChanger"}]}]})";
    files["scenes/C.json"] = R"({"objects": []})";
    engine->LoadSceneJson(Json::parse(R"({"objects": [{"name": "AdsCtrl", "components": [{"type": "AdsCtrl", "fields": {
      "Android_Admob_Banner_ID": "b", "Android_Admob_Interstitial_ID": "i", "testMode": true,
      "showBanner": true, "showInterstitial": true}}]}]})"),
                          "scenes/Boot.json");
  }
  void Click() {
    ui->InjectFinger(FingerPhase::Down, 0, {400, 240});
    ui->InjectFinger(FingerPhase::Up, 0, {400, 240});
  }
  UISystem* ui = nullptr;
  ads::HouseAds* house = nullptr;
};

TEST_F(AdsWiring, BannerInTheMenuOnlyAndTheNextButtonShowsTheInterstitialBeforeTheNextScene) {
  engine->LoadSceneNow("A");
  Frames(30);
  EXPECT_TRUE(house->network().State().banners.at(0).visible);
  engine->LoadSceneNow("B");
  Frames(5);
  Click();
  Frames(60);
  auto st = house->network().State();
  EXPECT_TRUE(st.interstitialShowing);
  EXPECT_TRUE(engine->Held());
  EXPECT_EQ(engine->activeScene().name, "B") << "the next scene waits behind the ad";
  const SDL_FRect close = ads::HouseAds::CloseRect();
  house->Tap({close.x + 5, close.y + 5});
  Frames(2);
  EXPECT_EQ(engine->activeScene().name, "C");
  Frames(20);
  // The state is a snapshot, so it is read again after the 20 frames, which cover the 15 the
  // replacement ad needs to load.
  st = house->network().State();
  EXPECT_EQ(st.interstitialsShown, 1);
  EXPECT_EQ(st.interstitialsClosed, 1);
  EXPECT_TRUE(st.interstitialLoaded) << "a fresh one is ready for the next time";
  EXPECT_EQ(house->BannerSeenIn(), (std::set<std::string>{"A"}));
}

}  // namespace
}  // namespace td::testing
