/*
 * Plays the game's sound effects at a position and keeps the sound and music switches in step with
 * the saved game record. Start reads both settings from the record and applies them to the music
 * object, the effects flag and the button pictures. The toggles flip the same record and update
 * the same things. The effect methods all go through Play, which is where sound being off silences
 * them.
 */
#include "game/presentation/AudioCtrl.h"

#include "engine/audio/AudioSystem.h"
#include "engine/ui/Widgets.h"
#include "game/state/DataCtrl.h"

namespace td {

Ref<AudioCtrl> AudioCtrl::instance;

void PlayerAudio::Describe(Fields<PlayerAudio>& f) {
  f.field("playerJump", &PlayerAudio::playerJump)
      .field("coinPickup", &PlayerAudio::coinPickup)
      .field("fireBullets", &PlayerAudio::fireBullets)
      .field("enemyExplosion", &PlayerAudio::enemyExplosion)
      .field("breakCrates", &PlayerAudio::breakCrates)
      .field("waterSplash", &PlayerAudio::waterSplash)
      .field("powerUp", &PlayerAudio::powerUp)
      .field("keyFound", &PlayerAudio::keyFound)
      .field("enemyHit", &PlayerAudio::enemyHit)
      .field("playerDied", &PlayerAudio::playerDied);
}

void AudioCtrl::Describe(Fields<AudioCtrl>& f) {
  f.field("playerAudio", &AudioCtrl::playerAudio)
      .field("audioFX", &AudioCtrl::audioFX)
      .field("player", &AudioCtrl::player)
      .field("BGMusic", &AudioCtrl::BGMusic)
      .field("bgMusicOn", &AudioCtrl::bgMusicOn)
      .field("btnSound", &AudioCtrl::btnSound)
      .field("btnMusic", &AudioCtrl::btnMusic)
      .field("imgSoundOn", &AudioCtrl::imgSoundOn)
      .field("imgSoundOff", &AudioCtrl::imgSoundOff)
      .field("imgMusicOn", &AudioCtrl::imgMusicOn)
      .field("imgMusicOff", &AudioCtrl::imgMusicOff)
      .field("soundOn", &AudioCtrl::soundOn)
      .state()
      .field("effectsVolume", &AudioCtrl::effectsVolume)
      .range(0, 1)
      .method("ToggleSound", &AudioCtrl::ToggleSound)
      .method("ToggleMusic", &AudioCtrl::ToggleMusic);
}

namespace {
// Returns a reference, so the toggles change the shared record itself. Throws when there is no
// store or no record, so DataCtrl has to be ready before Start runs here.
GameData& SharedRecord() {
  DataCtrl* store = DataCtrl::instance.Get();
  if (!store || !store->data) throw MissingReference("missing reference: no save store with a game record");
  return *store->data;
}
}  // namespace

// A button without an Image throws with the button's name, instead of leaving a picture that
// contradicts the setting.
void AudioCtrl::ShowOnButton(const Ref<GameObject>& button, const Sprite& picture) {
  Image* img = button->GetComponent<Image>();
  if (!img) throw MissingReference("button '" + button->name + "' has no Image");
  img->sprite = picture;
}

void AudioCtrl::Start() {
  // The first one to start stays the shared instance; a later one does not replace it.
  if (!instance) instance = this;
  if (SharedRecord().playMusic) {
    BGMusic->SetActive(true);
    ShowOnButton(btnMusic, imgMusicOn);
  } else {
    BGMusic->SetActive(false);
    ShowOnButton(btnMusic, imgMusicOff);
  }
  if (SharedRecord().playSound) {
    soundOn = true;
    ShowOnButton(btnSound, imgSoundOn);
  } else {
    soundOn = false;
    ShowOnButton(btnSound, imgSoundOff);
  }
}

void AudioCtrl::Play(const AudioClip& clip, Vec3 pos) {
  // Stops new clips only; one already playing is not cut off when sound is switched off.
  if (!soundOn) return;
  // Without an audio system the call does nothing. The volume is read for each clip, so a change
  // applies from the next one.
  if (AudioSystem* audio = gameObject()->engine()->GetSystem<AudioSystem>()) audio->PlayClipAtPoint(clip, pos, effectsVolume);
}

void AudioCtrl::PlayerJump(Vec3 p) { Play(playerAudio.playerJump, p); }
void AudioCtrl::CoinPickup(Vec3 p) { Play(playerAudio.coinPickup, p); }
void AudioCtrl::FireBullets(Vec3 p) { Play(playerAudio.fireBullets, p); }
void AudioCtrl::EnemyExplosion(Vec3 p) { Play(playerAudio.enemyExplosion, p); }
void AudioCtrl::BreakableCrates(Vec3 p) { Play(playerAudio.breakCrates, p); }
void AudioCtrl::WaterSplash(Vec3 p) { Play(playerAudio.waterSplash, p); }
void AudioCtrl::PowerUp(Vec3 p) { Play(playerAudio.powerUp, p); }
void AudioCtrl::KeyFound(Vec3 p) { Play(playerAudio.keyFound, p); }
void AudioCtrl::EnemyHit(Vec3 p) { Play(playerAudio.enemyHit, p); }
void AudioCtrl::PlayerDied(Vec3 p) { Play(playerAudio.playerDied, p); }

void AudioCtrl::ToggleSound() {
  GameData& rec = SharedRecord();
  // The record decides which way to flip, not soundOn. It is written last, so if the button
  // throws, the setting stays as it was.
  if (rec.playSound) {
    soundOn = false;
    ShowOnButton(btnSound, imgSoundOff);
    rec.playSound = false;
  } else {
    soundOn = true;
    ShowOnButton(btnSound, imgSoundOn);
    rec.playSound = true;
  }
}

void AudioCtrl::ToggleMusic() {
  GameData& rec = SharedRecord();
  if (rec.playMusic) {
    // Music is switched by activating its whole object, so it needs no flag in Play. The change is
    // made in the record in memory; nothing here writes it to disk.
    BGMusic->SetActive(false);
    ShowOnButton(btnMusic, imgMusicOff);
    rec.playMusic = false;
  } else {
    BGMusic->SetActive(true);
    ShowOnButton(btnMusic, imgMusicOn);
    rec.playMusic = true;
  }
}

}  // namespace td
