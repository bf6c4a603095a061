/*
 * Builds save streams from small functions that each return the bytes of one record, to be joined
 * with add or Cat. Bytes writes the primitives, the record functions put type codes and ids in
 * front, and FreshParts keeps a complete fresh record in named pieces. Ids, lengths and library
 * numbers are not checked against each other, which is how tests make broken streams. By default
 * the root has id 1, the library 2, the key array 3, the level table 4 and the entries 5 to 18.
 */
#pragma once

// Save streams put together record by record, straight from the record layout, so tests can
// state the expected bytes without the writer and build damaged or foreign streams.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace td::test {

class Bytes {
 public:
  Bytes() = default;
  Bytes(std::initializer_list<uint8_t> b) : v_(b) {}

  // Takes an int so that record codes and booleans pass directly; only the low eight bits are
  // kept.
  Bytes& u8(int b) {
    v_.push_back(static_cast<uint8_t>(b));
    return *this;
  }
  Bytes& i32(int32_t x) {
    // The unsigned copy is shifted out lowest byte first: -5 is 0xFFFFFFFB and is stored as FB FF
    // FF FF.
    const auto u = static_cast<uint32_t>(x);
    for (int i = 0; i < 4; ++i) v_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  // Length-prefixed string: 7-bit variable-length byte count, then the bytes.
  Bytes& str(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    // The top bit says another length byte follows: 200 is written as C8 01. The do loop makes an
    // empty string write a single 0.
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      v_.push_back(b);
    } while (n);
    v_.insert(v_.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& add(const Bytes& other) {
    v_.insert(v_.end(), other.v_.begin(), other.v_.end());
    return *this;
  }
  size_t size() const { return v_.size(); }
  const std::vector<uint8_t>& vec() const { return v_; }
  uint8_t& operator[](size_t i) { return v_[i]; }

 private:
  std::vector<uint8_t> v_;
};

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.add(p);
  return out;
}

// These 17 bytes hold type 0, the root id, the header id -1 and version 1.0 as two integers, so
// the major version sits at offset 9.
inline Bytes Header(int32_t rootId = 1) { return Bytes{}.u8(0).i32(rootId).i32(-1).i32(1).i32(0); }
inline Bytes Library(int32_t id = 2, std::string_view name = "thistledown_game") { return Bytes{}.u8(12).i32(id).str(name); }
inline Bytes End() { return Bytes{0x0B}; }
inline Bytes Ref(int32_t id) { return Bytes{}.u8(9).i32(id); }
inline Bytes Null() { return Bytes{0x0A}; }
// The count is one byte, so a run above 255 would be cut short here and needs NullMultiple.
inline Bytes Null256(int n) { return Bytes{}.u8(13).u8(n); }
inline Bytes NullMultiple(int32_t n) { return Bytes{}.u8(14).i32(n); }

inline const std::vector<std::string_view> kGameDataNames = {
    "coinCount", "lives", "score", "keyFound", "levelData", "isFirstBoot", "firstTimePlaying", "playSound", "playMusic"};

// ClassWithMembersAndTypes "GameData": names, binary types and additional information.
inline Bytes GameDataClass(int32_t id = 1, std::string_view className = "GameData", int32_t libraryId = 2) {
  Bytes b;
  b.u8(5).i32(id).str(className).i32(9);
  for (auto n : kGameDataNames) b.str(n);
  // One code per member in name order: 0 for a primitive, 7 for an array of primitives, 4 for a
  // class.
  b.u8(0).u8(0).u8(0).u8(7).u8(4).u8(0).u8(0).u8(0).u8(0);
  // Details for those codes: 8 is a 32-bit integer, 1 a boolean, and the class member gives a name
  // and library id. Refusal tests count back from the record's end into this line.
  b.u8(8).u8(8).u8(8).u8(1).str("LevelData[]").i32(libraryId).u8(1).u8(8).u8(1).u8(1);
  b.i32(libraryId);
  return b;
}

struct RootValues {
  int32_t coinCount = 0, lives = 3, score = 0;
  Bytes keyFound = Ref(3);  // the member value record: a reference or a null
  Bytes levelData = Ref(4);
  bool isFirstBoot = true;
  int32_t firstTimePlaying = 0;
  bool playSound = true, playMusic = true;
};

// With plain references this is 29 bytes: score at 8, keyFound at 12, levelData at 17, isFirstBoot
// at 22. The order must match kGameDataNames.
inline Bytes GameDataValues(const RootValues& v) {
  Bytes b;
  b.i32(v.coinCount).i32(v.lives).i32(v.score).add(v.keyFound).add(v.levelData);
  b.u8(v.isFirstBoot).i32(v.firstTimePlaying).u8(v.playSound).u8(v.playMusic);
  return b;
}

// Ten bytes precede the elements. They are passed as bytes, not bool, so a test can store a 7.
inline Bytes BoolArray(int32_t id, std::initializer_list<uint8_t> values) {
  Bytes b;
  b.u8(15).i32(id).i32(static_cast<int32_t>(values.size())).u8(1);
  for (uint8_t x : values) b.u8(x);
  return b;
}

// BinaryArray, single-dimensional, of class "LevelData"; the elements follow.
inline Bytes TableHeader(int32_t id, int32_t length, int32_t libraryId = 2) {
  return Bytes{}.u8(7).i32(id).u8(0).i32(1).i32(length).u8(4).str("LevelData").i32(libraryId);
}

inline Bytes LevelValues(int32_t levelNumber, bool unlocked, int32_t stars) {
  return Bytes{}.i32(levelNumber).u8(unlocked).i32(stars);
}

// The record takes 65 bytes, or 74 with its nine value bytes, a figure the offset checks use.
inline Bytes LevelClass(int32_t id, int32_t libraryId = 2) {
  return Bytes{}
      .u8(5)
      .i32(id)
      .str("LevelData")
      .i32(3)
      .str("levelNumber")
      .str("isUnlocked")
      .str("starsAwarded")
      .u8(0)
      .u8(0)
      .u8(0)
      .u8(8)
      .u8(1)
      .u8(8)
      .i32(libraryId);
}

// Carries no names or types: the layout comes from the class record whose id is metadataId.
inline Bytes LevelWithId(int32_t id, int32_t metadataId) { return Bytes{}.u8(1).i32(id).i32(metadataId); }

// The fresh record laid out part by part, so a test can change one part and know the offset
// of everything after it.
struct FreshParts {
  Bytes header = Header();
  Bytes library = Library();
  Bytes rootClass = GameDataClass();
  Bytes rootValues = GameDataValues(RootValues{});
  Bytes keys = BoolArray(3, {0, 0, 0});
  Bytes tableHeader = TableHeader(4, 14);
  Bytes elements;
  Bytes entries;
  Bytes end = End();

  FreshParts() {
    for (int i = 0; i < 14; ++i) elements.add(Ref(5 + i));
    entries.add(LevelClass(5)).add(LevelValues(0, false, 0));
    for (int i = 1; i < 14; ++i) entries.add(LevelWithId(5 + i, 5)).add(LevelValues(i, i == 1, 0));
  }

  Bytes Join() const { return Cat({header, library, rootClass, rootValues, keys, tableHeader, elements, entries, end}); }
  // The offsets are summed from the parts as they now stand, so they shift when an earlier part is
  // replaced by one of another size.
  size_t RootAt() const { return header.size() + library.size(); }
  size_t RootValuesAt() const { return RootAt() + rootClass.size(); }
  size_t KeysAt() const { return RootValuesAt() + rootValues.size(); }
  size_t TableAt() const { return KeysAt() + keys.size(); }
  size_t ElementsAt() const { return TableAt() + tableHeader.size(); }
  size_t EntriesAt() const { return ElementsAt() + elements.size(); }
  size_t EndAt() const { return EntriesAt() + entries.size(); }
};

}  // namespace td::test
