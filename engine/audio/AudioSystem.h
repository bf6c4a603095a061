#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL_stdinc.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace td {

struct AudioOptions {
  std::string assetsDir;    // empty: the engine's assets folder
  bool silent = false;      // no device at all; what would play is still recorded
  int channels = 16;        // mixing channels for sound effects
  int frequency = 44100;    // 22050 is tried next when the device refuses this one
  float panHalfWidth = 10;  // world units beside the listener where a sound is fully left or right
  // Above 0: the mixed output is held at or below this share of full scale (a peak limiter with
  // instant attack and a short release), so loud moments never reach full scale. 0.89: -1 dBFS.
  float limitLevel = 0.89f;
  // Opens the device on a thread of its own, so a start-up never waits for it (about 100 ms,
  // more where there is no sound card). Until it is open the system works as in silent mode;
  // the music and the looping sources playing then move onto the device once it is.
  bool openInBackground = false;
  // Runs on the opening thread before the device is opened (tests hold the opening there).
  std::function<void()> beforeOpen = {};
};

// One sound started by PlayClipAtPoint, as tests and run reports see it.
struct PlayedClip {
  std::string clip;
  Vec3 position;
  float pan = 0;  // -1 fully left, 0 centre, 1 fully right
  float volume = 1;
  double time = 0;  // game time
  long long frame = 0;
};

// Sound on SDL2_mixer: one-shot clips on channels, one music stream at a time. In silent mode
// no device is opened, but every play and every source's state is kept just the same.
class AudioSystem : public EngineSystem {
 public:
  using VoiceId = uint64_t;

  // Adds the system to the engine (or returns the one already there). A device that cannot be
  // opened gives a warning and a silent system, never a failure.
  static AudioSystem* Install(Engine& engine, const AudioOptions& options);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  bool silent() const { return silent_; }
  // The device is still being opened on its own thread (openInBackground).
  bool opening() const { return opener_.joinable(); }
  // The opening thread is done; the next frame takes its result.
  bool openingEnded() const { return openDone_.load(std::memory_order_acquire); }
  // Waits until the opening has ended and takes its result (what a frame does once it ends).
  void FinishOpening();
  void BeginFrame(double frameSeconds) override;
  // Everything playing stands still while the game is held, and goes on from there after.
  void HoldChanged(bool held) override;
  bool paused() const { return paused_; }
  const std::string& assetsDir() const { return dir_; }

  // The listener is the main camera; pan is measured against its x.
  void SetListener(Vec3 position) { listener_ = position; }
  Vec3 listener() const { return listener_; }
  float PanFor(Vec3 worldPos) const;

  // Plays a clip once, panned by its place beside the listener. False when it cannot play
  // (no clip, missing or broken file: warned once per clip).
  bool PlayClipAtPoint(const AudioClip& clip, Vec3 worldPos, float volume = 1);
  const std::deque<PlayedClip>& Played() const { return played_; }
  void ClearPlayed() { played_.clear(); }

  // Clip files: sounds/ then music/, .wav then .ogg.
  bool ClipExists(const std::string& name);
  bool ClipIsMusic(const std::string& name);      // the file lives under music/
  std::string ClipPath(const std::string& name);  // empty when there is none

  // The music now playing (the newest music source wins).
  bool MusicPlaying() const;
  bool MusicMuted() const;
  std::string MusicClip() const;  // empty when none plays

  // Voices of AudioSource components. A music voice replaces the music playing before it.
  // Returns 0 when nothing could play.
  VoiceId StartVoice(const AudioClip& clip, bool music, bool loop, float volume, bool mute);
  void StopVoice(VoiceId id);
  bool VoicePlaying(VoiceId id) const;
  void SetVoiceLevel(VoiceId id, float volume, bool mute);

  // The player's levels (Settings), 0 to 1, over every voice's own: the music's, and the
  // effects' (one-shots and effect sources). They take hold at once, playing voices too.
  void SetMusicVolume(float volume);
  void SetEffectsVolume(float volume);
  float musicVolume() const { return musicVolume_; }
  float effectsVolume() const { return effectsVolume_; }

 private:
  struct ClipData;
  struct Voice {
    std::string clip;
    bool music = false;
    bool loop = false;
    int channel = -1;  // on the device; -1 for music and in silent mode
    double ends = -1;  // silent mode: unscaled time the clip ends; -1 when unknown
    float volume = 1;
    bool mute = false;
  };

  AudioSystem(Engine& engine, const AudioOptions& options);
  // SDL's audio subsystem, started and stopped on the main thread.
  bool StartSdlAudio(std::vector<std::string>& warnings);
  void StopSdlAudio();
  // Opens the mixer on the device; touches nothing the main thread uses, so it may run on the
  // opening thread. Warnings go to `warnings` for the main thread to log.
  bool OpenDevice(std::vector<std::string>& warnings);
  // On the main thread once the device is open: what plays moves onto it.
  void AdoptDevice();
  void TellOpening();  // logs the opening's warnings, or that the device is open
  void TakeOpening();  // tells it, and moves what is playing onto a device that opened
  void CloseDevice();
  ClipData& Lookup(const std::string& name);
  // Checks (silent) or loads (device) the clip's data; warns once when it is unusable.
  bool Ready(ClipData& d, const std::string& name, bool asMusic);
  void WarnOnce(ClipData& d, const std::string& message);
  int TakeChannel(int group);
  static void Limit(void* self, Uint8* stream, int len);
  int Level(float volume, bool mute, bool music) const;
  nlohmann::json Report() const;

  Engine& engine_;
  AudioOptions options_;
  std::string dir_;
  bool silent_ = true;
  bool ownsSdlAudio_ = false;
  Vec3 listener_;
  float musicVolume_ = 1, effectsVolume_ = 1;
  std::map<std::string, std::unique_ptr<ClipData>> clips_;
  std::deque<PlayedClip> played_;
  unsigned long long playedTotal_ = 0;
  std::map<std::string, int> playedByClip_;
  bool warnedNoClip_ = false;
  bool paused_ = false;

  std::map<VoiceId, Voice> voices_;
  VoiceId nextVoice_ = 0;
  VoiceId musicVoice_ = 0;
  std::vector<VoiceId> channelVoice_;  // which voice a device channel last started
  float limiterEnvelope_ = 0;          // the limiter's peak follower, in sample units
  float limiterRelease_ = 1;           // its fall per sample frame

  // The opening thread writes the result fields, then sets openDone_; the main thread reads
  // them only after it has seen openDone_ (or joined the thread).
  std::thread opener_;
  std::atomic<bool> openDone_{false};
  std::atomic<bool> openCancelled_{false};  // the system is going away: do not open
  bool openResult_ = false;
  std::vector<std::string> openWarnings_;
  double openMs_ = 0;
  // Without threads the device opens on the main thread, at the first frame sound is allowed.
  bool openWhenAllowed_ = false;
};

}  // namespace td
