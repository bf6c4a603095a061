// Any input is either refused with SaveFormatError or read into a record that writes and reads
// back to the same record and the same bytes.

#include <cstddef>
#include <cstdint>
#include <span>

#include "game/state/BinaryFormatter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  td::GameData record;
  try {
    record = td::BinaryFormatter::Deserialize(std::span(data, size));
  } catch (const td::SaveFormatError&) {
    return 0;
  }
  const auto bytes = td::BinaryFormatter::Serialize(record);
  const td::GameData again = td::BinaryFormatter::Deserialize(bytes);
  if (!(again == record)) __builtin_trap();
  if (td::BinaryFormatter::Serialize(again) != bytes) __builtin_trap();
  return 0;
}
