#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/ui/Widgets.h"
#include "game/state/GameData.h"

namespace td {

// The save store: keeps the game record for the whole run, makes the save file from the seed
// when it is missing, reads it and writes it back. The first one created is shared and
// survives scene loads; later ones remove themselves.
class DataCtrl : public Behaviour {
  TD_COMPONENT(DataCtrl)
  static Ref<DataCtrl> instance;
  // Far larger than any real save; a bigger file is set aside unread.
  static constexpr uintmax_t kMaxSaveFileBytes = 16u << 20;

  std::shared_ptr<GameData> data;
  bool devMode = false;

  static void Describe(Fields<DataCtrl>& f) {
    f.field("devMode", &DataCtrl::devMode).method("RefreshData", &DataCtrl::RefreshData);
  }

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  // The last try for a save that failed: the record is still only in memory.
  void OnDestroy() override;
  // The system may end a game in the background without another word: save on the way out.
  void OnApplicationPause(bool paused) override;

  void RefreshData();
  void SaveData();
  void SaveData(const GameData& record);
  bool isUnlocked(int levelNumber) const;
  int getStars(int levelNumber) const;

  // Runs that only look at the game (the level checker, writing project files) leave the data
  // folder as it is: the record is read, kept in memory and never written. Empty: saves on.
  // `notice`, when given, is shown on screen once the store starts.
  static void SetSavesOff(std::string reason, std::string notice = {});
  static const std::string& SavesOff();
  // Why the latest save could not be written; empty once a save succeeds. It outlives the
  // store, so the program can tell how its last save went after everything unloaded.
  static const std::string& LastSaveFault();
  static void ClearSaveFault();

  const std::string& DataFilePath() const { return dataFilePath; }
  // A short line over everything, for a few seconds; the save store's own, so it lives on
  // through scene loads (the best times tell theirs here too).
  // message: an English msgid, shown in the player's language with its {places} filled.
  void ShowNotice(const std::string& message, TextArgs args = {});
  static std::string SeedFilePath();
  // The per-user data folder followed by "/game.dat".
  static std::string SaveFilePath();

 private:
  void CheckDB();
  void CopyDB();
  void KeepDamagedFile(const std::string& fault);
  void UseSeedInMemory();
  // The record with its level table grown to the project's numbered levels.
  std::shared_ptr<GameData> FittedToProject(GameData record) const;
  bool WriteSave(std::span<const uint8_t> bytes);
  void HideNotice();
  Ref<GameObject> notice;
  Ref<Text> noticeText;
  unsigned long long noticeTimer = 0;
  bool leaving = false;
  // The save file's bytes as this run last read or wrote them: a file that differs was
  // written by someone else since.
  std::vector<uint8_t> known;
  // The seed's bytes when it reads as a record, else the fresh record's.
  static std::vector<uint8_t> SeedBytes();

  std::string dataFilePath;
};

// Saves the shared record; bound to a button in a scene.
class BtnSaveCtrl : public Behaviour {
  TD_COMPONENT(BtnSaveCtrl)
  static void Describe(Fields<BtnSaveCtrl>& f) { f.method("SaveData", &BtnSaveCtrl::SaveData); }
  void SaveData();
};

// Re-reads the save file when its scene starts.
class RefreshData : public Behaviour {
  TD_COMPONENT(RefreshData)
  void Start() override;
};

// A game record in a scene or report, in the save tool's JSON form.
template <>
struct FieldTraits<std::shared_ptr<GameData>> {
  static std::string Name() { return "game record"; }
  static void Read(std::shared_ptr<GameData>& v, const Json& j, LoadContext&);
  static Json Write(const std::shared_ptr<GameData>& v);
};

}  // namespace td
