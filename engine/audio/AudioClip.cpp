/*
 * Keeps one process-wide clip-name check, built on first use, which AudioClipKnown consults when
 * clip fields are read.
 */
#include "engine/audio/AudioClip.h"

namespace td {
namespace {
AudioClipCheck& Check() {
  static AudioClipCheck check;
  return check;
}
}  // namespace
void SetAudioClipCheck(AudioClipCheck check) { Check() = std::move(check); }
bool AudioClipKnown(const std::string& name) { return !Check() || Check()(name); }
}  // namespace td
