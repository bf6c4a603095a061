#pragma once
#include <functional>
#include <memory>
#include <string>

// The ad network the game shows banners and interstitials from. An outside network's SDK fits
// behind these classes on a phone build; the game ships with a stand-in (engine/ads) that
// serves its own house ads. Everything here is called on the main thread, except the closed
// handlers, which the network calls on a thread of its own.
namespace td::ads {

struct AdSize {
  int width = 320;
  int height = 50;
  static constexpr AdSize Banner() { return {320, 50}; }  // the standard banner
  bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom };

// A request for an ad. The game asks with no options: no test devices, keywords or targeting.
class AdRequest {
 public:
  class Builder {
   public:
    AdRequest Build() const { return AdRequest(); }
  };
};

struct AdEventArgs {};

// Called on the network's own thread; `sender` is the ad that raised the event.
using AdEventHandler = std::function<void(const void* sender, const AdEventArgs& args)>;

class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Releases the view; every later call on it does nothing.
  virtual void Destroy() = 0;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() = 0;
  // Full screen; does nothing unless loaded.
  virtual void Show() = 0;
  // Releases the ad; no handler is called once this returns, except one already running.
  virtual void Destroy() = 0;
  // Raised when the user closes the shown ad.
  virtual void SubscribeOnAdClosed(AdEventHandler handler) = 0;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
};

// The network in use; nullptr when none is installed (ads then are never created).
AdNetwork* Network();
void SetNetwork(AdNetwork* network);

}  // namespace td::ads
