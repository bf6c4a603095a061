// The ad network reports closes from a thread of its own. These tests run frames on this thread
// while closes arrive from another; the ThreadSanitizer build (THISTLEDOWN_TSAN) runs them too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/EngineFixture.h"
#include "engine/ads/HouseAdNetwork.h"
#include "game/ads/AdsCtrl.h"
#include "game/ads/ScriptedAdNetwork.h"

namespace td::testing {
namespace {

constexpr int kCloses = 200;

// What a game does meanwhile: asks for the interstitial (a scene's button) and makes and drops
// objects, so anything the close touched off the main thread would race with it.
class Busy : public Behaviour {
  TD_COMPONENT(Busy)
  void Update() override {
    ++updates;
    if (AdsCtrl* ads = AdsCtrl::instance.Get()) ads->ShowInterstitial();
    gameObject()->engine()->Destroy(gameObject()->engine()->CreateObject("Spark"));
  }
  long long updates = 0;
};

class AdsThreads : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterComponent<AdsCtrl>();
    busy = engine->CreateObject("Busy")->AddComponent<Busy>();
  }
  AdsCtrl* Make() {
    Json doc = Json::parse(R"({"objects": [{"name": "AdsCtrl", "components": [{"type": "AdsCtrl", "fields": {
      "Android_Admob_Interstitial_ID": "unit-i", "testMode": true, "showBanner": false, "showInterstitial": true}}]}]})");
    return engine->LoadSceneJson(doc, "scenes/Boot.json")[0]->GetComponent<AdsCtrl>();
  }
  // Runs frames until `done` or a generous bound of real time.
  template <class F>
  bool FramesUntil(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine->Frame(1.0 / 60.0);
    }
    return true;
  }
  Busy* busy = nullptr;
};

TEST_F(AdsThreads, ClosesRaisedOnAnotherThreadAreHandledOnTheMainLoopOneByOne) {
  ScriptedAdNetwork net;
  Make();
  const std::thread::id main = std::this_thread::get_id();
  std::thread sdk([&] {
    ASSERT_NE(std::this_thread::get_id(), main);
    for (int n = 1; n <= kCloses; ++n)
      while (!net.RaiseClosedOn(n)) std::this_thread::yield();
  });
  const bool finished = FramesUntil([&] { return net.InterstitialsCreated() == kCloses + 1; });
  sdk.join();
  ASSERT_TRUE(finished) << "created " << net.InterstitialsCreated();
  Frames(2);
  EXPECT_EQ(net.InterstitialsCreated(), kCloses + 1) << "each close renewed the ad once";
  EXPECT_GT(busy->updates, 0);
  // Every renewal destroyed the closed ad before making the next one.
  const auto calls = net.Take();
  for (int n = 1; n <= kCloses; ++n) {
    auto destroyed = std::find(calls.begin(), calls.end(), "interstitial" + std::to_string(n) + " destroy");
    auto created = std::find(calls.begin(), calls.end(), "create interstitial" + std::to_string(n + 1) + " unit-i");
    ASSERT_TRUE(destroyed != calls.end() && created != calls.end() && destroyed < created) << n;
  }
}

// The house network's worker raises the closes; its clock moves at the start of every frame.
class AdvanceEachFrame : public EngineSystem {
 public:
  explicit AdvanceEachFrame(ads::HouseAdNetwork& n) : net(n) {}
  void BeginFrame(double seconds) override { net.Advance(seconds); }
  ads::HouseAdNetwork& net;
};

TEST_F(AdsThreads, TheHouseNetworksWorkerClosesAndTheControllerRenewsEveryTime) {
  ads::HouseAdNetwork net(ads::HouseAdOptions{0.05, 0, 1, 1, 3});
  ads::SetNetwork(&net);
  engine->AddSystem(std::make_unique<AdvanceEachFrame>(net));
  AdsCtrl* ads = Make();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(FramesUntil([&] {
      ads->ShowInterstitial();
      return net.State().interstitialShowing;
    })) << i;
    net.CloseShown();
    ASSERT_TRUE(FramesUntil([&] { return net.State().interstitialsClosed == i + 1 && !net.State().interstitialShowing; }));
  }
  Frames(1);
  const auto st = net.State();
  EXPECT_EQ(st.interstitialsShown, 50);
  EXPECT_EQ(st.interstitialsCreated, 51);
  ads::SetNetwork(nullptr);
}

}  // namespace
}  // namespace td::testing
