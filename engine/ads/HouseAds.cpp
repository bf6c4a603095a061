/*
 * Brings a built-in ad network into the frame loop and acts as both its screen and its user. In a
 * frame, BeginFrame moves the network's clock and holds or releases the engine, HandleEvent and
 * ReadInput turn presses into a wish to close, and Paint draws from a copy of the network's state.
 * Whether an ad shows is asked of the network anew at each step; what is kept here is
 * half-finished input and the scenes in which a banner was seen. The settings reader throws on bad
 * data, and the Install that reads the file catches this and carries on with defaults.
 */
#include "engine/ads/HouseAds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Catalog.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Log.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteLibrary.h"

namespace td::ads {
namespace {

constexpr const char* kSettingsFile = "ads.json";
constexpr const char* kFont = "DejaVuSans-Bold";
constexpr int kOverlayOrder = 100;  // above the game's own overlays

// The UI's scale for a 800x480 reference screen, so the 320x50 banner keeps its share of it.
float Scale() {
  // A 1600x720 screen gives 2 and 1.5, so the scale is 1.5: the tighter side decides and nothing
  // is pushed off the other. The floor of 0.25 keeps sizes and fonts above zero in a tiny window.
  const float rx = static_cast<float>(Screen::width()) / 800.0f, ry = static_cast<float>(Screen::height()) / 480.0f;
  return std::max(0.25f, std::min(rx, ry));  // as the UI's canvases scale
}

// The left and top edges belong to the rectangle, the right and bottom edges do not, so two
// rectangles side by side never both claim a point.
bool Inside(const SDL_FRect& r, Vec2 p) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h; }

// A missing key gives an empty list, just as an empty list does. Wrong types throw with the exact
// place, such as "ads.json: banners[2].title must be a string", so the whole list is refused
// rather than one entry skipped.
std::vector<HouseCreative> Creatives(const nlohmann::json& j, const char* key, const std::string& file) {
  std::vector<HouseCreative> out;
  if (!j.contains(key)) return out;
  const auto& list = j.at(key);
  if (!list.is_array()) throw std::runtime_error(file + ": '" + key + "' must be a list");
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    const std::string where = file + ": " + key + "[" + std::to_string(i) + "]";
    if (!e.is_object()) throw std::runtime_error(where + " must be an object");
    HouseCreative c;
    // Pairs each JSON name with the string it fills in c. An absent name leaves its string empty,
    // which Paint takes as no picture or no words.
    for (auto [name, slot] : {std::pair{"sprite", &c.sprite}, {"title", &c.title}, {"text", &c.text}}) {
      if (!e.contains(name)) continue;
      if (!e.at(name).is_string()) throw std::runtime_error(where + "." + name + " must be a string");
      *slot = e.at(name).get<std::string>();
    }
    out.push_back(std::move(c));
  }
  return out;
}

double Number(const nlohmann::json& j, const char* key, double fallback, double lo, double hi, const std::string& file) {
  if (!j.contains(key)) return fallback;
  if (!j.at(key).is_number()) throw std::runtime_error(file + ": '" + key + "' must be a number");
  const double v = j.at(key).get<double>();
  // Both bounds are allowed. The test is written as a negated "inside" because NaN fails every
  // comparison and so is refused too.
  if (!(v >= lo && v <= hi))
    throw std::runtime_error(file + ": '" + key + "' must be between " + std::to_string(lo) + " and " + std::to_string(hi));
  return v;
}

}  // namespace

// The defaults in HouseAdOptions serve as the fallbacks, so an absent key changes nothing, and
// keys not read here are ignored. Any fault throws before the return, so a caller never gets
// half-read settings.
HouseAdsSettings ReadHouseAdsSettings(const nlohmann::json& j, const std::string& file) {
  if (!j.is_object()) throw std::runtime_error(file + ": expected a JSON object");
  HouseAdsSettings s;
  s.network.loadSeconds = Number(j, "loadSeconds", s.network.loadSeconds, 0, 60, file);
  s.network.failureRate = Number(j, "failureRate", s.network.failureRate, 0, 1, file);
  // A double holds every 32-bit whole number exactly, and the range check keeps the cast defined.
  // A fraction is dropped: 7.9 becomes 7.
  s.network.seed = static_cast<uint32_t>(Number(j, "seed", s.network.seed, 0, 4294967295.0, file));
  // An empty string is accepted and switches the action off, since ReadInput then looks nothing
  // up.
  if (j.contains("closeAction")) {
    if (!j.at("closeAction").is_string()) throw std::runtime_error(file + ": 'closeAction' must be a string");
    s.closeAction = j.at("closeAction").get<std::string>();
  }
  s.banners = Creatives(j, "banners", file);
  s.interstitials = Creatives(j, "interstitials", file);
  // An empty list still counts as one creative, so the network has something to rotate; Paint then
  // draws a plain coloured area in its place.
  s.network.banners = static_cast<int>(std::max<size_t>(1, s.banners.size()));
  s.network.interstitials = static_cast<int>(std::max<size_t>(1, s.interstitials.size()));
  return s;
}

HouseAds* HouseAds::Install(Engine& engine, RenderSystem* render) {
  HouseAdsSettings settings;
  if (engine.AssetExists(kSettingsFile)) {
    // The settings are assigned only after parsing and checking have both succeeded, so a fault
    // leaves the full defaults and not a mixture. The JSON library's exceptions also derive from
    // std::exception, so their handler has to come first.
    try {
      settings =
          ReadHouseAdsSettings(nlohmann::json::parse(engine.ReadAssetText(kSettingsFile)), engine.AssetsDir() + kSettingsFile);
    } catch (const nlohmann::json::exception& e) {
      Log::Error(engine.AssetsDir() + kSettingsFile + ": not valid JSON: " + e.what() + "; house ads use their defaults");
    } catch (const std::exception& e) {
      Log::Error(std::string(e.what()) + "; house ads use their defaults");
    }
  } else {
    Log::Warn(engine.AssetsDir() + kSettingsFile + ": missing; house ads use their defaults");
  }
  return Install(engine, render, std::move(settings));
}

HouseAds* HouseAds::Install(Engine& engine, RenderSystem* render, HouseAdsSettings settings) {
  // The engine owns the system from here on. The overlay and the report section keep the bare
  // pointer, so neither may be called once the engine has dropped the system.
  HouseAds* s = engine.AddSystem(std::make_unique<HouseAds>(engine, std::move(settings)));
  if (render) render->AddOverlay(kOverlayOrder, [s](Painter& p) { s->Paint(p); });
  engine.AddReportSection("ads", [s] { return s->Report(); });
  return s;
}

// network_ is built from the settings_ member and not from the parameter, which has been moved
// from by then. That relies on settings_ being declared before network_ in the class.
HouseAds::HouseAds(Engine& engine, HouseAdsSettings settings)
    : engine_(engine), settings_(std::move(settings)), network_(settings_.network) {
  SetNetwork(&network_);
}

// Clears the network in use only if it is still this one; a network set later by someone else
// stays in place.
HouseAds::~HouseAds() {
  // Systems go with their engine, so there is no hold left to let go of.
  if (Network() == &network_) SetNetwork(nullptr);
}

void HouseAds::BeginFrame(double frameSeconds) {
  // Advance comes first because it waits for the worker, so the state read next already includes
  // all that fell due in this frame. An interstitial closed in ReadInput therefore keeps the
  // engine held until the next BeginFrame.
  network_.Advance(frameSeconds);
  // The interstitial covers the game: nothing moves or sounds until it is closed.
  if (network_.State().interstitialShowing)
    engine_.Hold(this);
  else
    engine_.Release(this);
}

// On a 1600x960 screen the scale is 2, so the banner is 640x100 and starts at x = 480, centred on
// the top edge.
SDL_FRect HouseAds::BannerRect() {
  const float s = Scale();
  const float w = 320 * s, h = 50 * s;
  return {(static_cast<float>(Screen::width()) - w) / 2, 0, w, h};
}

// At 800x480 this is a 44-pixel square at x = 746, y = 10. Paint and the hit tests both use it, so
// the button drawn is the button that answers.
SDL_FRect HouseAds::CloseRect() {
  const float s = Scale(), size = 44 * s, margin = 10 * s;
  return {static_cast<float>(Screen::width()) - size - margin, margin, size, size};
}

// Records a wish and no more; ReadInput carries it out, or drops it when no interstitial is
// showing.
void HouseAds::Tap(Vec2 p) {
  if (Inside(CloseRect(), p)) closeWanted_ = true;
}

void HouseAds::HandleEvent(const SDL_Event& e) {
  // The hold and the showing flag can differ within a frame: an ad opened mid-frame is held from
  // the next BeginFrame, and a closed one is released there. With neither set, half-made presses
  // are forgotten, so one begun in the game cannot be completed on a later ad.
  if (!engine_.Held() && !network_.State().interstitialShowing) {
    closePressed_ = false;
    fingersOnClose_.clear();
    return;
  }
  // Mouse positions come in window points while the rectangles are in pixels. At 2 pixels per
  // point, x = 373 becomes 746.
  const float ppp = Screen::pixelsPerPoint();
  switch (e.type) {
    case SDL_KEYDOWN:
      // Key repeats are ignored, so a key already held down when the ad opens does not close it.
      // SDLK_AC_BACK is the back button on Android.
      if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) closeWanted_ = true;
      return;
    case SDL_CONTROLLERBUTTONDOWN:
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) closeWanted_ = true;
      return;
    case SDL_MOUSEBUTTONDOWN:
      // The press must begin on the button and, through Tap, end on it as well. Sliding off before
      // letting go cancels it.
      if (e.button.button == SDL_BUTTON_LEFT)
        closePressed_ = Inside(CloseRect(), {static_cast<float>(e.button.x) * ppp, static_cast<float>(e.button.y) * ppp});
      return;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && closePressed_)
        Tap({static_cast<float>(e.button.x) * ppp, static_cast<float>(e.button.y) * ppp});
      closePressed_ = false;
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: {
      // Only a finger that went down on the button closes: the lift that opened the ad must not.
      const Vec2 p{e.tfinger.x * static_cast<float>(Screen::width()), e.tfinger.y * static_cast<float>(Screen::height())};
      // SDL gives touch positions as a share of the window, 0 to 1, so p needs the screen size and
      // no points-to-pixels factor. The device is part of the key because two touch devices may
      // use the same finger id.
      const auto finger = std::make_pair(static_cast<long long>(e.tfinger.touchId), static_cast<long long>(e.tfinger.fingerId));
      // erase returns how many entries it removed, so a lift asks whether this finger began on the
      // button and forgets it in one step.
      if (e.type == SDL_FINGERDOWN) {
        if (Inside(CloseRect(), p)) fingersOnClose_.insert(finger);
      } else if (fingersOnClose_.erase(finger)) {
        Tap(p);
      }
      return;
    }
    default: return;
  }
}

void HouseAds::ReadInput() {
  // A wish left over with nothing on screen is dropped here; kept, it would close the next
  // interstitial as soon as it appeared.
  if (!network_.State().interstitialShowing) {
    closeWanted_ = false;
    return;
  }
  // Runs after the input system's own read, so the press is this frame's and the game never sees it.
  if (auto* input = engine_.GetSystem<InputSystem>()) {
    // The action is optional in a project, so it is looked up and its kind checked before its
    // button state is asked for.
    const InputAction* a = settings_.closeAction.empty() ? nullptr : input->actions().Find(settings_.closeAction);
    if (a && a->kind == ActionKind::Button && input->GetButtonDown(settings_.closeAction)) closeWanted_ = true;
  }
  // Several wishes in one frame, say Escape and a tap, still make a single close.
  if (closeWanted_) network_.CloseShown();
  closeWanted_ = false;
}

// Draws nothing itself: it notes the active scene for the report. The set holds a name once
// however many frames pass.
void HouseAds::Draw() {
  for (const auto& b : network_.State().banners)
    if (b.visible) bannerSeenIn_.insert(engine_.activeScene().name);
}

void HouseAds::Paint(Painter& painter) const {
  // One copy of the state serves the whole picture, so its parts agree with each other even if the
  // network's worker moves on meanwhile. What is drawn later lies on top: backdrop, picture,
  // words, close button.
  const HouseAdsState state = network_.State();
  const SpriteLibrary* lib = painter.library();
  const float s = Scale();
  const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  // Returns false when there is no sprite library, no name or no such sprite, and the caller then
  // fills the area with a plain colour.
  auto picture = [&](const std::string& sprite, const SDL_FRect& r) {
    const SpriteFrame* f = lib && !sprite.empty() ? lib->Find(sprite) : nullptr;
    if (f) painter.DrawFrame(*f, r, Color{1, 1, 1, 1});
    return f != nullptr;
  };
  // The index wraps around the list: with three entries, 4 picks entry 1. An index of -1 or an
  // empty list gives a blank creative.
  auto creative = [](const std::vector<HouseCreative>& list, int i) {
    return i >= 0 && !list.empty() ? list[static_cast<size_t>(i) % list.size()] : HouseCreative{};
  };

  for (const auto& b : state.banners) {
    if (!b.visible || state.interstitialShowing) continue;  // the interstitial covers the whole screen
    const HouseCreative c = creative(settings_.banners, b.creative);
    const SDL_FRect r = BannerRect();
    if (!picture(c.sprite, r)) painter.FillRect(r, Color{0.16f, 0.42f, 0.25f, 1});
    // The words start 58 units in and end 6 units before the right edge of the 320, leaving the
    // left part of the picture uncovered.
    if (!c.text.empty())
      painter.DrawText(kFont, static_cast<int>(std::lround(13 * s)), Tr(c.text), {r.x + 58 * s, r.y, r.w - 64 * s, r.h},
                       Painter::Align::Start, Painter::Align::Centre, Color{1, 1, 1, 1});
  }

  if (!state.interstitialShowing) return;
  painter.FillRect({0, 0, sw, sh}, Color{0.04f, 0.05f, 0.08f, 0.92f});
  const HouseCreative c = creative(settings_.interstitials, state.interstitialCreative);
  // The picture keeps its 5:3 shape, as large as the screen allows above its words.
  const float textH = 96 * s;
  // At 800x480 the width asks for 640x384, but only 480 - 96 - 40 = 344 of height is free, so the
  // picture becomes about 573x344.
  float pw = sw * 0.8f, ph = pw * 0.6f;
  if (ph > sh - textH - 40 * s) {
    // On a very low screen the words alone need more than the height; the picture then shrinks to
    // nothing instead of getting a negative size.
    ph = std::max(0.0f, sh - textH - 40 * s);
    pw = ph / 0.6f;
  }
  const SDL_FRect pic{(sw - pw) / 2, 20 * s, pw, ph};
  if (!picture(c.sprite, pic)) painter.FillRect(pic, Color{0.2f, 0.45f, 0.3f, 1});
  // In the 800x480 example the picture ends at 364, the title takes 372 to 408 and the text the
  // other 60 units down to 468.
  const SDL_FRect title{pic.x, pic.y + pic.h + 8 * s, pic.w, 36 * s};
  painter.DrawText(kFont, static_cast<int>(std::lround(26 * s)), Tr(c.title), title, Painter::Align::Centre, Painter::Align::Centre,
                   Color{1, 0.93f, 0.55f, 1});
  painter.DrawText("DejaVuSans", static_cast<int>(std::lround(16 * s)), Tr(c.text),
                   {pic.x, title.y + title.h, pic.w, textH - title.h}, Painter::Align::Centre, Painter::Align::Start,
                   Color{0.92f, 0.92f, 0.92f, 1});
  painter.DrawText("DejaVuSans", static_cast<int>(std::lround(12 * s)), TrC("ad", "Ad"), {8 * s, 8 * s, 40 * s, 20 * s},
                   Painter::Align::Start, Painter::Align::Start, Color{0.8f, 0.8f, 0.8f, 1});
  const SDL_FRect close = CloseRect();
  if (!picture("ad_close", close)) {
    painter.FillRect(close, Color{0.9f, 0.9f, 0.9f, 1});
    painter.DrawText(kFont, static_cast<int>(std::lround(24 * s)), "X", close, Painter::Align::Centre, Painter::Align::Centre,
                     Color{0.1f, 0.1f, 0.1f, 1});
  }
}

nlohmann::ordered_json HouseAds::Report() const {
  const HouseAdsState st = network_.State();
  bool loaded = false, visible = false, shown = false;
  // Several live banners are folded into one answer: a single loaded or visible one is enough.
  for (const auto& b : st.banners) {
    loaded = loaded || b.loaded;
    visible = visible || b.visible;
    shown = shown || b.visible;  // drawn so, loaded or not
  }
  const SDL_FRect r = BannerRect();  // where the screens must leave room for it
  nlohmann::ordered_json seen = nlohmann::ordered_json::array();
  for (const auto& name : bannerSeenIn_) seen.push_back(name);
  // "bannerCreated" speaks of banners alive now, since destroyed ones are not in the list.
  // "bannerRect" is null while no banner is visible.
  return {{"network", "house"},
          {"bannerCreated", !st.banners.empty()},
          {"bannerLoaded", loaded},
          {"bannerVisible", visible},
          {"bannerSeenIn", seen},
          {"interstitialLoaded", st.interstitialLoaded},
          {"interstitialShowing", st.interstitialShowing},
          {"interstitialsShown", st.interstitialsShown},
          {"interstitialsClosed", st.interstitialsClosed},
          {"loadsFailed", st.loadsFailed},
          {"bannerRect", shown ? nlohmann::ordered_json::array({r.x, r.y, r.w, r.h}) : nlohmann::ordered_json()}};
}

}  // namespace td::ads
