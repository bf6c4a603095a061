// The sound device opens on a thread of its own while frames run on this one. These tests hold
// the opening at its start, play and switch sounds meanwhile, then let it go; the
// ThreadSanitizer build (THISTLEDOWN_TSAN) runs them too.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/EngineFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace td::testing {
namespace {

// Holds the opening thread in beforeOpen until Release().
class Gate {
 public:
  void Wait() {
    entered_.store(true);
    while (!open_.load()) std::this_thread::yield();
  }
  void Release() { open_.store(true); }
  bool entered() const { return entered_.load(); }

 private:
  std::atomic<bool> entered_{false}, open_{false};
};

class AudioOpening : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // a device that opens on any machine
    RegisterComponent<AudioSource>();
  }
  AudioSystem* Install(Gate* gate) {
    AudioOptions o;
    o.assetsDir = THISTLEDOWN_ASSETS_DIR;
    o.openInBackground = true;
    if (gate) o.beforeOpen = [gate] { gate->Wait(); };
    return AudioSystem::Install(*engine, o);
  }
  // Runs frames until the opening has ended, within a generous bound of real time.
  bool FramesUntilOpened(AudioSystem* audio) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (audio->opening()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine->Frame(1.0 / 60.0);
    }
    return true;
  }
  GameObject* LoadLevelSounds() {
    const Json doc = Json::parse(R"({"objects": [
      {"name": "BGMusic", "components": [{"type": "AudioSource", "fields": {"clip": "theme", "loop": true, "volume": 0.5}}]},
      {"name": "Hum", "components": [{"type": "AudioSource", "fields": {"clip": "waterSplash", "loop": true}}]}]})");
    return engine->LoadSceneJson(doc, "scenes/T.json").front();
  }
};

// What was asked for while the device opened is what plays once it is open, whatever the
// frames did meanwhile: music switched off stays off, a muted or held game stays so.
TEST_F(AudioOpening, SoundsAskedForMeanwhileMoveOntoTheDeviceAsLeft) {
  struct Case {
    const char* name;
    std::function<void(AudioSystem&, GameObject& music)> meanwhile;
    bool musicOn, musicMuted, paused;
  } cases[] = {
      {"music left playing", [](AudioSystem&, GameObject&) {}, true, false, false},
      {"music switched off", [](AudioSystem&, GameObject& m) { m.SetActive(false); }, false, false, false},
      {"music switched off and on",
       [](AudioSystem&, GameObject& m) {
         m.SetActive(false);
         m.SetActive(true);
       },
       true, false, false},
      {"music muted", [](AudioSystem&, GameObject& m) { m.GetComponent<AudioSource>()->mute = true; }, true, true, false},
      {"game held", [](AudioSystem& a, GameObject&) { a.HoldChanged(true); }, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh engine
    Gate gate;
    AudioSystem* audio = Install(&gate);
    GameObject* music = LoadLevelSounds();
    for (int i = 0; i < 5; ++i) {
      c.meanwhile(*audio, *music);
      EXPECT_TRUE(audio->PlayClipAtPoint({"coinPickup"}, {0, 0, 0}));  // recorded, as in silent mode
      engine->Frame(1.0 / 60.0);
    }
    EXPECT_TRUE(audio->opening());
    EXPECT_TRUE(audio->silent());
    EXPECT_EQ(audio->MusicPlaying(), c.musicOn);
    gate.Release();
    ASSERT_TRUE(FramesUntilOpened(audio));
    if (audio->silent()) GTEST_SKIP() << "no sound device here, not even the dummy driver";
    EXPECT_EQ(audio->Played().size(), 5u);
    EXPECT_EQ(Mix_PlayingMusic() != 0, c.musicOn);
    EXPECT_EQ(audio->MusicPlaying(), c.musicOn);
    EXPECT_EQ(audio->MusicClip(), c.musicOn ? "theme" : "");
    if (c.musicOn) {
      EXPECT_EQ(Mix_VolumeMusic(-1), c.musicMuted ? 0 : MIX_MAX_VOLUME / 2);
    }
    EXPECT_EQ(Mix_PausedMusic() != 0, c.paused);
    EXPECT_TRUE(engine->Find("Hum")->GetComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(Mix_Playing(-1), 1) << "the looping source, and no late one-shots";
  }
}

// Quitting while the device opens neither hangs nor leaves the device open, whether the opening
// is held, under way or already over when the system goes.
TEST_F(AudioOpening, QuittingWhileTheDeviceOpensEndsWithTheDeviceClosed) {
  // InTheHook: the opening waits in beforeOpen when the quit begins and is let go during it;
  // Anywhere: let go as soon as it gets there, before or during the quit; Unheld: no hook;
  // OpenedUntaken: the device is open but no frame has taken it over yet.
  enum class When { InTheHook, Anywhere, Unheld, OpenedUntaken };
  for (When when : {When::InTheHook, When::Anywhere, When::Unheld, When::OpenedUntaken}) {
    SCOPED_TRACE(static_cast<int>(when));
    SetUp();  // a fresh engine
    const Uint32 sdlAudioBefore = SDL_WasInit(SDL_INIT_AUDIO);
    Gate gate;
    AudioSystem* audio = Install(when == When::Unheld || when == When::OpenedUntaken ? nullptr : &gate);
    LoadLevelSounds();
    if (when == When::OpenedUntaken) {
      while (!audio->openingEnded()) std::this_thread::yield();
    } else {
      engine->Frame(1.0 / 60.0);
    }
    std::thread releaser;
    if (when == When::InTheHook) {
      while (!gate.entered()) std::this_thread::yield();
      releaser = std::thread([&gate] { gate.Release(); });
    } else if (when == When::Anywhere) {
      releaser = std::thread([&gate] {
        while (!gate.entered()) std::this_thread::yield();
        gate.Release();
      });
    }
    if (when == When::InTheHook) {
      EXPECT_TRUE(audio->opening());
    }
    engine.reset();
    if (releaser.joinable()) releaser.join();
    int freq = 0, channels = 0;
    Uint16 format = 0;
    EXPECT_EQ(Mix_QuerySpec(&freq, &format, &channels), 0) << "the mixer was left open";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), sdlAudioBefore) << "SDL's audio was left running";
  }
}

}  // namespace
}  // namespace td::testing
