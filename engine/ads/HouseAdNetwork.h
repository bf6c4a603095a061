#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/AdNetwork.h"

namespace td::ads {

struct HouseAdOptions {
  double loadSeconds = 0.5;  // from LoadAd until the ad is ready
  double failureRate = 0;    // share of loads that fail, 0..1 (drawn from `seed`)
  uint32_t seed = 1;
  int banners = 1;  // how many house banners and interstitials there are to rotate
  int interstitials = 1;
};

// What the stand-in network shows and has done, as the drawing layer and run reports see it.
struct HouseAdsState {
  struct Banner {
    std::string adUnitId;
    bool loaded = false;
    bool visible = false;  // shown, and loaded: a failed or loading banner shows nothing
    int creative = -1;     // which house banner, once loaded
  };
  std::vector<Banner> banners;  // live (not destroyed) banners, oldest first
  int bannersCreated = 0;
  int interstitialsCreated = 0;
  bool interstitialLoaded = false;  // some live interstitial is ready to show
  bool interstitialShowing = false;
  int interstitialCreative = -1;  // the one on screen
  int interstitialsShown = 0;
  int interstitialsClosed = 0;  // closed events raised
  int loadsFailed = 0;
};

// The stand-in for an outside ad network. Loads finish, and closed events are raised, on the
// network's own worker thread. Its clock is advanced by the frame loop; Advance waits for the
// worker to finish what has become due, so the same frames give the same ads every run.
class HouseAdNetwork : public AdNetwork {
 public:
  explicit HouseAdNetwork(HouseAdOptions options);
  ~HouseAdNetwork() override;
  HouseAdNetwork(const HouseAdNetwork&) = delete;
  HouseAdNetwork& operator=(const HouseAdNetwork&) = delete;

  std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;

  // Moves the network's clock on and returns once the worker has done everything due by then.
  void Advance(double seconds);
  // The user closed the interstitial on screen: it leaves the screen now and the worker raises
  // its closed event. Does nothing when none is showing.
  void CloseShown();
  HouseAdsState State() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
  std::thread worker_;
};

}  // namespace td::ads
