#include "app/Options.h"

#include <charconv>

namespace td::app {

std::string UsageText() {
  return "usage: thistledown [options]\n"
         "  --help                 show this text\n"
         "  --version              print the version\n"
         "  --assets DIR           the game's assets folder (default: beside the program)\n"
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
         "  --check [SCENE...]     check the scenes (default: all) without playing them; exit 3 on findings\n"
         "  --replays DIR          completion replays for --check (default: tests/scenes/inputs beside the assets)\n"
         "  --tiled-types FILE     write the Tiled project file (the game's classes) to FILE and its object types beside it\n";
}

namespace {
bool ParseCount(const std::string& s, long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 0;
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
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--check") {
      o.check = true;
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.checkScenes.push_back(args[++i]);
    } else if (a == "--tiled-types") {
      if (!value(o.tiledTypesFile)) return r;
    } else if (a == "--replays") {
      if (!value(o.replaysDir)) return r;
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
    } else {
      r.error = "unknown option '" + a + "'";
      return r;
    }
  }
  if (!o.screenshotFile.empty() && o.frames < 0) r.error = "--screenshot needs --frames N";
  return r;
}

}  // namespace td::app
