// Any input is either refused with SaveFormatError or read into a record that writes and reads
// back to the same record and the same bytes; the quick reader of our own layout and the
// general reader always agree.

#include <cstddef>
#include <cstdint>
#include <span>

#include "game/state/BinaryFormatter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  td::GameData record;
  bool refused = false;
  try {
    record = td::BinaryFormatter::Deserialize(std::span(data, size));
  } catch (const td::SaveFormatError&) {
    refused = true;
  }
  try {
    const td::GameData general = td::BinaryFormatter::DeserializeAnyLayout(std::span(data, size));
    if (refused || !(general == record)) __builtin_trap();
  } catch (const td::SaveFormatError&) {
    if (!refused) __builtin_trap();
  }
  if (refused) return 0;
  const auto bytes = td::BinaryFormatter::Serialize(record);
  const td::GameData again = td::BinaryFormatter::Deserialize(bytes);
  if (!(again == record)) __builtin_trap();
  if (td::BinaryFormatter::Serialize(again) != bytes) __builtin_trap();
  return 0;
}
