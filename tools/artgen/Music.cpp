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
  if (name[i] == '#')
    ++n, ++i;
  else if (name[i] == 'b')
    --n, ++i;
  return n + 12 * (std::stoi(name.substr(i)) + 1);
}

struct Note {
  int midi;           // -1 is a rest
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

void Voice(Buffer& mix, Wave w, double duty, double midi, int start, int length, float gain, double attack, double decay,
           double sustain, double release, double vibrato = 0) {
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
    b[std::size_t(i)] =
        float(((f.band * 0.9 + f.high * 0.3) * std::exp(-t / 0.05) + tone.Next(190) * 0.4 * std::exp(-t / 0.03)) * Tail(i, n));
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

struct Chord {
  int root;
  int tones[3];
};

std::vector<float> MeadowTheme() {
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
    Voice(mix, Wave::Square, 0.5, n.midi, n.start * kSixteenth + 2 * kSixteenth, len - 150, 0.05f, 0.004, 0.1, 0.5, 0.03);
  }

  // Chords, two per bar (bass root and triad), as MIDI notes.
  const Chord C{48, {60, 64, 67}}, Am{45, {60, 64, 69}}, F{41, {60, 65, 69}}, G{43, {59, 62, 67}}, Em{40, {59, 64, 67}};
  const Chord halves[kBars * 2] = {C, C, Am, Am, F,  F,  G,  G,  C, C, Am, Am, F, G, C, C,
                                   F, F, G,  G,  Em, Em, Am, Am, F, F, G,  G,  C, C, G, G};
  for (int h = 0; h < kBars * 2; ++h) {
    const Chord& ch = halves[h];
    const int at = h * 8 * kSixteenth;
    // Bouncy bass in eighths: root, octave, fifth, octave.
    const int bass[4] = {ch.root, ch.root + 12, ch.root + 7, ch.root + 12};
    for (int k = 0; k < 4; ++k)
      Voice(mix, Wave::Triangle, 0.5, bass[k], at + k * 2 * kSixteenth, 2 * kSixteenth - 200, 0.34f, 0.003, 0.08, 0.6, 0.02);
    // Arpeggio in sixteenths, soft and thin so the melody stays in front.
    const int order[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int k = 0; k < 8; ++k)
      Voice(mix, Wave::Square, 0.125, ch.tones[order[k]], at + k * kSixteenth, kSixteenth - 100, 0.055f, 0.002, 0.04, 0.2, 0.01);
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

// The forest's tune: A minor at about 144 beats a minute, a soft triangle lead with a plucked
// echo, a walking bass, and the harmonic minor's E major turning each half back to the start.
std::vector<float> ForestTheme() {
  constexpr int s = 2300;
  Buffer mix(static_cast<std::size_t>(kBars * 16 * s));
  const std::string melody =
      "A4:4 C5:2 E5:2 A5:4 G5:2 E5:2 | D5:2 E5:2 C5:4 A4:8 | F4:2 A4:2 C5:4 F5:4 E5:2 C5:2 | D5:6 B4:2 G4:4 r:4 | "
      "A4:4 C5:2 E5:2 A5:4 B5:2 C6:2 | B5:4 G5:2 E5:2 B4:4 E5:4 | F5:2 E5:2 D5:2 C5:2 D5:4 A4:4 | B4:4 G#4:4 E4:8 | "
      "C5:4 F5:4 A5:4 G5:2 F5:2 | D5:4 G5:4 B5:4 A5:2 G5:2 | E5:4 G5:2 B5:2 E6:4 D6:2 B5:2 | C6:6 B5:2 A5:8 | "
      "D5:2 F5:2 A5:4 D6:4 C6:2 A5:2 | B5:2 G5:2 E5:4 G5:4 B5:4 | A5:4 G5:2 F5:2 E5:4 D5:4 | E5:4 G#5:4 B5:4 r:4";
  for (const Note& n : Parse(melody)) {
    const int len = n.length * s;
    Voice(mix, Wave::Triangle, 0.5, n.midi, n.start * s, len - 150, 0.42f, 0.01, 0.2, 0.7, 0.05, n.length >= 4 ? 0.15 : 0.0);
    // Plucked an octave down, a dotted eighth later: the woods answer.
    Voice(mix, Wave::Square, 0.3, n.midi - 12, n.start * s + 3 * s, std::min(len, 2 * s) - 100, 0.05f, 0.002, 0.06, 0.0, 0.02);
  }
  const Chord Am{45, {57, 60, 64}}, F{41, {57, 60, 65}}, G{43, {55, 59, 62}}, Em{40, {55, 59, 64}}, E{40, {56, 59, 64}},
      Dm{38, {57, 62, 65}};
  const Chord bars[kBars] = {Am, Am, F, G, Am, Em, F, E, F, G, Em, Am, Dm, Em, F, E};
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& ch = bars[bar];
    const int at = bar * 16 * s;
    // Walking bass in quarters: root, fifth, octave, fifth.
    const int bass[4] = {ch.root, ch.root + 7, ch.root + 12, ch.root + 7};
    for (int k = 0; k < 4; ++k)
      Voice(mix, Wave::Triangle, 0.5, bass[k], at + k * 4 * s, 4 * s - 400, 0.36f, 0.004, 0.15, 0.5, 0.04);
    // Broken chord in eighths, thin and quiet.
    const int order[8] = {0, 2, 1, 2, 0, 2, 1, 2};
    for (int k = 0; k < 8; ++k)
      Voice(mix, Wave::Square, 0.125, ch.tones[order[k]], at + k * 2 * s, 2 * s - 300, 0.045f, 0.002, 0.05, 0.25, 0.02);
    Kick(mix, at);
    Kick(mix, at + 10 * s);
    Snare(mix, at + 8 * s, 611 + std::uint32_t(bar));
    for (int e = 0; e < 4; ++e) Hat(mix, at + e * 4 * s + 2 * s, 707 + std::uint32_t(bar * 4 + e), 0.09f);
    if (bar % 4 == 3) Snare(mix, at + 14 * s, 811 + std::uint32_t(bar));
  }
  Finish(mix, 0.85f, 0.0, 0.0);
  return mix;
}

// The dusk tune: F major at about 118 beats a minute on seventh chords, a slow sung lead with a
// long echo, held bass notes and a quiet heartbeat of a kick.
std::vector<float> DuskTheme() {
  constexpr int s = 2800;
  Buffer mix(static_cast<std::size_t>(kBars * 16 * s));
  const std::string melody =
      "A5:6 G5:2 F5:4 C5:4 | E5:6 G5:2 C6:8 | D6:4 C6:2 Bb5:2 A5:4 F5:4 | G5:12 r:4 | "
      "A5:4 C6:4 E6:6 D6:2 | C6:4 A5:4 F5:4 D5:4 | Bb5:6 A5:2 G5:4 D5:4 | E5:8 G5:4 Bb5:4 | "
      "A5:6 Bb5:2 D6:8 | C6:6 A5:2 E5:8 | F5:4 G5:4 Bb5:4 D6:4 | C6:12 r:4 | "
      "D6:4 C6:2 A5:2 F5:4 A5:4 | F5:6 D5:2 Bb4:8 | G5:4 A5:4 Bb5:4 D6:4 | C6:8 Bb5:4 G5:4";
  for (const Note& n : Parse(melody)) {
    const int len = n.length * s;
    Voice(mix, Wave::Square, 0.5, n.midi, n.start * s, len - 200, 0.13f, 0.03, 0.3, 0.7, 0.08, n.length >= 4 ? 0.2 : 0.0);
    Voice(mix, Wave::Sine, 0.5, n.midi + 12, n.start * s, len - 200, 0.12f, 0.03, 0.3, 0.6, 0.08);
    Voice(mix, Wave::Sine, 0.5, n.midi, n.start * s + 6 * s, len - 200, 0.09f, 0.03, 0.3, 0.6, 0.08);
  }
  // Seventh chords: bass root and the three upper tones.
  const Chord Fmaj7{41, {57, 60, 64}}, Am7{45, {60, 64, 67}}, Bbmaj7{46, {57, 62, 65}}, C{48, {55, 60, 64}},
      Dm7{50, {57, 60, 65}}, Gm7{43, {58, 62, 65}}, C7{48, {58, 60, 64}};
  const Chord bars[kBars] = {Fmaj7, Am7, Bbmaj7, C, Fmaj7, Dm7, Gm7, C7, Bbmaj7, Am7, Gm7, Fmaj7, Dm7, Bbmaj7, Gm7, C7};
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& ch = bars[bar];
    const int at = bar * 16 * s;
    Voice(mix, Wave::Triangle, 0.5, ch.root, at, 8 * s - 300, 0.4f, 0.01, 0.4, 0.6, 0.1);
    Voice(mix, Wave::Triangle, 0.5, ch.root + 7, at + 8 * s, 8 * s - 300, 0.32f, 0.01, 0.4, 0.6, 0.1);
    // A slow rising arpeggio in eighths, the same every bar so the chord changes carry it.
    const int order[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int k = 0; k < 8; ++k)
      Voice(mix, Wave::Triangle, 0.5, ch.tones[order[k]] + 12, at + k * 2 * s, 2 * s - 200, 0.07f, 0.01, 0.15, 0.3, 0.05);
    Kick(mix, at);
    Kick(mix, at + 8 * s);
    for (int e = 0; e < 4; ++e) Hat(mix, at + e * 4 * s + 2 * s, 909 + std::uint32_t(bar * 4 + e), 0.05f);
  }
  Finish(mix, 0.85f, 0.0, 0.0);
  return mix;
}

}  // namespace

std::vector<float> MakeTheme(Look look) {
  switch (look) {
    case Look::Forest: return ForestTheme();
    case Look::Dusk: return DuskTheme();
    case Look::Meadow: break;
  }
  return MeadowTheme();
}

}  // namespace td::artgen
