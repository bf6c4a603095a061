#include "game/state/DataCtrl.h"

#include <stdexcept>

#include "engine/platform/Platform.h"
#include "game/state/BinaryFormatter.h"
#include "game/state/GameDataJson.h"

namespace td {

Ref<DataCtrl> DataCtrl::instance;

std::string DataCtrl::SeedFilePath() { return platform::AssetPath("data/game.dat"); }

std::string DataCtrl::SaveFilePath() {
  std::string dir = platform::DataDir();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + "/game.dat";
}

void DataCtrl::Awake() {
  if (!instance) {
    instance = this;
    gameObject()->engine()->DontDestroyOnLoad(gameObject());
  } else {
    gameObject()->engine()->Destroy(gameObject());
  }
  dataFilePath = SaveFilePath();
  Log::Write(dataFilePath);
}

void DataCtrl::OnEnable() { CheckDB(); }

void DataCtrl::CheckDB() {
  if (!platform::FileExists(dataFilePath)) {
    CopyDB();
    return;
  }
  if (platform::Device() == platform::DeviceType::Desktop) {
    // Keeps the shipped seed in step with the player's save on desktop. The copy is atomic, so
    // the seed is never missing or half-written, and a read-only assets folder (an installed
    // game) only costs the copy, not the refresh.
    try {
      platform::CopyFile(dataFilePath, SeedFilePath());
    } catch (const platform::FileError& e) {
      Log::Warn(std::string("seed data file not updated: ") + e.what());
    }
  }
  if (devMode && platform::Device() == platform::DeviceType::Handheld) {
    platform::DeleteFile(dataFilePath);
    CopyDB();
  }
  RefreshData();
}

void DataCtrl::CopyDB() {
  const std::string seed = SeedFilePath();
  std::vector<uint8_t> bytes;
  try {
    bytes = platform::ReadFile(seed);
    BinaryFormatter::Deserialize(bytes);  // a damaged seed must not become the save
  } catch (const std::exception& e) {
    Log::Error("seed data file unusable (" + std::string(e.what()) + "); starting from a fresh record");
    bytes = BinaryFormatter::Serialize(MakeFreshGameData());
  }
  platform::WriteFileAtomic(dataFilePath, bytes);
  RefreshData();
}

void DataCtrl::KeepDamagedFile(const std::string& fault) {
  std::string kept = dataFilePath + ".damaged";
  for (int n = 2; platform::FileExists(kept); ++n) kept = dataFilePath + ".damaged-" + std::to_string(n);
  if (!platform::RenameFile(dataFilePath, kept)) kept.clear();
  Log::Error("save file " + dataFilePath + " is damaged (" + fault + ")" +
             (kept.empty() ? "" : "; kept it as " + kept) + "; making a new one from the seed");
}

void DataCtrl::RefreshData() {
  if (!platform::FileExists(dataFilePath)) return;
  const std::vector<uint8_t> bytes = platform::ReadFile(dataFilePath);
  GameData record;
  try {
    record = BinaryFormatter::Deserialize(bytes);
  } catch (const SaveFormatError& e) {
    // With a record in memory the refresh fails and keeps it; on the very first refresh there
    // is nothing to keep, so the damaged file is set aside and the game starts from the seed.
    if (data) throw std::runtime_error(dataFilePath + ": " + e.what());
    KeepDamagedFile(e.what());
    CopyDB();
    return;
  }
  data = std::make_shared<GameData>(std::move(record));
  Log::Write("Data Refreshed");
}

void DataCtrl::OnApplicationPause(bool paused) {
  if (paused && data && instance == this) SaveData();
}

void DataCtrl::SaveData() {
  if (!data) throw std::runtime_error("no game record to save");
  SaveData(*data);
}

void DataCtrl::SaveData(const GameData& record) {
  // Written beside the old file and renamed over it: a crash never loses the old save.
  platform::WriteFileAtomic(dataFilePath, BinaryFormatter::Serialize(record));
  Log::Write("Data Saved");
}

namespace {
const LevelData& Entry(const std::shared_ptr<GameData>& data, int index) {
  if (!data || !data->levelData) throw std::runtime_error("the game record has no level table");
  const auto& table = *data->levelData;
  if (index < 0 || static_cast<size_t>(index) >= table.size())
    throw std::out_of_range("no level table entry " + std::to_string(index));
  if (!table[static_cast<size_t>(index)]) throw std::runtime_error("level table entry " + std::to_string(index) + " is empty");
  return *table[static_cast<size_t>(index)];
}
}  // namespace

bool DataCtrl::isUnlocked(int levelNumber) const { return Entry(data, levelNumber).isUnlocked; }
int DataCtrl::getStars(int levelNumber) const { return Entry(data, levelNumber - 1).starsAwarded; }

void BtnSaveCtrl::SaveData() { DataCtrl::instance->SaveData(); }

void RefreshData::Start() { DataCtrl::instance->RefreshData(); }

void FieldTraits<std::shared_ptr<GameData>>::Read(std::shared_ptr<GameData>& v, const Json& j, LoadContext&) {
  if (j.is_null()) {  // no record set in the scene: an empty one, as a new component has
    v = std::make_shared<GameData>();
    return;
  }
  try {
    v = std::make_shared<GameData>(GameDataFromJson(j));
  } catch (const std::exception& e) {
    throw FieldError(e.what());
  }
}

Json FieldTraits<std::shared_ptr<GameData>>::Write(const std::shared_ptr<GameData>& v) {
  return v ? Json::parse(GameDataToJson(*v).dump()) : Json();
}

}  // namespace td
