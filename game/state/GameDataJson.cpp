/*
 * Turns a game record into JSON and back. Writing fills an ordered object field by field, so the
 * keys come out in the order they are assigned. Reading uses one template for both JSON types: it
 * refuses unknown keys first, then passes each value through a typed helper that throws with the
 * field's path at the first fault. The record is built in a local and returned only at the end, so
 * a caller gets a whole record or an exception.
 */
#include "game/state/GameDataJson.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "game/state/BinaryFormatter.h"

namespace td {
namespace {

// FromJson picks these names by position (3 is keyFound, 8 is playMusic), so a changed order would
// read values into the wrong members.
constexpr std::array<std::string_view, 9> kGameDataFields = {
    "coinCount", "lives", "score", "keyFound", "levelData", "isFirstBoot", "firstTimePlaying", "playSound", "playMusic"};
constexpr std::array<std::string_view, 3> kLevelDataFields = {"levelNumber", "isUnlocked", "starsAwarded"};

[[noreturn]] void Fail(const std::string& field, const std::string& fault) {
  throw GameDataJsonError("field '" + field + "': " + fault);
}

template <typename Json>
std::string TypeName(const Json& j) {
  // Tested first because is_number() is true for floats too; 2.0 is therefore reported as
  // fractional, not as an integer.
  if (j.is_number_float()) return "a fractional number";
  if (j.is_number()) return "an integer";
  return std::string(j.type_name());
}

template <typename Json, size_t N>
void ExpectObject(const Json& j, const std::array<std::string_view, N>& fields, const std::string& where) {
  if (!j.is_object()) {
    // An empty path stands for the document itself, which has no field name to report.
    if (where.empty()) throw GameDataJsonError("expected one JSON object, got " + TypeName(j));
    Fail(where, "expected an object, got " + TypeName(j));
  }
  // Catches only surplus keys; a missing one is found by Field when its value is read.
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (std::string_view f : fields) known = known || it.key() == f;
    if (!known) Fail(where.empty() ? it.key() : where + "." + it.key(), "unknown field");
  }
}

template <typename Json>
const Json& Field(const Json& object, std::string_view key, const std::string& name) {
  // find() because operator[] on a const object may not be used with an absent key.
  const auto it = object.find(std::string(key));
  if (it == object.end()) Fail(name, "missing");
  return *it;
}

template <typename Json>
int32_t Int(const Json& j, const std::string& name) {
  // Unsigned values are compared before any signed conversion: 18446744073709551615 read as
  // int64_t would become -1 and pass the range test below.
  if (j.is_number_unsigned()) {
    if (j.template get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      Fail(name, std::to_string(j.template get<uint64_t>()) + " is out of the 32-bit integer range");
    return static_cast<int32_t>(j.template get<uint64_t>());
  }
  if (!j.is_number_integer()) Fail(name, "expected a 32-bit integer, got " + TypeName(j));
  const int64_t v = j.template get<int64_t>();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    Fail(name, std::to_string(v) + " is out of the 32-bit integer range");
  return static_cast<int32_t>(v);
}

template <typename Json>
bool Bool(const Json& j, const std::string& name) {
  if (!j.is_boolean()) Fail(name, "expected true or false, got " + TypeName(j));
  return j.template get<bool>();
}

template <typename Json>
const Json* Array(const Json& j, const std::string& name) {
  // Null means "no array" and leaves the optional unset, while an empty list gives a present array
  // of length zero.
  if (j.is_null()) return nullptr;
  if (!j.is_array()) Fail(name, "expected a list or null, got " + TypeName(j));
  // 65536 entries pass and 65537 are refused, so an accepted record does not make Serialize throw
  // for its length.
  if (j.size() > BinaryFormatter::kMaxArrayLength)
    Fail(name, std::to_string(j.size()) + " entries, more than the save file holds (" +
                   std::to_string(BinaryFormatter::kMaxArrayLength) + ")");
  return &j;
}

template <typename Json>
GameData FromJson(const Json& j) {
  ExpectObject(j, kGameDataFields, "");
  auto field = [&](size_t i) -> const Json& { return Field(j, kGameDataFields[i], std::string(kGameDataFields[i])); };
  GameData data;
  data.coinCount = Int(field(0), "coinCount");
  data.lives = Int(field(1), "lives");
  data.score = Int(field(2), "score");
  if (const Json* keys = Array(field(3), "keyFound")) {
    std::vector<bool> found;
    for (size_t i = 0; i < keys->size(); ++i) found.push_back(Bool((*keys)[i], "keyFound[" + std::to_string(i) + "]"));
    data.keyFound = std::move(found);
  }
  if (const Json* table = Array(field(4), "levelData")) {
    std::vector<std::optional<LevelData>> entries;
    for (size_t i = 0; i < table->size(); ++i) {
      const Json& e = (*table)[i];
      const std::string where = "levelData[" + std::to_string(i) + "]";
      if (e.is_null()) {
        // Adds a nullopt, so the entries after it keep their index.
        entries.emplace_back();
        continue;
      }
      ExpectObject(e, kLevelDataFields, where);
      // Builds the full path for a missing member, such as "levelData[3].isUnlocked".
      auto member = [&](size_t k) -> const Json& {
        return Field(e, kLevelDataFields[k], where + "." + std::string(kLevelDataFields[k]));
      };
      entries.push_back(LevelData{.levelNumber = Int(member(0), where + ".levelNumber"),
                                  .isUnlocked = Bool(member(1), where + ".isUnlocked"),
                                  .starsAwarded = Int(member(2), where + ".starsAwarded")});
    }
    data.levelData = std::move(entries);
  }
  data.isFirstBoot = Bool(field(5), "isFirstBoot");
  data.firstTimePlaying = Int(field(6), "firstTimePlaying");
  data.playSound = Bool(field(7), "playSound");
  data.playMusic = Bool(field(8), "playMusic");
  return data;
}

}  // namespace

nlohmann::ordered_json GameDataToJson(const GameData& data) {
  using nlohmann::ordered_json;
  ordered_json j = ordered_json::object();
  j["coinCount"] = data.coinCount;
  j["lives"] = data.lives;
  j["score"] = data.score;
  if (data.keyFound) {
    ordered_json keys = ordered_json::array();
    // Declared bool, not auto, so that the vector<bool> proxy becomes a plain value before it is
    // stored.
    for (bool k : *data.keyFound) keys.push_back(k);
    j["keyFound"] = std::move(keys);
  } else {
    // The key is written even without an array, since the reader refuses a record with a missing
    // field.
    j["keyFound"] = nullptr;
  }
  if (data.levelData) {
    ordered_json table = ordered_json::array();
    for (const auto& entry : *data.levelData) {
      if (!entry) {
        table.push_back(nullptr);
        continue;
      }
      ordered_json e = ordered_json::object();
      e["levelNumber"] = entry->levelNumber;
      e["isUnlocked"] = entry->isUnlocked;
      e["starsAwarded"] = entry->starsAwarded;
      table.push_back(std::move(e));
    }
    j["levelData"] = std::move(table);
  } else {
    j["levelData"] = nullptr;
  }
  j["isFirstBoot"] = data.isFirstBoot;
  j["firstTimePlaying"] = data.firstTimePlaying;
  j["playSound"] = data.playSound;
  j["playMusic"] = data.playMusic;
  return j;
}

// Both overloads follow the same rules, but with several unknown keys the one reported may differ:
// nlohmann::json iterates in sorted order, ordered_json in insertion order.
GameData GameDataFromJson(const nlohmann::json& json) { return FromJson(json); }
GameData GameDataFromJson(const nlohmann::ordered_json& json) { return FromJson(json); }

}  // namespace td
