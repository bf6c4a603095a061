// thistledown-artgen OUTDIR
// Draws the game's sprite sheets, tileset, background, sounds and music into OUTDIR
// (sprites/, maps/, sounds/, music/, icons/). Every run writes the same bytes.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "tools/artgen/Art.h"
#include "tools/artgen/Audio.h"

namespace fs = std::filesystem;
using namespace td::artgen;

namespace {

// Sends the message to stderr and returns 1, so a step in main can report and stop with a single
// "return Fail(...)". Bad usage returns 2 instead, which lets a calling script tell the two apart.
int Fail(const std::string& msg) {
  std::fprintf(stderr, "thistledown-artgen: %s\n", msg.c_str());
  return 1;
}

// Frame names must be unique over all sheets, since the game looks sprites up by name alone.
std::string CheckNames(const std::vector<Frame>& frames, const std::string& sheet, std::set<std::string>& seen) {
  // Names are added to seen as the loop goes, so a repeat is caught within one sheet as well as
  // against sheets checked earlier with the same set. The first bad frame ends the check.
  for (const Frame& f : frames) {
    if (!seen.insert(f.name).second) return "frame name '" + f.name + "' of sheet '" + sheet + "' is used twice";
    // Empty() means no pixel has any alpha, so a frame that was added but never drawn on stops the
    // run.
    if (f.img.Empty()) return "frame '" + f.name + "' of sheet '" + sheet + "' is empty";
  }
  return "";
}

// The meadow's files keep their first names; another look's carry its name ("tiles_forest").
std::string Suffixed(const std::string& base, Look look) { return look == Look::Meadow ? base : base + "_" + LookName(look); }

}  // namespace

int main(int argc, char** argv) {
  // argc is tested first, so argv[1] is read only when it exists. A leading '-' is refused so that
  // something like "--help" does not become a directory name.
  if (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: thistledown-artgen OUTDIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  for (const char* sub : {"sprites", "maps", "maps/templates", "sounds", "music", "icons"}) {
    std::error_code ec;
    // A directory that already exists is not an error here, so the tool can run again into the
    // same OUTDIR.
    fs::create_directories(out / sub, ec);
    if (ec) return Fail((out / sub).string() + ": cannot create directory: " + ec.message());
  }
  // Passing 0 starts no SDL subsystem such as video or audio.
  if (SDL_Init(0) != 0) return Fail(std::string("SDL_Init failed: ") + SDL_GetError());
  const std::string spriteDir = (out / "sprites").string();

  // Shared by the sprite sheets, the tiles of every look and the backgrounds, so a name may occur
  // once across all of them. Its size is also the frame count printed at the end.
  std::set<std::string> names;
  struct Entry {
    const char* name;
    void (*draw)(Sheet&);
    int width;
  };
  const Entry sheets[] = {{"player", DrawPlayer, 256},   {"items", DrawItems, 512}, {"effects", DrawEffects, 512},
                          {"enemies", DrawEnemies, 512}, {"boss", DrawBoss, 512},   {"ui", DrawUi, 512},
                          {"menus", DrawMenus, 512},     {"ads", DrawAds, 1024},    {"scenery", DrawScenery, 128}};
  std::map<std::string, Image> drawn;  // every frame by name, for the map editor's pictures
  for (const Entry& e : sheets) {
    Sheet sheet(e.name, e.width);
    e.draw(sheet);
    // The check comes before Write, so a sheet with a bad frame is not written, though earlier
    // sheets are already on disk by then.
    if (std::string err = CheckNames(sheet.Frames(), e.name, names); !err.empty()) return Fail(err);
    if (std::string err = sheet.Write(spriteDir); !err.empty()) return Fail(err);
    for (const Frame& f : sheet.Frames()) drawn[f.name] = f.img;
  }

  for (Look look : kLooks) {
    TileSheet tiles(Suffixed("tiles", look));
    DrawTiles(tiles, look);
    if (std::string err = CheckNames(tiles.Frames(), "tiles", names); !err.empty()) return Fail(err);
    if (std::string err = tiles.Write(spriteDir, (out / "maps").string()); !err.empty()) return Fail(err);
    // Only the meadow's tiles can serve as template pictures; a template naming another look's
    // tile frame would fail the lookup below.
    if (look == Look::Meadow)
      for (const Frame& f : tiles.Frames()) drawn[f.name] = f.img;
  }

  // What each placed template draws, for its tile template in Tiled (maps/templates/*.tx):
  // the small ones a map tile each, the large ones three by three.
  const std::pair<const char*, const char*> small[] = {
      {"Beetle", "beetle_walk_0"}, {"BeetleWalker", "beetle_walk_0"}, {"BomberBee", "bee_0"}, {"Stinger", "bee_0"},
      {"Coin", "coin_0"},          {"CoinFly", "coin_0"},             {"Dog", "dog_idle_0"},  {"EnemySpawner", "spawner_log"},
      {"Key0", "key"},             {"Key1", "key"},                   {"Key2", "key"},        {"BossKey", "key_boss"},
      {"Lever", "lever_off"},      {"PowerupBullet", "powerup_bullet_0"}, {"Thorns", "deco_thistle"}};
  const std::pair<const char*, const char*> large[] = {
      {"Player", "player_idle_0"},           {"BigCoin", "big_coin_0"},          {"Exit", "exit_door"},
      {"MovingPlatform", "platform_moving"}, {"DroppingPlatform", "platform_drop"}, {"Trapdoor", "platform_drop"},
      {"SignPlatform", "sign"},              {"Boss", "boss_one_idle_0"}};
  // The cell size also picks the list: 32 takes small, 96 takes large. Both are copied into
  // vectors because arrays of different lengths cannot share one conditional expression.
  for (const auto& [set, cell] : {std::pair<const char*, int>{"objects", 32}, {"objects_large", 96}}) {
    std::vector<Picture> pictures;
    for (const auto& [cls, frame] : cell == 32 ? std::vector(std::begin(small), std::end(small)) : std::vector(std::begin(large), std::end(large))) {
      // find is used because operator[] would quietly add an empty image for a misspelled frame
      // name.
      const auto found = drawn.find(frame);
      if (found == drawn.end()) return Fail(std::string("no frame '") + frame + "' for " + cls + "'s picture");
      // Points into drawn instead of copying the image. Map elements stay where they are, and
      // nothing changes drawn from here on.
      pictures.push_back({cls, &found->second});
    }
    if (std::string err = WritePictureTileset(set, cell, pictures, (out / "maps" / "templates").string()); !err.empty())
      return Fail(err);
  }

  for (Look look : kLooks) {
    const std::string name = Suffixed("background", look);
    // The width limit of 1048576 is far above the 512-pixel background. This sheet just holds the
    // frame for the name check and the JSON; its own Write is not called.
    Sheet bg(name, 1 << 20);
    bg.Add(name, DrawBackground(look));
    if (std::string err = CheckNames(bg.Frames(), name, names); !err.empty()) return Fail(err);
    // The background repeats, so it is stored without padding: the frame is the whole picture.
    const Frame& f = bg.Frames().front();
    if (std::string err = SavePng(f.img, (out / "sprites" / (name + ".png")).string()); !err.empty()) return Fail(err);
    if (std::string err = WriteSheetJson((out / "sprites" / (name + ".json")).string(), name + ".png", bg.Frames()); !err.empty())
      return Fail(err);
  }

  for (int size : {16, 32, 48, 64, 128, 256})
    if (std::string err = SavePng(DrawIcon(size), (out / "icons" / ("thistledown-" + std::to_string(size) + ".png")).string());
        !err.empty())
      return Fail(err);

  for (const Clip& c : MakeSounds())
    if (std::string err = WriteWav((out / "sounds" / (c.name + ".wav")).string(), c.samples); !err.empty()) return Fail(err);
  // Gives theme.wav for the meadow, then theme_forest.wav and theme_dusk.wav.
  for (Look look : kLooks)
    if (std::string err = WriteWav((out / "music" / (Suffixed("theme", look) + ".wav")).string(), MakeTheme(look)); !err.empty())
      return Fail(err);

  SDL_Quit();
  // Counts sheet, tile and background frames; icons, sounds and music never enter names.
  std::printf("thistledown-artgen: wrote %zu frames into %s\n", names.size(), out.string().c_str());
  return 0;
}
