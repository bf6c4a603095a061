#include "game/state/DataCtrl.h"

#include <filesystem>
#include <stdexcept>

#include "engine/platform/Platform.h"
#include "game/state/BinaryFormatter.h"
#include "game/state/GameDataJson.h"

namespace td {

Ref<DataCtrl> DataCtrl::instance;

namespace {
struct RunState {
  std::string savesOff, savesOffNotice, saveFault;
};
RunState& Run() {
  static RunState s;
  return s;
}
constexpr float kNoticeSeconds = 6;
}  // namespace

void DataCtrl::SetSavesOff(std::string reason, std::string notice) {
  Run().savesOff = std::move(reason);
  Run().savesOffNotice = std::move(notice);
}
const std::string& DataCtrl::SavesOff() { return Run().savesOff; }
const std::string& DataCtrl::LastSaveFault() { return Run().saveFault; }
void DataCtrl::ClearSaveFault() { Run().saveFault.clear(); }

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

void DataCtrl::Start() {
  if (instance == this && !SavesOff().empty() && !Run().savesOffNotice.empty()) ShowNotice(Run().savesOffNotice);
}

void DataCtrl::OnDestroy() {
  leaving = true;  // nothing is shown any more
  if (instance == this && data && !LastSaveFault().empty()) SaveData();
}

namespace {
bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}
}  // namespace

void DataCtrl::CheckDB() {
  if (!SavesOff().empty()) {  // nothing in the folder changes: no clean-up, no copy, no setting aside
    RefreshData();
    if (!data) UseSeedInMemory();
    return;
  }
  // Interrupted saves of earlier runs; a running game's own temporary files stay.
  platform::RemoveStaleTemporaries(dataFilePath);
  const bool desktopDev = devMode && platform::Device() == platform::DeviceType::Desktop;
  if (desktopDev) platform::RemoveStaleTemporaries(SeedFilePath());

  if (IsDirectory(dataFilePath)) {
    // Something else holds the save's name: set it aside like a damaged save. If it cannot
    // be moved, play goes on from the seed in memory and saves report their failure.
    KeepDamagedFile("is a directory");
    if (IsDirectory(dataFilePath)) {
      UseSeedInMemory();
      return;
    }
  }
  if (!platform::PathTaken(dataFilePath)) {
    CopyDB();
    return;
  }
  if (desktopDev) {
    // Development only: keeps the seed in step with the developer's save. Only a save that
    // reads as a valid record replaces it, so a damaged save never spreads to the seed.
    try {
      const std::vector<uint8_t> bytes = platform::ReadRegularFile(dataFilePath, kMaxSaveFileBytes);
      if (RecordFault(BinaryFormatter::Deserialize(bytes)).empty()) platform::WriteFileAtomic(SeedFilePath(), bytes);
    } catch (const SaveFormatError&) {
      // the refresh below sets the damaged save aside
    } catch (const platform::FileError& e) {
      Log::Warn(std::string("seed data file not updated: ") + e.what());  // an unreadable save: set aside below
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
    // a damaged seed must not become the save
    if (const std::string fault = RecordFault(BinaryFormatter::Deserialize(bytes)); !fault.empty())
      throw std::runtime_error(fault);
    return bytes;
  } catch (const std::exception& e) {
    Log::Error("seed data file unusable (" + std::string(e.what()) + "); starting from a fresh record");
    return BinaryFormatter::Serialize(MakeFreshGameData());
  }
}

std::shared_ptr<GameData> DataCtrl::FittedToProject(GameData record) const {
  FitLevelTable(record, LastNumberedLevel(gameObject()->engine()->project().scenes));
  return std::make_shared<GameData>(std::move(record));
}

void DataCtrl::UseSeedInMemory() { data = FittedToProject(BinaryFormatter::Deserialize(SeedBytes())); }

void DataCtrl::CopyDB() {
  const std::vector<uint8_t> seed = SeedBytes();
  // In memory first: play goes on from the seed even when it cannot be written.
  data = FittedToProject(BinaryFormatter::Deserialize(seed));
  if (WriteSave(seed)) RefreshData();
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
  if (!platform::PathTaken(dataFilePath)) return;
  GameData record;
  std::string fault;
  std::vector<uint8_t> bytes;
  try {
    bytes = platform::ReadRegularFile(dataFilePath, kMaxSaveFileBytes);
    record = BinaryFormatter::Deserialize(bytes);
    fault = RecordFault(record);
  } catch (const SaveFormatError& e) {
    fault = e.what();
  } catch (const platform::FileError& e) {
    fault = e.what();  // unreadable (a FIFO, too large, an I/O error) is as good as damaged
  }
  if (!fault.empty()) {
    if (!SavesOff().empty()) {
      Log::Warn("save file " + dataFilePath + " not used (" + fault + ")");
      return;
    }
    // The file is set aside. With a record in memory play goes on with it (the next save
    // writes it); on the very first refresh there is none, so the game starts from the seed.
    KeepDamagedFile(fault);
    if (!data) CopyDB();
    return;
  }
  // `known` stays the file's bytes: a table grown here is no change made by someone else.
  data = FittedToProject(std::move(record));
  known = std::move(bytes);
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
  if (!SavesOff().empty()) {
    // A copy that does not save says so again whenever it would have saved.
    if (!Run().savesOffNotice.empty()) ShowNotice(Run().savesOffNotice);
    return;
  }
  GameData out = record;
  // Someone else wrote the file since this run read it (a copy of the game where folders take
  // no locks, the save tool): what was won there is kept, level by level.
  try {
    const std::vector<uint8_t> onDisk = platform::ReadRegularFile(dataFilePath, kMaxSaveFileBytes);
    if (!known.empty() && onDisk != known) {
      const GameData theirs = BinaryFormatter::Deserialize(onDisk);
      if (RecordFault(theirs).empty() && KeepBetterProgress(out, theirs)) {
        if (data) KeepBetterProgress(*data, theirs);
        Log::Warn("save file " + dataFilePath + " changed since it was read; kept the better stars and unlocks of each level");
      }
    }
  } catch (const std::exception&) {
    // missing, unreadable or damaged: nothing in it to keep
  }
  if (WriteSave(BinaryFormatter::Serialize(out))) Log::Write("Data Saved");
}

bool DataCtrl::WriteSave(std::span<const uint8_t> bytes) {
  // Written beside the old file and renamed over it: a crash never loses the old save. A save
  // that cannot be written is reported and play goes on with the record in memory.
  // The player is told, and every later save (and the one on quitting) tries again.
  try {
    platform::WriteFileAtomic(dataFilePath, bytes);
    known.assign(bytes.begin(), bytes.end());
  } catch (const platform::FileError& e) {
    Log::Error(std::string("game not saved: ") + e.what());
    Run().saveFault = e.what();
    ShowNotice("The game could not be saved: {reason}. It will try again.", {{"reason", e.reason()}});
    return false;
  }
  if (!Run().saveFault.empty()) {
    Run().saveFault.clear();
    HideNotice();
  }
  return true;
}

void DataCtrl::ShowNotice(const std::string& message, TextArgs args) {
  if (leaving) return;
  if (!notice) {
    Engine& engine = *gameObject()->engine();
    notice = engine.CreateObject("SaveNotice", transform());
    notice->AddComponent<Canvas>()->sortingOrder = 1000;  // over every panel
    auto* area = notice->AddComponent<RectTransform>();
    area->anchorMin = {0, 0};
    area->anchorMax = {1, 1};
    area->sizeDelta = {0, 0};
    GameObject* line = engine.CreateObject("Message", notice->transform());
    auto* rect = line->AddComponent<RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 0};
    rect->pivot = {0.5f, 0};
    rect->anchoredPosition = {0, 8};
    rect->sizeDelta = {-32, 28};
    noticeText = line->AddComponent<Text>();
    noticeText->fontSize = 16;
    noticeText->alignment = TextAnchor::MiddleCenter;
    noticeText->color = Color{1, 1, 1, 1};
    noticeText->outlineWidth = 2;
  }
  noticeText->SetText(message, std::move(args));
  notice->SetActive(true);
  CancelInvoke(noticeTimer);
  noticeTimer = Invoke(&DataCtrl::HideNotice, kNoticeSeconds);
}

void DataCtrl::HideNotice() {
  if (leaving) return;
  CancelInvoke(noticeTimer);
  noticeTimer = 0;
  if (notice) notice->SetActive(false);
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
