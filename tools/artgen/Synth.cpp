/*
 * Implements the sample-level tools of the synthesiser: oscillator, filter, envelope, mixing,
 * levelling and WAV output. Osc and Svf carry state from one call to the next, so they must be run
 * once per sample, in order, with a fresh object for each independent sound. Levels may exceed 1
 * while mixing; Finish brings them to a chosen peak, and WriteWav clamps whatever is still outside
 * the range.
 */
#include "tools/artgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace td::artgen {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// Rounds off a jump at phase 0, where dt is the phase step per sample. The correction climbs from
// 0 to 1 just before the edge and from -1 back to 0 just after it, so both sides meet halfway.
// With dt 0.1 and t 0.05 it is -0.25. Away from the edge, or with dt 0, it is 0.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// WAV fields are little-endian, so the low byte goes first whatever the host's byte order.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v & 0xff));
  out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

float Osc::Next(double hz) {
  const double dt = std::min(0.5, hz / kSampleRate);
  double v = 0;
  switch (wave_) {
    case Wave::Square: {
      v = phase_ < duty_ ? 1.0 : -1.0;
      v += PolyBlep(phase_, dt);
      // Shifts the phase so the falling edge at duty lands on 0. Adding 1.0 first keeps the fmod
      // argument from going negative.
      v -= PolyBlep(std::fmod(phase_ + 1.0 - duty_, 1.0), dt);
      break;
    }
    case Wave::Saw: v = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt); break;
    case Wave::Triangle: v = phase_ < 0.5 ? 4.0 * phase_ - 1.0 : 3.0 - 4.0 * phase_; break;
    case Wave::Sine: v = std::sin(kTau * phase_); break;
    case Wave::Noise: {
      // Sample-and-hold noise: hz sets how often a new random value is drawn.
      noisePhase_ += hz / kSampleRate;
      while (noisePhase_ >= 1.0) {
        noisePhase_ -= 1.0;
        // An xorshift step never leaves the state 0, which is why the constructor replaces a zero
        // seed with 1.
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        held_ = float(double(noise_) / 2147483648.0 - 1.0);
      }
      return held_;
    }
  }
  phase_ += dt;
  // One subtraction is enough because dt is capped at 0.5.
  if (phase_ >= 1.0) phase_ -= 1.0;
  return float(v);
}

void Svf::Run(double in, double cutoffHz) {
  // Trapezoidal (zero-delay feedback) form: stable at any cutoff, unlike the classic Chamberlin loop.
  const double g = std::tan(std::numbers::pi * std::clamp(cutoffHz, 10.0, kSampleRate * 0.45) / kSampleRate);
  const double a1 = 1.0 / (1.0 + g * (g + damp_)), a2 = g * a1, a3 = g * a2;
  const double v3 = in - ic2_;
  const double v1 = a1 * ic1_ + a2 * v3;
  const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
  ic1_ = 2 * v1 - ic1_;
  ic2_ = 2 * v2 - ic2_;
  low = v2;
  band = v1;
  high = in - damp_ * v1 - v2;
}

double Envelope(double t, double length, double attack, double decay, double sustain, double release) {
  if (t < 0 || t >= length) return 0.0;
  // A zero attack skips the first branch, so it never divides by zero. With attack 0.003, decay
  // 0.09 and sustain 0.25, the level at 0.093 seconds is 0.25 + 0.75 / e, about 0.53.
  double v = t < attack ? t / attack : sustain + (1.0 - sustain) * std::exp(-(t - attack) / std::max(1e-6, decay));
  const double left = length - t;
  if (left < release) v *= left / release;
  return v;
}

void MixInto(Buffer& dst, const Buffer& src, int offset, float gain, bool wrap) {
  const int n = int(dst.size());
  for (std::size_t i = 0; i < src.size(); ++i) {
    int j = offset + int(i);
    // The double remainder also brings negative positions into range: with n 100, -3 becomes 97.
    if (wrap) j = ((j % n) + n) % n;
    if (j >= 0 && j < n) dst[std::size_t(j)] += src[i] * gain;
  }
}

void Finish(Buffer& b, float peak, double fadeIn, double fadeOut) {
  float m = 0;
  for (float s : b) m = std::max(m, std::abs(s));
  // A silent buffer is left as it is, since there is no peak to divide by.
  if (m > 0)
    for (float& s : b) s *= peak / m;
  const int fi = std::min<int>(Samples(fadeIn), int(b.size()));
  const int fo = std::min<int>(Samples(fadeOut), int(b.size()));
  for (int i = 0; i < fi; ++i) b[std::size_t(i)] *= float(i) / float(fi);
  for (int i = 0; i < fo; ++i) b[b.size() - 1 - std::size_t(i)] *= float(i) / float(fo);
}

std::string WriteWav(const std::string& path, const std::vector<float>& samples) {
  if (samples.empty()) return path + ": no samples to write";
  std::vector<std::uint8_t> out;
  const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kSampleRate);
  Put32(out, kSampleRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (float s : samples) {
    const long v = std::lround(std::clamp(double(s), -1.0, 1.0) * 32767.0);
    Put16(out, std::uint16_t(std::int16_t(v)));
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return path + ": cannot open for writing";
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose comes first so the file is closed even after a short write, and because buffered data
  // may fail only then.
  if (std::fclose(f) != 0 || !ok) return path + ": write failed";
  return "";
}

}  // namespace td::artgen
