/*
 * Tests the audio system through three windows: its own record of played clips, SDL_mixer's state,
 * and the raw samples that SDL's disk driver writes. The fixture generates small WAV files in a
 * temporary directory, and Install attaches an AudioSystem to the test's engine, either silent or
 * with a device. Scenes loaded from JSON then drive AudioSource components, while one-shots are
 * played directly. Tests that need a device skip themselves when Install fell back to silent mode.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/EngineFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// A component that names a clip, as game components do.
class Jukebox : public Behaviour {
  TD_COMPONENT(Jukebox)
  AudioClip sting;
  // The name given here is the key used in the scene JSON, and the one load errors quote as "field
  // 'sting'".
  static void Describe(Fields<Jukebox>& f) { f.field("sting", &Jukebox::sting); }
};

// Low byte first, as WAV files need whatever the host's byte order: 0x1234 is appended as 0x34,
// 0x12.
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xffff));
  Put16(s, static_cast<uint16_t>(v >> 16));
}

// 16-bit mono PCM sine tone.
std::string ToneWav(double seconds, double hz = 440, int rate = 22050) {
  // The cast drops a partial frame: 0.25 s at 22050 Hz is 5512.5, so 5512 frames.
  const auto frames = static_cast<uint32_t>(seconds * rate);
  std::string s = "RIFF";
  // The RIFF size leaves out the first 8 bytes of the file, so it is the other 36 header bytes
  // plus 2 bytes per frame. One second gives 36 + 44100 = 44136.
  Put32(s, 36 + frames * 2);
  s += "WAVEfmt ";
  // The format block is 16 bytes long: PCM, one channel, sample rate, bytes per second, bytes per
  // frame, bits per sample. With one 16-bit channel a frame is 2 bytes, hence the rate times 2.
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, 1);
  Put32(s, static_cast<uint32_t>(rate));
  Put32(s, static_cast<uint32_t>(rate) * 2);
  Put16(s, 2);
  Put16(s, 16);
  s += "data";
  Put32(s, frames * 2);
  // The peak of 12000 is a little over a third of 16-bit full scale. Going through int16_t first
  // keeps the sign bits of negative samples when they are written as unsigned.
  for (uint32_t i = 0; i < frames; ++i)
    Put16(s, static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * i / rate))));
  return s;
}

// SDL's disk driver writes the mixed output to `file` while this lives; then the driver
// setting is put back as it was.
class DiskDriver {
 public:
  // Must be constructed before AudioSystem::Install, since SDL reads these variables while it
  // opens the audio. The old value is copied into a string because the pointer from getenv may not
  // survive the setenv that follows.
  explicit DiskDriver(const fs::path& file) {
    if (const char* v = std::getenv("SDL_AUDIODRIVER")) before_ = v;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  ~DiskDriver() {
    // An unset variable and one set to an empty value are different states, which is why `before_`
    // is optional.
    if (before_)
      setenv("SDL_AUDIODRIVER", before_->c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  // A copy would restore the environment a second time, possibly while another guard is still in
  // use.
  DiskDriver(const DiskDriver&) = delete;
  DiskDriver& operator=(const DiskDriver&) = delete;

 private:
  std::optional<std::string> before_;
};

class AudioTest : public testing::EngineTest {
 protected:
  // The base SetUp comes first because it creates the engine that Install needs. The sounds go to
  // a real directory, not the fixture's in-memory `files`, as the audio system is given a folder
  // to read from.
  void SetUp() override {
    EngineTest::SetUp();
    RegisterComponent<AudioSource>();
    RegisterComponent<Jukebox>();
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterised tests have names such as "MusicPlaysWhileItsObjectIsActive/Silent"; the slash
    // would otherwise turn into a nested directory.
    for (char& c : test)
      if (c == '/') c = '_';
    dir = fs::temp_directory_path() / ("td_audio_" + std::to_string(getpid()) + "_" + test);
    fs::remove_all(dir);
    Write("sounds/jump.wav", ToneWav(0.1));
    Write("music/theme.wav", ToneWav(1.0, 220));
    Write("music/boss.wav", ToneWav(1.0, 330));
  }
  void TearDown() override {
    EngineTest::TearDown();  // closes the device before the files go
    fs::remove_all(dir);
  }
  void Write(const std::string& rel, const std::string& bytes) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << bytes;
  }
  // With `silent` false the result may still be silent when no device opens, so callers check
  // silent() on what they get. The pointer must not be used after the engine is reset.
  AudioSystem* Install(bool silent) {
    AudioOptions o;
    o.assetsDir = dir.string();
    o.silent = silent;
    return AudioSystem::Install(*engine, o);
  }
  // Wraps one object in a scene and returns its root. The path is only a label for the scene,
  // which load errors repeat.
  GameObject* LoadOne(const std::string& objectJson) {
    return engine->LoadSceneJson(Json::parse(R"({"objects": [)" + objectJson + "]}"), "scenes/T.json").front();
  }
  int Warnings(const std::string& part) const {
    int n = 0;
    // rfind with position 0 matches only at the start of the line, so ordinary log lines that
    // mention the text are not counted. Each match adds the bool as 1.
    for (const auto& l : Log::Lines()) n += l.rfind("warning:", 0) == 0 && l.find(part) != std::string::npos;
    return n;
  }

  fs::path dir;
};

TEST_F(AudioTest, OneShotsArePannedAgainstTheListenerAndRecorded) {
  AudioSystem* audio = Install(true);
  ASSERT_TRUE(audio->silent());
  audio->SetListener({5, 3, 0});
  Frames(3);
  // The expected pan is (x - 5) / 10 limited to -1..1, the listener being at x = 5: x = 0 gives
  // -0.5 and x = 10 gives 0.5. The sounds' y and z differ from the listener's in every row and
  // must not matter.
  struct Case {
    float x, volume;
    float pan, recordedVolume;
  } cases[] = {
      {-30, 1, -1, 1},                       // far left: clamped
      {-5, 1, -1, 1},                        // exactly one half-width left
      {0, 0.5f, -0.5f, 0.5f}, {5, 1, 0, 1},  // at the listener
      {10, 2, 0.5f, 1},                      // volume clamped
      {15, -1, 1, 0},         {400, 1, 1, 1},
  };
  for (const Case& c : cases) EXPECT_TRUE(audio->PlayClipAtPoint({"jump"}, {c.x, -7, 20}, c.volume));
  const auto& played = audio->Played();
  ASSERT_EQ(played.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("x = " + std::to_string(cases[i].x));
    EXPECT_EQ(played[i].clip, "jump");
    EXPECT_EQ(played[i].position, Vec3(cases[i].x, -7, 20));
    EXPECT_FLOAT_EQ(played[i].pan, cases[i].pan);
    EXPECT_FLOAT_EQ(played[i].volume, cases[i].recordedVolume);
    // Three frames ran before the sounds and none since, so all carry frame 3 and time 0.05 s.
    EXPECT_EQ(played[i].frame, 3);
    EXPECT_NEAR(played[i].time, 3.0 / 60.0, 1e-9);
  }
  // A report section is a function, called here to build the current figures.
  EXPECT_EQ(engine->ReportSections().at("audio")()["playedByClip"]["jump"], std::size(cases));
  audio->ClearPlayed();
  EXPECT_TRUE(audio->Played().empty());
}

// Music follows its object in both modes; with the device open the mixer's own state is checked.
class MusicTest : public AudioTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MusicTest, MusicPlaysWhileItsObjectIsActive) {
  AudioSystem* audio = Install(GetParam());
  // When a device was asked for and none opened, the run would only repeat the silent one, so it
  // is skipped.
  if (!GetParam() && audio->silent()) GTEST_SKIP() << "no sound device here";
  const bool device = !audio->silent();
  GameObject* level = LoadOne(R"({"name": "Level", "children": [
      {"name": "BGMusic", "components": [{"type": "AudioSource", "fields": {"clip": "theme", "loop": true, "volume": 0.5}}]}]})");
  GameObject* bg = level->transform()->Find("BGMusic")->gameObject();
  auto* src = bg->GetComponent<AudioSource>();
  // In silent mode these two helpers are true without touching the mixer, so their checks count
  // only with a device. Passing -1 to Mix_VolumeMusic reads the level without changing it; the
  // mixer's full level is 128, so a volume of 0.5 reads 64.
  auto mixerPlaying = [&] { return !device || Mix_PlayingMusic(); };
  auto mixerVolume = [&](int expected) { return !device || Mix_VolumeMusic(-1) == expected; };

  EXPECT_TRUE(src->isPlaying());
  EXPECT_TRUE(audio->MusicPlaying());
  EXPECT_EQ(audio->MusicClip(), "theme");
  EXPECT_TRUE(mixerPlaying());
  EXPECT_TRUE(mixerVolume(64));

  // 90 frames of 1/60 s are 1.5 s of engine time.
  Frames(90);  // longer than the one-second clip: it loops
  EXPECT_TRUE(src->isPlaying());

  level->SetActive(false);  // the parent going away is enough
  EXPECT_FALSE(src->isPlaying());
  EXPECT_FALSE(audio->MusicPlaying());
  EXPECT_EQ(audio->MusicClip(), "");
  EXPECT_TRUE(!device || !Mix_PlayingMusic());

  level->SetActive(true);
  EXPECT_TRUE(audio->MusicPlaying());
  EXPECT_TRUE(mixerPlaying());

  // `mute` is set as a plain field, so a frame has to run before the change is checked. SetActive
  // and SetEnabled are checked with no frame between. A muted source keeps playing at level 0, so
  // unmuting does not have to start it again.
  src->mute = true;
  Frames(1);
  EXPECT_TRUE(audio->MusicPlaying());
  EXPECT_TRUE(audio->MusicMuted());
  EXPECT_TRUE(mixerPlaying());
  EXPECT_TRUE(mixerVolume(0));
  src->mute = false;
  Frames(1);
  EXPECT_FALSE(audio->MusicMuted());
  EXPECT_TRUE(mixerVolume(64));

  src->SetEnabled(false);
  EXPECT_FALSE(audio->MusicPlaying());
  src->SetEnabled(true);
  EXPECT_TRUE(audio->MusicPlaying());

  engine->Destroy(bg);
  EXPECT_TRUE(audio->MusicPlaying());  // destruction waits for the end of the frame
  Frames(1);
  EXPECT_FALSE(audio->MusicPlaying());
  EXPECT_TRUE(!device || !Mix_PlayingMusic());
}

TEST_P(MusicTest, NewestMusicWinsAndEffectSourcesPlayBesideIt) {
  AudioSystem* audio = Install(GetParam());
  if (!GetParam() && audio->silent()) GTEST_SKIP() << "no sound device here";
  auto roots = engine->LoadSceneJson(Json::parse(R"({"objects": [
      {"name": "Theme", "components": [{"type": "AudioSource", "fields": {"clip": "theme", "loop": true}}]},
      {"name": "Boss", "active": false, "components": [{"type": "AudioSource", "fields": {"clip": "boss", "loop": true}}]},
      {"name": "Hum", "components": [{"type": "AudioSource", "fields": {"clip": "jump", "loop": true}}]},
      {"name": "Manual", "components": [{"type": "AudioSource", "fields": {"clip": "jump", "playOnAwake": false}}]}
  ]})"),
                                     "scenes/T.json");
  // The roots come back in the order of the JSON, inactive ones included, so index 1 is Boss
  // although it starts inactive.
  auto* theme = roots[0]->GetComponent<AudioSource>();
  auto* hum = roots[2]->GetComponent<AudioSource>();
  auto* manual = roots[3]->GetComponent<AudioSource>();
  EXPECT_EQ(audio->MusicClip(), "theme");
  EXPECT_TRUE(hum->isPlaying());  // a looping sound effect, not music
  EXPECT_FALSE(manual->isPlaying());

  roots[1]->SetActive(true);
  EXPECT_EQ(audio->MusicClip(), "boss");
  EXPECT_FALSE(theme->isPlaying());
  roots[0]->SetActive(false);  // the replaced source stopping leaves the new music alone
  EXPECT_EQ(audio->MusicClip(), "boss");
  EXPECT_TRUE(hum->isPlaying());
  // Theme was switched off above, so no active music source is left to take over. Hum must keep
  // playing.
  roots[1]->SetActive(false);
  EXPECT_FALSE(audio->MusicPlaying());
  EXPECT_TRUE(hum->isPlaying());

  manual->Play();
  EXPECT_TRUE(manual->isPlaying());
  // At 1/60 s a frame, five frames are 0.083 s, still inside the 0.1 s clip, and the sixth reaches
  // its end.
  if (audio->silent()) {  // the device's pace is its own; silent mode counts the clip's length
    Frames(5);
    EXPECT_TRUE(manual->isPlaying());
    Frames(1);  // 0.1 s
    EXPECT_FALSE(manual->isPlaying());
  }
  manual->Play();
  manual->Stop();
  EXPECT_FALSE(manual->isPlaying());
  hum->Stop();
  EXPECT_FALSE(hum->isPlaying());
}

// The player's music and effects levels scale every voice's own, playing ones at once and those
// started later; out-of-range levels are clamped and a level that is not a number is full.
TEST_P(MusicTest, ThePlayersLevelsScaleTheMusicAndTheEffects) {
  AudioSystem* audio = Install(GetParam());
  if (!GetParam() && audio->silent()) GTEST_SKIP() << "no sound device here";
  const bool device = !audio->silent();
  auto roots = engine->LoadSceneJson(Json::parse(R"({"objects": [
      {"name": "Theme", "components": [{"type": "AudioSource", "fields": {"clip": "theme", "loop": true, "volume": 0.5}}]},
      {"name": "Hum", "components": [{"type": "AudioSource", "fields": {"clip": "jump", "loop": true}}]},
      {"name": "Boss", "active": false, "components": [{"type": "AudioSource", "fields": {"clip": "boss", "loop": true}}]}
  ]})"),
                                     "scenes/T.json");
  // The hum's channel: the only one playing.
  const auto effectLevel = [&] {
    // An argument of -1 makes both calls report without changing anything. The -1 returned when
    // nothing plays matches none of the expected levels.
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
      if (Mix_Playing(ch)) return Mix_Volume(ch, -1);
    return -1;
  };
  // The mixer level is the source's volume times the player's level times 128. Theme at 0.5 under
  // a level of 0.5 gives 32, and Hum at 1 under 0.25 gives 32 too. A music level of 3 is kept as
  // 1, so Theme reads 64.
  const struct {
    const char* name;
    float music, effects;
    float musicKept, effectsKept;
    int musicLevel, effectLevel;  // on the mixer, of 128
  } cases[] = {
      {"half music", 0.5f, 1, 0.5f, 1, 32, 128},
      {"quiet effects", 0.5f, 0.25f, 0.5f, 0.25f, 32, 32},
      {"silence", 0, 0, 0, 0, 0, 0},
      {"out of range", 3, -1, 1, 0, 64, 0},
      {"not a number", std::nanf(""), std::nanf(""), 1, 1, 64, 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    audio->SetMusicVolume(c.music);
    audio->SetEffectsVolume(c.effects);
    EXPECT_EQ(audio->musicVolume(), c.musicKept);
    EXPECT_EQ(audio->effectsVolume(), c.effectsKept);
    EXPECT_EQ(engine->ReportSections().at("audio")()["musicVolume"], c.musicKept);
    if (device) {
      EXPECT_EQ(Mix_VolumeMusic(-1), c.musicLevel);
      EXPECT_EQ(effectLevel(), c.effectLevel);
    }
  }
  audio->SetMusicVolume(0.5f);
  // Boss sets no volume of its own, so at full volume under a level of 0.5 it reads 1 × 0.5 × 128
  // = 64.
  roots[2]->SetActive(true);  // music started later (at its own full volume) takes the level too
  EXPECT_EQ(audio->MusicClip(), "boss");
  if (device) {
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  }
}

// The parameter is the `silent` flag given to Install: true runs as "Silent", false as "Device".
INSTANTIATE_TEST_SUITE_P(Modes, MusicTest, ::testing::Values(true, false),
                         [](const auto& test) { return test.param ? "Silent" : "Device"; });

TEST_F(AudioTest, SceneClipNamesAreCheckedAgainstTheFiles) {
  // Turns the outcome into text: the error's message when the scene is refused, an empty string
  // when it loads.
  auto load = [&](const std::string& value) -> std::string {
    try {
      LoadOne(R"({"name": "Box", "components": [{"type": "Jukebox", "fields": {"sting": )" + value + "}}]}");
    } catch (const SceneError& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(load(R"("nosuch")"), "") << "without an audio system any name is taken";

  Install(true);
  EXPECT_EQ(load(R"("jump")"), "");
  // The object just loaded is the last root, as earlier loads stay in the engine.
  EXPECT_EQ(engine->RootObjects().back()->GetComponent<Jukebox>()->sting, AudioClip{"jump"});
  EXPECT_EQ(load(R"("theme")"), "");
  EXPECT_EQ(load("null"), "");
  EXPECT_EQ(load(R"("")"), "");
  struct Bad {
    const char* value;
    const char* expected;
  } bad[] = {
      {R"("nosuch")", "no sound clip named 'nosuch'"},
      {R"("Jump")", "no sound clip named 'Jump'"},  // names are exact
      {R"("../music/theme")", "no sound clip named '../music/theme'"},
      {R"("sounds/jump")", "no sound clip named 'sounds/jump'"},
      {"3", "expected a sound clip name, got integer"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.value);
    const std::string err = load(b.value);
    EXPECT_NE(err.find(b.expected), std::string::npos) << err;
    EXPECT_NE(err.find("scenes/T.json"), std::string::npos) << err;
    EXPECT_NE(err.find("field 'sting'"), std::string::npos) << err;
  }

  // AudioClipKnown takes no engine, so the check it asks is shared by the whole process. Once the
  // engine is gone any name must pass again, or later tests would be judged by this one's files.
  engine.reset();  // the check goes with its system
  EXPECT_TRUE(AudioClipKnown("nosuch"));
}

class BadFileTest : public AudioTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BadFileTest, MissingOrBrokenFilesWarnOnceAndPlayNothing) {
  Write("sounds/garbage.wav", "this is not a sound at all, just some text");
  Write("sounds/empty.wav", "");
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  // The header announces 0x24 = 36 more bytes, but the file stops after 12. The broken music file
  // below likewise announces 16 bytes of data that are not there and has no format block.
  Write("sounds/headless.wav", std::string("RIFF\x24\0\0\0WAVE", 12));
  Write("music/broken.wav", std::string("RIFF\x24\0\0\0WAVEdata\x10\0\0\0", 20));
  AudioSystem* audio = Install(GetParam());
  if (!GetParam() && audio->silent()) GTEST_SKIP() << "no sound device here";

  EXPECT_FALSE(audio->PlayClipAtPoint({"ghost"}, {0, 0, 0}));
  // A second call from another position still leaves one warning: it is given once per clip, not
  // once per play.
  EXPECT_FALSE(audio->PlayClipAtPoint({"ghost"}, {1, 0, 0}));
  EXPECT_EQ(Warnings("clip 'ghost'"), 1);
  EXPECT_EQ(Warnings("sounds/ghost.wav"), 1);
  for (const char* name : {"garbage", "empty", "headless"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(audio->PlayClipAtPoint({name}, {0, 0, 0}));
    EXPECT_FALSE(audio->PlayClipAtPoint({name}, {0, 0, 0}));
    EXPECT_EQ(Warnings((dir / "sounds" / (std::string(name) + ".wav")).string()), 1);
  }
  EXPECT_FALSE(audio->PlayClipAtPoint({}, {0, 0, 0}));
  EXPECT_EQ(Warnings("without a clip"), 1);
  // Refused plays are not recorded, so the good sound at the end must be the only entry.
  EXPECT_TRUE(audio->Played().empty());

  // A music source with a broken file stays quiet; good sounds still play afterwards.
  GameObject* go =
      LoadOne(R"({"name": "M", "components": [{"type": "AudioSource", "fields": {"clip": "broken", "loop": true}}]})");
  EXPECT_FALSE(go->GetComponent<AudioSource>()->isPlaying());
  EXPECT_FALSE(audio->MusicPlaying());
  // Switching the object off and on gives the source another chance to start, which must not
  // repeat the warning.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(Warnings((dir / "music" / "broken.wav").string()), 1);
  Frames(2);
  EXPECT_TRUE(audio->PlayClipAtPoint({"jump"}, {0, 0, 0}));
  EXPECT_EQ(audio->Played().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, BadFileTest, ::testing::Values(true, false),
                         [](const auto& test) { return test.param ? "Silent" : "Device"; });

TEST_F(AudioTest, NoDeviceFallsBackToSilent) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied before setenv, which may invalidate the pointer. After that `before` only tells whether
  // the variable was set.
  const std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  AudioSystem* audio = Install(false);
  if (before)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  // Silent mode still accepts and records sounds, so the rest of the game need not care whether a
  // device exists.
  EXPECT_TRUE(audio->silent());
  EXPECT_TRUE(LogHas("running silent"));
  EXPECT_TRUE(audio->PlayClipAtPoint({"jump"}, {0, 0, 0}));
  EXPECT_EQ(audio->Played().size(), 1u);
}

// The disk driver writes the mixed output to a file: a tone played fully left must be there,
// on the left channel only.
TEST_F(AudioTest, DiskDriverReceivesThePannedTone) {
  const fs::path out = dir / "mixed.raw";
  DiskDriver disk(out);

  Write("sounds/tone.wav", ToneWav(0.25, 440));
  AudioSystem* audio = Install(false);
  const char* driver = SDL_GetCurrentAudioDriver();
  // The driver in use is checked by name, because the samples are read back from the file that
  // only the disk driver writes.
  if (audio->silent() || !driver || std::string(driver) != "disk") GTEST_SKIP() << "the disk audio driver is not available";
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // Mix_QuerySpec returns 0 when no device is open. The format and channel count are asserted
  // because the reading loop takes four bytes per frame: left sample, then right, 16 bits each.
  ASSERT_NE(Mix_QuerySpec(&freq, &format, &channels), 0);
  ASSERT_EQ(format, AUDIO_S16SYS);
  ASSERT_EQ(channels, 2);

  audio->SetListener({0, 0, 0});
  ASSERT_TRUE(audio->PlayClipAtPoint({"tone"}, {-25, 0, 0}));
  // The mixer works on SDL's own thread in real time, so this waits instead of running engine
  // frames. Half a second leaves room for the 0.25 s tone.
  SDL_Delay(500);
  engine.reset();  // closes the device, which flushes the file

  std::ifstream in(out, std::ios::binary);
  ASSERT_TRUE(in) << "no output file " << out;
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A frame is 4 bytes, so a tenth of a second at 44100 Hz would be 17640 bytes.
  ASSERT_GE(raw.size(), 4u * static_cast<size_t>(freq) / 10) << "less than 0.1 s of output";
  int peakLeft = 0, peakRight = 0;
  for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
    int16_t l, r;
    std::memcpy(&l, raw.data() + i, 2);
    std::memcpy(&r, raw.data() + i + 2, 2);
    peakLeft = std::max(peakLeft, std::abs(static_cast<int>(l)));
    peakRight = std::max(peakRight, std::abs(static_cast<int>(r)));
  }
  // A third of the tone's own peak of 12000, which leaves room for the level being lowered while
  // mixing.
  EXPECT_GT(peakLeft, 4000) << "the tone did not reach the output";
  EXPECT_LT(peakRight, peakLeft / 50) << "a sound far to the left leaked into the right channel";
}

// Gives an empty string when the file cannot be opened.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A busy moment of a level, mixed by the disk driver: the music at Level1's level, six coins a
// tenth of a second apart and a jump among them, at the level's effect volume. Without headroom
// and limiter the same moment reaches full scale; with them it stays below it.
TEST_F(AudioTest, ABusyMomentOverTheMusicStaysBelowFullScale) {
  const Json scene = Json::parse(ReadFile(std::string(THISTLEDOWN_ASSETS_DIR) + "/scenes/Level1.json"));
  // The levels come from the shipped scene, so the test follows changes to it. Starting at -1 lets
  // the assertions below tell a level that was not found from one that was.
  float music = -1, effects = -1;
  for (const Json& o : scene["objects"])
    for (const Json& c : o.value("components", Json::array())) {
      if (c["type"] == "AudioSource" && c["fields"].value("isMusic", false)) music = c["fields"]["volume"];
      if (c["type"] == "AudioCtrl") effects = c["fields"].value("effectsVolume", 1.0f);
    }
  ASSERT_GT(music, 0);
  ASSERT_GT(effects, 0);

  // Held outside the lambda and replaced for each recording. The old guard puts the environment
  // back before the new one notes it, so what is restored at the end is the setting from before
  // the test.
  std::optional<DiskDriver> disk;
  // Records the whole moment with a new engine and returns the largest absolute sample, or -1
  // without the disk driver. `clipped` receives the number of samples at full scale.
  auto peakOf = [&](float musicLevel, float effectLevel, float limit, int& clipped) {
    const fs::path out = dir / ("busy" + std::to_string(limit) + ".raw");
    disk.reset();
    disk.emplace(out);
    engine = std::make_unique<Engine>();
    AudioOptions o;
    o.assetsDir = THISTLEDOWN_ASSETS_DIR;
    o.limitLevel = limit;
    AudioSystem* audio = AudioSystem::Install(*engine, o);
    const char* driver = SDL_GetCurrentAudioDriver();
    if (audio->silent() || !driver || std::string(driver) != "disk") return -1;
    audio->SetListener({0, 0, 0});
    audio->StartVoice({"theme"}, true, true, musicLevel, false);
    SDL_Delay(150);
    // The jump starts together with the third coin, so both sound over the music and the tails of
    // the earlier coins.
    for (int i = 0; i < 6; ++i) {
      audio->PlayClipAtPoint({"coinPickup"}, {0, 0, 0}, effectLevel);
      if (i == 2) audio->PlayClipAtPoint({"playerJump"}, {0, 0, 0}, effectLevel);
      SDL_Delay(100);
    }
    SDL_Delay(300);
    engine.reset();  // closes the device, which flushes the file
    const std::string raw = ReadFile(out.string());
    int peak = 0;
    clipped = 0;
    // Both channels count alike here, so the samples are read one by one, not as stereo pairs.
    for (size_t i = 0; i + 2 <= raw.size(); i += 2) {
      int16_t v;
      std::memcpy(&v, raw.data() + i, 2);
      peak = std::max(peak, std::abs(static_cast<int>(v)));
      clipped += v >= 32767 || v <= -32767 ? 1 : 0;
    }
    return peak;
  };
  int clipped = 0;
  // The control run: full levels and a limit of 0, which means no limiter. If this did not clip,
  // the second run staying below full scale would prove nothing.
  const int plain = peakOf(1, 1, 0, clipped);
  if (plain < 0) GTEST_SKIP() << "the disk audio driver is not available";
  EXPECT_GE(plain, 32767) << "at full levels and no limiter the moment should clip";
  EXPECT_GT(clipped, 0);
  const int mixed = peakOf(music, effects, AudioOptions{}.limitLevel, clipped);
  EXPECT_LT(mixed, 32767);
  // The extra 1 allows for rounding, as the cast cuts off the fraction: a limit of 0.5 would be
  // 16383.5, so up to 16384 passes.
  EXPECT_LE(mixed, static_cast<int>(AudioOptions{}.limitLevel * 32767) + 1);
  EXPECT_EQ(clipped, 0);
  // Silence would satisfy the upper bounds too, so a lower one is needed.
  EXPECT_GT(mixed, 8000) << "the moment was heard";
}

}  // namespace
}  // namespace td
