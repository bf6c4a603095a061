/*
 * Synthesises short sound effects and jingles from fixed recipes. Render turns a Tone into samples
 * with one oscillator and one envelope, Noise does the same with filtered noise, and the recipes
 * layer such buffers with MixInto at chosen start times and gains. Mixing never lengthens a
 * buffer, so a recipe has to allot its full length before it adds layers. MakeSounds runs the
 * recipes and rescales each result, so gains inside a recipe set only the balance between its
 * layers.
 */
#include <cmath>
#include <numbers>

#include "tools/artgen/Palette.h"
#include "tools/artgen/Synth.h"

namespace td::artgen {

namespace {

constexpr double kPi = std::numbers::pi;

// Recipes fill this by position, so the field order matters: a field inserted in the middle would
// shift the meaning of the numbers after it in every braced list below.
struct Tone {
  Wave wave = Wave::Square;
  double duty = 0.5;
  double f0 = 440, f1 = 440;  // exponential glide from f0 to f1 over the length
  double length = 0.2;
  double attack = 0.004, decay = 0.1, sustain = 0.0, release = 0.02;
  double vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
  std::uint32_t seed = 1;
};

Buffer Render(const Tone& t) {
  Buffer b(std::size_t(Samples(t.length)));
  Osc osc(t.wave, t.duty, t.seed);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double s = double(i) / kSampleRate;
    // The ratio form makes equal times cover equal musical intervals. For 260 to 720 Hz the
    // halfway pitch is about 433 Hz, not 490. Both ends must be above zero here, and equal ends
    // give a steady pitch.
    double hz = t.f0 * std::pow(t.f1 / t.f0, s / t.length);
    // Twelve semitones double the pitch, so a depth of 0.2 swings it by about 1.2 percent each
    // way. A vibrato rate without a depth has no effect.
    if (t.vibratoDepth > 0) hz *= std::pow(2.0, t.vibratoDepth * std::sin(2 * kPi * t.vibratoHz * s) / 12.0);
    b[i] = float(osc.Next(hz) * Envelope(s, t.length, t.attack, t.decay, t.sustain, t.release));
  }
  return b;
}

// Noise through a band-pass whose centre glides from c0 to c1.
Buffer Noise(double length, double c0, double c1, double decay, double q, std::uint32_t seed, double rate = 22050) {
  Buffer b(std::size_t(Samples(length)));
  Osc osc(Wave::Noise, 0.5, seed);
  Svf f(q);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double s = double(i) / kSampleRate;
    // The rate sets how often the noise source draws a new value, while c0 and c1 move the
    // filter's centre. The filter keeps its state between samples, so the glide has no seams.
    f.Run(osc.Next(rate), c0 * std::pow(c1 / c0, s / length));
    b[i] = float(f.band * Envelope(s, length, 0.002, decay, 0.0, 0.01));
  }
  // Band-passed noise is quiet; bring it to full scale so the mixing gains below mean what they say.
  Finish(b, 1.0f, 0.0, 0.0);
  return b;
}

Buffer Silence(double length) { return Buffer(std::size_t(Samples(length))); }

// A run of notes, each a Tone with the pitch replaced, starting every step seconds.
Buffer Arpeggio(const std::vector<double>& notes, double step, Tone base, double tail) {
  // The tail is counted from one step after the last note starts. PowerUp gets 7 * 0.05 + 0.12 =
  // 0.47 seconds, and its last note, starting at 0.30, ends at 0.42.
  Buffer out = Silence(step * double(notes.size()) + tail);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    Tone t = base;
    // Overwriting both ends of the glide is what lets callers leave the base pitch at 0, a value
    // Render could not divide by.
    t.f0 = t.f1 = MidiHz(notes[i]);
    MixInto(out, Render(t), Samples(step * double(i)), 1.0f);
  }
  return out;
}

Buffer PlayerJump() {
  Tone t{Wave::Square, 0.25, 260, 720, 0.2, 0.003, 0.09, 0.25, 0.05};
  return Render(t);
}

Buffer CoinPickup() {
  Buffer out = Silence(0.36);
  // With a sustain of 1.0 the decay has nothing to fall to, so this note holds full volume until
  // its release. The second note starts exactly where it ends, and 0.07 + 0.29 fills the 0.36
  // seconds.
  Tone a{Wave::Square, 0.5, MidiHz(83), MidiHz(83), 0.07, 0.002, 0.5, 1.0, 0.005};
  Tone b{Wave::Square, 0.5, MidiHz(88), MidiHz(88), 0.29, 0.002, 0.09, 0.0, 0.03};
  MixInto(out, Render(a), 0, 0.8f);
  MixInto(out, Render(b), Samples(0.07), 0.8f);
  return out;
}

Buffer BigCoin() {
  Tone base{Wave::Square, 0.5, 0, 0, 0.22, 0.002, 0.08, 0.0, 0.03};
  Buffer out = Arpeggio({83, 88, 92, 95, 100}, 0.055, base, 0.25);
  // The shimmer repeats the top note of the run and starts with it, at 4 * 0.055 = 0.22 seconds.
  Tone shimmer{Wave::Triangle, 0.5, MidiHz(100), MidiHz(100), 0.5, 0.01, 0.2, 0.0, 0.1, 7, 0.3};
  MixInto(out, Render(shimmer), Samples(0.22), 0.5f);
  return out;
}

Buffer FireBullets() {
  // A soft puff of air and a quick falling chirp: a seed blown off the stalk.
  Buffer out = Noise(0.16, 3500, 900, 0.05, 0.9, 7, 22050);
  Tone chirp{Wave::Square, 0.125, 1500, 420, 0.12, 0.001, 0.05, 0.0, 0.02};
  MixInto(out, Render(chirp), 0, 0.35f);
  return out;
}

Buffer EnemyExplosion() {
  Buffer out = Noise(0.7, 3000, 220, 0.22, 0.5, 11, 22050);
  Tone thump{Wave::Sine, 0.5, 110, 38, 0.45, 0.002, 0.14, 0.0, 0.05};
  MixInto(out, Render(thump), 0, 0.5f);
  Buffer crackle = Noise(0.25, 5000, 3000, 0.06, 1.5, 13, 22050);
  MixInto(out, crackle, Samples(0.02), 0.4f);
  return out;
}

Buffer BreakCrates() {
  Buffer out = Silence(0.45);
  // Three splintering cracks and a hollow wooden knock.
  const double at[3] = {0.0, 0.045, 0.11};
  const double centre[3] = {1800, 1200, 2400};
  // A separate seed for each crack keeps the three from being the same noise, and the gains fall
  // 1.0, 0.8, 0.6.
  for (int i = 0; i < 3; ++i)
    MixInto(out, Noise(0.12, centre[i], centre[i] * 0.6, 0.025, 2.5, 17 + std::uint32_t(i)), Samples(at[i]),
            1.0f - float(i) * 0.2f);
  Tone knock{Wave::Triangle, 0.5, 190, 120, 0.18, 0.001, 0.05, 0.0, 0.02};
  MixInto(out, Render(knock), 0, 0.5f);
  MixInto(out, Noise(0.3, 600, 300, 0.08, 0.8, 23, 9000), Samples(0.05), 0.35f);
  return out;
}

Buffer WaterSplash() {
  Buffer out = Noise(0.55, 700, 2600, 0.16, 0.7, 29, 18000);
  // Bubbles: short rising sine blips.
  Rng rng(kSeed + 5);
  // Each blip draws its pitch first and its start jitter second. The latest possible one starts at
  // 0.37 and ends at 0.42 seconds, inside the 0.55 second splash.
  for (int i = 0; i < 7; ++i) {
    const double f = rng.Range(500, 1100);
    Tone bub{Wave::Sine, 0.5, f, f * 1.8, 0.05, 0.002, 0.02, 0.0, 0.01};
    MixInto(out, Render(bub), Samples(0.08 + i * 0.045 + rng.Range(0, 0.02)), 0.35f);
  }
  return out;
}

Buffer PowerUp() {
  Tone base{Wave::Square, 0.25, 0, 0, 0.12, 0.002, 0.06, 0.3, 0.03, 9, 0.15};
  return Arpeggio({60, 64, 67, 72, 76, 79, 84}, 0.05, base, 0.12);
}

Buffer KeyFound() {
  // Bell-like: sine partials that ring and fade, two notes a fourth apart.
  Buffer out = Silence(0.8);
  const double notes[2] = {88, 93};
  for (int n = 0; n < 2; ++n) {
    const double f = MidiHz(notes[n]);
    // Each row is a frequency multiple and a gain. The 3.01 is slightly off a whole multiple,
    // which gives a metallic beat, and dividing the decay by the multiple makes higher partials
    // die sooner.
    const double partials[3][2] = {{1.0, 1.0}, {2.0, 0.35}, {3.01, 0.15}};
    for (auto [mul, g] : partials) {
      Tone t{Wave::Sine, 0.5, f * mul, f * mul, 0.6, 0.002, 0.18 / mul, 0.0, 0.05};
      MixInto(out, Render(t), Samples(n * 0.09), float(g));
    }
  }
  Tone sparkle{Wave::Triangle, 0.5, MidiHz(100), MidiHz(100), 0.3, 0.002, 0.06, 0.0, 0.05};
  MixInto(out, Render(sparkle), Samples(0.18), 0.3f);
  return out;
}

Buffer EnemyHit() {
  // Stomp: a springy falling boing over a soft thud.
  Tone boing{Wave::Square, 0.5, 620, 150, 0.16, 0.001, 0.07, 0.2, 0.03, 30, 0.4};
  Buffer out = Render(boing);
  // Resizing appends zeros, so the boing is followed by silence up to 0.22 seconds.
  out.resize(std::size_t(Samples(0.22)));
  Tone thud{Wave::Sine, 0.5, 140, 55, 0.15, 0.001, 0.05, 0.0, 0.03};
  MixInto(out, Render(thud), 0, 1.2f);
  return out;
}

Buffer PlayerDied() {
  // A surprised blip up, then a wobbling slide all the way down.
  Buffer out = Silence(1.1);
  Tone up{Wave::Square, 0.5, MidiHz(76), MidiHz(81), 0.12, 0.002, 0.5, 1.0, 0.02};
  MixInto(out, Render(up), 0, 0.8f);
  Tone down{Wave::Square, 0.25, MidiHz(79), MidiHz(50), 0.85, 0.002, 0.6, 0.6, 0.2, 9, 0.5};
  MixInto(out, Render(down), Samples(0.16), 0.8f);
  return out;
}

Buffer LevelComplete() {
  Buffer out = Silence(2.2);
  Tone lead{Wave::Square, 0.5, 0, 0, 0.16, 0.003, 0.12, 0.5, 0.03};
  // Rows are note, start and length in seconds. The fourth note ends at 0.72, which leaves a short
  // rest before the fifth at 0.78.
  const double mel[][3] = {{72, 0.0, 0.14}, {76, 0.14, 0.14}, {79, 0.28, 0.14},
                           {84, 0.42, 0.3}, {79, 0.78, 0.14}, {84, 0.92, 0.9}};
  for (auto [n, at, len] : mel) {
    Tone t = lead;
    t.f0 = t.f1 = MidiHz(n);
    t.length = len;
    t.vibratoHz = len > 0.5 ? 6 : 0;
    t.vibratoDepth = len > 0.5 ? 0.2 : 0;
    MixInto(out, Render(t), Samples(at), 0.55f);
    // Copied after length and vibrato are set, so the voice an octave below stays in step with the
    // lead.
    Tone h = t;
    h.wave = Wave::Triangle;
    h.f0 = h.f1 = MidiHz(n - 12);
    MixInto(out, Render(h), Samples(at), 0.5f);
  }
  Tone bass{Wave::Triangle, 0.5, MidiHz(48), MidiHz(48), 1.2, 0.005, 0.6, 0.3, 0.3};
  MixInto(out, Render(bass), Samples(0.92), 0.7f);
  return out;
}

Buffer GameOver() {
  Buffer out = Silence(2.0);
  const double mel[][3] = {{67, 0.0, 0.3}, {66, 0.3, 0.3}, {65, 0.6, 0.3}, {64, 0.9, 1.0}};
  for (auto [n, at, len] : mel) {
    // The vibrato rate is given for all four notes, but only the last, one second long, has a
    // depth and wavers.
    Tone t{Wave::Square, 0.25, MidiHz(n), MidiHz(n), len, 0.005, 0.2, 0.5, 0.08, 5, len > 0.5 ? 0.3 : 0.0};
    MixInto(out, Render(t), Samples(at), 0.6f);
    Tone b{Wave::Triangle, 0.5, MidiHz(n - 24), MidiHz(n - 24), len, 0.005, 0.3, 0.4, 0.08};
    MixInto(out, Render(b), Samples(at), 0.6f);
  }
  return out;
}

Buffer ButtonClick() {
  Tone t{Wave::Square, 0.5, 1400, 900, 0.045, 0.001, 0.015, 0.0, 0.005};
  Buffer out = Render(t);
  MixInto(out, Noise(0.03, 4000, 3000, 0.008, 1.2, 31), 0, 0.25f);
  return out;
}

}  // namespace

std::vector<Clip> MakeSounds() {
  // The first ten carry the names of the game's sound clips; the rest are for menus and screens.
  std::vector<Clip> clips = {
      {"playerJump", PlayerJump()},   {"coinPickup", CoinPickup()},
      {"fireBullets", FireBullets()}, {"enemyExplosion", EnemyExplosion()},
      {"breakCrates", BreakCrates()}, {"waterSplash", WaterSplash()},
      {"powerUp", PowerUp()},         {"keyFound", KeyFound()},
      {"enemyHit", EnemyHit()},       {"playerDied", PlayerDied()},
      {"bigCoin", BigCoin()},         {"levelComplete", LevelComplete()},
      {"gameOver", GameOver()},       {"buttonClick", ButtonClick()},
  };
  // Brings all clips to the same peak whatever their layers added up to, and applies the default
  // short fades, which also soften a layer cut off by the end of its buffer.
  for (Clip& c : clips) Finish(c.samples, 0.8f);
  return clips;
}

}  // namespace td::artgen
