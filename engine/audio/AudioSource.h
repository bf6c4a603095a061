#pragma once
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace td {

class AudioSystem;

// Plays a clip while its object is active and the source enabled. A looping source with
// playOnAwake is background music: it starts on enable and stops on disable or destruction.
// Changes to `volume` and `mute` take effect on the source's next Update; muting keeps the clip
// running, so music can be switched off and on without stopping.
class AudioSource : public Behaviour {
  TD_COMPONENT(AudioSource)
  AudioClip clip;
  bool loop = false;
  bool playOnAwake = true;
  float volume = 1;
  bool mute = false;
  bool isMusic = false;  // a clip under music/ is music whatever this says
  static void Describe(Fields<AudioSource>& f);

  ~AudioSource() override;

  // Starts the clip from its beginning; does nothing on an inactive or disabled source.
  void Play();
  void Stop();
  bool isPlaying() const;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioSystem* system_ = nullptr;  // the one that holds voice_; systems outlive objects
  uint64_t voice_ = 0;
  float appliedVolume_ = 1;
  bool appliedMute_ = false;
};

}  // namespace td
