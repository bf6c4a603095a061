/*
 * Turns the command line into an Options value or one error text. ParseArgs walks the arguments
 * with an index that TakeOption moves past the values it consumes, and it stops at the first
 * error. TakeOption splits off an attached value, then tries the name as a switch, as --check, as
 * a text option and as an option with a reader, in that order. The readers and checks return an
 * empty string for success, so other text is the message to show. Rules that span options are
 * checked once the arguments are all read.
 */
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "app/Language.h"

namespace td::app {

// The text repeats by hand what the code holds elsewhere, such as the seed's default of 1 and the
// language codes, so a change to the option tables, defaults or shipped languages has to be made
// here too.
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
// The whole string must be a number: from_chars stops at the first character it cannot use, so the
// end pointer is compared as well. `out` may be overwritten even on failure ("12x" leaves 12, "-5"
// leaves -5), so callers must go by the result.
bool ParseCount(const std::string& s, long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}
// "1280x720": each side 160 to 8192 pixels.
bool ParseSize(const std::string& s, int& w, int& h) {
  // Splits at the first 'x'. In "1x2x3" the height part is "2x3", which ParseCount refuses.
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  long long a = 0, b = 0;
  if (!ParseCount(s.substr(0, x), a) || !ParseCount(s.substr(x + 1), b)) return false;
  // The range is tested while the sides are still long long, so a huge number cannot wrap into
  // range when narrowed to int. `w` and `h` change only if both sides pass.
  if (a < kMinWindowSide || b < kMinWindowSide || a > kMaxWindowSide || b > kMaxWindowSide) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}
bool ParseSeed(const std::string& s, uint64_t& out) {
  if (s.empty() || s[0] == '-') return false;
  // Reads straight into 64 unsigned bits, so seeds up to 18446744073709551615 fit, beyond what
  // ParseCount can hold. A larger one sets `ec` and is refused.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// The options that only switch something on.
bool* Switch(Options& o, const std::string& name) {
  // Hands back the address of the flag inside `o` for the caller to set; null means the name is no
  // switch and the search goes on.
  if (name == "--help" || name == "-h") return &o.help;
  if (name == "--version" || name == "-v") return &o.version;
  if (name == "--autoplay") return &o.autoplay;
  if (name == "--headless") return &o.headless;
  return nullptr;
}

// The options whose value is kept as given: files, folders, a scene's name.
std::string* TextOption(Options& o, const std::string& name) {
  // Pointers to members name a field without an object, so one static table serves whichever
  // Options is passed in.
  static const std::pair<std::string_view, std::string Options::*> kText[] = {
      {"--tiled-types", &Options::tiledTypesFile},
      {"--replays", &Options::replaysDir},
      {"--assets", &Options::assetsDir},
      {"--data-dir", &Options::dataDir},
      {"--scene", &Options::scene},
      {"--report", &Options::reportFile},
      {"--input", &Options::inputFile},
      {"--record", &Options::recordFile},
      {"--screenshot", &Options::screenshotFile},
  };
  for (const auto& [n, field] : kText)
    if (name == n) return &(o.*field);
  return nullptr;
}

// The options whose value is read as a choice, a number or a size: each returns what is wrong
// with the value, or nothing.
using ValueReader = std::string (*)(Options&, const std::string&);

std::string ReadDevice(Options& o, const std::string& v) {
  o.device = platform::ParseDeviceType(v);
  return o.device ? "" : "--device must be desktop or handheld, not '" + v + "'";
}
std::string ReadFrames(Options& o, const std::string& v) {
  return ParseCount(v, o.frames) ? "" : "--frames needs a whole number of frames, not '" + v + "'";
}
std::string ReadSeed(Options& o, const std::string& v) {
  if (!ParseSeed(v, o.seed)) return "--seed needs a non-negative whole number, not '" + v + "'";
  // Lets an explicit "--seed 1" be told apart from the default, which is also 1.
  o.seedGiven = true;
  return "";
}
std::string ReadLanguage(Options& o, const std::string& v) {
  const auto& codes = ShippedLanguages();
  // The code must match exactly: the trimming and lower-casing that ChooseLanguage applies to
  // system locales is not done here.
  if (std::find(codes.begin(), codes.end(), v) == codes.end()) {
    std::string list;
    for (const auto& c : codes) list += (list.empty() ? "" : ", ") + c;
    return "--language needs one of " + list + ", not '" + v + "'";
  }
  o.language = v;
  return "";
}
std::string ReadWindow(Options& o, const std::string& v) {
  // The limits in the message are typed out, so they must change together with kMinWindowSide and
  // kMaxWindowSide.
  return ParseSize(v, o.windowWidth, o.windowHeight)
             ? ""
             : "--window needs a size like 1280x720 (each side 160 to 8192), not '" + v + "'";
}

ValueReader ReaderOf(const std::string& name) {
  static const std::pair<std::string_view, ValueReader> kReaders[] = {
      {"--device", ReadDevice},     {"--frames", ReadFrames}, {"--seed", ReadSeed},
      {"--language", ReadLanguage}, {"--window", ReadWindow},
  };
  for (const auto& [n, read] : kReaders)
    if (name == n) return read;
  return nullptr;
}

// One option at args[i] (i moves past the values it takes); what is wrong with it, or nothing.
// "--name=value" is the same as "--name value".
std::string TakeOption(Options& o, const std::vector<std::string>& args, size_t& i) {
  std::string name = args[i];
  std::optional<std::string> attached;
  // Cuts at the first '=' only, so "--report=a=b.json" gives the name "--report" and the value
  // "a=b.json". The name must be cut before the lookups below, which compare it whole.
  if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
    attached = name.substr(eq + 1);
    name.resize(eq);
  }
  // An attached value wins and leaves `i` alone; otherwise the next argument is consumed, even if
  // it starts with dashes. An empty value, as in "--scene=", is refused.
  const auto value = [&](std::string& out) -> std::string {
    if (attached) {
      out = *attached;
    } else if (i + 1 < args.size()) {
      out = args[++i];
    }
    return out.empty() ? name + " needs a value" : "";
  };
  if (bool* on = Switch(o, name)) {
    *on = true;
  } else if (name == "--check") {
    // Scene names run up to the next argument starting with "--": "--check a b --headless" checks
    // a and b. With no names the list stays empty, which stands for every scene.
    o.check = true;
    while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.checkScenes.push_back(args[++i]);
  } else if (std::string* text = TextOption(o, name)) {
    return value(*text);
  } else if (const ValueReader read = ReaderOf(name)) {
    std::string v;
    // The reader runs only once there is a value, so a missing one is reported as such and not as
    // a malformed number or size.
    if (std::string fault = value(v); !fault.empty()) return fault;
    return read(o, v);
  } else {
    return "unknown option '" + name + "'";
  }
  // Only switches and --check get this far, the other branches having returned, so "--headless=1"
  // ends as an error.
  return attached ? name + " takes no value" : "";
}

// Options that do not go together.
std::string CombinationFault(const Options& o) {
  if (o.autoplay && !o.inputFile.empty()) return "--autoplay and --input both drive the player; give one";
  // A negative count means --frames was not given, because ParseCount refuses negative input;
  // "--frames 0" passes this test.
  if (!o.screenshotFile.empty() && o.frames < 0) return "--screenshot needs --frames N";
  return "";
}
}  // namespace

ParseResult ParseArgs(const std::vector<std::string>& args) {
  ParseResult r;
  // TakeOption leaves `i` on the last argument it used, and ++i then steps to the next option.
  // After an error the options are only partly filled, so `error` must be looked at first.
  for (size_t i = 0; i < args.size() && r.error.empty(); ++i) r.error = TakeOption(r.options, args, i);
  if (r.error.empty()) r.error = CombinationFault(r.options);
  return r;
}

}  // namespace td::app
