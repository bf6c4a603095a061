#pragma once
#include <SDL.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/ads/HouseAdNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace td {
class Painter;
class RenderSystem;
}  // namespace td

namespace td::ads {

// One of the game's own ads: a picture from the sprite sheets and its words.
struct HouseCreative {
  std::string sprite;
  std::string title;
  std::string text;
};

struct HouseAdsSettings {
  HouseAdOptions network;
  std::string closeAction = "Cancel";  // an input action that closes the interstitial, if the project has it
  std::vector<HouseCreative> banners;
  std::vector<HouseCreative> interstitials;
};

// Reads the settings file (assets/ads.json). Throws std::runtime_error naming the file and fault.
HouseAdsSettings ReadHouseAdsSettings(const nlohmann::json& j, const std::string& file);

// The stand-in network in the frame: advances it, draws its banner at the top of the screen and
// its interstitial over everything, closes the interstitial on its close button (mouse or
// touch), Escape, the controller's B or the close action, and holds the game while the
// interstitial covers it.
class HouseAds : public EngineSystem {
 public:
  // Reads assets/ads.json (a missing or broken file is logged and the defaults are used),
  // becomes the ad network in use and adds the "ads" report section. `render` may be null.
  static HouseAds* Install(Engine& engine, RenderSystem* render);
  static HouseAds* Install(Engine& engine, RenderSystem* render, HouseAdsSettings settings);
  HouseAds(Engine& engine, HouseAdsSettings settings);
  ~HouseAds() override;

  void BeginFrame(double frameSeconds) override;
  void HandleEvent(const SDL_Event& e) override;
  void ReadInput() override;
  void Draw() override;

  HouseAdNetwork& network() { return network_; }
  const HouseAdsSettings& settings() const { return settings_; }
  // Screen rectangles (pixels from the top-left) of the banner and the interstitial's close button.
  static SDL_FRect BannerRect();
  static SDL_FRect CloseRect();
  // A tap of a finger or the mouse at a screen point (scripted runs and tests).
  void Tap(Vec2 screenPoint);
  // Scenes in which a banner was on screen at the end of a frame.
  const std::set<std::string>& BannerSeenIn() const { return bannerSeenIn_; }
  nlohmann::ordered_json Report() const;
  void Paint(Painter& painter) const;

 private:
  Engine& engine_;
  HouseAdsSettings settings_;
  HouseAdNetwork network_;
  bool closeWanted_ = false;
  bool closePressed_ = false;                                 // the mouse went down on the close button
  std::set<std::pair<long long, long long>> fingersOnClose_;  // touch device and finger
  std::set<std::string> bannerSeenIn_;
};

}  // namespace td::ads
