#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "tools/artgen/Synth.h"

namespace td::artgen {

namespace {

// One sixteenth note is a whole number of samples (about 165 beats a minute), so the 16 bars
// end exactly on a sample and the loop point never drifts.
constexpr int kSixteenth = 2000;
constexpr int kBars = 16;
constexpr int kBarLen = 16 * kSixteenth;

int NoteNumber(const std::string& name) {
  // "C5", "F#4", "Bb3"
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int n = base[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') ++n, ++i;
  else if (name[i] == 'b') --n, ++i;
  return n + 12 * (std::stoi(name.substr(i)) + 1);
}

struct Note {
  int midi;  // -1 is a rest
  int start, length;  // in sixteenths from the start of the tune
};

// "E5:2 G5:2 r:4 ..." -> notes; each token is a pitch (or r) and a length in sixteenths.
std::vector<Note> Parse(const std::string& text) {
  std::vector<Note> out;
  std::istringstream in(text);
  std::string tok;
  int at = 0;
  while (in >> tok) {
    if (tok == "|") continue;
    const auto colon = tok.find(':');
    const std::string pitch = tok.substr(0, colon);
    const int len = std::stoi(tok.substr(colon + 1));
    if (pitch != "r") out.push_back({NoteNumber(pitch), at, len});
    at += len;
  }
  return out;
}

void Voice(Buffer& mix, Wave w, double duty, double midi, int start, int length, float gain, double attack,
           double decay, double sustain, double release, double vibrato = 0) {
  const double len = double(length) / kSampleRate;
  Buffer b(static_cast<std::size_t>(length));
  Osc osc(w, duty);
  const double hz = MidiHz(midi);
  for (int i = 0; i < length; ++i) {
    const double t = double(i) / kSampleRate;
    // Vibrato fades in on long notes only.
    const double vib = vibrato > 0 ? vibrato * std::min(1.0, t / 0.25) * std::sin(2 * 3.14159265358979 * 5.5 * t) : 0;
    b[std::size_t(i)] = float(osc.Next(hz * std::pow(2.0, vib / 12.0)) * Envelope(t, len, attack, decay, sustain, release));
  }
  MixInto(mix, b, start, gain, true);
}

// Short fade at the very end of a drum hit, so a cut-off tail never clicks.
double Tail(int i, int n) { return std::min(1.0, (n - i) / 200.0); }

void Kick(Buffer& mix, int at) {
  const int n = kSixteenth * 2;
  Buffer b(static_cast<std::size_t>(n));
  Osc osc(Wave::Sine);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kSampleRate;
    b[std::size_t(i)] = float(osc.Next(45 + 110 * std::exp(-t / 0.03)) * std::exp(-t / 0.07) * Tail(i, n));
  }
  MixInto(mix, b, at, 0.55f, true);
}

void Snare(Buffer& mix, int at, std::uint32_t seed) {
  const int n = kSixteenth * 2;
  Buffer b(static_cast<std::size_t>(n));
  Osc noise(Wave::Noise, 0.5, seed), tone(Wave::Triangle);
  Svf f(0.8);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kSampleRate;
    f.Run(noise.Next(22050), 2500);
    b[std::size_t(i)] = float(((f.band * 0.9 + f.high * 0.3) * std::exp(-t / 0.05) + tone.Next(190) * 0.4 * std::exp(-t / 0.03)) *
                              Tail(i, n));
  }
  MixInto(mix, b, at, 0.3f, true);
}

void Hat(Buffer& mix, int at, std::uint32_t seed, float gain) {
  const int n = kSixteenth;
  Buffer b(static_cast<std::size_t>(n));
  Osc noise(Wave::Noise, 0.5, seed);
  Svf f(0.9);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kSampleRate;
    f.Run(noise.Next(22050), 5200);
    b[std::size_t(i)] = float(f.high * std::exp(-t / 0.012) * Tail(i, n));
  }
  MixInto(mix, b, at, gain, true);
}

}  // namespace

std::vector<float> MakeTheme() {
  const int total = kBars * kBarLen;
  Buffer mix(static_cast<std::size_t>(total));

  // Lead melody, four bars a line: a bright A part, then a B part that turns back to the start.
  const std::string melody =
      "E5:2 G5:2 C6:4 B5:2 C6:2 G5:4 | A5:4 E5:2 A5:2 C6:4 B5:2 A5:2 | "
      "F5:2 A5:2 C6:4 D6:2 C6:2 A5:4 | G5:6 B5:2 D6:4 r:4 | "
      "E5:2 G5:2 C6:4 D6:2 E6:2 C6:4 | A5:2 C6:2 E6:4 D6:2 C6:2 A5:4 | "
      "F5:2 A5:2 C6:2 A5:2 G5:2 B5:2 D6:4 | C6:8 G5:2 E5:2 C5:4 | "
      "A5:4 A5:2 G5:2 F5:4 A5:4 | B5:4 B5:2 A5:2 G5:4 B5:4 | "
      "G5:4 E5:2 G5:2 B5:4 A5:2 G5:2 | A5:6 E5:2 A5:4 C6:4 | "
      "C6:2 A5:2 F5:2 A5:2 C6:4 D6:4 | D6:2 B5:2 G5:2 B5:2 D6:4 E6:4 | "
      "E6:4 D6:2 C6:2 G5:4 E5:4 | D5:2 E5:2 F5:2 G5:2 B5:4 r:4";
  for (const Note& n : Parse(melody)) {
    const int len = n.length * kSixteenth;
    Voice(mix, Wave::Square, 0.25, n.midi, n.start * kSixteenth, len - 150, 0.22f, 0.004, 0.12, 0.65, 0.03,
          n.length >= 4 ? 0.18 : 0.0);
    // A quiet echo an eighth later widens the lead without a second part to write.
    Voice(mix, Wave::Square, 0.5, n.midi, n.start * kSixteenth + 2 * kSixteenth, len - 150, 0.05f, 0.004, 0.1, 0.5,
          0.03);
  }

  // Chords, two per bar (bass root and triad), as MIDI notes.
  struct Chord {
    int root;
    int tones[3];
  };
  const Chord C{48, {60, 64, 67}}, Am{45, {60, 64, 69}}, F{41, {60, 65, 69}}, G{43, {59, 62, 67}},
      Em{40, {59, 64, 67}};
  const Chord halves[kBars * 2] = {C, C, Am, Am, F, F, G, G, C, C, Am, Am, F, G, C, C,
                                   F, F, G, G, Em, Em, Am, Am, F, F, G, G, C, C, G, G};
  for (int h = 0; h < kBars * 2; ++h) {
    const Chord& ch = halves[h];
    const int at = h * 8 * kSixteenth;
    // Bouncy bass in eighths: root, octave, fifth, octave.
    const int bass[4] = {ch.root, ch.root + 12, ch.root + 7, ch.root + 12};
    for (int k = 0; k < 4; ++k)
      Voice(mix, Wave::Triangle, 0.5, bass[k], at + k * 2 * kSixteenth, 2 * kSixteenth - 200, 0.34f, 0.003, 0.08, 0.6,
            0.02);
    // Arpeggio in sixteenths, soft and thin so the melody stays in front.
    const int order[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int k = 0; k < 8; ++k)
      Voice(mix, Wave::Square, 0.125, ch.tones[order[k]], at + k * kSixteenth, kSixteenth - 100, 0.055f, 0.002, 0.04,
            0.2, 0.01);
  }

  // Drums: kick on one and three, snare on two and four, hats on the off-beats; a fill every fourth bar.
  for (int bar = 0; bar < kBars; ++bar) {
    const int at = bar * kBarLen;
    Kick(mix, at);
    Kick(mix, at + 8 * kSixteenth);
    if (bar % 2 == 1) Kick(mix, at + 14 * kSixteenth);
    Snare(mix, at + 4 * kSixteenth, 101 + std::uint32_t(bar));
    Snare(mix, at + 12 * kSixteenth, 202 + std::uint32_t(bar));
    if (bar % 4 == 3) {
      Snare(mix, at + 14 * kSixteenth, 303 + std::uint32_t(bar));
      Snare(mix, at + 15 * kSixteenth, 404 + std::uint32_t(bar));
    }
    for (int e = 0; e < 8; ++e)
      Hat(mix, at + e * 2 * kSixteenth + kSixteenth, 505 + std::uint32_t(bar * 8 + e), e % 2 ? 0.12f : 0.08f);
  }

  // No fades: the tails already wrapped round to the start, so the end runs straight into it.
  Finish(mix, 0.85f, 0.0, 0.0);
  return mix;
}

}  // namespace td::artgen
