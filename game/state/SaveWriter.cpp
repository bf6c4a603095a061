// Writing the save stream: Serialize's one layout (header, library, the GameData record, its
// key array, its level table and entries, end).

#include <cstring>
#include <stdexcept>
#include <utility>

#include "game/state/BinaryFormatter.h"
#include "game/state/SaveRecords.h"

namespace td {

using namespace savestream;

namespace {

class Writer {
 public:
  // Bytes go straight into a buffer sized ahead; it grows only when the guess was short.
  void U8(uint8_t v) {
    if (n_ == out_.size()) Grow(1);
    out_[n_++] = v;
  }
  void Bool(bool v) { U8(v ? 1 : 0); }
  void I32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    uint8_t* p = Room(4);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
  }
  void String(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      U8(b);
    } while (n);
    Bytes({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
  }
  void Bytes(std::span<const uint8_t> b) {
    if (!b.empty()) std::memcpy(Room(b.size()), b.data(), b.size());
  }
  void Reserve(size_t n) {
    if (out_.size() < n) out_.resize(n);
  }
  std::vector<uint8_t> Take() {
    out_.resize(n_);
    n_ = 0;
    return std::move(out_);
  }

 private:
  uint8_t* Room(size_t k) {
    if (out_.size() - n_ < k) Grow(k);
    uint8_t* p = out_.data() + n_;
    n_ += k;
    return p;
  }
  // Kept out of line so the writes above stay small enough to inline.
  [[gnu::noinline]] void Grow(size_t k) { out_.resize(out_.size() * 2 + k + 64); }
  std::vector<uint8_t> out_;
  size_t n_ = 0;
};

// Everything before the record's values: stream header, library, GameData's class description.
// It never changes, so it is built once and copied into every stream.
const std::vector<uint8_t>& Head() {
  static const std::vector<uint8_t> head = [] {
    Writer w;
    w.U8(kSerializedStreamHeader);
    w.I32(kRootId);
    w.I32(-1);
    w.I32(1);
    w.I32(0);

    w.U8(kBinaryLibrary);
    w.I32(kLibraryId);
    w.String(BinaryFormatter::kLibraryName);

    w.U8(kClassWithMembersAndTypes);
    w.I32(kRootId);
    w.String("GameData");
    w.I32(static_cast<int32_t>(kGameDataMembers.size()));
    for (std::string_view name : kGameDataMembers) w.String(name);
    for (uint8_t t : {kTypePrimitive, kTypePrimitive, kTypePrimitive, kTypePrimitiveArray, kTypeClass, kTypePrimitive,
                      kTypePrimitive, kTypePrimitive, kTypePrimitive})
      w.U8(t);
    w.U8(kInt32);
    w.U8(kInt32);
    w.U8(kInt32);
    w.U8(kBoolean);
    w.String("LevelData[]");
    w.I32(kLibraryId);
    w.U8(kBoolean);
    w.U8(kInt32);
    w.U8(kBoolean);
    w.U8(kBoolean);
    w.I32(kLibraryId);
    return w.Take();
  }();
  return head;
}

void WriteNullRun(Writer& w, size_t run) {
  if (run == 1) {
    w.U8(kObjectNull);
  } else if (run == 2) {
    w.U8(kObjectNull);
    w.U8(kObjectNull);
  } else if (run <= 255) {
    w.U8(kObjectNullMultiple256);
    w.U8(static_cast<uint8_t>(run));
  } else {
    w.U8(kObjectNullMultiple);
    w.I32(static_cast<int32_t>(run));
  }
}

void WriteLevelValues(Writer& w, const LevelData& entry) {
  w.I32(entry.levelNumber);
  w.Bool(entry.isUnlocked);
  w.I32(entry.starsAwarded);
}

// The record's own values; the two arrays are references to the objects that follow (ids in
// order of first reference), or null when absent.
void WriteRootValues(Writer& w, const GameData& data, int32_t keysId, int32_t tableId) {
  w.I32(data.coinCount);
  w.I32(data.lives);
  w.I32(data.score);
  for (int32_t id : {keysId, tableId}) {
    if (id) {
      w.U8(kMemberReference);
      w.I32(id);
    } else {
      w.U8(kObjectNull);
    }
  }
  w.Bool(data.isFirstBoot);
  w.I32(data.firstTimePlaying);
  w.Bool(data.playSound);
  w.Bool(data.playMusic);
}

void WriteKeyArray(Writer& w, const std::vector<bool>& keys, int32_t id) {
  w.U8(kArraySinglePrimitive);
  w.I32(id);
  w.I32(static_cast<int32_t>(keys.size()));
  w.U8(kBoolean);
  for (bool key : keys) w.Bool(key);
}

// The table's array: a reference per entry, runs of empty entries as null records.
void WriteTableArray(Writer& w, const std::vector<std::optional<LevelData>>& table, int32_t id, int32_t firstEntryId) {
  w.U8(kBinaryArray);
  w.I32(id);
  w.U8(kArraySingle);
  w.I32(1);
  w.I32(static_cast<int32_t>(table.size()));
  w.U8(kTypeClass);
  w.String("LevelData");
  w.I32(kLibraryId);

  int32_t entryId = firstEntryId;
  size_t run = 0;
  for (const auto& entry : table) {
    if (!entry) {
      ++run;
      continue;
    }
    if (run) WriteNullRun(w, run);
    run = 0;
    w.U8(kMemberReference);
    w.I32(entryId++);
  }
  if (run) WriteNullRun(w, run);
}

// The entries themselves: the first carries the class description, the others point back at it.
void WriteTableEntries(Writer& w, const std::vector<std::optional<LevelData>>& table, int32_t firstEntryId) {
  int32_t entryId = firstEntryId;
  for (const auto& entry : table) {
    if (!entry) continue;
    if (entryId == firstEntryId) {
      w.U8(kClassWithMembersAndTypes);
      w.I32(entryId);
      w.String("LevelData");
      w.I32(static_cast<int32_t>(kLevelDataMembers.size()));
      for (std::string_view name : kLevelDataMembers) w.String(name);
      w.U8(kTypePrimitive);
      w.U8(kTypePrimitive);
      w.U8(kTypePrimitive);
      w.U8(kInt32);
      w.U8(kBoolean);
      w.U8(kInt32);
      w.I32(kLibraryId);
    } else {
      w.U8(kClassWithId);
      w.I32(entryId);
      w.I32(firstEntryId);
    }
    ++entryId;
    WriteLevelValues(w, *entry);
  }
}

}  // namespace

std::vector<uint8_t> BinaryFormatter::Serialize(const GameData& data) {
  if ((data.keyFound && data.keyFound->size() > kMaxArrayLength) || (data.levelData && data.levelData->size() > kMaxArrayLength))
    throw std::length_error("save record array longer than " + std::to_string(kMaxArrayLength) + " entries");

  // Ids in order of first reference; an absent array takes none.
  int32_t nextId = kLibraryId + 1;
  const int32_t keysId = data.keyFound ? nextId++ : 0;
  const int32_t tableId = data.levelData ? nextId++ : 0;

  Writer w;
  const std::vector<uint8_t>& head = Head();
  w.Reserve(head.size() + 64 + (data.keyFound ? data.keyFound->size() : 0) + (data.levelData ? data.levelData->size() * 24 : 0));
  w.Bytes(head);
  WriteRootValues(w, data, keysId, tableId);
  if (data.keyFound) WriteKeyArray(w, *data.keyFound, keysId);
  if (data.levelData) {
    WriteTableArray(w, *data.levelData, tableId, nextId);
    WriteTableEntries(w, *data.levelData, nextId);
  }
  w.U8(kMessageEnd);
  return w.Take();
}

}  // namespace td
