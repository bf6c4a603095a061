/*
 * Drives the settings screens: web page buttons and their sliding row, sound levels, window mode
 * and size, and the player's named options. The option classes keep no copy of a value: a press
 * changes the owning engine system, then Show reads the value back, so the labels follow what that
 * system holds. OptionsCtrl redraws on every Update, while OptionButton redraws only when the
 * options' change counter differs from the one it last drew.
 */
#include "game/menus/Settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UITween.h"

namespace td {

void SettingsCtrl::Open(const std::string& url) { platform::OpenURL(url); }
void SettingsCtrl::FacebookLike() { Open(facebookURL); }
void SettingsCtrl::TwitterFollow() { Open(twitterURL); }
void SettingsCtrl::GooglePlus() { Open(googlePlusURL); }
void SettingsCtrl::Rating() { Open(ratingURL); }

void SettingsToggle::Start() { expanded = false; }

void SettingsToggle::Toggle() {
  // A missing button is named by its field (the handle throws), before anything moves.
  RectTransform* fb = btnFB.operator->();
  RectTransform* t = btnT.operator->();
  RectTransform* g = btnG.operator->();
  RectTransform* r = btnR.operator->();
  UITween::AnchoredY(fb, expanded ? defaultPosY : moveFB, speed);
  UITween::AnchoredY(t, expanded ? defaultPosY : moveT, speed);
  UITween::AnchoredY(g, expanded ? defaultPosY : moveG, speed);
  UITween::AnchoredY(r, expanded ? defaultPosY : moveR, speed);
  // Flipped last, since the four slides above pick their targets from the old state. It changes as
  // the slides are requested, so Expanded() tells where the buttons are heading, not where they
  // are.
  expanded = !expanded;
}

namespace {
// A level one step on, kept on the steps' grid so ten presses up and ten down meet again.
float Stepped(float level, float step, int direction) {
  // Written as a negation so that a NaN step is caught along with zero and negative ones; the
  // level then stays as it is.
  if (!(step > 0)) return level;
  // With a step of 0.1, 0.64 going up rounds to 6 steps, becomes 7 and gives 0.7. From 1.0 it
  // would reach 1.1, which the clamp brings back to 1.
  const float steps = std::round(level / step) + static_cast<float>(direction);
  return std::clamp(steps * step, 0.0f, 1.0f);
}
std::string Percent(float level) { return std::to_string(static_cast<int>(std::lround(level * 100))) + "%"; }
}  // namespace

void OptionsCtrl::StepMusic(int direction) {
  if (auto* audio = gameObject()->engine()->GetSystem<AudioSystem>())
    audio->SetMusicVolume(Stepped(audio->musicVolume(), step, direction));
  Show();
}

void OptionsCtrl::StepEffects(int direction) {
  if (auto* audio = gameObject()->engine()->GetSystem<AudioSystem>())
    audio->SetEffectsVolume(Stepped(audio->effectsVolume(), step, direction));
  Show();
}

void OptionsCtrl::ToggleFullscreen() {
  if (auto* render = gameObject()->engine()->GetSystem<RenderSystem>(); render && render->window()) render->ToggleFullscreen();
  Show();
}

// Both sides must fit: an area of 1500x700 leaves only 960x540, as 1280x720 is too high. The order
// of kWindowSizes is kept, which SizeAfter relies on.
std::vector<std::pair<int, int>> OptionsCtrl::SizesThatFit(std::pair<int, int> area) {
  std::vector<std::pair<int, int>> out;
  for (const auto& s : kWindowSizes)
    if (s.first <= area.first && s.second <= area.second) out.push_back(s);
  return out;
}

std::pair<int, int> OptionsCtrl::SizeAfter(const std::vector<std::pair<int, int>>& sizes, std::pair<int, int> current) {
  if (sizes.empty()) return current;
  // A size of the player's own (the window dragged) goes on to the next larger of the list.
  const long long area = static_cast<long long>(current.first) * current.second;
  // Sizes are compared by pixel count: 1000x600 has 600000, so 960x540 (518400) is passed over and
  // 1280x720 (921600) is taken.
  for (const auto& s : sizes)
    if (static_cast<long long>(s.first) * s.second > area) return s;
  return sizes.front();
}

void OptionsCtrl::NextWindowSize() {
  if (auto* render = gameObject()->engine()->GetSystem<RenderSystem>(); render && render->window()) {
    const auto next = SizeAfter(SizesThatFit(render->DisplayUsableSize()), render->windowedSize());
    // When no listed size fits, or the only one that does is already set, the result equals the
    // present size and the window is left alone.
    if (next != render->windowedSize()) render->SetWindowedSize(next.first, next.second);
  }
  Show();
}

void OptionsCtrl::Show() {
  Engine& engine = *gameObject()->engine();
  const auto* audio = engine.GetSystem<AudioSystem>();
  // Without a sound system both levels read as 1, shown as 100%.
  const float music = audio ? audio->musicVolume() : 1, effects = audio ? audio->effectsVolume() : 1;
  if (Slider* bar = musicBar.Get()) bar->SetValue(music);
  if (Slider* bar = effectsBar.Get()) bar->SetValue(effects);
  if (Text* t = musicValue.Get()) t->text = Percent(music);
  if (Text* t = effectsValue.Get()) t->text = Percent(effects);
  const auto* render = engine.GetSystem<RenderSystem>();
  const bool full = render && render->window() && render->IsFullscreen();
  if (Text* t = fullscreenLabel.Get()) t->text = full ? N_("Full screen: On") : N_("Full screen: Off");
  if (Text* t = windowSizeLabel.Get()) {
    // The window's own size (in full screen, the one it goes back to); without one, the picture's.
    const auto size = render && render->window() ? render->windowedSize()
                      : render                   ? std::make_pair(render->outputWidth(), render->outputHeight())
                                                 : std::make_pair(0, 0);
    t->SetText(N_("Window: {size}"), {{"size", std::to_string(size.first) + "x" + std::to_string(size.second)}});
  }
}

void OptionButton::Start() { Show(); }

void OptionButton::Update() {
  if (gameObject()->engine()->options().changes() != shownAt_) Show();
}

std::string OptionButton::Shown() const {
  const OptionKind* kind = PlayerOptions::Find(option);
  if (!kind) return {};
  const std::string& value = gameObject()->engine()->options().Get(option);
  // A value that is not in the list gives the list's length as its position, which normally lies
  // past the names too and so falls through to the capitalised value. The same happens when there
  // are fewer names than values.
  const auto at = static_cast<size_t>(std::find(kind->values.begin(), kind->values.end(), value) - kind->values.begin());
  if (at < names.size()) return names[at];
  std::string shown = value;
  // The cast to unsigned char is needed because toupper is undefined for negative char values,
  // such as bytes of non-ASCII text.
  if (!shown.empty()) shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
  return shown;
}

void OptionButton::StepBy(int direction) {
  if (!PlayerOptions::Find(option)) return;
  gameObject()->engine()->options().Step(option, direction);
  Show();
}

void OptionButton::Show() {
  // Noted even when there is no label, so Update does not call Show again until the counter moves.
  shownAt_ = gameObject()->engine()->options().changes();
  // Caption and value are msgids, shown in the player's language (a language's own name is
  // the same in each).
  if (Text* t = label.Get()) {
    if (caption.empty())
      t->SetText(Shown());
    else
      t->SetText(N_("{option}: {value}"), {{"option", caption}, {"value", Shown()}});
  }
}

}  // namespace td

