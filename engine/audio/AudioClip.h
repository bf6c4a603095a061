#pragma once
#include <functional>
#include <string>

#include "engine/core/Fields.h"

namespace td {

// A sound by its asset name: the file name without extension under sounds/ or music/
// ("jump" is sounds/jump.wav). Empty for none.
struct AudioClip {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

// Checks that a clip name has a file; set by the audio system once it knows its folder.
// Without a check every name is accepted.
using AudioClipCheck = std::function<bool(const std::string&)>;
void SetAudioClipCheck(AudioClipCheck check);
bool AudioClipKnown(const std::string& name);

template <>
struct FieldTraits<AudioClip> {
  static std::string Name() { return "sound clip name"; }
  static void Read(AudioClip& v, const Json& j, LoadContext&) {
    if (j.is_null()) {
      v = {};
      return;
    }
    if (!j.is_string()) throw FieldError(std::string("expected a sound clip name, got ") + JsonKindName(j));
    const std::string name = j.get<std::string>();
    if (!name.empty() && !AudioClipKnown(name))
      throw FieldError("no sound clip named '" + name + "' (looked in sounds/ and music/ for .wav and .ogg)");
    v.name = name;
  }
  static Json Write(const AudioClip& v) { return v.name.empty() ? Json() : Json(v.name); }
};

}  // namespace td
