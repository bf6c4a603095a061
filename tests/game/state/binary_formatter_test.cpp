/*
 * Checks BinaryFormatter against byte streams assembled by hand and against its own output. Small
 * builders from the test namespace each make one record or value. Cat and FreshParts join them
 * into a stream, and a test swaps one part or patches one byte to get the case it needs. The
 * layout tests compare Serialize with these streams and Deserialize with the record, while the
 * round-trip tests feed the writer's output back to the reader. The foreign streams hold layouts
 * the writer does not produce but the reader must accept. The refusal tests pin the fault text and
 * the byte offset that SaveFormatError carries.
 */
#include "game/state/BinaryFormatter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/state/SaveStreamBuilder.h"

namespace td {
namespace {

using test::Bytes;
using test::Cat;
using test::FreshParts;

// Points at the first differing byte rather than dumping two long vectors.
::testing::AssertionResult SameBytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  const size_t n = std::min(actual.size(), expected.size());
  for (size_t i = 0; i < n; ++i)
    if (actual[i] != expected[i])
      return ::testing::AssertionFailure() << "first difference at byte " << i << ": got " << int(actual[i]) << ", expected "
                                           << int(expected[i]);
  // Reached only when the shared part matches, so a size failure means that one stream is an exact
  // prefix of the other.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
  return ::testing::AssertionSuccess();
}

GameData Read(const Bytes& b) { return BinaryFormatter::Deserialize(b.vec()); }

// A record with every field away from its fresh value, negative where it can be.
GameData Unusual() {
  GameData d;
  // Values such as -1 lives must pass through unchanged: the format checks layout, not meaning.
  // Range rules belong to the store, whose tests set a save with -5 lives aside.
  d.coinCount = std::numeric_limits<int32_t>::min();
  d.lives = -1;
  d.score = -5;
  d.keyFound = std::vector<bool>{true, false, true, true};
  // Covers both signs, both flags and a single empty entry between two full ones, with a table
  // length that differs from the fresh 14.
  d.levelData = std::vector<std::optional<LevelData>>{LevelData{-7, true, 3}, std::nullopt,
                                                      LevelData{std::numeric_limits<int32_t>::max(), false, -2}};
  d.isFirstBoot = false;
  d.firstTimePlaying = 12;
  d.playSound = false;
  d.playMusic = true;
  return d;
}

TEST(SaveStreamLayout, FreshRecordIsWrittenRecordByRecord) {
  // header, library, "GameData" (id 1), keyFound (id 3, length 3), level table (id 4,
  // length 14), one full "LevelData" record (id 5), ClassWithId 6..18 on metadata 5, end.
  const Bytes expected = FreshParts{}.Join();
  // Both directions are held against the same hand-built bytes. A round trip alone would pass if
  // writer and reader shared the same mistake.
  EXPECT_TRUE(SameBytes(BinaryFormatter::Serialize(MakeFreshGameData()), expected.vec()));
  EXPECT_EQ(Read(expected), MakeFreshGameData());
}

TEST(SaveStreamLayout, ValuesKeepTheirSignAndBooleansAreSingleBytes) {
  GameData d = MakeFreshGameData();
  d.score = -5;
  d.coinCount = std::numeric_limits<int32_t>::min();
  d.keyFound = std::vector<bool>{true, false, true};
  (*d.levelData)[13]->starsAwarded = -3;
  (*d.levelData)[0]->isUnlocked = true;

  FreshParts p;
  test::RootValues v;
  v.score = -5;
  v.coinCount = std::numeric_limits<int32_t>::min();
  p.rootValues = test::GameDataValues(v);
  p.keys = test::BoolArray(3, {1, 0, 1});
  p.entries = Cat({test::LevelClass(5), test::LevelValues(0, true, 0)});
  // Entry i has object id 5 + i and borrows the class description of id 5, which only entry 0
  // writes in full. A change to how ids are handed out shows up here.
  for (int i = 1; i < 14; ++i) p.entries.add(test::LevelWithId(5 + i, 5)).add(test::LevelValues(i, i == 1, i == 13 ? -3 : 0));

  const auto bytes = BinaryFormatter::Serialize(d);
  EXPECT_TRUE(SameBytes(bytes, p.Join().vec()));
  // The root values start with coinCount, lives and score at four bytes each, so score lies at
  // offset 8. Integers are little-endian two's complement: -5 is 0xFFFFFFFB, stored as FB FF FF
  // FF.
  const size_t score = p.RootValuesAt() + 8;
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + score, bytes.begin() + score + 4),
            (std::vector<uint8_t>{0xFB, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(BinaryFormatter::Deserialize(bytes), d);
}

TEST(SaveStreamLayout, AbsentKeyArrayIsANullMemberAndTakesNoId) {
  GameData d = MakeFreshGameData();
  d.keyFound.reset();
  d.levelData->resize(2);

  test::RootValues v;
  v.keyFound = test::Null();
  // Ids are given out in order to the objects that are written. With GameData as 1, the library as
  // 2 and no key array, the table moves from 4 to 3, and its two entries become 4 and 5. The
  // second entry's metadata id follows, from 5 to 4.
  v.levelData = test::Ref(3);
  const Bytes expected =
      Cat({test::Header(), test::Library(), test::GameDataClass(), test::GameDataValues(v), test::TableHeader(3, 2), test::Ref(4),
           test::Ref(5), test::LevelClass(4), test::LevelValues(0, false, 0), test::LevelWithId(5, 4),
           test::LevelValues(1, true, 0), test::End()});
  EXPECT_TRUE(SameBytes(BinaryFormatter::Serialize(d), expected.vec()));
  EXPECT_EQ(Read(expected), d);
}

TEST(SaveStreamLayout, AbsentLevelTableIsANullMember) {
  GameData d = MakeFreshGameData();
  d.levelData.reset();
  test::RootValues v;
  // With no table there are no entries and no LevelData description, so the end record comes
  // straight after the key array, which keeps id 3.
  v.levelData = test::Null();
  const Bytes expected = Cat({test::Header(), test::Library(), test::GameDataClass(), test::GameDataValues(v),
                              test::BoolArray(3, {0, 0, 0}), test::End()});
  EXPECT_TRUE(SameBytes(BinaryFormatter::Serialize(d), expected.vec()));
  EXPECT_EQ(Read(expected), d);
}

// Runs of empty entries between two entries: one null record for 1, two for 2, a one-byte
// count for 3 to 255, a 32-bit count beyond.
TEST(SaveStreamLayout, RunsOfEmptyEntries) {
  struct Case {
    int run;
    Bytes encoding;
  };
  // The runs sit on both sides of each switch in encoding: 2 and 3, then 255 and 256. A one-byte
  // count cannot hold 256, so an error of one in either limit fails here.
  const std::vector<Case> cases = {
      {1, test::Null()},
      {2, Cat({test::Null(), test::Null()})},
      {3, test::Null256(3)},
      {200, test::Null256(200)},
      {255, test::Null256(255)},
      {256, test::NullMultiple(256)},
      {1000, test::NullMultiple(1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("run of " + std::to_string(c.run));
    GameData d = MakeFreshGameData();
    // The two extra entries are the full ones at front and back. They get ids 5 and 6 whatever the
    // run length, because empty entries take no id.
    d.levelData = std::vector<std::optional<LevelData>>(c.run + 2);
    d.levelData->front() = LevelData{1, true, 2};
    d.levelData->back() = LevelData{2, false, 3};

    test::RootValues v;
    const Bytes expected =
        Cat({test::Header(), test::Library(), test::GameDataClass(), test::GameDataValues(v), test::BoolArray(3, {0, 0, 0}),
             test::TableHeader(4, c.run + 2), test::Ref(5), c.encoding, test::Ref(6), test::LevelClass(5),
             test::LevelValues(1, true, 2), test::LevelWithId(6, 5), test::LevelValues(2, false, 3), test::End()});
    EXPECT_TRUE(SameBytes(BinaryFormatter::Serialize(d), expected.vec()));
    EXPECT_EQ(Read(expected), d);
  }
}

TEST(SaveStreamLayout, LeadingAndTrailingEmptyEntries) {
  // The first non-empty entry carries the class description, whatever its index.
  GameData d = MakeFreshGameData();
  d.levelData = std::vector<std::optional<LevelData>>(6);
  (*d.levelData)[3] = LevelData{3, true, 1};
  (*d.levelData)[4] = LevelData{4, false, 0};
  // Entries 0 to 2 become one run of three, entries 3 and 4 are references to ids 5 and 6, and
  // entry 5 is a single null record. The objects themselves follow only after the whole table.
  const Bytes expected =
      Cat({test::Header(), test::Library(), test::GameDataClass(), test::GameDataValues({}), test::BoolArray(3, {0, 0, 0}),
           test::TableHeader(4, 6), test::Null256(3), test::Ref(5), test::Ref(6), test::Null(), test::LevelClass(5),
           test::LevelValues(3, true, 1), test::LevelWithId(6, 5), test::LevelValues(4, false, 0), test::End()});
  EXPECT_TRUE(SameBytes(BinaryFormatter::Serialize(d), expected.vec()));
  EXPECT_EQ(Read(expected), d);
}

TEST(SaveStreamRoundTrip, EveryFieldReadsBackEqual) {
  struct Case {
    const char* name;
    GameData data;
  };
  std::vector<Case> cases;
  cases.push_back({"fresh", MakeFreshGameData()});
  cases.push_back({"unusual values", Unusual()});
  GameData d = Unusual();
  d.keyFound.reset();
  d.levelData.reset();
  cases.push_back({"no arrays", d});
  d = Unusual();
  // An empty array is not an absent one. Both must come back as they went in, or a record would
  // change merely by being saved.
  d.keyFound = std::vector<bool>{};
  d.levelData = std::vector<std::optional<LevelData>>{};
  cases.push_back({"empty arrays", d});
  // No entry is full, so the stream has a table of 300 elements but no LevelData record at all.
  d.levelData = std::vector<std::optional<LevelData>>(300);
  cases.push_back({"only empty entries", d});
  d = MakeFreshGameData();
  d.keyFound = std::vector<bool>(1000, true);
  // Adds 600 entries behind the fresh 14. Every seventh one is full, which gives runs of six empty
  // entries and, after i = 595, a trailing run of four.
  for (int i = 0; i < 600; ++i)
    d.levelData->push_back(i % 7 == 0 ? std::optional<LevelData>(LevelData{i, i % 2 == 0, i % 4}) : std::nullopt);
  cases.push_back({"long arrays with runs", d});
  d = MakeFreshGameData();
  // Exactly kMaxArrayLength must still work in both arrays. One more is refused by the writer, as
  // a later test shows.
  d.keyFound = std::vector<bool>(BinaryFormatter::kMaxArrayLength, false);
  d.levelData = std::vector<std::optional<LevelData>>(BinaryFormatter::kMaxArrayLength, LevelData{1, true, 1});
  cases.push_back({"longest arrays", d});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = BinaryFormatter::Serialize(c.data);
    const GameData back = BinaryFormatter::Deserialize(bytes);
    EXPECT_EQ(back, c.data);
    // Comparing the bytes as well shows that the reader lost nothing the writer depends on, and
    // that one record has one encoding.
    EXPECT_EQ(BinaryFormatter::Serialize(back), bytes);
  }
}

// Damage anywhere in our own streams is refused at a byte inside the stream, or reads as a
// record that writes and reads back unchanged.
TEST(SaveStreamRoundTrip, EveryChangedByteIsRefusedOrReadsAsARecordThatRoundTrips) {
  GameData runs = MakeFreshGameData();
  // Entries 14 to 298 are empty, a run of 285, so the changed bytes also hit a run with a 32-bit
  // count.
  runs.levelData->resize(300);
  (*runs.levelData)[299] = LevelData{299, true, 3};
  for (const GameData& d : {MakeFreshGameData(), runs, Unusual()}) {
    const auto original = BinaryFormatter::Serialize(d);
    for (size_t i = 0; i < original.size(); ++i) {
      // The sum wraps at 256: adding 0xFF subtracts one and adding 0x80 flips the top bit. None of
      // the three deltas leaves the byte as it was.
      for (uint8_t delta : {1, 0x80, 0xFF}) {
        auto bytes = original;
        bytes[i] = static_cast<uint8_t>(bytes[i] + delta);
        try {
          const GameData read = BinaryFormatter::Deserialize(bytes);
          // Writing is inside the try on purpose. A std::length_error from it is not caught below
          // and fails the test, so the reader may not accept a record that the writer then
          // refuses.
          const auto again = BinaryFormatter::Serialize(read);
          ASSERT_EQ(BinaryFormatter::Deserialize(again), read) << "byte " << i << " + " << int(delta);
        } catch (const SaveFormatError& e) {
          // The offset may equal the size, since a fault can lie at the end of the stream, where
          // another byte was expected.
          ASSERT_LE(e.offset(), bytes.size()) << "byte " << i << " + " << int(delta);
        }
      }
    }
  }
}

TEST(SaveStreamRoundTrip, WriterRefusesArraysTheReaderWouldRefuse) {
  GameData d = MakeFreshGameData();
  d.keyFound = std::vector<bool>(BinaryFormatter::kMaxArrayLength + 1);
  // The writer reports this as std::length_error, not SaveFormatError: the fault is in the record
  // handed in, and there is no stream offset to name.
  EXPECT_THROW(BinaryFormatter::Serialize(d), std::length_error);
  d = MakeFreshGameData();
  d.levelData = std::vector<std::optional<LevelData>>(BinaryFormatter::kMaxArrayLength + 1);
  EXPECT_THROW(BinaryFormatter::Serialize(d), std::length_error);
}

TEST(SaveStreamSeed, ShippedSeedFileIsTheFreshRecord) {
  const std::string path = std::string(THISTLEDOWN_ASSETS_DIR) + "/data/game.dat";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  const std::vector<uint8_t> seed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Ties the shipped file to MakeFreshGameData. Changing the fresh record or the encoding means
  // the seed file has to be written anew.
  EXPECT_TRUE(SameBytes(seed, BinaryFormatter::Serialize(MakeFreshGameData())));

  // What the first-run setup and the level start rely on.
  const GameData fresh = BinaryFormatter::Deserialize(seed);
  ASSERT_TRUE(fresh.levelData);
  ASSERT_GE(fresh.levelData->size(), 14u);
  for (size_t i = 0; i < fresh.levelData->size(); ++i) {
    ASSERT_TRUE((*fresh.levelData)[i]) << "entry " << i;
    EXPECT_EQ((*fresh.levelData)[i]->levelNumber, static_cast<int32_t>(i));
    // Only entry 1 starts open. The store reads a level's unlock flag from the entry with the
    // level's own number, so level 1 is the one that can be played first.
    EXPECT_EQ((*fresh.levelData)[i]->isUnlocked, i == 1) << "entry " << i;
    EXPECT_EQ((*fresh.levelData)[i]->starsAwarded, 0);
  }
  ASSERT_TRUE(fresh.keyFound);
  EXPECT_EQ(*fresh.keyFound, std::vector<bool>(3, false));
  EXPECT_EQ(fresh.firstTimePlaying, 0);
  EXPECT_TRUE(fresh.isFirstBoot);
  EXPECT_TRUE(fresh.playSound);
  EXPECT_TRUE(fresh.playMusic);
}

// -- what other writers of the format produce for the same record ----------------------------

TEST(SaveStreamForeign, VariantsOfOtherWritersAreRead) {
  struct Case {
    const char* name;
    Bytes stream;
    GameData expected;
  };
  std::vector<Case> cases;
  {
    FreshParts p;
    p.library = test::Library(2, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    cases.push_back({"library name with version, culture and key", p.Join(), MakeFreshGameData()});
  }
  GameData withRun = MakeFreshGameData();
  (*withRun.levelData)[3].reset();
  (*withRun.levelData)[4].reset();
  {
    FreshParts p;
    // Three references, a run of two and nine references fill the 14 places. Entries 3 and 4 are
    // empty and take no id, so entry 5 is object 8 and entry 13 is object 16.
    p.elements = Cat({test::Ref(5), test::Ref(6), test::Ref(7), test::Null256(2)});
    for (int i = 0; i < 9; ++i) p.elements.add(test::Ref(8 + i));
    p.tableHeader = test::TableHeader(4, 14);
    p.entries = Cat({test::LevelClass(5), test::LevelValues(0, false, 0)});
    // Ids count the records written, not the table index, so they need a counter of their own once
    // entries are skipped.
    int id = 6;
    for (int i : {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13})
      p.entries.add(test::LevelWithId(id++, 5)).add(test::LevelValues(i, i == 1, 0));
    cases.push_back({"run of two as one ObjectNullMultiple256", p.Join(), withRun});

    // Only the elements change; the header and entry records from the case above are reused. This
    // writer would put two null records for a run of two, but the reader must take all three
    // forms.
    p.elements = Cat({test::Ref(5), test::Ref(6), test::Ref(7), test::NullMultiple(2)});
    for (int i = 0; i < 9; ++i) p.elements.add(test::Ref(8 + i));
    cases.push_back({"short run as ObjectNullMultiple", p.Join(), withRun});
  }
  {
    // Ids handed out by another counter: the array that is absent keeps its number free.
    FreshParts p;
    test::RootValues v;
    // Id 3 stays unused and the table is still object 4, where this writer would have called it 3.
    // The reader may rely on ids being unique, not on their having no gaps.
    v.keyFound = test::Null();
    p.rootValues = test::GameDataValues(v);
    p.keys = Bytes{};
    GameData d = MakeFreshGameData();
    d.keyFound.reset();
    cases.push_back({"null array member", p.Join(), d});
  }
  {
    // Objects in another order: the entries first, the table last, keyFound between.
    FreshParts p;
    // The table now refers back to entries already read, while the root still refers forward.
    // References must resolve whichever side of them the object lies on.
    cases.push_back({"objects in another order",
                     Cat({p.header, p.library, p.rootClass, p.rootValues, p.entries, p.keys, p.tableHeader, p.elements, p.end}),
                     MakeFreshGameData()});
  }
  {
    // The level table and its entries written inline where they are first referenced,
    // the entries' library announced right before the first of them.
    FreshParts p;
    test::RootValues v;
    // The table header names library 7 before the record that announces it, which the reader must
    // accept. That record stands between the header and the first element without counting as an
    // element.
    v.levelData = Cat({test::TableHeader(4, 14, 7), test::Library(7, "OtherModule")});
    for (int i = 0; i < 14; ++i) {
      v.levelData.add(i == 0 ? test::LevelClass(5, 7) : test::LevelWithId(5 + i, 5)).add(test::LevelValues(i, i == 1, 0));
    }
    p.rootValues = test::GameDataValues(v);
    cases.push_back({"nested objects written inline", Cat({p.header, p.library, p.rootClass, p.rootValues, p.keys, p.end}),
                     MakeFreshGameData()});
  }
  {
    // Class records without member types: every value is a record of its own.
    Bytes root;
    // Record type 3 lists the member names and ends with the library id, but gives no types. The
    // reader therefore has to learn each type from the value itself.
    root.u8(3).i32(1).str("GameData").i32(9);
    for (auto n : test::kGameDataNames) root.str(n);
    root.i32(2);
    // The first byte is the record type for a typed primitive and the second is the type code: 8
    // for a 32-bit integer, 1 for a boolean. The two eights mean different things.
    auto int32 = [](int32_t x) { return Bytes{}.u8(8).u8(8).i32(x); };
    auto boolean = [](bool x) { return Bytes{}.u8(8).u8(1).u8(x); };
    root.add(int32(4)).add(int32(5)).add(int32(6)).add(test::Ref(3)).add(test::Ref(4)).add(boolean(false));
    root.add(int32(7)).add(boolean(true)).add(boolean(false));
    Bytes entry;
    entry.u8(3).i32(5).str("LevelData").i32(3).str("levelNumber").str("isUnlocked").str("starsAwarded").i32(2);
    entry.add(int32(9)).add(boolean(true)).add(int32(2));
    GameData d;
    d.coinCount = 4;
    d.lives = 5;
    d.score = 6;
    d.keyFound = std::vector<bool>{true};
    d.levelData = std::vector<std::optional<LevelData>>{LevelData{9, true, 2}};
    d.firstTimePlaying = 7;
    d.playSound = true;
    cases.push_back({"class records without member types",
                     Cat({test::Header(), test::Library(), root, test::BoolArray(3, {1}), test::TableHeader(4, 1), test::Ref(5),
                          entry, test::End()}),
                     d});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      EXPECT_EQ(Read(c.stream), c.expected);
    } catch (const SaveFormatError& e) {
      // Turns a refusal into a failure with its message, so the remaining cases still run.
      ADD_FAILURE() << e.what();
    }
  }
}

// -- refusals ------------------------------------------------------------------------------------

TEST(SaveStreamRefusal, EveryPrefixOfAValidStreamIsRefused) {
  GameData runs = MakeFreshGameData();
  runs.levelData->resize(400);
  (*runs.levelData)[399] = LevelData{399, true, 3};
  FreshParts foreign;
  foreign.library = test::Library(2, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
  const std::vector<std::vector<uint8_t>> streams = {BinaryFormatter::Serialize(MakeFreshGameData()),
                                                     BinaryFormatter::Serialize(runs), BinaryFormatter::Serialize(Unusual()),
                                                     foreign.Join().vec()};
  for (const auto& full : streams) {
    // The full stream must be readable first; otherwise refusing its prefixes would prove nothing.
    ASSERT_NO_THROW(BinaryFormatter::Deserialize(full));
    for (size_t n = 0; n < full.size(); ++n) {
      try {
        // The cut-off bytes are still in memory behind the span, so reading too far need not
        // crash. The check that the offset is at most n guards against that.
        BinaryFormatter::Deserialize(std::span(full.data(), n));
        ADD_FAILURE() << "prefix of " << n << " of " << full.size() << " bytes accepted";
      } catch (const SaveFormatError& e) {
        EXPECT_LE(e.offset(), n);
        EXPECT_NE(std::string(e.what()).find(" at byte " + std::to_string(e.offset())), std::string::npos);
      }
    }
  }
}

struct Refusal {
  const char* name;
  Bytes stream;
  std::string fault;  // part of the message
  size_t offset;
};

std::vector<Refusal> Refusals() {
  std::vector<Refusal> r;
  // Stays unchanged. It supplies streams for single-byte patches and offsets as they were before a
  // part was altered.
  const FreshParts fresh;
  {
    FreshParts p;
    p.rootClass = test::GameDataClass(1, "PlayerData");
    r.push_back({"root of another class", p.Join(), "root object is a 'PlayerData', not a 'GameData'", p.RootAt()});
  }
  {
    FreshParts p;
    p.end = Bytes{0x63};
    r.push_back({"unknown record type", p.Join(), "unexpected record type 99", p.EndAt()});
  }
  {
    Bytes b = fresh.Join();
    // Offset 12 holds the reference's record type and 13 the low byte of its id, so one byte turns
    // id 3 into 99. The fault is reported at the start of the reference, not at the patched byte.
    b[fresh.RootValuesAt() + 13] = 99;  // keyFound -> object 99
    r.push_back({"reference to an unknown id", b, "reference to unknown object id 99", fresh.RootValuesAt() + 12});
  }
  {
    Bytes b = fresh.Join();
    b[fresh.RootValuesAt() + 13] = 0;
    r.push_back({"reference to id 0", b, "invalid object id 0", fresh.RootValuesAt() + 12});
  }
  {
    FreshParts p;
    // The length sits after the type byte and four id bytes, hence offset 5. Booleans take one
    // byte each, so a length beyond the bytes left is refused before any element is read.
    p.keys = Bytes{}.u8(15).i32(3).i32(0x7FFFFFFF).u8(1);
    r.push_back({"huge array length", p.Join(), "array length 2147483647 exceeds the bytes left", p.KeysAt() + 5});
  }
  {
    FreshParts p;
    // The count follows one type byte, four id bytes and the name with its length byte: 1 + 4 + 9
    // = 14.
    p.rootClass = Bytes{}.u8(5).i32(1).str("GameData").i32(0x40000000);
    r.push_back({"huge member count", p.Join(), "member count 1073741824 exceeds the bytes left", p.RootAt() + 14});
  }
  {
    FreshParts p;
    // Length prefixes hold seven bits per byte, lowest first, and the top bit says that another
    // byte follows. FF FF FF 7F is thus 28 set bits, or 268435455.
    p.library = Bytes{}.u8(12).i32(2).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x7F);
    r.push_back({"huge string length", p.Join(), "library name length 268435455 exceeds the bytes left",
                 p.library.size() - 4 + fresh.header.size()});
  }
  {
    FreshParts p;
    // The fifth byte brings the prefix to 35 bits, more than a 32-bit length holds. The prefix
    // itself is refused, before any comparison with the bytes left.
    p.library = Bytes{}.u8(12).i32(2).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x7F);
    r.push_back(
        {"string length of more than five bytes", p.Join(), "bad length prefix of library name", fresh.header.size() + 5});
  }
  {
    FreshParts p;
    p.entries = Cat({test::LevelClass(5), test::LevelValues(0, false, 0), test::LevelWithId(5, 5)});
    // The first entry takes 74 bytes: 65 for the class record and 9 for its values. The references
    // to ids 6 to 18 have no objects either, but the duplicate is met first, while records are
    // still being read.
    r.push_back({"duplicate object id", p.Join(), "duplicate object id 5", p.EntriesAt() + 74});
  }
  {
    FreshParts p;
    p.library.add(test::Library(2, "again"));
    // The second library record starts where the root began in the unaltered stream, hence the
    // offset from fresh rather than p.
    r.push_back({"duplicate library id", p.Join(), "duplicate library id 2", fresh.RootAt()});
  }
  {
    FreshParts p;
    p.entries = Cat({test::LevelClass(5), test::LevelValues(0, false, 0), test::LevelWithId(6, 42)});
    r.push_back({"metadata id of no record", p.Join(), "metadata id 42 names no class record", p.EntriesAt() + 74 + 5});
  }
  {
    FreshParts p;
    // Id 4 does exist, but it is the table. Being a known object is not enough; a metadata id must
    // name a class record.
    p.entries = Cat({test::LevelClass(5), test::LevelValues(0, false, 0), test::LevelWithId(6, 4)});
    r.push_back({"metadata id of an array", p.Join(), "metadata id 4 names no class record", p.EntriesAt() + 74 + 5});
  }
  {
    FreshParts p;
    p.elements = test::Ref(3);  // the table's first entry is the key array
    for (int i = 1; i < 14; ++i) p.elements.add(test::Ref(5 + i));
    // The offset is that of the object found, not of the reference to it, so it points at the key
    // array.
    r.push_back({"entry of the wrong kind", p.Join(), "level table entry 0 is not a LevelData record", p.KeysAt()});
  }
  {
    FreshParts p;
    p.rootValues = Bytes{};
    p.rootValues.i32(0).i32(3).i32(0).add(test::Ref(4)).add(test::Ref(3)).u8(1).i32(0).u8(1).u8(1);
    r.push_back({"arrays swapped", p.Join(), "member 'keyFound' is not an array of booleans", p.TableAt()});
  }
  {
    FreshParts p;
    p.library = test::Library(9);
    // Two fields of the root record name library 2: the type of levelData and, in the last four
    // bytes, the class itself. The first one met is reported; after it come four one-byte type
    // codes and the class's own id, 12 bytes in all with it.
    r.push_back({"unknown library", p.Join(), "unknown library id 2", fresh.RootAt() + fresh.rootClass.size() - 12});
  }
  {
    Bytes b = fresh.Join();
    // Three integers and two five-byte references come first, 12 + 10 = 22, so this is
    // isFirstBoot.
    b[fresh.RootValuesAt() + 22] = 2;
    r.push_back({"boolean member not 0 or 1", b, "boolean byte 2 is neither 0 nor 1", fresh.RootValuesAt() + 22});
  }
  {
    FreshParts p;
    p.keys = test::BoolArray(3, {0, 7, 0});
    // The elements start after type, id, length and element type, 1 + 4 + 4 + 1 = 10 bytes, so
    // element 1 is at 11.
    r.push_back({"boolean element not 0 or 1", p.Join(), "boolean byte 7 is neither 0 nor 1", p.KeysAt() + 11});
  }
  {
    FreshParts p;
    p.end.u8(0);
    r.push_back({"bytes after the end record", p.Join(), "1 stray bytes after the end record", p.EndAt() + 1});
  }
  {
    FreshParts p;
    p.tableHeader = test::TableHeader(4, 3);
    p.elements = Cat({test::Ref(5), test::Null256(20)});
    r.push_back(
        {"null run longer than the array", p.Join(), "null run of 20 does not fit the 2 elements left", p.ElementsAt() + 5});
  }
  {
    FreshParts p;
    p.tableHeader = test::TableHeader(4, 3);
    // A run of none would fill no place in the table, so it is refused instead of being skipped.
    p.elements = Cat({test::Ref(5), test::Null256(0)});
    r.push_back({"null run of none", p.Join(), "null run of 0", p.ElementsAt() + 5});
  }
  {
    FreshParts p;
    test::RootValues v;
    // Even a run of one is refused here, although it would fill exactly one member. A null member
    // has to be a plain null record.
    v.keyFound = test::Null256(1);
    p.rootValues = test::GameDataValues(v);
    r.push_back({"null run for a member", p.Join(), "null run outside an array", p.RootValuesAt() + 12});
  }
  {
    FreshParts p;
    p.elements = Bytes{};
    // The table promises 14 elements but has five references of five bytes each. The end record,
    // type 11, then stands where the sixth element should be.
    for (int i = 0; i < 5; ++i) p.elements.add(test::Ref(5 + i));
    p.entries = Bytes{};
    r.push_back({"end inside the level table", p.Join(), "record type 11 cannot stand for a value", p.ElementsAt() + 25});
  }
  {
    // The size bomb: five bytes asking for two thousand million empty entries.
    FreshParts p;
    p.tableHeader = test::TableHeader(4, 0x7FFFFFFF);
    // A run costs the same few bytes whatever its count, so comparing with the bytes left cannot
    // catch this as it does for booleans. The fixed limit on table length has to.
    p.elements = test::NullMultiple(0x7FFFFFFF);
    p.entries = Bytes{};
    r.push_back({"level table too long", p.Join(), "member 'levelData' has 2147483647 entries, more than 65536", p.TableAt()});
  }
  {
    FreshParts p;
    p.header[9] = 2;  // major version 2
    r.push_back({"other format version", p.Join(), "unsupported format version 2.0", 9});
  }
  r.push_back({"no header", Cat({fresh.library, fresh.rootClass}), "does not start with a serialization header", 0});
  {
    FreshParts p;
    // No record can be blamed for a missing root, so the offset is 0.
    p.header = test::Header(99);
    r.push_back({"root id of no object", p.Join(), "root object id 99 is missing", 0});
  }
  {
    FreshParts p;
    p.rootClass = test::GameDataClass();
    p.rootClass[p.rootClass.size() - 26] = 9;  // score declared as a 64-bit integer
    Bytes values;
    // The score is now eight bytes, written as two zero integers, which moves the later members by
    // four. The values agree with the altered type, so the type is the only fault left to report.
    values.i32(0).i32(3).i32(0).i32(0).add(test::Ref(3)).add(test::Ref(4)).u8(1).i32(0).u8(1).u8(1);
    p.rootValues = values;
    r.push_back({"member of another type", p.Join(), "member 'score' is not a 32-bit integer", p.RootValuesAt() + 8});
  }
  {
    // Twenty arrays, each the only element of the one before: refused, not recursed into.
    Bytes nested;
    for (int i = 0; i < 20; ++i) nested.u8(16).i32(10 + i).i32(1);
    nested.add(test::Null());
    FreshParts p;
    test::RootValues v;
    v.levelData = nested;
    p.rootValues = test::GameDataValues(v);
    // The member starts at offset 17 and each array takes nine bytes, so the refusal falls on the
    // array with index 15, after fifteen were entered.
    r.push_back({"objects nested too deeply", Cat({p.header, p.library, p.rootClass, p.rootValues, p.keys, p.end}),
                 "objects nested too deeply", p.RootValuesAt() + 17 + 15 * 9});
  }
  {
    // The root refers to itself as its level table.
    FreshParts p;
    test::RootValues v;
    // The reference is valid, but the root is not an array. Its kind is checked before its
    // contents, so the loop is not followed.
    v.levelData = test::Ref(1);
    p.rootValues = test::GameDataValues(v);
    r.push_back({"root as its own table", p.Join(), "member 'levelData' is not a one-dimensional array", p.RootAt()});
  }
  return r;
}

TEST(SaveStreamRefusal, DamagedOrForeignStreamsAreRefusedAsAWhole) {
  for (const Refusal& c : Refusals()) {
    SCOPED_TRACE(c.name);
    try {
      const GameData d = Read(c.stream);
      ADD_FAILURE() << "accepted";
    } catch (const SaveFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
      // Needed beside the text search below, which would also find " at byte 12" inside " at byte
      // 120".
      EXPECT_EQ(e.offset(), c.offset) << e.what();
      EXPECT_NE(std::string(e.what()).find(" at byte " + std::to_string(c.offset)), std::string::npos) << e.what();
    }
  }
}

TEST(SaveStreamRefusal, EmptyInput) {
  try {
    BinaryFormatter::Deserialize({});
    ADD_FAILURE() << "accepted";
  } catch (const SaveFormatError& e) {
    // The whole message is compared here, which also fixes how the fault and the offset are
    // joined.
    EXPECT_STREQ(e.what(), "empty stream at byte 0");
  }
}

}  // namespace
}  // namespace td
