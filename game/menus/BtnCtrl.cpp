/*
 * Sets up one level button from its object's name and children, then draws it as open or locked.
 * Start reads the number, collects the widgets in child order and hands over to BtnStatus, which
 * asks the saved record and the project whether the level can be played. An open button gets a
 * click action that leads to LoadScene; a locked one gets none.
 */
#include "game/menus/BtnCtrl.h"

#include <charconv>

#include "game/menus/Navigation.h"
#include "game/state/BestTimes.h"
#include "game/state/DataCtrl.h"

namespace td {

void BtnCtrl::Start() {
  const std::string& name = gameObject()->name;
  int n = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  // The whole name has to be the number: "12" passes, while "12a" stops at the a and is turned
  // away.
  if (name.empty() || ec != std::errc() || end != name.data() + name.size()) {
    Log::Warn("level button '" + gameObject()->Path() + "': its name is not a level number");
    return;
  }
  levelNumber = n;
  btn = GetComponent<Button>();
  btnImg = btn ? btn->GetComponent<Image>() : nullptr;
  const auto kids = transform()->children();
  if (!btn || !btnImg || kids.size() < 4 || !kids[0]->gameObject()->GetComponent<Text>()) {
    Log::Warn("level button '" + gameObject()->Path() + "' needs a Button, an Image, a label and three stars");
    return;
  }
  btnText = kids[0]->gameObject()->GetComponent<Text>();
  star1 = kids[1]->gameObject();
  star2 = kids[2]->gameObject();
  star3 = kids[3]->gameObject();
  bestTime = kids.size() > 4 ? kids[4]->gameObject()->GetComponent<Text>() : nullptr;
  BtnStatus();
}

void BtnCtrl::BtnStatus() {
  DataCtrl& store = *DataCtrl::instance;
  const bool unlocked = store.isUnlocked(levelNumber);
  const int stars = store.getStars(levelNumber);
  Engine& engine = *gameObject()->engine();
  const bool playable = engine.project().SceneIndex(sceneName) >= 0 && engine.AssetExists("scenes/" + sceneName + ".json");
  if (unlocked && playable) {
    if (stars >= 0 && stars <= 3) {
      const Ref<GameObject>* slots[] = {&star1, &star2, &star3};
      for (int i = 1; i <= 3; ++i) {
        GameObject* star = slots[i - 1]->Get();
        const bool earned = stars >= i;
        star->SetActive(earned || emptyStar);
        if (auto* img = star->GetComponent<Image>(); img && emptyStar) img->sprite = earned ? fullStar : emptyStar;
      }
    }
    if (bestTime) {
      const std::optional<int64_t> ms = BestTimes::Shared().Best(sceneName);
      bestTime->text = ms ? FormatRunTime(*ms) : "";
    }
    // Each call adds one more action, so BtnStatus should run once per button, as it does from
    // Start.
    btn->onClick.push_back(ButtonAction{".:BtnCtrl", "LoadScene", {}});
    // The focus starts on the highest level that can be played.
    for (GameObject* p = gameObject()->parentObject(); p; p = p->parentObject())
      if (auto* group = p->GetComponent<FocusGroup>()) {
        auto* other = group->Selected() ? group->Selected()->GetComponent<BtnCtrl>() : nullptr;
        // Works in whatever order the buttons start: with 1, 3, 2 the focus goes to 1, then 3, and
        // 2 leaves it there. A selected widget that is no level button keeps the focus.
        if (!group->Selected() || (other && other->levelNumber < levelNumber)) group->Select(btn.Get());
        break;
      }
  } else {
    btnImg->overrideSprite = lockedBtn;
    btnText->text = "";
    star1->SetActive(false);
    star2->SetActive(false);
    star3->SetActive(false);
    if (bestTime) bestTime->text = "";
  }
}

void BtnCtrl::LoadScene() {
  LoadingCtrl* loading = LoadingCtrl::instance.Get();
  if (loading) loading->ShowLoading();
  // The loading screen is already up by now, so a refused request has to take it down again.
  if (!RequestSceneLoad(*gameObject()->engine(), sceneName) && loading) loading->HideLoading();
}

}  // namespace td
