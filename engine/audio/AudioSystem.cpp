/*
 * Plays one-shots, sources and one music track through SDL_mixer, or keeps account of them without
 * a device. Clip names resolve to cached ClipData, which Ready probes in silent mode and loads
 * otherwise. A source or the music is a numbered voice in voices_, tied to its mixer channel
 * through channelVoice_ or to the music track through musicVoice_; one-shots are only logged. The
 * device may open in the constructor, on a helper thread or in a later BeginFrame, and until then
 * the system runs silent; AdoptDevice then moves the running voices over.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"

namespace td {
namespace {

constexpr size_t kPlayedKept = 4096;  // the oldest entries go first in very long runs
// Channel groups: a one-shot may be cut short to make room, a source's channel never is.
constexpr int kOneShotGroup = 1;
constexpr int kSourceGroup = 2;
constexpr const char* kFolders[] = {"sounds/", "music/"};
constexpr const char* kExtensions[] = {".wav", ".ogg"};

// The system whose ClipExists is the global clip check, so that a system being destroyed withdraws
// the check only if it is still its own.
AudioSystem* g_checkOwner = nullptr;

float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }  // NaN gives 0

// The name is joined straight onto a folder path, so separators and ".." are refused to keep
// lookups inside the two folders. A name like "a..b" is refused as well.
bool SafeName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

// Builds the number byte by byte, so the host's byte order does not matter: 10 27 00 00 in hex
// gives 10000. The casts come before the shifts because a top byte of 128 or more would overflow a
// signed int.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// SDL returns an empty string when no error has been set, and the fallback then fills the message.
std::string SdlError(const char* fallback) {
  const char* e = SDL_GetError();
  return e && *e ? e : fallback;
}

// What silent mode can tell about a clip file without a device: is it a WAV or Ogg file at all,
// and how long a WAV lasts. Reads through SDL_RWops like the real loader.
struct Probe {
  std::string fault;    // empty when usable
  double seconds = -1;  // -1 when unknown (Ogg)
};

Probe ProbeStream(SDL_RWops* rw) {
  uint8_t head[12];
  const size_t got = SDL_RWread(rw, head, 1, sizeof head);
  // For Ogg the four-byte signature is all that is checked; the empty Probe means usable, with
  // unknown length.
  if (got >= 4 && std::memcmp(head, "OggS", 4) == 0) return {};
  if (got < sizeof head || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return {got == 0 ? "the file is empty" : "not a WAV or Ogg file"};
  const Sint64 fileSize = SDL_RWsize(rw);
  bool haveFmt = false, haveData = false;
  uint32_t byteRate = 0, dataBytes = 0;
  uint16_t channels = 0;
  uint8_t chunk[8];
  // Walks the chunks, each with a four-letter tag and a size, until a header cannot be read in
  // full, which is the normal end of the file.
  while (SDL_RWread(rw, chunk, 1, sizeof chunk) == sizeof chunk) {
    const uint32_t size = Le32(chunk + 4);
    // Chunks are padded to an even length, so one of 5 bytes takes up 6. The sum is made in 64
    // bits because the largest size plus its padding would wrap in 32.
    Sint64 skip = static_cast<Sint64>(size) + (size & 1);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t f[16];
      if (size < sizeof f || SDL_RWread(rw, f, 1, sizeof f) != sizeof f) return {"damaged format header"};
      // In a WAV format chunk the channel count lies at byte 2 and the bytes per second at byte 8.
      channels = Le16(f + 2);
      byteRate = Le32(f + 8);
      haveFmt = true;
      // These 16 bytes have already been read, so the seek below passes over only what remains of
      // the chunk.
      skip -= static_cast<Sint64>(sizeof f);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      const Sint64 at = SDL_RWtell(rw);
      // A writer that stopped early leaves a size larger than the file: count what is there.
      const Sint64 left = fileSize >= at && at >= 0 ? fileSize - at : 0;
      dataBytes = static_cast<uint32_t>(std::min<Sint64>(size, left));
      haveData = true;
      // The length needs both chunks. Sound data met before the format is remembered and the walk
      // goes on.
      if (haveFmt) break;
    }
    if (SDL_RWseek(rw, skip, RW_SEEK_CUR) < 0) break;
  }
  if (!haveFmt) return {"no format header"};
  if (channels == 0 || byteRate == 0) return {"damaged format header"};
  if (!haveData) return {"no sound data"};
  // 176400 bytes of data at 88200 bytes per second last 2 seconds.
  return {"", static_cast<double>(dataBytes) / byteRate};
}

Probe ProbeFile(const std::string& path) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return {"cannot open: " + SdlError("unknown error")};
  Probe p = ProbeStream(rw);
  SDL_RWclose(rw);
  return p;
}

}  // namespace

// What is known of one clip name, kept even when no file was found. The "tried" and "probed" flags
// stop a failing file from being read again at every play. A clip can have both a chunk and a
// stream, as sources may play it as music while one-shots play it as an effect.
struct AudioSystem::ClipData {
  std::string path;  // empty when no file was found
  bool music = false;
  bool warned = false;
  bool probed = false, usable = false;  // silent mode
  double seconds = -1;
  Mix_Chunk* chunk = nullptr;
  bool chunkTried = false;
  Mix_Music* stream = nullptr;
  bool streamTried = false;
};

AudioSystem* AudioSystem::Install(Engine& engine, const AudioOptions& options) {
  // A second Install returns the first system, and the options passed with it have no effect.
  if (auto* existing = engine.GetSystem<AudioSystem>()) return existing;
  AudioSystem* s = engine.AddSystem(std::unique_ptr<AudioSystem>(new AudioSystem(engine, options)));
  engine.AddReportSection("audio", [s] { return s->Report(); });
  return s;
}

AudioSystem::AudioSystem(Engine& engine, const AudioOptions& options) : engine_(engine), options_(options) {
  dir_ = options.assetsDir.empty() ? engine.AssetsDir() : options.assetsDir;
  if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
  // Collected here and logged further down; the opener thread gathers its own in openWarnings_,
  // which TellOpening logs after the join.
  std::vector<std::string> warnings;
  // SDL's audio start stays on this thread: starting subsystems is not thread-safe in SDL (it
  // also starts D-Bus, which may fork). Only the device itself may open on another.
  if (options.silent || !StartSdlAudio(warnings)) {
  } else if (options.openInBackground && !platform::kThreads) {
    // Without threads the opening waits for a BeginFrame in which the platform allows sound.
    openWhenAllowed_ = true;
  } else if (options.openInBackground) {
    platform::BeforeSdlThreads();  // else the converters can fail: "No conversion from source format to float"
    // Until openDone_ is set, the results, the timing and whatever OpenDevice writes belong to
    // this thread. The release store comes last, so whoever sees the flag also sees everything
    // written before it.
    opener_ = std::thread([this] {
      const auto asked = std::chrono::steady_clock::now();
      if (options_.beforeOpen) options_.beforeOpen();
      if (!openCancelled_.load()) openResult_ = OpenDevice(openWarnings_);
      openMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
      platform::EndSdlThread();
      openDone_.store(true, std::memory_order_release);
    });
  } else {
    silent_ = !OpenDevice(warnings);
    if (silent_) StopSdlAudio();
  }
  for (const std::string& w : warnings) Log::Warn(w);
  SetAudioClipCheck([this](const std::string& name) { return ClipExists(name); });
  g_checkOwner = this;
}

AudioSystem::~AudioSystem() {
  if (g_checkOwner == this) {
    SetAudioClipCheck(nullptr);
    g_checkOwner = nullptr;
  }
  if (opener_.joinable()) {
    // Quitting while the device opens: an opening not yet begun is called off; one under way
    // ends by itself (the driver's own time), and a device it opened is closed below.
    openCancelled_.store(true);
    opener_.join();
    TellOpening();
    // CloseDevice closes the mixer only when not silent, so a device that opened but was never
    // adopted has to be marked here or it would stay open.
    silent_ = !openResult_;
  }
  CloseDevice();
}

void AudioSystem::BeginFrame(double) {
  // The thread is joined only after it reports done, so the join does not hold up the frame for
  // the opening.
  if (opener_.joinable() && openDone_.load(std::memory_order_acquire)) FinishOpening();
  if (openWhenAllowed_ && platform::SoundAllowed()) {
    // Cleared before the attempt, so a device that fails to open is tried once and not at every
    // frame.
    openWhenAllowed_ = false;
    const auto asked = std::chrono::steady_clock::now();
    openResult_ = OpenDevice(openWarnings_);
    openMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    TakeOpening();
  }
}

// Called before the opening has ended, this waits for it; without an opener running it does
// nothing.
void AudioSystem::FinishOpening() {
  if (!opener_.joinable()) return;
  opener_.join();
  TakeOpening();
}

void AudioSystem::TakeOpening() {
  TellOpening();
  // A device that did not open leaves SDL's audio started until the system goes: stopping it
  // waits for SDL's device watcher (up to about 100 ms), which a frame should not.
  if (!openResult_) return;
  // Must come before AdoptDevice, because Ready loads clips for the mixer only when silent_ is
  // false.
  silent_ = false;
  AdoptDevice();
}

void AudioSystem::TellOpening() {
  // The opening is over by now on every path that leads here, so the list is no longer shared with
  // another thread.
  for (const std::string& w : openWarnings_) Log::Warn(w);
  openWarnings_.clear();
  if (!openResult_) return;
  const char* driver = SDL_GetCurrentAudioDriver();
  std::ostringstream line;
  line << "audio: sound device open (" << (driver ? driver : "unknown driver") << ", " << std::fixed << std::setprecision(1)
       << openMs_ << (platform::kThreads ? " ms on its own thread)" : " ms)");
  Log::Write(line.str());
}

// What started while the device was opening moves onto it: the music and looping sources
// start from their beginning; a one-shot or a short source from then is over, not played late.
void AudioSystem::AdoptDevice() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    const VoiceId id = it->first;
    Voice& v = it->second;
    ClipData& d = Lookup(v.clip);
    // From here the mixer knows when a voice ends, so the end time worked out in silent mode is
    // dropped.
    v.ends = -1;
    bool playing = false;
    if (v.music) {
      // A clip that passed the silent probe can still fail here, because Ready now really loads
      // it.
      if (id == musicVoice_ && Ready(d, v.clip, true)) {
        playing = Mix_PlayMusic(d.stream, v.loop ? -1 : 1) == 0;
        if (playing)
          Mix_VolumeMusic(Level(v.volume, v.mute, true));
        else
          WarnOnce(d, "audio: cannot play '" + d.path + "': " + SdlError("unknown error"));
      }
      // Cleared before the erase below, so musicVoice_ does not name a voice that is gone.
      if (!playing && id == musicVoice_) musicVoice_ = 0;
    } else if (v.loop && Ready(d, v.clip, false)) {
      const int ch = TakeChannel(kSourceGroup);
      if (ch >= 0) {
        Mix_Volume(ch, Level(v.volume, v.mute, false));
        Mix_SetPanning(ch, 255, 255);
        playing = Mix_PlayChannel(ch, d.chunk, -1) >= 0;
        if (playing) {
          channelVoice_[static_cast<size_t>(ch)] = id;
          v.channel = ch;
        }
      }
    }
    // A source may still hold an erased id. That is allowed: StopVoice and SetVoiceLevel ignore
    // unknown ids, and VoicePlaying answers false.
    it = playing ? std::next(it) : voices_.erase(it);
  }
  // A hold that began in silent mode was only noted in paused_; what has just started must be
  // paused to match.
  if (paused_) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  }
}

bool AudioSystem::StartSdlAudio(std::vector<std::string>& warnings) {
  // If someone else has already started SDL's audio, ownsSdlAudio_ stays false and neither
  // StopSdlAudio nor CloseDevice shuts it down for them.
  if (ownsSdlAudio_ || SDL_WasInit(SDL_INIT_AUDIO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    warnings.push_back("audio: no sound device (" + SdlError("unknown error") + "); running silent");
    return false;
  }
  ownsSdlAudio_ = true;
  return true;
}

void AudioSystem::StopSdlAudio() {
  if (ownsSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ownsSdlAudio_ = false;
}

bool AudioSystem::OpenDevice(std::vector<std::string>& warnings) {
  Mix_Init(MIX_INIT_OGG);  // an Ogg file that cannot be decoded warns when it is loaded
  std::string fault;
  bool open = false;
  // With 44100 set, a failure is followed by one more try at 22050; with 22050 set, the break
  // below avoids trying the same rate twice.
  for (int freq : {options_.frequency, 22050}) {
    // Asks for stereo and a buffer of 1024 sample frames, about 23 ms at 44100 Hz.
    if (Mix_OpenAudio(freq, AUDIO_S16SYS, 2, 1024) == 0) {
      open = true;
      break;
    }
    fault = SdlError("unknown error");
    if (freq == 22050) break;
  }
  if (!open) {
    warnings.push_back("audio: cannot open the sound device (" + fault + "); running silent");
    Mix_Quit();
    return false;
  }
  const int n = Mix_AllocateChannels(std::max(1, options_.channels));
  // One entry per mixer channel, naming the source voice that holds it; 0 means none.
  channelVoice_.assign(static_cast<size_t>(std::max(n, 0)), 0);
  if (options_.limitLevel > 0) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    // The factor applied to the envelope per sample frame. At 44100 Hz, 80 ms are 3528 frames,
    // after which the envelope has fallen to about 37 percent.
    limiterRelease_ = std::exp(-1.0f / (0.08f * static_cast<float>(std::max(freq, 1))));  // 80 ms
    limiterEnvelope_ = 0;
    // Limit reads the stream as interleaved pairs of 16-bit samples, so another format would be
    // misread. The envelope is reset above because the callback may run as soon as it is set.
    if (format == AUDIO_S16SYS && channels == 2)
      Mix_SetPostMix(&AudioSystem::Limit, this);
    else
      warnings.push_back("audio: the output limiter needs 16-bit stereo; running without it");
  }
  return true;
}

// Runs on the audio thread on the finished mix; touches only the limiter's own two numbers.
void AudioSystem::Limit(void* self, Uint8* stream, int len) {
  auto* a = static_cast<AudioSystem*>(self);
  const float ceiling = std::min(a->options_.limitLevel, 1.0f) * 32767.0f;
  auto* s = reinterpret_cast<Sint16*>(stream);
  // A frame is two samples of two bytes each.
  const int frames = len / 4;
  float env = a->limiterEnvelope_;
  for (int i = 0; i < frames; ++i) {
    // The samples widen to int before abs, so -32768 gives 32768 and does not overflow.
    const float peak = static_cast<float>(std::max(std::abs(s[2 * i]), std::abs(s[2 * i + 1])));
    // The envelope jumps up to a peak at once and then decays slowly. With a limit of 0.5, a
    // full-scale peak gives a gain of about 0.5, which eases back as the envelope falls.
    env = std::max(peak, env * a->limiterRelease_);
    if (env <= ceiling) continue;
    const float gain = ceiling / env;  // env >= peak, so both samples end at or below the ceiling
    s[2 * i] = static_cast<Sint16>(std::lround(s[2 * i] * gain));
    s[2 * i + 1] = static_cast<Sint16>(std::lround(s[2 * i + 1] * gain));
  }
  a->limiterEnvelope_ = env;
}

void AudioSystem::CloseDevice() {
  // The order matters: the callback goes first, since it uses this object, then playback stops,
  // then the clips are freed, and only then is the mixer closed. Setting silent_ at the end keeps
  // a second call from closing it again.
  if (!silent_) {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [name, d] : clips_) {
      if (d->chunk) Mix_FreeChunk(d->chunk);
      if (d->stream) Mix_FreeMusic(d->stream);
    }
    Mix_CloseAudio();
    Mix_Quit();
    silent_ = true;
  }
  clips_.clear();
  if (ownsSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ownsSdlAudio_ = false;
}

// ---- clips -------------------------------------------------------------------------------

AudioSystem::ClipData& AudioSystem::Lookup(const std::string& name) {
  auto it = clips_.find(name);
  // Misses are cached as well, so a file added later under a name already asked for is not
  // noticed. The data sits behind a unique_ptr, so the reference returned stays valid as the map
  // grows.
  if (it != clips_.end()) return *it->second;
  auto d = std::make_unique<ClipData>();
  if (SafeName(name)) {
    for (const char* folder : kFolders) {
      for (const char* ext : kExtensions) {
        const std::string path = dir_ + folder + name + ext;
        // The first file found wins, with sounds/ before music/ and .wav before .ogg. A name
        // present in both folders is therefore a sound and not music.
        if (d->path.empty() && platform::FileExists(path)) {
          d->path = path;
          d->music = std::strcmp(folder, "music/") == 0;
        }
      }
    }
  }
  return *clips_.emplace(name, std::move(d)).first->second;
}

bool AudioSystem::ClipExists(const std::string& name) { return !Lookup(name).path.empty(); }
bool AudioSystem::ClipIsMusic(const std::string& name) { return Lookup(name).music; }
std::string AudioSystem::ClipPath(const std::string& name) { return Lookup(name).path; }

void AudioSystem::WarnOnce(ClipData& d, const std::string& message) {
  // One warning per clip, whatever the fault: after a failed load, a later failure of the same
  // clip is not logged.
  if (d.warned) return;
  d.warned = true;
  Log::Warn(message);
}

bool AudioSystem::Ready(ClipData& d, const std::string& name, bool asMusic) {
  if (d.path.empty()) {
    WarnOnce(d, "audio: no file for clip '" + name + "' (looked for sounds/" + name + ".wav, sounds/" + name + ".ogg, music/" +
                    name + ".wav, music/" + name + ".ogg in " + dir_ + ")");
    return false;
  }
  if (silent_) {
    // Probed once; later calls reuse the verdict and the length, which StartVoice needs to work
    // out when a silent voice ends.
    if (!d.probed) {
      d.probed = true;
      const Probe p = ProbeFile(d.path);
      d.usable = p.fault.empty();
      d.seconds = p.seconds;
      if (!d.usable) WarnOnce(d, "audio: cannot load '" + d.path + "': " + p.fault + "; clip '" + name + "' stays silent");
    }
    return d.usable;
  }
  // Music streams from its file; effects are decoded whole, once.
  bool& tried = asMusic ? d.streamTried : d.chunkTried;
  if (!tried) {
    tried = true;
    // Clears any older SDL error, so the warning below tells of this load.
    SDL_ClearError();
    // The 1 passed to either loader hands the stream over to the mixer, which closes it even when
    // loading fails.
    if (SDL_RWops* rw = SDL_RWFromFile(d.path.c_str(), "rb")) {
      if (asMusic)
        d.stream = Mix_LoadMUS_RW(rw, 1);
      else
        d.chunk = Mix_LoadWAV_RW(rw, 1);
    }
    if (asMusic ? !d.stream : !d.chunk)
      WarnOnce(d, "audio: cannot load '" + d.path + "': " + SdlError("not a sound file the mixer can read") + "; clip '" + name +
                      "' stays silent");
  }
  return asMusic ? d.stream != nullptr : d.chunk != nullptr;
}

// ---- one-shots ---------------------------------------------------------------------------

float AudioSystem::PanFor(Vec3 worldPos) const {
  // With the listener at x = 2, a half width of 10 and a sound at x = 7, the pan is 0.5, halfway
  // to the right. A half width of zero or less puts any offset fully to one side.
  const float dx = worldPos.x - listener_.x;
  const float half = options_.panHalfWidth;
  const float pan = half > 0 ? dx / half : (dx > 0 ? 1.0f : dx < 0 ? -1.0f : 0.0f);
  // clamp would let NaN through, for instance from an infinite distance over an infinite width, so
  // such a sound is placed in the centre.
  if (std::isnan(pan)) return 0;
  return std::clamp(pan, -1.0f, 1.0f);
}

int AudioSystem::Level(float volume, bool mute, bool music) const {
  const float master = music ? musicVolume_ : effectsVolume_;
  // A volume of 0.5 under a master of 0.5 gives 32 of the mixer's 128 steps.
  return mute ? 0 : static_cast<int>(std::lround(Clamp01(volume) * master * MIX_MAX_VOLUME));
}

void AudioSystem::SetMusicVolume(float volume) {
  // A value that is not finite means full volume here, whereas Clamp01 alone would turn NaN into
  // silence.
  musicVolume_ = std::isfinite(volume) ? Clamp01(volume) : 1.0f;
  if (silent_) return;
  if (auto it = voices_.find(musicVoice_); it != voices_.end()) Mix_VolumeMusic(Level(it->second.volume, it->second.mute, true));
}

void AudioSystem::SetEffectsVolume(float volume) {
  effectsVolume_ = std::isfinite(volume) ? Clamp01(volume) : 1.0f;
  if (silent_) return;
  // One-shots have no entry in voices_, so those already sounding keep their level. The owner
  // check skips a voice whose channel has since been given to another sound.
  for (const auto& [id, v] : voices_)
    if (v.channel >= 0 && channelVoice_[static_cast<size_t>(v.channel)] == id)
      Mix_Volume(v.channel, Level(v.volume, v.mute, false));
}

int AudioSystem::TakeChannel(int group) {
  // Choose the channel ourselves so its volume and panning are set before it starts.
  const int n = static_cast<int>(channelVoice_.size());
  int ch = 0;
  while (ch < n && Mix_Playing(ch)) ++ch;
  if (ch == n) {
    // With every channel busy, the longest-playing one-shot makes room. If sources hold them all
    // there is nothing to take, and -1 is returned.
    ch = Mix_GroupOldest(kOneShotGroup);
    if (ch < 0) return -1;
    Mix_HaltChannel(ch);
  }
  // The group decides whether a later call may cut this channel short. Zeroing the entry below
  // parts it from its former voice, which then counts as not playing.
  Mix_GroupChannel(ch, group);
  channelVoice_[static_cast<size_t>(ch)] = 0;
  return ch;
}

bool AudioSystem::PlayClipAtPoint(const AudioClip& clip, Vec3 worldPos, float volume) {
  if (!clip) {
    if (!warnedNoClip_) Log::Warn("audio: PlayClipAtPoint called without a clip");
    warnedNoClip_ = true;
    return false;
  }
  ClipData& d = Lookup(clip.name);
  // One-shots always use the decoded chunk, even for a clip found under music/, and so leave the
  // music track alone.
  if (!Ready(d, clip.name, false)) return false;
  const float vol = Clamp01(volume);
  const float pan = PanFor(worldPos);
  if (!silent_) {
    const int ch = TakeChannel(kOneShotGroup);
    if (ch < 0) return false;  // every channel is held by a source
    Mix_Volume(ch, Level(vol, false, false));
    // Full level on the near side, fading linearly to nothing on the far side.
    const float left = pan > 0 ? 1 - pan : 1, right = pan < 0 ? 1 + pan : 1;
    // A pan of 0.25 gives 191 on the left and 255 on the right.
    Mix_SetPanning(ch, static_cast<Uint8>(std::lround(255 * left)), static_cast<Uint8>(std::lround(255 * right)));
    if (Mix_PlayChannel(ch, d.chunk, 0) < 0) {
      WarnOnce(d, "audio: cannot play '" + d.path + "': " + SdlError("unknown error"));
      return false;
    }
  }
  // Reached in silent mode too, and only after everything that can fail, so the log counts the
  // accepted plays with or without a device. The totals go on counting after old entries are
  // dropped.
  played_.push_back(PlayedClip{clip.name, worldPos, pan, vol, engine_.time(), engine_.frameCount()});
  if (played_.size() > kPlayedKept) played_.pop_front();
  ++playedTotal_;
  ++playedByClip_[clip.name];
  return true;
}

// ---- sources -----------------------------------------------------------------------------

AudioSystem::VoiceId AudioSystem::StartVoice(const AudioClip& clip, bool music, bool loop, float volume, bool mute) {
  if (!clip) return 0;
  ClipData& d = Lookup(clip.name);
  // Each failure in this method returns 0, which a source takes as having no voice.
  if (!Ready(d, clip.name, music)) return 0;
  // The two -1 values mean no mixer channel and no known end.
  Voice v{clip.name, music, loop, -1, -1, Clamp01(volume), mute};
  const VoiceId id = ++nextVoice_;
  if (music) {
    // The earlier source keeps its old id, which no longer names a voice, so its Stop cannot halt
    // the new music.
    if (musicVoice_) voices_.erase(musicVoice_);  // the newest music wins
    musicVoice_ = 0;
    if (!silent_) {
      if (Mix_PlayMusic(d.stream, loop ? -1 : 1) < 0) {
        WarnOnce(d, "audio: cannot play '" + d.path + "': " + SdlError("unknown error"));
        return 0;
      }
      Mix_VolumeMusic(Level(v.volume, mute, true));
    }
    musicVoice_ = id;
  } else if (!silent_) {
    const int ch = TakeChannel(kSourceGroup);
    if (ch < 0) return 0;
    Mix_Volume(ch, Level(v.volume, mute, false));
    Mix_SetPanning(ch, 255, 255);
    if (Mix_PlayChannel(ch, d.chunk, loop ? -1 : 0) < 0) {
      WarnOnce(d, "audio: cannot play '" + d.path + "': " + SdlError("unknown error"));
      return 0;
    }
    // Recorded once the clip is really playing; TakeChannel left the entry at 0, so a failed start
    // claims nothing.
    channelVoice_[static_cast<size_t>(ch)] = id;
    v.channel = ch;
  }
  // Started at 10 s, a clip of 2.5 s ends at 12.5 s on the engine's unscaled clock. Loops and
  // clips of unknown length get no end.
  if (silent_ && !loop && d.seconds >= 0) v.ends = engine_.unscaledTime() + d.seconds;
  voices_.emplace(id, std::move(v));
  return id;
}

void AudioSystem::StopVoice(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  const Voice& v = it->second;
  // Halts only what the voice still holds. A short clip may have finished and its channel gone to
  // another sound, which must go on playing.
  if (v.music && musicVoice_ == id) {
    musicVoice_ = 0;
    if (!silent_) Mix_HaltMusic();
  } else if (v.channel >= 0 && channelVoice_[static_cast<size_t>(v.channel)] == id) {
    Mix_HaltChannel(v.channel);
    channelVoice_[static_cast<size_t>(v.channel)] = 0;
  }
  // Comes last, because v refers into the entry being erased.
  voices_.erase(it);
}

bool AudioSystem::VoicePlaying(VoiceId id) const {
  auto it = voices_.find(id);
  if (it == voices_.end()) return false;
  const Voice& v = it->second;
  if (v.music) {
    if (musicVoice_ != id) return false;
    if (!silent_) return Mix_PlayingMusic() != 0;
  } else if (!silent_) {
    // A finished voice stays in voices_ until it is stopped, so being listed is not enough: it
    // must still own its channel, and the channel must be sounding.
    return v.channel >= 0 && channelVoice_[static_cast<size_t>(v.channel)] == id && Mix_Playing(v.channel);
  }
  // Silent: a clip of unknown length plays until it is stopped.
  return v.loop || v.ends < 0 || engine_.unscaledTime() < v.ends - kTimeEpsilon;
}

void AudioSystem::SetVoiceLevel(VoiceId id, float volume, bool mute) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  Voice& v = it->second;
  // Stored even in silent mode, so AdoptDevice starts the voice at its latest level.
  v.volume = Clamp01(volume);
  v.mute = mute;
  if (silent_) return;
  if (v.music && musicVoice_ == id)
    Mix_VolumeMusic(Level(v.volume, mute, true));
  else if (v.channel >= 0 && channelVoice_[static_cast<size_t>(v.channel)] == id)
    Mix_Volume(v.channel, Level(v.volume, mute, false));
}

bool AudioSystem::MusicPlaying() const { return musicVoice_ != 0 && VoicePlaying(musicVoice_); }

// The entry is sure to exist when at() is reached, since MusicPlaying is true only for a voice
// found in the map.
bool AudioSystem::MusicMuted() const { return MusicPlaying() && voices_.at(musicVoice_).mute; }

std::string AudioSystem::MusicClip() const { return MusicPlaying() ? voices_.at(musicVoice_).clip : std::string(); }

void AudioSystem::HoldChanged(bool held) {
  // Noted before the silent check, so a device adopted during a hold starts paused.
  paused_ = held;
  if (silent_) return;  // silent voices keep time by the engine's clock, which stops too
  if (held) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

nlohmann::json AudioSystem::Report() const {
  nlohmann::json r;
  r["silent"] = silent_;
  // Counts one-shots only; clips started by sources do not appear here or in "playedByClip".
  r["played"] = playedTotal_;
  r["playedByClip"] = playedByClip_;
  const std::string music = MusicClip();
  // Null when no music is playing; muted music still counts as playing and is named.
  r["music"] = music.empty() ? nlohmann::json() : nlohmann::json(music);
  r["musicMuted"] = MusicMuted();
  r["musicVolume"] = musicVolume_;
  r["effectsVolume"] = effectsVolume_;
  return r;
}

}  // namespace td
