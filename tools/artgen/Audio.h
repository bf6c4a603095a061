#pragma once
#include <string>
#include <vector>

#include "tools/artgen/Look.h"

namespace td::artgen {

constexpr int kSampleRate = 22050;

// A sound effect: samples in [-1, 1] at kSampleRate, written as <name>.wav.
struct Clip {
  std::string name;
  std::vector<float> samples;
};

std::vector<Clip> MakeSounds();
// The looping background tune; its length is a whole number of bars so the loop is seamless.
std::vector<float> MakeTheme(Look look = Look::Meadow);
// 16-bit mono PCM RIFF/WAVE at kSampleRate; returns an error text or "".
std::string WriteWav(const std::string& path, const std::vector<float>& samples);

}  // namespace td::artgen
