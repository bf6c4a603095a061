#include "game/ads/AdsCtrl.h"

namespace td {

Ref<AdsCtrl> AdsCtrl::instance;

void AdsCtrl::Describe(Fields<AdsCtrl>& f) {
  f.field("Android_Admob_Banner_ID", &AdsCtrl::Android_Admob_Banner_ID)
      .field("Android_Admob_Interstitial_ID", &AdsCtrl::Android_Admob_Interstitial_ID)
      .field("testMode", &AdsCtrl::testMode)
      .field("showBanner", &AdsCtrl::showBanner)
      .field("showInterstitial", &AdsCtrl::showInterstitial)
      .method("RequestBanner", &AdsCtrl::RequestBanner)
      .method("ShowBanner", &AdsCtrl::ShowBanner)
      .method("ShowInterstitial", &AdsCtrl::ShowInterstitial);
  // HideBanner: without an argument at once, with a number of seconds after that long.
  f.methods.push_back(MethodDesc{"HideBanner", "number (optional)", [](void* o, const Json& arg) {
                                   auto* self = static_cast<AdsCtrl*>(o);
                                   if (arg.is_null()) return self->HideBanner();
                                   float seconds = 0;
                                   NoReferences ctx("references cannot be passed to an operation");
                                   FieldTraits<float>::Read(seconds, arg, ctx);
                                   self->HideBanner(seconds);
                                 }});
}

void AdsCtrl::Awake() {
  if (instance) {
    // Disabled first, so the copy requests no ads of its own before it goes.
    SetEnabled(false);
    gameObject()->engine()->Destroy(gameObject());
    return;
  }
  instance = this;
  gameObject()->engine()->DontDestroyOnLoad(gameObject());
}

void AdsCtrl::OnEnable() {
  if (showBanner) RequestBanner();
  if (showInterstitial) RequestInterstitial();
}

void AdsCtrl::OnDisable() {
  if (showBanner && bannerView) {
    bannerView->Destroy();
    bannerView.reset();
  }
  if (showInterstitial && interstitial) {
    interstitial->Destroy();
    interstitial.reset();
  }
}

void AdsCtrl::RequestBanner() {
  if (testMode) {
    // A banner replaced without being destroyed would stay on screen with no way to hide it.
    if (bannerView) bannerView->Destroy();
    ads::AdNetwork* network = ads::Network();
    bannerView =
        network ? network->CreateBannerView(Android_Admob_Banner_ID, ads::AdSize::Banner(), ads::AdPosition::Top) : nullptr;
  }
  const ads::AdRequest bannerRequest = ads::AdRequest::Builder().Build();
  if (bannerView) bannerView->LoadAd(bannerRequest);
  HideBanner();
}

void AdsCtrl::ShowBanner() {
  if (showBanner && bannerView) bannerView->Show();
}

void AdsCtrl::HideBanner() {
  if (showBanner && bannerView) bannerView->Hide();
}

void AdsCtrl::HideBanner(float duration) { StartRoutine(HideBannerRoutune(duration)); }

Routine AdsCtrl::HideBannerRoutune(float duration) {
  co_await WaitForSeconds{duration};
  if (bannerView) bannerView->Hide();
}

void AdsCtrl::RequestInterstitial() {
  if (testMode) {
    if (interstitial) interstitial->Destroy();
    ads::AdNetwork* network = ads::Network();
    interstitial = network ? network->CreateInterstitial(Android_Admob_Interstitial_ID) : nullptr;
  }
  request = ads::AdRequest::Builder().Build();
  if (!interstitial) return;
  interstitial->LoadAd(request);
  // The network raises the close on its own thread: hand it to the main thread, where the
  // next frame runs it before anything else.
  std::shared_ptr<Inbox> inbox = gameObject()->engine()->inbox();
  Ref<AdsCtrl> self = this;
  interstitial->SubscribeOnAdClosed([inbox, self](const void* sender, const ads::AdEventArgs& args) {
    inbox->Post([self, sender, args] {
      AdsCtrl* ctrl = self.Get();
      // A controller disabled since has let its ads go and asks for no new one.
      if (!ctrl || !ctrl->IsActiveAndEnabled()) return;
      ctrl->gameObject()->engine()->Call(ctrl, "HandleOnAdClosed", [&] { ctrl->HandleOnAdClosed(sender, args); });
    });
  });
}

void AdsCtrl::ShowInterstitial() {
  if (!showInterstitial || !interstitial) return;
  if (interstitial->IsLoaded()) interstitial->Show();
}

void AdsCtrl::HandleOnAdClosed(const void*, const ads::AdEventArgs&) {
  if (interstitial) {
    interstitial->Destroy();
    interstitial.reset();
  }
  RequestInterstitial();
}

void SceneBanner::OnEnable() {
  AdsCtrl* ads = AdsCtrl::instance.Get();
  if (!ads) return;
  if (show)
    ads->ShowBanner();
  else
    ads->HideBanner();
}

}  // namespace td
