#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "game/state/GameData.h"

namespace td {

// The save store: keeps the game record for the whole run, makes the save file from the seed
// when it is missing, reads it and writes it back. The first one created is shared and
// survives scene loads; later ones remove themselves.
class DataCtrl : public Behaviour {
  TD_COMPONENT(DataCtrl)
  static Ref<DataCtrl> instance;

  std::shared_ptr<GameData> data;
  bool devMode = false;

  static void Describe(Fields<DataCtrl>& f) {
    f.field("devMode", &DataCtrl::devMode).method("RefreshData", &DataCtrl::RefreshData);
  }

  void Awake() override;
  void OnEnable() override;
  // The system may end a game in the background without another word: save on the way out.
  void OnApplicationPause(bool paused) override;

  void RefreshData();
  void SaveData();
  void SaveData(const GameData& record);
  bool isUnlocked(int levelNumber) const;
  int getStars(int levelNumber) const;

  const std::string& DataFilePath() const { return dataFilePath; }
  static std::string SeedFilePath();
  // The per-user data folder followed by "/game.dat".
  static std::string SaveFilePath();

 private:
  void CheckDB();
  void CopyDB();
  void KeepDamagedFile(const std::string& fault);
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
