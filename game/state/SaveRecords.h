#pragma once
// The save stream's vocabulary, shared by its writer and its reader: record kinds, type codes
// and the member names of the two record classes.

#include <array>
#include <cstdint>
#include <string_view>

namespace td::savestream {

// Record types of the stream.
enum : uint8_t {
  kSerializedStreamHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kBinaryObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
};

// Binary type codes of members and array elements.
enum : uint8_t {
  kTypePrimitive = 0,
  kTypeString = 1,
  kTypeObject = 2,
  kTypeSystemClass = 3,
  kTypeClass = 4,
  kTypeObjectArray = 5,
  kTypeStringArray = 6,
  kTypePrimitiveArray = 7,
};

// Primitive type codes.
enum : uint8_t {
  kBoolean = 1,
  kByte = 2,
  kChar = 3,
  kDecimal = 5,
  kDouble = 6,
  kInt16 = 7,
  kInt32 = 8,
  kInt64 = 9,
  kSByte = 10,
  kSingle = 11,
  kTimeSpan = 12,
  kDateTime = 13,
  kUInt16 = 14,
  kUInt32 = 15,
  kUInt64 = 16,
  kPrimitiveString = 18,
};

// Binary array kinds.
enum : uint8_t {
  kArraySingle = 0,
  kArraySingleOffset = 3,
  kArrayRectangularOffset = 5,
};

constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;

constexpr std::array<std::string_view, 9> kGameDataMembers = {
    "coinCount", "lives", "score", "keyFound", "levelData", "isFirstBoot", "firstTimePlaying", "playSound", "playMusic"};
constexpr std::array<std::string_view, 3> kLevelDataMembers = {"levelNumber", "isUnlocked", "starsAwarded"};

}  // namespace td::savestream
