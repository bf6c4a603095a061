/*
 * Ties one component to at most one voice in the audio system. Play asks the system for a voice
 * and keeps its id, with 0 meaning none; stopping, disabling and destroying the source give it
 * back. Update passes on volume and mute only when they differ from what the voice last received.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace td {

void AudioSource::Describe(Fields<AudioSource>& f) {
  f.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("volume", &AudioSource::volume)
      .range(0, 1)
      .field("mute", &AudioSource::mute)
      .field("isMusic", &AudioSource::isMusic)
      .method("Play", &AudioSource::Play)
      .method("Stop", &AudioSource::Stop);
}

AudioSource::~AudioSource() {
  // A source removed without the usual call-backs (engine teardown) still lets go of its voice.
  if (voice_ && system_) system_->StopVoice(voice_);
}

void AudioSource::Play() {
  // Comes before the checks, so a source never holds two voices, and a Play that cannot start
  // still ends the old sound.
  Stop();
  if (!IsActiveAndEnabled()) return;
  AudioSystem* sys = gameObject()->engine()->GetSystem<AudioSystem>();
  if (!sys || !clip) return;
  system_ = sys;
  voice_ = sys->StartVoice(clip, isMusic || sys->ClipIsMusic(clip.name), loop, volume, mute);
  appliedVolume_ = volume;
  appliedMute_ = mute;
}

void AudioSource::Stop() {
  if (voice_ && system_) system_->StopVoice(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const { return voice_ && system_ && system_->VoicePlaying(voice_); }

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::Update() {
  // A nonzero voice_ implies that system_ is set, as Play assigns both together.
  if (voice_ && (volume != appliedVolume_ || mute != appliedMute_)) {
    system_->SetVoiceLevel(voice_, volume, mute);
    appliedVolume_ = volume;
    appliedMute_ = mute;
  }
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace td
