#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "game/state/GameData.h"

namespace td {

// A JSON document that does not describe a GameData record; the message names the field.
class GameDataJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One object whose keys are the field names in declared order. An absent array is null; an
// empty table entry is null.
nlohmann::ordered_json GameDataToJson(const GameData& data);

// Every field must be present with the right type and nothing else; 32-bit fields are range
// checked, and arrays may not be longer than the save file allows. Throws GameDataJsonError.
GameData GameDataFromJson(const nlohmann::json& json);
GameData GameDataFromJson(const nlohmann::ordered_json& json);

}  // namespace td
