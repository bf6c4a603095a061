/*
 * Checks the conversion between a GameData record and its JSON form in both directions. Records
 * start from MakeFreshGameData or are filled by hand, become JSON, and are compared with exact
 * text or with the record read back. Documents to be refused come from the JSON of a fresh record
 * spoiled in one place, or are of the wrong kind altogether. Error messages are compared whole, so
 * rewording one in the converter means changing the table here too.
 */
#include "game/state/GameDataJson.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/state/BinaryFormatter.h"
#include "game/state/GameData.h"

namespace td {
namespace {

using nlohmann::ordered_json;

TEST(GameDataJson, FieldsInDeclaredOrderWithNullsForWhatIsAbsent) {
  GameData d = MakeFreshGameData();
  d.keyFound.reset();
  // Two entries keep the expected text short; entry 0 is then emptied, so the array shows both a
  // null and a full object.
  d.levelData->resize(2);
  (*d.levelData)[0].reset();
  d.score = -5;
  const ordered_json j = GameDataToJson(d);
  EXPECT_EQ(j.dump(), R"({"coinCount":0,"lives":3,"score":-5,"keyFound":null,)"
                      R"("levelData":[null,{"levelNumber":1,"isUnlocked":true,"starsAwarded":0}],)"
                      R"("isFirstBoot":true,"firstTimePlaying":0,"playSound":true,"playMusic":true})");
  d.levelData.reset();
  EXPECT_TRUE(GameDataToJson(d)["levelData"].is_null());
}

TEST(GameDataJson, RoundTripsThroughText) {
  GameData unusual;
  unusual.coinCount = std::numeric_limits<int32_t>::min();
  unusual.lives = std::numeric_limits<int32_t>::max();
  unusual.score = -5;
  unusual.keyFound = std::vector<bool>{true, false, true, true, false};
  // Empty entries on both sides of the filled one show that nulls hold their positions, and -1
  // that a negative level number survives.
  unusual.levelData = std::vector<std::optional<LevelData>>{std::nullopt, LevelData{-1, true, 3}, std::nullopt};
  unusual.isFirstBoot = false;
  unusual.firstTimePlaying = 7;
  // An absent array and an empty one are different records: they must come back as no value and as
  // a list of length zero, not as each other.
  GameData noArrays = unusual;
  noArrays.keyFound.reset();
  noArrays.levelData.reset();
  GameData emptyArrays = unusual;
  emptyArrays.keyFound.emplace();
  emptyArrays.levelData.emplace();

  const GameData fresh = MakeFreshGameData();
  const GameData* const cases[] = {&fresh, &unusual, &noArrays, &emptyArrays};  // no copies: GCC 12 warns on them
  for (const GameData* p : cases) {
    const GameData& d = *p;
    const std::string text = GameDataToJson(d).dump(2);
    SCOPED_TRACE(text);
    EXPECT_EQ(GameDataFromJson(ordered_json::parse(text)), d);
    EXPECT_EQ(GameDataFromJson(nlohmann::json::parse(text)), d);  // key order does not matter
  }
}

TEST(GameDataJson, BadDocumentsNameTheField) {
  const std::string fresh = GameDataToJson(MakeFreshGameData()).dump();
  // Replaces a top-level field, or appends it when the key is new, which is how 'gold' becomes an
  // unknown field. Parsing afresh on each call keeps the cases independent.
  auto with = [&](const std::string& key, const ordered_json& value) {
    ordered_json j = ordered_json::parse(fresh);
    j[key] = value;
    return j;
  };
  auto without = [&](const std::string& key) {
    ordered_json j = ordered_json::parse(fresh);
    j.erase(key);
    return j;
  };
  // These three faults sit inside levelData entries, where the helpers above, which change
  // top-level keys only, cannot reach.
  ordered_json badEntry = ordered_json::parse(fresh);
  badEntry["levelData"][2].erase("starsAwarded");
  ordered_json extraEntryField = ordered_json::parse(fresh);
  extraEntryField["levelData"][4]["stars"] = 1;
  ordered_json entryNumber = ordered_json::parse(fresh);
  entryNumber["levelData"][1] = 5;

  struct Case {
    const char* name;
    ordered_json json;
    std::string message;
  };
  // The range cases sit one step outside int32, at 2147483647 + 1 and -2147483648 - 1. The largest
  // uint64 would turn into -1 if read as a signed 64-bit number and so pass a range check, hence
  // its own case.
  const std::vector<Case> cases = {
      {"missing field", without("lives"), "field 'lives': missing"},
      {"string for an integer", with("score", "5"), "field 'score': expected a 32-bit integer, got string"},
      {"fraction for an integer", with("coinCount", 1.5),
       "field 'coinCount': expected a 32-bit integer, got a fractional number"},
      {"above int32", with("score", 2147483648LL), "field 'score': 2147483648 is out of the 32-bit integer range"},
      {"far above int32", with("score", std::numeric_limits<uint64_t>::max()),
       "field 'score': 18446744073709551615 is out of the 32-bit integer range"},
      {"below int32", with("firstTimePlaying", -2147483649LL),
       "field 'firstTimePlaying': -2147483649 is out of the 32-bit integer range"},
      {"number for a boolean", with("playMusic", 1), "field 'playMusic': expected true or false, got an integer"},
      {"object for an array", with("keyFound", ordered_json::object()), "field 'keyFound': expected a list or null, got object"},
      {"bad key entry", with("keyFound", ordered_json::parse("[true, 0]")),
       "field 'keyFound[1]': expected true or false, got an integer"},
      {"entry field missing", badEntry, "field 'levelData[2].starsAwarded': missing"},
      {"entry field unknown", extraEntryField, "field 'levelData[4].stars': unknown field"},
      {"entry of the wrong type", entryNumber, "field 'levelData[1]': expected an object, got an integer"},
      {"unknown field", with("gold", 3), "field 'gold': unknown field"},
      {"too many keys", with("keyFound", ordered_json(std::vector<bool>(BinaryFormatter::kMaxArrayLength + 1))),
       "field 'keyFound': 65537 entries, more than the save file holds (65536)"},
      {"not an object", ordered_json::array(), "expected one JSON object, got array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      GameDataFromJson(c.json);
      // Reached only when nothing was thrown. An exception of another type passes the catch below
      // and fails the test without trying the remaining cases.
      ADD_FAILURE() << "accepted";
    } catch (const GameDataJsonError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace td
