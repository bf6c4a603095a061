/*
 * Exercises the loading of sprite sheets, each a JSON file beside a PNG picture, from the bytes on
 * disk to the names a scene may use. The tests write small sheets into an output folder of their
 * own, load them through SpriteLibrary, and check the frames found, the fault texts returned and
 * the sheets left out. Later tests install a library on an engine and load scenes, so that a bad
 * sprite name has to surface as a SceneError. The last test watches the static rosters of sprites
 * and cameras over many scene reloads, with no renderer in play.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Register.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Roster.h"
#include "engine/render/Sprite.h"

namespace td {
namespace {

using testing::Block;
using testing::kBlue;
using testing::kRed;
using testing::MakeSurface;
using testing::OutDir;

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so the next line of a test can already load it. Binary mode keeps picture bytes from being
// changed by newline translation.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Paints the left half red and the right half blue; the right half is w - w / 2 wide so that an
// odd width leaves no bare column. The ASSERT needs a function returning void, and it leaves only
// this helper: the calling test goes on.
void WritePng(const std::string& path, int w, int h) {
  SDL_Surface* s = MakeSurface(w, h, {{0, 0, w / 2, h, kRed}, {w / 2, 0, w - w / 2, h, kBlue}});
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

// A PNG that is only its signature and a well-formed IHDR chunk claiming w x h.
std::string PngHeader(uint32_t w, uint32_t h) {
  // The chunk's type is gathered together with its data because a PNG checksum covers both, but
  // not the length before them.
  std::string ihdr = "IHDR";
  // Width, then height, each with its highest byte first: 20000 is 0x4e20 and becomes 00 00 4e 20.
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) ihdr += static_cast<char>((v >> shift) & 0xff);
  // The length is passed because the literal holds zero bytes, at which a plain C string would
  // end. These 5 bytes and the 8 of the size make the 13 (0x0d) that the chunk's length field
  // states below.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  // The CRC-32 that PNG uses, worked bit by bit. It has to be right, or a reader could refuse the
  // header for its checksum before it looks at the size under test.
  uint32_t crc = 0xffffffffu;
  // Unsigned matters here: the 0x80 in a height of 16000 (0x3e80) would be sign-extended from a
  // signed char and upset the upper bits.
  for (unsigned char c : ihdr) {
    crc ^= c;
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xffffffffu;
  // 8 bytes of signature and 4 of chunk length, again with the count given because of the zero
  // bytes.
  std::string out("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12);
  out += ihdr;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((crc >> shift) & 0xff);
  return out;
}

// Adds the engine's component types to the base fixture, since the scenes below name
// "SpriteRenderer" and "Camera" as plain strings.
class SpriteLibraryTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    register_engine_components();
  }
};

// The sheet is split into two 32 x 32 frames, one with a pivot and one without. The default pivot
// is counted from the frame's own corner: hero_run starts at x = 32, yet its centre is (16, 16),
// not (48, 16).
TEST_F(SpriteLibraryTest, LoadsFramesWithRectsPivotsAndPixelsPerUnit) {
  const std::string dir = OutDir("sheets_ok");
  WritePng(dir + "/hero.png", 64, 32);
  WriteText(dir + "/hero.json", R"({"image": "hero.png", "pixelsPerUnit": 32, "frames": {
      "hero_idle": {"rect": [0, 0, 32, 32], "pivot": [16, 0]},
      "hero_run": {"rect": [32, 0, 32, 32]}}})");
  SpriteLibrary lib;
  EXPECT_TRUE(lib.LoadFolder(dir).empty());
  const SpriteFrame* idle = lib.Find("hero_idle");
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(std::make_tuple(idle->x, idle->y, idle->w, idle->h), std::make_tuple(0, 0, 32, 32));
  EXPECT_EQ(idle->pivot, Vec2(16, 0));
  EXPECT_EQ(idle->pixelsPerUnit, 32);
  const SpriteFrame* run = lib.Find("hero_run");
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->x, 32);
  EXPECT_EQ(run->pivot, Vec2(16, 16)) << "no pivot means the frame's centre";
  EXPECT_EQ(lib.Sheet(run->sheet).name, "hero");
  EXPECT_EQ(lib.Find("hero_jump"), nullptr);
}

// A folder decoded on several threads, at once or in the background while the caller goes on,
// gives the same library as sheets read one by one: every frame on its own sheet, the sheets in
// name order, a broken sheet refused alone.
TEST_F(SpriteLibraryTest, SheetsDecodedOnThreadsMatchOneByOne) {
  const std::string dir = OutDir("sheets_threads");
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g"};
  for (size_t i = 0; i < names.size(); ++i) {
    // Widths run 8, 16 and so on up to 56, so a picture that ends up on another sheet's entry
    // shows as a wrong width.
    const int w = 8 * static_cast<int>(i + 1);
    WritePng(dir + "/" + names[i] + ".png", w, 8);
    WriteText(dir + "/" + names[i] + ".json", R"({"image": ")" + names[i] + R"(.png", "pixelsPerUnit": 8, "frames": {")" +
                                                  names[i] + R"(_all": {"rect": [0, 0, )" + std::to_string(w) + R"(, 8]}}})");
  }
  // Overwrites the good d.png from the loop: the JSON of d stays valid and only its picture fails.
  WriteText(dir + "/d.png", "not a picture at all");
  SpriteLibrary one;
  // LoadSheet throws for a broken sheet where LoadFolder returns a list of faults, so the catch
  // sits inside the loop to let e, f and g still load.
  for (const std::string& n : names) {
    try {
      one.LoadSheet(dir + "/" + n + ".json");
    } catch (const SpriteSheetError&) {}
  }
  ASSERT_EQ(one.SheetCount(), names.size() - 1);

  SpriteLibrary together;
  const std::vector<std::string> faults = together.LoadFolder(dir);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("d.json"), std::string::npos) << faults[0];
  // An engine of its own holds the background library. It is declared before the pointer into it
  // and lives to the end of the test, so the comparisons below can still use that pointer.
  auto background = std::make_unique<Engine>();
  background->SetAssetsDir("mem");
  SpriteLibrary* later = SpriteLibrary::InstallDecodingInBackground(*background, dir);
  // Nothing may show before FinishLoading, however far the decoding has come; a caller never sees
  // half a folder.
  EXPECT_EQ(later->SheetCount(), 0u) << "sheets before FinishLoading";
  later->FinishLoading();
  EXPECT_EQ(later->errors(), together.errors());
  for (const SpriteLibrary* lib : {static_cast<const SpriteLibrary*>(&together), static_cast<const SpriteLibrary*>(later)}) {
    ASSERT_EQ(lib->SheetCount(), one.SheetCount());
    for (size_t i = 0; i < one.SheetCount(); ++i) {
      const SpriteSheet& want = one.Sheet(static_cast<int>(i));
      const SpriteSheet& got = lib->Sheet(static_cast<int>(i));
      EXPECT_EQ(got.name, want.name);
      ASSERT_NE(got.image, nullptr);
      EXPECT_EQ(std::make_pair(got.image->w, got.image->h), std::make_pair(want.image->w, want.image->h));
      const SpriteFrame* f = lib->Find(want.name + "_all");
      ASSERT_NE(f, nullptr) << want.name;
      // Indices close up over the refused sheet: a, b and c are 0 to 2, and e takes 3 with a
      // picture 40 wide.
      EXPECT_EQ(f->sheet, static_cast<int>(i));
      EXPECT_EQ(f->w, want.image->w);
    }
  }
}

// One faulty sheet and the words its fault must contain. With writeImage false and imageBytes
// empty there is no bad.png at all, as the missing_image row needs.
struct Refusal {
  const char* what;
  const char* json;        // the sheet "bad.json"
  bool writeImage;         // bad.png (16 x 16) beside it
  // A std::string rather than a char pointer, because the made-up headers contain zero bytes.
  std::string imageBytes;  // instead of a picture, when not empty
  // Each part must occur somewhere in the one fault message; their order is not checked.
  std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class SheetRefusals : public SpriteLibraryTest, public ::testing::WithParamInterface<Refusal> {};

// Each row puts its bad sheet beside a good one and expects exactly one fault. In rect_outside,
// for example, "wide" ends at 10 + 8 = 18 in a picture 16 wide; "fine" is valid and listed before
// it, yet must not be found either.
TEST_P(SheetRefusals, NameTheFileAndTheFaultAndLoadNothingOfTheSheet) {
  const Refusal& r = GetParam();
  // A folder for each row, named after it, so that no row finds another's bad.png. The name also
  // serves as the test's suffix, so it must be unique and made of letters, digits and underscores.
  const std::string dir = OutDir(std::string("sheet_refusal_") + r.what);
  // A good sheet sorted first: it loads whatever happens to the bad one.
  WritePng(dir + "/a.png", 16, 16);
  // The frame is called "dup" for the duplicate row, whose bad sheet defines that name again; the
  // first definition must survive.
  WriteText(dir + "/a.json", R"({"image": "a.png", "pixelsPerUnit": 16, "frames": {"dup": {"rect": [0, 0, 8, 8]}}})");
  if (r.writeImage) WritePng(dir + "/bad.png", 16, 16);
  if (!r.imageBytes.empty()) WriteText(dir + "/bad.png", r.imageBytes);
  WriteText(dir + "/bad.json", r.json);

  SpriteLibrary lib;
  const std::vector<std::string> faults = lib.LoadFolder(dir);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("bad.json"), std::string::npos) << faults[0];
  for (const auto& part : r.expected) EXPECT_NE(faults[0].find(part), std::string::npos) << faults[0];
  EXPECT_NE(lib.Find("dup"), nullptr);
  EXPECT_EQ(lib.Find("fine"), nullptr) << "a faulty sheet is left out whole";
  EXPECT_EQ(lib.SheetCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetRefusals,
    ::testing::Values(
        Refusal{"rect_outside",
                R"({"image": "bad.png", "pixelsPerUnit": 16, "frames": {
                  "fine": {"rect": [0, 0, 8, 8]}, "wide": {"rect": [10, 0, 8, 8]}}})",
                true,
                "",
                {"frame 'wide'", "outside the image (16x16)"}},
        Refusal{"missing_image",
                R"({"image": "nope.png", "pixelsPerUnit": 16, "frames": {"fine": {"rect": [0, 0, 8, 8]}}})",
                false,
                "",
                {"image 'nope.png' not found"}},
        Refusal{"duplicate",
                R"({"image": "bad.png", "pixelsPerUnit": 16, "frames": {
                  "fine": {"rect": [0, 0, 8, 8]}, "dup": {"rect": [8, 8, 8, 8]}}})",
                true,
                "",
                {"frame 'dup' is already defined in a.json"}},
        Refusal{"bad_json", R"({"image": "bad.png", "frames": )", true, "", {"not valid JSON"}},
        Refusal{"no_ppu",
                R"({"image": "bad.png", "pixelsPerUnit": 0, "frames": {"fine": {"rect": [0, 0, 8, 8]}}})",
                true,
                "",
                {"pixelsPerUnit"}},
        Refusal{"tiny_ppu",
                R"({"image": "bad.png", "pixelsPerUnit": 1e-30, "frames": {"fine": {"rect": [0, 0, 8, 8]}}})",
                true,
                "",
                {"\"pixelsPerUnit\" must be a number from 1 to 8192"}},
        Refusal{"far_pivot",
                R"({"image": "bad.png", "pixelsPerUnit": 16, "frames": {"fine": {"rect": [0, 0, 8, 8], "pivot": [4, 9e7]}}})",
                true,
                "",
                {"frame 'fine'", "pivot is not within 8192 pixels"}},
        Refusal{"short_rect",
                R"({"image": "bad.png", "pixelsPerUnit": 16, "frames": {"fine": {"rect": [0, 0, 8]}}})",
                true,
                "",
                {"frame 'fine'", "[x, y, w, h]"}},
        Refusal{"empty_rect",
                R"({"image": "bad.png", "pixelsPerUnit": 16, "frames": {"fine": {"rect": [4, 4, 0, 8]}}})",
                true,
                "",
                {"frame 'fine'", "no area"}},
        Refusal{"negative_rect",
                R"({"image": "bad.png", "pixelsPerUnit": 16, "frames": {"fine": {"rect": [-1, 0, 8, 8]}}})",
                true,
                "",
                {"frame 'fine'", "outside the image"}},
        Refusal{"fraction_rect",
                R"({"image": "bad.png", "pixelsPerUnit": 16, "frames": {"fine": {"rect": [0.5, 0, 8, 8]}}})",
                true,
                "",
                {"frame 'fine'", "whole numbers"}},
        Refusal{"typo_key",
                R"({"image": "bad.png", "pixelsPerUnit": 16, "frames": {"fine": {"rect": [0, 0, 8, 8], "pviot": [0, 0]}}})",
                true,
                "",
                {"frame 'fine'", "unknown key 'pviot'"}},
        Refusal{"damaged_image",
                R"({"image": "bad.png", "pixelsPerUnit": 16, "frames": {"fine": {"rect": [0, 0, 8, 8]}}})",
                false,
                "\x89PNG but not really",
                {"image 'bad.png' cannot be read"}},
        Refusal{"huge_header",
                R"({"image": "bad.png", "pixelsPerUnit": 16, "frames": {"fine": {"rect": [0, 0, 8, 8]}}})",
                false,
                PngHeader(20000, 20000),
                {"image 'bad.png'", "20000x20000", "1 to 8192 pixels a side"}},
        Refusal{"tall_header",
                R"({"image": "bad.png", "pixelsPerUnit": 16, "frames": {"fine": {"rect": [0, 0, 8, 8]}}})",
                false,
                PngHeader(16, 16000),
                {"image 'bad.png'", "16x16000", "8192"}},
        Refusal{"not_png",
                R"({"image": "bad.png", "pixelsPerUnit": 16, "frames": {"fine": {"rect": [0, 0, 8, 8]}}})",
                false,
                std::string("BM\x3a\x00\x00\x00", 6),
                {"image 'bad.png' cannot be read", "not a PNG picture"}},
        Refusal{"escaping_path",
                R"({"image": "../a.png", "pixelsPerUnit": 16, "frames": {"fine": {"rect": [0, 0, 8, 8]}}})",
                false,
                "",
                {"must be a file name in the same folder"}},
        Refusal{"not_an_object", R"([1, 2, 3])", false, "", {"must be a JSON object"}}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.what); });

// The fault comes back to the caller and also goes to the log, with the folder's name in it.
TEST_F(SpriteLibraryTest, MissingFolderIsReportedNotFatal) {
  SpriteLibrary lib;
  const auto faults = lib.LoadFolder(std::string(THISTLEDOWN_BINARY_DIR) + "/no-such-sprites");
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("sprites folder not found"), std::string::npos);
  EXPECT_TRUE(LogHas("no-such-sprites"));
}

TEST_F(SpriteLibraryTest, HeadlessSceneLoadingRefusesUnknownSpriteNames) {
  const std::string dir = OutDir("sheets_scene");
  WritePng(dir + "/props.png", 16, 16);
  WriteText(dir + "/props.json", R"({"image": "props.png", "pixelsPerUnit": 16, "frames": {"crate": {"rect": [0, 0, 16, 16]}}})");
  SpriteLibrary* lib = SpriteLibrary::Install(*engine, dir);  // no renderer anywhere
  ASSERT_EQ(lib->FrameCount(), 1u);

  auto roots = engine->LoadSceneJson(Json::parse(R"({"objects": [{"name": "Box", "components": [
      {"type": "SpriteRenderer", "fields": {"sprite": "crate", "flipX": true, "sortingOrder": 3}}]}]})"),
                                     "scenes/Ok.json");
  // at() throws on an empty list, so a scene that loaded nothing fails the test instead of reading
  // past the end.
  auto* sr = roots.at(0)->GetComponent<SpriteRenderer>();
  ASSERT_NE(sr, nullptr);
  EXPECT_EQ(sr->sprite.name, "crate");
  EXPECT_TRUE(sr->flipX);
  EXPECT_EQ(sr->sortingOrder, 3);

  try {
    engine->LoadSceneJson(Json::parse(R"({"objects": [{"name": "Ghost", "components": [
        {"type": "SpriteRenderer", "fields": {"sprite": "ghost"}}]}]})"),
                          "scenes/Bad.json");
    FAIL() << "an unknown sprite name was accepted";
  } catch (const SceneError& e) {
    const std::string m = e.what();
    // The message has to lead an author from the scene file through object, component and field to
    // the reason.
    for (const char* part : {"scenes/Bad.json", "'Ghost'", "SpriteRenderer", "'sprite'", "no sprite named 'ghost'"})
      EXPECT_NE(m.find(part), std::string::npos) << m;
  }
}

// A scene using a sprite of a broken sheet is told which file broke and how, not just
// "no sprite named"; a number where a word belongs says "expected number" once.
TEST_F(SpriteLibraryTest, SceneErrorsNameTheBrokenSheetAndItsFault) {
  // Two sheets broken in different ways: props has good JSON and an unreadable picture, while
  // words has a good picture and a string inside a rect. The third scene uses neither and fails on
  // a field of the wrong type.
  const std::string dir = OutDir("sheets_broken_png");
  WriteText(dir + "/props.png", "not a picture at all");
  WriteText(dir + "/props.json", R"({"image": "props.png", "pixelsPerUnit": 16, "frames": {"crate": {"rect": [0, 0, 16, 16]}}})");
  WriteText(dir + "/words.json",
            R"({"image": "words.png", "pixelsPerUnit": 16, "frames": {"word": {"rect": [0, "x", 16, 16]}}})");
  WritePng(dir + "/words.png", 16, 16);
  SpriteLibrary::Install(*engine, dir);
  struct Case {
    const char* scene;
    std::vector<const char*> parts;
  } cases[] = {
      {R"({"objects": [{"name": "Box", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "crate"}}]}]})",
       {"'Box'", "props.json", "props.png", "cannot be read", "'crate'"}},
      {R"({"objects": [{"name": "Box", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "word"}}]}]})",
       {"words.json", "'word'"}},
      {R"({"objects": [{"name": "Box", "components": [{"type": "SpriteRenderer", "fields": {"sortingOrder": "high"}}]}]})",
       {"'sortingOrder'", "expected"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    try {
      engine->LoadSceneJson(Json::parse(c.scene), "scenes/Bad.json");
      // ADD_FAILURE does not leave the test, unlike FAIL, so the remaining scenes are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const SceneError& e) {
      const std::string m = e.what();
      for (const char* part : c.parts) EXPECT_NE(m.find(part), std::string::npos) << m;
      EXPECT_EQ(m.find('\n'), std::string::npos) << m;
      // Looks for a second "expected" after the first, which would mean that one layer had wrapped
      // another's message and said it twice.
      const size_t first = m.find("expected");
      if (first != std::string::npos) {
        EXPECT_EQ(m.find("expected", first + 1), std::string::npos) << m;
      }
    }
  }
}

// The check behind SpriteNameKnown is global and outlives any one call. An installed but empty
// library knows no name; once it is destroyed there is nothing to ask, and every name passes
// again.
TEST_F(SpriteLibraryTest, NameCheckEndsWithItsLibrary) {
  {
    SpriteLibrary lib;
    lib.InstallNameCheck();
    EXPECT_FALSE(SpriteNameKnown("anything"));
  }
  EXPECT_TRUE(SpriteNameKnown("anything")) << "a destroyed library must not be asked";
}

TEST_F(SpriteLibraryTest, SheetsMadeInCodeAreCheckedLikeFiles) {
  SDL_Surface* s = MakeSurface(8, 8, {});
  SpriteLibrary lib;
  // A frame 9 wide on a surface 8 wide. The next call uses the sheet name "x" again and must
  // succeed, so a refused sheet may leave nothing behind.
  EXPECT_THROW(lib.AddSheet("x", s, 8, {{"big", 0, 0, 9, 8}}), SpriteSheetError);
  lib.AddSheet("x", s, 8, {{"one", 0, 0, 8, 8}});
  // The sheet's name is new and the rect fits; only the frame name "one" is taken, since frame
  // names are shared by the whole library.
  EXPECT_THROW(lib.AddSheet("y", s, 8, {{"one", 0, 0, 4, 4}}), SpriteSheetError);
  // The surface went into three calls, two of which threw, and it is still the caller's to free.
  SDL_FreeSurface(s);
  EXPECT_EQ(lib.SheetCount(), 1u);
}

// A headless run draws nothing, so the rosters are never collected: a scene reload must still
// let go of the places its sprites and camera held (they grew by one each a reload).
TEST_F(SpriteLibraryTest, RostersStayFlatOverHeadlessReloads) {
  // One camera and 40 sprites, so a leak shows quickly: 100 reloads would leave 4000 sprites held.
  std::string objects = R"({"name": "Cam", "components": [{"type": "Camera"}]})";
  for (int i = 0; i < 40; ++i) objects += R"(, {"name": "s", "components": [{"type": "SpriteRenderer"}]})";
  files["scenes/A.json"] = "{\"objects\": [" + objects + "]}";
  size_t sprites = 0, cameras = 0;
  for (int reload = 1; reload <= 300; ++reload) {
    engine->LoadSceneNow("A");
    Frames(1);
    // The new scene's camera must be found each time, or flat counts could simply mean that
    // nothing was loaded.
    ASSERT_NE(Camera::MainOf(*engine), nullptr);
    if (reload == 100) {
      sprites = Roster<SpriteRenderer>::Held();
      cameras = Roster<Camera>::Held();
    }
  }
  // Growth after reload 100 is what this pair catches. A camera kept at each reload would give
  // only 100 at the sample, but 300 here, over the limit of 200.
  EXPECT_LE(Roster<SpriteRenderer>::Held(), std::max<size_t>(sprites, 200)) << "after 100 reloads: " << sprites;
  EXPECT_LE(Roster<Camera>::Held(), std::max<size_t>(cameras, 200)) << "after 100 reloads: " << cameras;
  // Bounds the samples themselves, so that a large count at reload 100 cannot raise the limit used
  // above. 200 sprites are five scenes' worth, which leaves room for entries dropped a little
  // late.
  EXPECT_LE(sprites, 200u);
  EXPECT_LE(cameras, 200u);
}

}  // namespace
}  // namespace td
