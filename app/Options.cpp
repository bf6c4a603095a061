#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "app/Language.h"

namespace td::app {

std::string UsageText() {
  return "usage: thistledown [options]   (--name value or --name=value)\n"
         "  -h, --help             show this text\n"
         "  -v, --version          print the version\n"
         "  --assets DIR           the game's assets folder (default: beside the program, else ../share/thistledown/assets\n"
         "                         or ../share/games/thistledown/assets)\n"
         "  --data-dir DIR         where the save file and log live (default: per-user data folder)\n"
         "  --scene NAME           start in scene NAME (after the boot scene has set up the save store)\n"
         "  --device desktop|handheld  pretend to be this kind of device\n"
         "  --headless             run without a window or sound, at exactly 60 frames a second\n"
         "  --frames N             stop after N frames\n"
         "  --input FILE           play scripted input from FILE\n"
         "  --record FILE          record the input of this session to FILE\n"
         "  --report FILE          write a JSON report of the run to FILE\n"
         "  --screenshot FILE      save the last frame as a PNG (with --frames)\n"
         "  --seed N               seed for the random numbers (default 1)\n"
         "  --window WxH           window (or screenshot) size in pixels for this run, not kept (default: the size\n"
         "                         kept in settings.json, else 80% of the display, 16:9)\n"
         "  --language CODE        the language of this run's texts: en, de or fr (default: the Settings choice,\n"
         "                         else the system's; a scripted run speaks English)\n"
         "  --check [SCENE...]     check the scenes (default: all) without playing them; exit 3 on findings\n"
         "  --replays DIR          completion replays for --check (default: tests/scenes/inputs beside the assets)\n"
         "  --tiled-types FILE     write the Tiled project file (the game's classes) to FILE and its object types beside it\n"
         "  --autoplay             a player by simple rules plays the level (for measuring levels; with --scene);\n"
         "                         the run ends soon after the level is completed or the game is over\n"
         "\n"
         "exit status: 0 done, 1 a run-time failure (no window, report not written, the last save not written), "
         "2 a bad command line, "
         "3 a broken project or scene file (the message names the file, object, component and field)\n"
         "files: game.dat (the save), settings.json (full screen, the window, the volumes, rebound keys), best.json (each "
         "level's best time and the ghost of that run) and thistledown.log "
         "in the data folder, ~/.local/share/thistledown/ on Linux unless --data-dir says otherwise\n";
}

namespace {
bool ParseCount(const std::string& s, long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}
// "1280x720": each side 160 to 8192 pixels.
bool ParseSize(const std::string& s, int& w, int& h) {
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  long long a = 0, b = 0;
  if (!ParseCount(s.substr(0, x), a) || !ParseCount(s.substr(x + 1), b)) return false;
  if (a < kMinWindowSide || b < kMinWindowSide || a > kMaxWindowSide || b > kMaxWindowSide) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}
bool ParseSeed(const std::string& s, uint64_t& out) {
  if (s.empty() || s[0] == '-') return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

ParseResult ParseArgs(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    // "--name=value" is the same as "--name value".
    std::string a = args[i];
    std::optional<std::string> attached;
    if (const size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      attached = a.substr(eq + 1);
      a.resize(eq);
    }
    bool valueTaken = false;
    auto value = [&](std::string& out) -> bool {
      valueTaken = true;
      if (attached) {
        out = *attached;
      } else if (i + 1 < args.size()) {
        out = args[++i];
      }
      if (out.empty()) {
        r.error = a + " needs a value";
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version" || a == "-v") {
      o.version = true;
    } else if (a == "--check") {
      o.check = true;
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.checkScenes.push_back(args[++i]);
    } else if (a == "--tiled-types") {
      if (!value(o.tiledTypesFile)) return r;
    } else if (a == "--replays") {
      if (!value(o.replaysDir)) return r;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return r;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return r;
    } else if (a == "--scene") {
      if (!value(o.scene)) return r;
    } else if (a == "--report") {
      if (!value(o.reportFile)) return r;
    } else if (a == "--input") {
      if (!value(o.inputFile)) return r;
    } else if (a == "--record") {
      if (!value(o.recordFile)) return r;
    } else if (a == "--screenshot") {
      if (!value(o.screenshotFile)) return r;
    } else if (a == "--device") {
      if (!value(v)) return r;
      o.device = platform::ParseDeviceType(v);
      if (!o.device) {
        r.error = "--device must be desktop or handheld, not '" + v + "'";
        return r;
      }
    } else if (a == "--frames") {
      if (!value(v)) return r;
      if (!ParseCount(v, o.frames)) {
        r.error = "--frames needs a whole number of frames, not '" + v + "'";
        return r;
      }
    } else if (a == "--seed") {
      if (!value(v)) return r;
      if (!ParseSeed(v, o.seed)) {
        r.error = "--seed needs a non-negative whole number, not '" + v + "'";
        return r;
      }
      o.seedGiven = true;
    } else if (a == "--language") {
      if (!value(v)) return r;
      const auto& codes = ShippedLanguages();
      if (std::find(codes.begin(), codes.end(), v) == codes.end()) {
        std::string list;
        for (const auto& c : codes) list += (list.empty() ? "" : ", ") + c;
        r.error = "--language needs one of " + list + ", not '" + v + "'";
        return r;
      }
      o.language = v;
    } else if (a == "--window") {
      if (!value(v)) return r;
      if (!ParseSize(v, o.windowWidth, o.windowHeight)) {
        r.error = "--window needs a size like 1280x720 (each side 160 to 8192), not '" + v + "'";
        return r;
      }
    } else {
      r.error = "unknown option '" + a + "'";
      return r;
    }
    if (attached && !valueTaken) {
      r.error = a + " takes no value";
      return r;
    }
  }
  if (!o.screenshotFile.empty() && o.frames < 0) r.error = "--screenshot needs --frames N";
  if (o.autoplay && !o.inputFile.empty()) r.error = "--autoplay and --input both drive the player; give one";
  return r;
}

}  // namespace td::app
