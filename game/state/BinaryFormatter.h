#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/GameData.h"

namespace td {

// A save stream that cannot be taken as a GameData record. The message ends with
// " at byte N", N being offset().
class SaveFormatError : public std::runtime_error {
 public:
  SaveFormatError(const std::string& fault, size_t offset);
  size_t offset() const noexcept { return offset_; }

 private:
  size_t offset_;
};

// Writer and reader of the save-file stream (.NET Remoting Binary Format, one GameData
// object graph). The reader treats its input as untrusted and refuses it as a whole.
// SaveRecords.h holds the stream's vocabulary, SaveWriter.cpp the writer, SaveReader.cpp the reader.
struct BinaryFormatter {
  // Simple name of the module holding the record classes, written in the library record.
  static constexpr std::string_view kLibraryName = "thistledown_game";
  // Longest keyFound array or level table either side handles; a stream asking for more
  // is refused, and Serialize throws std::length_error rather than write one.
  static constexpr size_t kMaxArrayLength = 65536;

  static std::vector<uint8_t> Serialize(const GameData& data);
  // Takes any object order, record kinds and ids another writer may use, Serialize's among them.
  static GameData Deserialize(std::span<const uint8_t> bytes);
};

}  // namespace td
