#include "game/state/DataCtrl.h"

#include <filesystem>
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

namespace {
bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}
}  // namespace

void DataCtrl::CheckDB() {
  // Interrupted saves of earlier runs; a running game's own temporary files stay.
  platform::RemoveStaleTemporaries(dataFilePath);
  const bool desktopDev = devMode && platform::Device() == platform::DeviceType::Desktop;
  if (desktopDev) platform::RemoveStaleTemporaries(SeedFilePath());

  if (IsDirectory(dataFilePath)) {
    // Something else holds the save's name: set it aside like a damaged save. If it cannot
    // be moved, play goes on from the seed in memory and saves report their failure.
    KeepDamagedFile("is a directory");
    if (IsDirectory(dataFilePath)) {
      data = std::make_shared<GameData>(BinaryFormatter::Deserialize(SeedBytes()));
      return;
    }
  }
  if (!platform::FileExists(dataFilePath)) {
    CopyDB();
    return;
  }
  if (desktopDev) {
    // Development only: keeps the seed in step with the developer's save. Only a save that
    // reads as a valid record replaces it, so a damaged save never spreads to the seed.
    try {
      const std::vector<uint8_t> bytes = platform::ReadFile(dataFilePath);
      BinaryFormatter::Deserialize(bytes);
      platform::WriteFileAtomic(SeedFilePath(), bytes);
    } catch (const SaveFormatError&) {
      // the refresh below sets the damaged save aside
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

std::vector<uint8_t> DataCtrl::SeedBytes() {
  const std::string seed = SeedFilePath();
  try {
    std::vector<uint8_t> bytes = platform::ReadFile(seed);
    BinaryFormatter::Deserialize(bytes);  // a damaged seed must not become the save
    return bytes;
  } catch (const std::exception& e) {
    Log::Error("seed data file unusable (" + std::string(e.what()) + "); starting from a fresh record");
    return BinaryFormatter::Serialize(MakeFreshGameData());
  }
}

void DataCtrl::CopyDB() {
  platform::WriteFileAtomic(dataFilePath, SeedBytes());
  RefreshData();
}

void DataCtrl::KeepDamagedFile(const std::string& fault) {
  std::string kept = dataFilePath + ".damaged";
  for (int n = 2; std::filesystem::exists(kept) || std::filesystem::is_symlink(kept); ++n)
    kept = dataFilePath + ".damaged-" + std::to_string(n);
  if (!platform::RenameFile(dataFilePath, kept)) kept.clear();
  Log::Error("save file " + dataFilePath + " is damaged (" + fault + ")" + (kept.empty() ? "" : "; kept it as " + kept) +
             (data ? "; going on with the record in memory" : "; making a new one from the seed"));
}

void DataCtrl::RefreshData() {
  if (!platform::FileExists(dataFilePath)) return;
  GameData record;
  try {
    record = BinaryFormatter::Deserialize(platform::ReadFile(dataFilePath));
  } catch (const SaveFormatError& e) {
    // The damaged file is set aside. With a record in memory play goes on with it (the next
    // save writes it); on the very first refresh there is none, so the game starts from the seed.
    KeepDamagedFile(e.what());
    if (!data) CopyDB();
    return;
  } catch (const platform::FileError& e) {
    Log::Error(std::string("save file not read: ") + e.what() + (data ? "; going on with the record in memory" : ""));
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
  // Written beside the old file and renamed over it: a crash never loses the old save. A save
  // that cannot be written is reported and play goes on with the record in memory.
  try {
    platform::WriteFileAtomic(dataFilePath, BinaryFormatter::Serialize(record));
  } catch (const platform::FileError& e) {
    Log::Error(std::string("game not saved: ") + e.what());
    return;
  }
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
