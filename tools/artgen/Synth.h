#pragma once
#include <cstdint>
#include <vector>

#include "tools/artgen/Audio.h"

namespace td::artgen {

using Buffer = std::vector<float>;

inline int Samples(double seconds) { return int(seconds * kSampleRate + 0.5); }
double MidiHz(double note);

enum class Wave { Square, Triangle, Saw, Sine, Noise };

// Band-limited oscillator (polyBLEP on the edges), so high chiptune notes do not alias harshly.
class Osc {
 public:
  explicit Osc(Wave w, double duty = 0.5, std::uint32_t seed = 1) : wave_(w), duty_(duty), noise_(seed ? seed : 1) {}
  float Next(double hz);

 private:
  Wave wave_;
  double duty_;
  double phase_ = 0;
  std::uint32_t noise_;
  float held_ = 0;
  double noisePhase_ = 0;
};

// State-variable filter (low, band and high outputs at once); cutoff may change every sample.
class Svf {
 public:
  explicit Svf(double q = 0.7) : damp_(1.0 / q) {}
  void Run(double in, double cutoffHz);
  double low = 0, band = 0, high = 0;

 private:
  double damp_;
  double ic1_ = 0, ic2_ = 0;
};

// Volume envelope: linear attack, exponential decay towards sustain, linear release at the end.
double Envelope(double t, double length, double attack, double decay, double sustain, double release);

// Adds src into dst at offset; with wrap, samples past the end continue at the start (for loops).
void MixInto(Buffer& dst, const Buffer& src, int offset, float gain, bool wrap = false);
// Scales to the given peak and fades the ends a little so clips never click.
void Finish(Buffer& b, float peak, double fadeIn = 0.002, double fadeOut = 0.01);

}  // namespace td::artgen
