// Checks the generated art and sound files against the layout the game reads: sprite sheets
// with frame rects and pivots, the Tiled tileset over the tiles sheet, and the WAV clips.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kAssets = THISTLEDOWN_ASSETS_DIR;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Loads a PNG as RGBA32 so pixels can be read directly; empty on failure.
Surface LoadRgba(const fs::path& p) {
  Surface raw(IMG_Load(p.string().c_str()));
  if (!raw) return nullptr;
  return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

std::uint8_t Alpha(const SDL_Surface* s, int x, int y) {
  return static_cast<const std::uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
}
const std::uint8_t* Pixel(const SDL_Surface* s, int x, int y) {
  return static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
}

json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  if (!in) throw std::runtime_error(p.string() + ": cannot open");
  return json::parse(in);
}

struct Rect {
  int x, y, w, h;
};

struct SheetFile {
  fs::path file;
  json doc;
  Surface image;
};

class SpriteSheets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_Init(0);
    sheets_ = new std::vector<SheetFile>;
    for (const auto& e : fs::directory_iterator(kAssets / "sprites"))
      if (e.path().extension() == ".json") {
        SheetFile f{e.path(), ReadJson(e.path()), nullptr};
        if (f.doc.contains("image") && f.doc["image"].is_string())
          f.image = LoadRgba(e.path().parent_path() / f.doc["image"].get<std::string>());
        sheets_->push_back(std::move(f));
      }
    std::sort(sheets_->begin(), sheets_->end(), [](const SheetFile& a, const SheetFile& b) { return a.file < b.file; });
  }
  static void TearDownTestSuite() {
    delete sheets_;
    sheets_ = nullptr;
    SDL_Quit();
  }
  static Rect RectOf(const json& frame) {
    const json& r = frame.at("rect");
    return {r.at(0).get<int>(), r.at(1).get<int>(), r.at(2).get<int>(), r.at(3).get<int>()};
  }
  static std::vector<SheetFile>* sheets_;
};
std::vector<SheetFile>* SpriteSheets::sheets_ = nullptr;

TEST_F(SpriteSheets, AllSheetsArePresentWithTheirImages) {
  std::set<std::string> names;
  for (const SheetFile& s : *sheets_) {
    names.insert(s.file.stem().string());
    SCOPED_TRACE(s.file.string());
    ASSERT_TRUE(s.doc.contains("image") && s.doc["image"].is_string());
    EXPECT_EQ(s.doc["image"].get<std::string>(), s.file.stem().string() + ".png");
    EXPECT_TRUE(s.image) << "image does not load: " << IMG_GetError();
    EXPECT_EQ(s.doc.value("pixelsPerUnit", 0), 32);
    ASSERT_TRUE(s.doc.contains("frames") && s.doc["frames"].is_object());
    EXPECT_FALSE(s.doc["frames"].empty());
  }
  for (const char* want : {"player", "tiles", "items", "effects", "enemies", "ui", "background"})
    EXPECT_TRUE(names.count(want)) << "missing sheet " << want;
}

TEST_F(SpriteSheets, FramesLieInsideTheImageAndDoNotOverlap) {
  for (const SheetFile& s : *sheets_) {
    SCOPED_TRACE(s.file.string());
    ASSERT_TRUE(s.image);
    std::vector<std::pair<std::string, Rect>> rects;
    for (const auto& [name, frame] : s.doc["frames"].items()) {
      SCOPED_TRACE(name);
      const Rect r = RectOf(frame);
      EXPECT_GT(r.w, 0);
      EXPECT_GT(r.h, 0);
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.w, s.image->w);
      EXPECT_LE(r.y + r.h, s.image->h);
      // Pivot is measured from the frame's bottom-left and must sit within the frame.
      const json& p = frame.at("pivot");
      ASSERT_EQ(p.size(), 2u);
      EXPECT_GE(p.at(0).get<double>(), 0);
      EXPECT_LE(p.at(0).get<double>(), r.w);
      EXPECT_GE(p.at(1).get<double>(), 0);
      EXPECT_LE(p.at(1).get<double>(), r.h);
      for (const auto& [other, o] : rects) {
        const bool apart = r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y;
        EXPECT_TRUE(apart) << name << " overlaps " << other;
      }
      rects.emplace_back(name, r);
    }
  }
}

TEST_F(SpriteSheets, EveryFrameShowsSomething) {
  for (const SheetFile& s : *sheets_) {
    ASSERT_TRUE(s.image) << s.file;
    SDL_LockSurface(s.image.get());
    for (const auto& [name, frame] : s.doc["frames"].items()) {
      const Rect r = RectOf(frame);
      if (r.x < 0 || r.y < 0 || r.x + r.w > s.image->w || r.y + r.h > s.image->h) continue;  // reported above
      int opaque = 0;
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) opaque += Alpha(s.image.get(), x, y) > 0;
      // Fading effect frames may be sparse, but a frame with almost nothing is a packing fault.
      EXPECT_GE(opaque, 4) << s.file.filename() << ": frame " << name << " is blank";
    }
    SDL_UnlockSurface(s.image.get());
  }
}

TEST_F(SpriteSheets, FrameNamesAreUniqueAcrossSheetsAndLowercase) {
  std::map<std::string, std::string> owner;
  for (const SheetFile& s : *sheets_)
    for (const auto& [name, frame] : s.doc["frames"].items()) {
      const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
      });
      EXPECT_TRUE(plain) << "frame name '" << name << "' in " << s.file.filename();
      auto [it, fresh] = owner.emplace(name, s.file.filename().string());
      EXPECT_TRUE(fresh) << "frame '" << name << "' is in both " << it->second << " and " << s.file.filename();
    }
}

// Frames that the game's scenes and animations refer to by name.
TEST_F(SpriteSheets, FramesTheGameUsesExist) {
  std::map<std::string, std::string> where;
  for (const SheetFile& s : *sheets_)
    for (const auto& [name, frame] : s.doc["frames"].items()) where[name] = s.file.stem().string();
  const std::vector<std::pair<std::string, std::vector<std::string>>> wanted = {
      {"player",
       {"player_idle_0", "player_idle_1", "player_run_0", "player_run_5", "player_jump_0", "player_fall_0", "player_dead"}},
      {"tiles",
       {"ground_top", "ground_fill", "ground_left", "ground_right", "platform_mid", "spikes", "water_top", "water_body", "crate",
        "crate_fragment_0", "crate_fragment_3", "brick"}},
      {"items",
       {"coin_0", "coin_5", "big_coin_0", "powerup_bullet_0", "bullet_left", "bullet_right", "key", "key_slot_empty",
        "key_slot_full", "heart_full", "heart_empty", "sign", "lever_off", "lever_on", "exit_door", "exit_flag_0"}},
      {"effects", {"dust_0", "sparkle_0", "pickup_0", "splash_0", "explosion_0", "stomp_0", "impact_0"}},
      {"enemies",
       {"beetle_walk_0", "beetle_idle_0", "fish_0", "fish_1", "bee_0", "bee_1", "boss_idle_0", "boss_jump", "enemy_bullet_0"}},
      {"ui",
       {"btn_left", "btn_right", "btn_jump", "btn_fire", "btn_pause", "btn_sound_on", "btn_sound_off", "btn_music_on",
        "btn_music_off", "panel", "star_full", "star_empty", "button_bg", "slider_back", "slider_fill"}},
      {"background", {"background"}},
  };
  for (const auto& [sheet, names] : wanted)
    for (const std::string& n : names) {
      auto it = where.find(n);
      if (it == where.end())
        ADD_FAILURE() << "frame " << n << " is missing";
      else
        EXPECT_EQ(it->second, sheet) << "frame " << n;
    }
}

// The looks a level can wear: the meadow's files have the plain names, the others a suffix.
const char* const kLookSuffixes[] = {"", "_forest", "_dusk"};

TEST_F(SpriteSheets, BackgroundRepeatsWithoutASeam) {
  for (const std::string suffix : kLookSuffixes) {
    const std::string name = "background" + suffix;
    SCOPED_TRACE(name);
    auto it = std::find_if(sheets_->begin(), sheets_->end(), [&](const SheetFile& s) { return s.file.stem() == name; });
    ASSERT_NE(it, sheets_->end());
    const SDL_Surface* img = it->image.get();
    ASSERT_TRUE(img);
    const Rect r = RectOf(it->doc["frames"].at(name));
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, img->w) << "the repeating frame must span the whole picture";
    EXPECT_EQ(r.h, img->h);
    // Difference between the four columns left of x and the four from x on (wrapping), averaged
    // so the dithering cancels out and only real jumps in hills, clouds or sky remain.
    auto jumpAt = [&](int x) {
      double sum = 0;
      for (int y = 0; y < img->h; ++y)
        for (int c = 0; c < 3; ++c) {
          double left = 0, right = 0;
          for (int k = 0; k < 4; ++k) {
            left += Pixel(img, (x - 1 - k + img->w) % img->w, y)[c];
            right += Pixel(img, (x + k) % img->w, y)[c];
          }
          sum += std::abs(left - right) / 4.0;
        }
      return sum / img->h;
    };
    // The wrap from the last column to the first must be no bigger a jump than any inside the picture.
    double inside = 0;
    for (int x = 4; x + 4 < img->w; ++x) inside = std::max(inside, jumpAt(x));
    EXPECT_LE(jumpAt(0), inside);
    for (int y = 0; y < img->h; ++y) EXPECT_EQ(Alpha(img, 0, y), 255) << "background must be opaque";
  }
}

TEST(TileSet, GridMatchesTheTilesSheet) {
  for (const std::string suffix : kLookSuffixes) {
    const std::string name = "tiles" + suffix;
    SCOPED_TRACE(name);
    const json ts = ReadJson(kAssets / "maps" / (name + ".tsj"));
    const json sheet = ReadJson(kAssets / "sprites" / (name + ".json"));
    EXPECT_EQ(ts.value("type", ""), "tileset");
    const int tw = ts.at("tilewidth"), th = ts.at("tileheight");
    const int margin = ts.at("margin"), spacing = ts.at("spacing"), columns = ts.at("columns");
    EXPECT_EQ(tw, 32);
    EXPECT_EQ(th, 32);
    const fs::path image = (kAssets / "maps" / ts.at("image").get<std::string>()).lexically_normal();
    EXPECT_EQ(image, (kAssets / "sprites" / (name + ".png")).lexically_normal());
    SDL_Init(0);
    Surface png = LoadRgba(image);
    ASSERT_TRUE(png) << image << ": " << IMG_GetError();
    EXPECT_EQ(ts.at("imagewidth").get<int>(), png->w);
    EXPECT_EQ(ts.at("imageheight").get<int>(), png->h);
    // Tiled derives the grid from these numbers; they must describe the picture exactly.
    EXPECT_EQ(2 * margin + columns * tw + (columns - 1) * spacing, png->w);
    const int rows = (png->h - 2 * margin + spacing) / (th + spacing);
    EXPECT_EQ(2 * margin + rows * th + (rows - 1) * spacing, png->h);
    EXPECT_EQ(ts.at("tilecount").get<int>(), rows * columns);

    const json& frames = sheet.at("frames");
    ASSERT_TRUE(ts.at("tiles").is_array());
    EXPECT_FALSE(ts.at("tiles").empty());
    std::set<int> ids;
    for (const json& tile : ts.at("tiles")) {
      const int id = tile.at("id");
      SCOPED_TRACE("tile " + std::to_string(id));
      EXPECT_TRUE(ids.insert(id).second) << "tile listed twice";
      EXPECT_GE(id, 0);
      EXPECT_LT(id, rows * columns);
      std::string frame;
      bool hasSolid = false;
      for (const json& p : tile.at("properties")) {
        if (p.at("name") == "frame") {
          EXPECT_EQ(p.at("type"), "string");
          frame = p.at("value");
        }
        if (p.at("name") == "solid") {
          EXPECT_EQ(p.at("type"), "bool");
          EXPECT_TRUE(p.at("value").is_boolean());
          hasSolid = true;
        }
      }
      EXPECT_TRUE(hasSolid);
      ASSERT_TRUE(frames.contains(frame)) << "frame '" << frame << "' is not in " << name << ".json";
      // The named frame must be exactly the cell Tiled shows for this id.
      const json& r = frames.at(frame).at("rect");
      EXPECT_EQ(r.at(0).get<int>(), margin + (id % columns) * (tw + spacing));
      EXPECT_EQ(r.at(1).get<int>(), margin + (id / columns) * (th + spacing));
      EXPECT_EQ(r.at(2).get<int>(), tw);
      EXPECT_EQ(r.at(3).get<int>(), th);
    }
    SDL_Quit();
  }
}

// A red cap with white spots read as a beetle at play size: in every look the mushroom's cap
// (above its stem) has neither, and its stem stays paler than its cap so it reads as one.
TEST(TileSet, TheMushroomReadsAsAMushroom) {
  SDL_Init(0);
  for (const std::string suffix : kLookSuffixes) {
    SCOPED_TRACE("tiles" + suffix);
    const json sheet = ReadJson(kAssets / "sprites" / ("tiles" + suffix + ".json"));
    const std::string frame = (suffix.empty() ? "" : suffix.substr(1) + "_") + "deco_mushroom";
    ASSERT_TRUE(sheet.at("frames").contains(frame)) << frame;
    const json& r = sheet.at("frames").at(frame).at("rect");
    Surface png = LoadRgba(kAssets / "sprites" / ("tiles" + suffix + ".png"));
    ASSERT_TRUE(png) << IMG_GetError();
    const int x0 = r.at(0), y0 = r.at(1), w = r.at(2);
    int red = 0, white = 0, cap = 0;
    double capLight = 0, stemLight = 0;
    int stem = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = Pixel(png.get(), x0 + x, y0 + y);
        if (p[3] < 128) continue;
        const double light = (p[0] + p[1] + p[2]) / 3.0;
        if (y < 24) {  // the cap, above its pale underside
          ++cap;
          capLight += light;
          if (p[0] > 150 && p[0] > 1.8 * p[1] && p[0] > 1.8 * p[2]) ++red;
          if (p[0] > 235 && p[1] > 235 && p[2] > 225) ++white;
        } else if (x >= 13 && x < 18 && y >= 27) {  // the stem below the cap
          ++stem;
          stemLight += light;
        }
      }
    ASSERT_GT(cap, 60);
    ASSERT_GT(stem, 8);
    EXPECT_EQ(red, 0) << "a red cap";
    EXPECT_EQ(white, 0) << "white spots";
    EXPECT_GT(stemLight / stem, capLight / cap + 30) << "the stem should be paler than the cap";
  }
  SDL_Quit();
}

// A level changes its look by its tileset alone, so every look's tileset must give each tile id
// the meadow's collision: the same ids, count, properties (all but the frame) and shapes.
TEST(TileSet, EveryLookKeepsTheMeadowsTilesAndProperties) {
  auto withoutArt = [](json ts) {
    for (const char* k : {"name", "image"}) ts.erase(k);
    for (json& tile : ts.at("tiles")) {
      json& props = tile.at("properties");
      props.erase(std::remove_if(props.begin(), props.end(), [](const json& p) { return p.at("name") == "frame"; }), props.end());
    }
    return ts;
  };
  const json meadow = ReadJson(kAssets / "maps" / "tiles.tsj");
  for (const std::string suffix : kLookSuffixes) {
    SCOPED_TRACE("tiles" + suffix);
    const json look = ReadJson(kAssets / "maps" / ("tiles" + suffix + ".tsj"));
    EXPECT_EQ(look.at("tilecount"), meadow.at("tilecount"));
    ASSERT_EQ(look.at("tiles").size(), meadow.at("tiles").size());
    for (std::size_t i = 0; i < meadow.at("tiles").size(); ++i)
      EXPECT_EQ(withoutArt(look).at("tiles").at(i), withoutArt(meadow).at("tiles").at(i)) << "tile entry " << i;
    EXPECT_EQ(withoutArt(look), withoutArt(meadow));
    // Each look draws its own art: the frames differ from the meadow's.
    if (!suffix.empty()) {
      EXPECT_NE(look.at("image"), meadow.at("image"));
    }
  }
}

struct Wav {
  std::vector<std::int16_t> samples;
  SDL_AudioSpec fmt{};
  std::uintmax_t bytes = 0;
  std::int64_t declaredData = -1;  // size of the 'data' chunk as the file's header states it
};

// Walks the RIFF chunks for the declared size of the 'data' chunk; SDL quietly accepts a
// truncated file, so this is how a cut-off clip is noticed.
std::int64_t DeclaredDataSize(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  char head[12];
  if (!in.read(head, 12) || std::string(head, 4) != "RIFF" || std::string(head + 8, 4) != "WAVE") return -1;
  char chunk[8];
  while (in.read(chunk, 8)) {
    const std::uint32_t size = std::uint32_t(std::uint8_t(chunk[4])) | std::uint32_t(std::uint8_t(chunk[5])) << 8 |
                               std::uint32_t(std::uint8_t(chunk[6])) << 16 | std::uint32_t(std::uint8_t(chunk[7])) << 24;
    if (std::string(chunk, 4) == "data") return size;
    in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
  }
  return -1;
}

// Loads a WAV with SDL; the returned sample rate is 0 when it fails.
Wav LoadWav(const fs::path& p) {
  Wav w;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(p.string().c_str(), &w.fmt, &buf, &len)) {
    w.fmt.freq = 0;
    return w;
  }
  w.samples.resize(len / 2);
  std::copy(buf, buf + (len / 2) * 2, reinterpret_cast<Uint8*>(w.samples.data()));
  SDL_FreeWAV(buf);
  w.bytes = fs::file_size(p);
  w.declaredData = DeclaredDataSize(p);
  return w;
}

class Sounds : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }
};

TEST_F(Sounds, EveryClipIs16BitMonoAndAudible) {
  std::vector<fs::path> files;
  for (const char* dir : {"sounds", "music"})
    for (const auto& e : fs::directory_iterator(kAssets / dir))
      if (e.path().extension() == ".wav") files.push_back(e.path());
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    const Wav w = LoadWav(f);
    ASSERT_NE(w.fmt.freq, 0) << SDL_GetError();
    EXPECT_EQ(w.fmt.freq, 22050);
    EXPECT_EQ(w.fmt.channels, 1);
    EXPECT_EQ(w.fmt.format, AUDIO_S16LSB);
    ASSERT_FALSE(w.samples.empty());
    EXPECT_EQ(w.declaredData, std::int64_t(w.samples.size() * 2)) << "file is truncated or its header is wrong";
    int peak = 0;
    for (std::int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000) << "clip is silent or nearly so";
    EXPECT_LT(peak, 32767) << "clip is clipped";
  }
}

TEST_F(Sounds, EveryGameClipHasItsFile) {
  // One file per clip the sound controller plays, named after the clip.
  for (const char* clip : {"playerJump", "coinPickup", "fireBullets", "enemyExplosion", "breakCrates", "waterSplash", "powerUp",
                           "keyFound", "enemyHit", "playerDied"}) {
    const fs::path p = kAssets / "sounds" / (std::string(clip) + ".wav");
    EXPECT_TRUE(fs::exists(p)) << p;
    if (fs::exists(p)) {
      const Wav w = LoadWav(p);
      EXPECT_NE(w.fmt.freq, 0) << p;
      // One-shot effects stay short so rapid events do not pile up.
      EXPECT_LT(w.samples.size(), std::size_t(22050 * 2)) << p;
    }
  }
}

TEST_F(Sounds, ThemeHasTheLengthOfALoopAndStaysSmall) {
  // One tune per look; the slower ones are longer but still a short file.
  for (const std::string suffix : kLookSuffixes) {
    const fs::path p = kAssets / "music" / ("theme" + suffix + ".wav");
    SCOPED_TRACE(p.string());
    const Wav w = LoadWav(p);
    ASSERT_NE(w.fmt.freq, 0) << p << ": " << SDL_GetError();
    const double seconds = double(w.samples.size()) / w.fmt.freq;
    EXPECT_GE(seconds, 16.0);
    EXPECT_LE(seconds, 36.0);
    EXPECT_LT(w.bytes, 1'700'000u);
  }
}

// The tunes loop: the end runs into the start without a jump a listener would hear as a click.
TEST_F(Sounds, ThemesLoopWithoutAClick) {
  for (const std::string suffix : kLookSuffixes) {
    const fs::path p = kAssets / "music" / ("theme" + suffix + ".wav");
    SCOPED_TRACE(p.string());
    const Wav w = LoadWav(p);
    ASSERT_GT(w.samples.size(), 2u) << SDL_GetError();
    int biggest = 0;  // the largest step between neighbours inside the tune
    for (std::size_t i = 1; i < w.samples.size(); ++i)
      biggest = std::max(biggest, std::abs(int(w.samples[i]) - int(w.samples[i - 1])));
    EXPECT_LE(std::abs(int(w.samples.front()) - int(w.samples.back())), biggest);
    // The three tunes differ (each look has one of its own).
    if (!suffix.empty()) {
      EXPECT_NE(w.samples.size(), LoadWav(kAssets / "music" / "theme.wav").samples.size());
    }
  }
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The committed art must be exactly what the generator makes now: this catches a generator
// change without regenerated assets, and any run-to-run difference in its output. The
// tilesets are Tiled's: the generator, given them, checks them and leaves them as they are,
// and refuses one whose tiles no longer match its art.
TEST(ArtGenerator, CommittedAssetsMatchAFreshRun) {
  const fs::path gen = fs::path(THISTLEDOWN_BINARY_DIR) / "tools" / "artgen" / "thistledown-artgen";
  ASSERT_TRUE(fs::exists(gen)) << gen << " is not built";
  const fs::path out = fs::temp_directory_path() / ("thistledown-artgen-" + std::to_string(::getpid()));
  fs::remove_all(out);
  std::vector<fs::path> tilesets;
  for (const auto& e : fs::recursive_directory_iterator(kAssets / "maps"))
    if (e.path().extension() == ".tsj") {
      const fs::path rel = fs::relative(e.path(), kAssets);
      fs::create_directories((out / rel).parent_path());
      fs::copy_file(e.path(), out / rel);
      tilesets.push_back(rel);
    }
  ASSERT_GE(tilesets.size(), 5u);
  const std::string cmd = "\"" + gen.string() + "\" \"" + out.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (!e.is_regular_file()) continue;
    ++files;
    const fs::path rel = fs::relative(e.path(), out);
    const fs::path committed = kAssets / rel;
    ASSERT_TRUE(fs::exists(committed)) << committed << " is not committed (run scripts/make-art.sh)";
    EXPECT_TRUE(ReadBytes(e.path()) == ReadBytes(committed)) << rel << " differs from the generator's output "
                                                             << "(run scripts/make-art.sh)";
  }
  EXPECT_GT(files, 20);

  // A tile moved in Tiled: refused, naming the file and the tile, and the tileset kept.
  const fs::path tiles = out / "maps" / "tiles.tsj";
  std::string text = ReadBytes(tiles);
  const size_t at = text.find("\"ground_top_left\"");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 17, "\"ground_top_lefts\"");
  std::ofstream(tiles, std::ios::binary) << text;
  const std::string refused = "\"" + gen.string() + "\" \"" + out.string() + "\" > \"" + (out / "log").string() + "\" 2>&1";
  EXPECT_NE(std::system(refused.c_str()), 0);
  const std::string log = ReadBytes(out / "log");
  EXPECT_NE(log.find("tiles.tsj: tile 0 is 'ground_top_left' in the art but 'ground_top_lefts'"), std::string::npos) << log;
  EXPECT_EQ(ReadBytes(tiles), text);
  fs::remove_all(out);
}

TEST(Fonts, BundledFontsOpenAndCarryTheirLicence) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
    const fs::path p = kAssets / "fonts" / f;
    TTF_Font* font = TTF_OpenFont(p.string().c_str(), 16);
    EXPECT_NE(font, nullptr) << p << ": " << TTF_GetError();
    if (font) TTF_CloseFont(font);
  }
  TTF_Quit();
  std::ifstream lic(kAssets / "fonts" / "LICENSE-DejaVu.txt");
  ASSERT_TRUE(lic);
  const std::string text((std::istreambuf_iterator<char>(lic)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Bitstream"), std::string::npos);
}

}  // namespace
