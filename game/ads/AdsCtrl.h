#pragma once
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/platform/AdNetwork.h"

namespace td {

// Shows a banner at the top of the screen and full-screen interstitials from the ad network.
// The first one created is shared and survives scene loads; later ones remove themselves.
// Scenes call its operations (buttons target the persistent object "AdsCtrl" by path).
class AdsCtrl : public Behaviour {
  TD_COMPONENT(AdsCtrl)
  static Ref<AdsCtrl> instance;

  std::string Android_Admob_Banner_ID;
  std::string Android_Admob_Interstitial_ID;
  bool testMode = false;
  bool showBanner = false;
  bool showInterstitial = false;

  static void Describe(Fields<AdsCtrl>& f);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void RequestBanner();
  void ShowBanner();
  void HideBanner();
  void HideBanner(float duration);
  void ShowInterstitial();
  void HandleOnAdClosed(const void* sender, const ads::AdEventArgs& args);

  // For tests and reports: the ad objects now held (null when none).
  const ads::BannerView* BannerViewNow() const { return bannerView.get(); }
  const ads::InterstitialAd* InterstitialNow() const { return interstitial.get(); }

 private:
  void RequestInterstitial();
  Routine HideBannerRoutune(float duration);

  std::shared_ptr<ads::BannerView> bannerView;
  std::shared_ptr<ads::InterstitialAd> interstitial;
  ads::AdRequest request;
};

// Two settings for a timed banner that nothing reads yet.
class Monetizer : public Behaviour {
  TD_COMPONENT(Monetizer)
  bool timedBanner = false;
  float bannerDuration = 0;
  static void Describe(Fields<Monetizer>& f) {
    f.field("timedBanner", &Monetizer::timedBanner).field("bannerDuration", &Monetizer::bannerDuration);
  }
};

// Shows (menus) or hides (levels) the shared banner as its scene loads, so a level's first
// picture already has none.
class SceneBanner : public Behaviour {
  TD_COMPONENT(SceneBanner)
  bool show = false;
  static void Describe(Fields<SceneBanner>& f) { f.field("show", &SceneBanner::show); }
  void OnEnable() override;
};

}  // namespace td
