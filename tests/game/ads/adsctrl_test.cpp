/*
 * Checks the ad controller by the exact, ordered list of calls it makes on a scripted network. A
 * test loads a boot scene with chosen settings, drives the controller or raises the closed event
 * itself, then compares what was written down. Reading the list also empties it, so an expectation
 * covers just the calls since the last read, and a bare read before an action drops the set-up
 * calls.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "game/ads/AdsCtrl.h"
#include "game/ads/ScriptedAdNetwork.h"

namespace td::testing {
namespace {

using Calls = std::vector<std::string>;

class AdsCtrlTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Scenes name their components by type, so the types are registered before a test loads one.
    RegisterComponent<AdsCtrl>();
    RegisterComponent<Monetizer>();
    RegisterComponent<SceneBanner>();
  }
  // An AdsCtrl as the boot scene holds it, with these settings.
  AdsCtrl* Make(bool testMode = true, bool showBanner = true, bool showInterstitial = true) {
    Json fields = {{"Android_Admob_Banner_ID", "unit-b"},
                   {"Android_Admob_Interstitial_ID", "unit-i"},
                   {"testMode", testMode},
                   {"showBanner", showBanner},
                   {"showInterstitial", showInterstitial}};
    Json doc = {{"objects", {{{"name", "AdsCtrl"}, {"components", {{{"type", "AdsCtrl"}, {"fields", fields}}}}}}}};
    // The controller has already been enabled when this returns: tests read its requests without
    // running a frame. A second controller removes itself by the next frame, so a plain pointer to
    // that one would dangle.
    return engine->LoadSceneJson(doc, "scenes/Boot.json")[0]->GetComponent<AdsCtrl>();
  }
  // Its constructor installs it as the ad network, so it is in place before a test can make a
  // controller.
  ScriptedAdNetwork net;
};

// What enabling does with both ads in use. The banner is hidden right after its load, so that it
// waits for ShowBanner, and the closed handler is added once the interstitial's load has been
// asked for.
const Calls kEnableCalls = {"create banner1 unit-b 320x50 top", "banner1 load",       "banner1 hide",
                            "create interstitial1 unit-i",      "interstitial1 load", "interstitial1 subscribe"};

TEST_F(AdsCtrlTest, EnablingRequestsAHiddenBannerAndAnInterstitialThatShowOnlyWhenAsked) {
  AdsCtrl* ads = Make();
  EXPECT_EQ(net.Take(), kEnableCalls);
  EXPECT_EQ(AdsCtrl::instance.Get(), ads);
  Frames(30);
  EXPECT_TRUE(net.Take().empty()) << "nothing shows by itself";
  ads->ShowBanner();
  ads->HideBanner();
  EXPECT_EQ(net.Take(), (Calls{"banner1 show", "banner1 hide"}));
}

TEST_F(AdsCtrlTest, WithoutShowBannerTheBannerOperationsDoNothing) {
  AdsCtrl* ads = Make(true, false, false);
  EXPECT_TRUE(net.Take().empty()) << "no ads in use, none requested";
  ads->RequestBanner();  // asked for by a scene all the same: made and loaded, but not hidden
  EXPECT_EQ(net.Take(), (Calls{"create banner1 unit-b 320x50 top", "banner1 load"}));
  ads->ShowBanner();
  ads->HideBanner();
  EXPECT_TRUE(net.Take().empty());
}

TEST_F(AdsCtrlTest, AnInterstitialShowsOnlyOnceLoadedAndAnEarlyCallIsNotRemembered) {
  AdsCtrl* ads = Make(true, false, true);
  net.Take();
  ads->ShowInterstitial();
  // The controller asks, hears false and stops there, leaving nothing pending for the moment the
  // load finishes.
  EXPECT_EQ(net.Take(), (Calls{"interstitial1 loaded?"}));
  net.Latest()->FinishLoad();
  Frames(5);
  EXPECT_TRUE(net.Take().empty()) << "the early call was dropped";
  ads->ShowInterstitial();
  EXPECT_EQ(net.Take(), (Calls{"interstitial1 loaded?", "interstitial1 show"}));
}

TEST_F(AdsCtrlTest, WithoutShowInterstitialShowInterstitialDoesNotEvenAsk) {
  AdsCtrl* ads = Make(true, false, true);
  net.Latest()->FinishLoad();
  net.Take();
  // Changed after enabling, to show that the setting is read at the call: the loaded interstitial
  // exists, yet not even "loaded?" is written down.
  ads->showInterstitial = false;
  ads->ShowInterstitial();
  EXPECT_TRUE(net.Take().empty());
}

TEST_F(AdsCtrlTest, AClosedInterstitialIsHandledAtTheNextFrameStartDestroyedFirstThenRenewed) {
  Make(true, false, true);
  Frames(1);
  net.Take();
  // The handler runs here on the calling thread but may not touch the ads from it; the work is put
  // off to the main loop.
  net.RaiseClosed();
  EXPECT_TRUE(net.Take().empty()) << "the network's report waits for the main loop";
  engine->Frame(1.0 / 60.0);
  // The old ad goes before the new one is created, which also drops its handler, and the new one
  // gets its own so that the cycle can go on.
  EXPECT_EQ(net.Take(),
            (Calls{"interstitial1 destroy", "create interstitial2 unit-i", "interstitial2 load", "interstitial2 subscribe"}));
  net.RaiseClosed();  // the fresh one closes in turn
  Frames(1);
  EXPECT_EQ(net.Take().front(), "interstitial2 destroy");
  // One from enabling and one after each of the two closes.
  EXPECT_EQ(net.InterstitialsCreated(), 3);
}

TEST_F(AdsCtrlTest, ACloseReportedAfterTheControllerWasDisabledRequestsNothing) {
  AdsCtrl* ads = Make(true, false, true);
  // Copied before disabling, because destroying the interstitial clears its handler list.
  const auto kept = net.Latest()->handlers;  // a network may be raising it while it is destroyed
  ads->SetEnabled(false);
  net.Take();
  for (const auto& h : kept) h(nullptr, {});
  // Gives work the late report might have queued the frames to run in; a request made there would
  // show up as a second interstitial.
  Frames(2);
  EXPECT_TRUE(net.Take().empty());
  EXPECT_EQ(net.InterstitialsCreated(), 1);
}

struct TimedHideCase {
  const char* name;
  bool showBanner;
};

class TimedHide : public AdsCtrlTest, public ::testing::WithParamInterface<TimedHideCase> {};

TEST_P(TimedHide, HidesAfterTheDurationInGameTimeWhateverShowBannerSays) {
  AdsCtrl* ads = Make(true, true, false);
  // Switched after Make, so that a banner exists in both cases and the timed form can be seen to
  // ignore the setting.
  ads->showBanner = GetParam().showBanner;
  net.Take();
  ads->HideBanner(0.5f);
  // 0.5 s is 30 frames. 29 pass here, the 60 paused ones add nothing, and the single frame after
  // the pause is the 30th.
  Frames(29);
  EXPECT_TRUE(net.Take().empty());
  engine->SetTimeScale(0);  // paused: the wait stands still
  Frames(60);
  EXPECT_TRUE(net.Take().empty());
  engine->SetTimeScale(1);
  Frames(1);
  EXPECT_EQ(net.Take(), (Calls{"banner1 hide"}));
}

INSTANTIATE_TEST_SUITE_P(AdsCtrl, TimedHide,
                         ::testing::Values(TimedHideCase{"BannerInUse", true}, TimedHideCase{"BannerNotInUse", false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(AdsCtrlTest, TheHideBannerOperationBoundInAScenePicksItsFormByTheArgument) {
  AdsCtrl* ads = Make(true, true, false);
  net.Take();
  const MethodDesc* m = ads->Type().FindMethod("HideBanner");
  ASSERT_NE(m, nullptr);
  // A null argument picks the form that hides at once, a number the timed form with that many
  // seconds, and text is refused with an exception.
  m->call(ads, Json());
  EXPECT_EQ(net.Take(), (Calls{"banner1 hide"}));
  m->call(ads, 1.0);
  EXPECT_TRUE(net.Take().empty());
  Frames(60);
  EXPECT_EQ(net.Take(), (Calls{"banner1 hide"}));
  EXPECT_THROW(m->call(ads, "soon"), FieldError);
}

TEST_F(AdsCtrlTest, ASecondControllerRemovesItselfWithoutRequestingAndTheFirstLivesOn) {
  files["scenes/A.json"] = R"({"objects": []})";
  AdsCtrl* first = Make();
  net.Take();
  engine->LoadSceneNow("A");  // the controller's object survives the load
  ASSERT_EQ(AdsCtrl::instance.Get(), first);
  // Held by Ref, which turns false once the object is destroyed, so it can still be tested after
  // the frame that removes it.
  Ref<AdsCtrl> second = Make();
  EXPECT_TRUE(net.Take().empty()) << "the copy asked for no ads";
  EXPECT_EQ(AdsCtrl::instance.Get(), first);
  Frames(1);
  EXPECT_FALSE(second) << "the copy is gone";
  EXPECT_TRUE(net.Take().empty()) << "and released nothing of the first one's";
  first->ShowBanner();
  EXPECT_EQ(net.Take(), (Calls{"banner1 show"}));
}

TEST_F(AdsCtrlTest, DisablingDestroysTheAdsAndEnablingAgainRequestsNewOnes) {
  AdsCtrl* ads = Make();
  net.Take();
  ads->SetEnabled(false);
  EXPECT_EQ(net.Take(), (Calls{"banner1 destroy", "interstitial1 destroy"}));
  // The settings are still on; it is the missing ad objects that make both calls do nothing.
  ads->ShowBanner();
  ads->ShowInterstitial();
  EXPECT_TRUE(net.Take().empty()) << "nothing is left to show";
  ads->SetEnabled(true);
  EXPECT_EQ(net.Take(), (Calls{"create banner2 unit-b 320x50 top", "banner2 load", "banner2 hide", "create interstitial2 unit-i",
                               "interstitial2 load", "interstitial2 subscribe"}));
}

TEST_F(AdsCtrlTest, RequestingAgainDestroysTheBannerItReplaces) {
  AdsCtrl* ads = Make(true, true, false);
  net.Take();
  // The old view is destroyed before its successor is created, so two banners are not up together.
  ads->RequestBanner();
  EXPECT_EQ(net.Take(), (Calls{"banner1 destroy", "create banner2 unit-b 320x50 top", "banner2 load", "banner2 hide"}));
}

TEST_F(AdsCtrlTest, WithoutTestModeNoAdObjectExistsAndEveryOperationDoesNothing) {
  AdsCtrl* ads = Make(false, true, true);
  ads->RequestBanner();
  ads->ShowBanner();
  ads->HideBanner();
  ads->HideBanner(0.1f);
  ads->ShowInterstitial();
  // Called directly, since there is no interstitial to raise it; even then no new one may be
  // requested.
  ads->HandleOnAdClosed(nullptr, {});
  // Runs well past the 0.1 s hide, which is 6 frames, so the timed form also meets the missing
  // banner.
  Frames(30);
  ads->SetEnabled(false);
  ads->SetEnabled(true);
  EXPECT_TRUE(net.Take().empty());
  EXPECT_EQ(ads->BannerViewNow(), nullptr);
  EXPECT_EQ(ads->InterstitialNow(), nullptr);
  EXPECT_FALSE(LogHas("AdsCtrl")) << "no faults logged";
}

TEST_F(AdsCtrlTest, WithNoNetworkInstalledTheControllerStillRunsQuietly) {
  // Replaces the fixture's network before the controller exists, so its requests find none to
  // create ads with.
  ads::SetNetwork(nullptr);
  AdsCtrl* ads = Make();
  ads->ShowBanner();
  ads->ShowInterstitial();
  Frames(5);
  EXPECT_EQ(ads->BannerViewNow(), nullptr);
  EXPECT_FALSE(LogHas("AdsCtrl"));
}

TEST_F(AdsCtrlTest, SceneBannerShowsInMenusAndHidesInLevelsAsTheSceneLoads) {
  Make();
  net.Take();
  for (bool show : {true, false}) {
    SCOPED_TRACE(show ? "menu" : "level");
    Json doc = {{"objects", {{{"name", "Ads"}, {"components", {{{"type", "SceneBanner"}, {"fields", {{"show", show}}}}}}}}}};
    engine->LoadSceneJson(doc, "scenes/A.json");
    // Read without running a frame: the component has to act during the load itself, not at a
    // later update.
    EXPECT_EQ(net.Take(), (Calls{show ? "banner1 show" : "banner1 hide"}));
  }
}

}  // namespace
}  // namespace td::testing
