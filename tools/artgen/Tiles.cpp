/*
 * Draws, pixel by pixel, the 32x32 tiles and 16x16 crate fragments of one look and adds them to a
 * tile sheet. DrawTiles gets a set of colours from LookColours and hands it to shape functions,
 * each of which returns a fresh Image that goes straight into the sheet with its tile properties.
 * The spikes and the water take no look and paint from the shared palette. Inside a shape, later
 * strokes overwrite earlier ones, so the order of the passes is part of the picture. Coordinates
 * are local to the tile with y growing downwards, and ramps run from index 0, the darkest, to 4,
 * the lightest.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>

#include "tools/artgen/Art.h"
#include "tools/artgen/Palette.h"

namespace td::artgen {

namespace {

// Many coordinates below are plain numbers chosen for a 32 pixel tile, so a different kTile would
// mean redrawing the shapes and not just recompiling.
constexpr int T = TileSheet::kTile;
// Used mostly as x * 2 * kPi / 16, a wave with a period of 16 pixels. It fits twice into a tile,
// so column 31 leads on to column 0 of the next tile without a step.
constexpr double kPi = std::numbers::pi;

// Per-pixel hash, so texture never depends on draw order and adjacent tiles match.
double Hash(int x, int y, int salt) {
  // Unsigned arithmetic wraps by definition, so large products are harmless and the result is the
  // same on every platform. The salt gives each use its own pattern at the same pixel.
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // The low 24 bits divided by 2^24 give a value from 0 up to but not including 1. Callers rely on
  // that: int(Hash(...) * 3.0) can only be 0, 1 or 2.
  return (h & 0xffffff) / double(0x1000000);
}

// Sides of a ground tile that face open space. DrawTiles fills this by position, so the order top,
// left, right, bottom must stay as it is.
struct Edges {
  bool top = false, left = false, right = false, bottom = false;
};

// Builds the property list of a tile. oneWay is added only when it is true, so other tiles lack
// the property altogether instead of carrying a false one.
std::vector<TileProp> Props(bool solid, const char* tag, bool oneWay = false) {
  std::vector<TileProp> p{{"solid", "bool", solid ? "true" : "false"}, {"tag", "string", tag}};
  if (oneWay) p.push_back({"oneWay", "bool", "true"});
  return p;
}

// The colours a look paints its tiles in. The meadow's are the shared palette; other looks
// swap them (moss for grass, mauve earth at dusk) and may draw their own shapes for decoration.
struct TileLook {
  // LookColours initialises the struct by position, so a field added or moved here must be added
  // or moved in all three looks too. Several neighbouring fields share a type, and the compiler
  // would not notice a swap.
  Rgba ink, white, cream;
  // cap: the mushroom's; a red cap with white spots read as a beetle at play size.
  Ramp green, purple, cap, stone, wood, yellow, earth, brick;
  // The shape is handed the look at the call, so one function can serve several looks: meadow and
  // dusk share DecoGrass and DecoThistle, each in its own colours.
  Image (*grassDeco)(const TileLook&);
  Image (*thistleDeco)(const TileLook&);
};

// Earth with speckles and pebbles, grass on top, dark rims on open sides.
Image Ground(Edges e, int variant, const TileLook& k) {
  // Passes run from soil, pebbles and root to side rims, underside and grass. Corners depend on
  // this order: the underside and the grass each repaint the part of a side rim that they meet.
  Image img(T, T);
  const Ramp& er = k.earth;
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      // About 10% of the pixels turn darker and 7% lighter. The strata then darken rows 0, 11 and
      // 22, shifted up by one row in every second block of 8 columns, with gaps 3 pixels wide
      // where the hash is 0.6 or more.
      const double n = Hash(x, y, 7);
      Rgba c = er[2];
      if (n < 0.10)
        c = er[1];
      else if (n > 0.93)
        c = er[3];
      // Faint strata so a wall of fill does not look flat.
      if ((y + (x / 8) % 2) % 11 == 0 && Hash(x / 3, y, 9) < 0.6) c = er[1];
      img.Set(x, y, c);
    }
  // Each tile gets its own generator, seeded from its variant and open sides. Pebbles therefore
  // differ between shapes, yet adding or reordering tiles does not move them in the others.
  Rng rng(kSeed + std::uint64_t(variant) * 977 + (e.top ? 13 : 0) + (e.left ? 101 : 0) + (e.right ? 211 : 0) +
          (e.bottom ? 307 : 0));
  const int pebbles = variant == 1 ? 4 : 2;
  for (int i = 0; i < pebbles; ++i) {
    // The ranges keep a whole pebble inside the tile, as a neighbour would not draw the other
    // half. The widest dark rim has a radius of 2.8, so a centre at 6 or 26 still clears the edge.
    // Under grass the centre starts at 15, because the fringe and its shadow reach down to row 14;
    // above a lumpy underside it stops at 22.
    const double px = rng.Range(6, 26), py = rng.Range(e.top ? 15 : 6, e.bottom ? 22 : 26);
    const double r = rng.Range(1.2, 2.2);
    img.FillEllipse(px, py + 0.7, r + 0.6, r * 0.8 + 0.5, er[0]);
    img.ShadedEllipse(px, py, r + 0.3, r * 0.75, k.stone);
  }
  if (variant == 1) {
    // A root curling through the soil.
    for (int x = 3; x < 29; ++x) {
      // The root swings between rows 18 and 22 and covers columns 3 to 28 only, so it never runs
      // into a side edge where the next tile would have to continue it.
      const int y = 20 + int(std::lround(std::sin(x * 0.45) * 2.0));
      img.Set(x, y, er[4]);
      img.Set(x, y + 1, er[1]);
    }
  }
  // Rims: a dark line and a shaded band along every open side.
  if (e.left)
    for (int y = 0; y < T; ++y) {
      img.Set(0, y, k.ink);
      img.Set(1, y, er[3]);
      img.Set(2, y, Mix(img.Get(2, y), er[3], 0.5));
    }
  // The right band uses the dark er[1] where the left one uses er[3], as if light came from the
  // left. The grass corners below follow the same rule.
  if (e.right)
    for (int y = 0; y < T; ++y) {
      img.Set(T - 1, y, k.ink);
      img.Set(T - 2, y, er[1]);
      img.Set(T - 3, y, Mix(img.Get(T - 3, y), er[1], 0.5));
    }
  if (e.bottom) {
    // lump runs from 0 to 3. At x = 4 it is 3: rows 29 to 31 are cleared, ink goes to row 28 and
    // the two dark soil rows to 27 and 26. At x = 12 it is 0 and the ink sits on row 31.
    for (int x = 0; x < T; ++x) {
      // Lumpy underside: a few pixels lost along a periodic wave so rows of these still join.
      const int lump = int(std::lround(1.5 + 1.5 * std::sin(x * 2 * kPi / 16.0)));
      for (int y = T - lump; y < T; ++y) img.Set(x, y, kClear);
      img.Set(x, T - lump - 1, k.ink);
      img.Set(x, T - lump - 2, er[0]);
      img.Set(x, T - lump - 3, er[1]);
    }
    // Rounds the lower corners: in the last six rows the outer column is cleared and the ink moves
    // one column inwards, ending one row above the tile's edge.
    if (e.left)
      for (int y = T - 6; y < T; ++y) img.Set(0, y, kClear), img.Set(1, y, y < T - 1 ? k.ink : kClear);
    if (e.right)
      for (int y = T - 6; y < T; ++y) img.Set(T - 1, y, kClear), img.Set(T - 2, y, y < T - 1 ? k.ink : kClear);
  }
  if (e.top) {
    // The grass covers soil and side rims alike, so this block must come after both, and the
    // corner code at its end has to ink the sides again.
    const Ramp& g = k.green;
    for (int x = 0; x < T; ++x) {
      // Grass hangs over the soil in a wavy fringe that repeats every 16 pixels.
      const int depth = 8 + int(std::lround(2.0 * std::sin(x * 2 * kPi / 16.0) + std::sin(x * 2 * kPi / 8.0 + 1.0)));
      for (int y = 3; y < 3 + depth; ++y) {
        // t is the relative depth within the fringe, so the colour bands stretch with it. With a
        // depth of 8, rows 3 and 4 get g[4], rows 5 to 7 get g[3] and rows 8 to 10 get g[2]; about
        // one pixel in eight is then darkened. The depth itself varies from 5 to 10.
        const double t = double(y - 3) / depth;
        Rgba c = t < 0.25 ? g[4] : t < 0.55 ? g[3] : g[2];
        if (Hash(x, y, 3) < 0.12) c = g[t < 0.5 ? 2 : 1];
        img.Set(x, y, c);
      }
      img.Set(x, 3 + depth, g[0]);
      // Mixes with the pixel already there instead of replacing it, so speckles still show through
      // the shadow under the grass.
      img.Set(x, 4 + depth, Mix(img.Get(x, 4 + depth), er[0], 0.6));
      img.Set(x, 2, k.ink);
      // Blades standing above the surface.
      const double b = Hash(x, 0, 5);
      // About 45% of the columns raise the grass by one pixel and 18% by two, and the ink moves up
      // with the tip. The hash takes only x, so each grass tile has its blades in the same
      // columns.
      if (b < 0.45) {
        img.Set(x, 2, g[3]);
        img.Set(x, 1, k.ink);
        if (b < 0.18) {
          img.Set(x, 1, g[4]);
          img.Set(x, 0, k.ink);
        }
      }
    }
    if (variant == 1) {
      // Meadow flowers dotted in the grass.
      const int fx[3] = {6, 17, 26};
      const Rgba fc[3] = {k.purple[3], k.white, k.yellow[3]};
      for (int i = 0; i < 3; ++i) {
        img.Set(fx[i], 1, k.ink);
        img.Set(fx[i] - 1, 2, fc[i]);
        img.Set(fx[i] + 1, 2, fc[i]);
        img.Set(fx[i], 2, k.yellow[2]);
        img.Set(fx[i], 3, fc[i]);
      }
    }
    // Rounds the upper left corner. The grass has painted over the rim in column 0, so rows 4 to
    // 13 are inked anew; from row 14 down the rim drawn earlier is still intact.
    if (e.left) {
      for (int y = 0; y < 14; ++y) img.Set(0, y, kClear);
      for (int y = 0; y < 3; ++y) img.Set(1, y, kClear), img.Set(2, y, kClear);
      img.Set(1, 3, k.ink);
      img.Set(2, 2, k.ink);
      for (int y = 4; y < 14; ++y) img.Set(0, y, k.ink);
      for (int y = 4; y < 12; ++y) img.Set(1, y, k.green[3]);
    }
    if (e.right) {
      for (int y = 0; y < 14; ++y) img.Set(T - 1, y, kClear);
      for (int y = 0; y < 3; ++y) img.Set(T - 2, y, kClear), img.Set(T - 3, y, kClear);
      img.Set(T - 2, 3, k.ink);
      img.Set(T - 3, 2, k.ink);
      for (int y = 4; y < 14; ++y) img.Set(T - 1, y, k.ink);
      for (int y = 4; y < 12; ++y) img.Set(T - 2, y, k.green[1]);
    }
  }
  return img;
}

// One-way wooden plank: only the top third is board, with posts hanging below.
Image Platform(bool left, bool right, const TileLook& k) {
  Image img(T, T);
  const Ramp& w = k.wood;
  for (int y = 1; y < 11; ++y)
    for (int x = 0; x < T; ++x) {
      Rgba c = y < 3 ? w[4] : y < 6 ? w[3] : y < 9 ? w[2] : w[1];
      // Dividing x by 3 gives three neighbouring pixels the same hash, which turns specks into
      // short streaks of grain. Rows 1, 2, 9 and 10 are left out to keep the lit and shaded edges
      // clean.
      if (Hash(x / 3, y, 11) < 0.15 && y > 2 && y < 9) c = w[2];
      img.Set(x, y, c);
    }
  for (int x = 0; x < T; ++x) {
    img.Set(x, 0, k.ink);
    img.Set(x, 11, k.ink);
  }
  // Plank joints and nails.
  for (int y = 1; y < 11; ++y) img.Set(15, y, w[0]);
  for (int nx : {4, 12, 19, 27}) {
    img.Set(nx, 5, k.stone[1]);
    img.Set(nx, 4, k.stone[3]);
  }
  // Diagonal struts under the board.
  Image strut(T, T);
  // At an open end the strut moves 6 pixels inwards, from 0..8 to 6..14 on the left and from
  // 32..24 to 26..18 on the right. In a middle tile the struts start right at the tile's sides.
  strut.ThickLine(left ? 6 : 0, 11, left ? 14 : 8, 22, 3.0, w[1]);
  strut.ThickLine(right ? 26 : 32, 11, right ? 18 : 24, 22, 3.0, w[1]);
  // The struts are outlined on their own layer and the board is pasted over them, so their upper
  // ends and the ink around them vanish behind the plank.
  strut.Outline(k.ink);
  Image out(T, T);
  out.Paste(strut, 0, 0);
  out.Paste(img, 0, 0);
  // Closes the open end one pixel inside the tile: column 0 is cleared, column 1 becomes ink on
  // rows 1 to 10, and the two corners are nicked. It works on the combined picture, after both
  // pastes.
  if (left) {
    for (int y = 0; y < 12; ++y) out.Set(0, y, kClear), out.Set(1, y, y == 0 || y == 11 ? kClear : k.ink);
    out.Set(2, 0, kClear);
    out.Set(2, 1, k.ink);
    out.Set(2, 11, kClear);
    out.Set(2, 10, k.ink);
  }
  if (right) {
    for (int y = 0; y < 12; ++y) out.Set(T - 1, y, kClear), out.Set(T - 2, y, y == 0 || y == 11 ? kClear : k.ink);
    out.Set(T - 3, 0, kClear);
    out.Set(T - 3, 1, k.ink);
    out.Set(T - 3, 11, kClear);
    out.Set(T - 3, 10, k.ink);
  }
  return out;
}

// A slab closed on all four sides, so it needs no left or right versions. The fill leaves the
// outermost pixels to the ink frame.
Image StonePlatform(const TileLook& k) {
  Image img(T, T);
  const Ramp& s = k.stone;
  for (int y = 1; y < 13; ++y)
    for (int x = 1; x < T - 1; ++x) {
      Rgba c = y < 3 ? s[4] : y < 9 ? s[3] : s[2];
      if (Hash(x, y, 21) < 0.1) c = s[2];
      img.Set(x, y, c);
    }
  img.StrokeRect(0, 0, T, 14, k.ink);
  for (int y = 1; y < 13; ++y) img.Set(16, y, s[1]);
  for (int x = 1; x < T - 1; ++x) img.Set(x, 12, s[1]);
  // Moss on the top edge.
  for (int x = 2; x < 12; ++x) img.Set(x, 1, k.green[x % 3 ? 3 : 2]);
  img.Set(3, 2, k.green[2]);
  img.Set(7, 2, k.green[2]);
  return img;
}

Image Spikes() {
  Image img(T, T);
  Image sp(T, T);
  for (int i = 0; i < 4; ++i) {
    // Centres fall at 4, 12, 20 and 28 and each spike is 8 wide, so four fill the tile exactly and
    // a row of tiles keeps an even spacing. The lit left half and the red tip are painted over the
    // full triangle.
    const double bx = 4 + i * 8;
    sp.FillPolygon({{bx - 4, 28}, {bx, 11}, {bx + 4, 28}}, pal::kStone[3]);
    sp.FillPolygon({{bx - 4, 28}, {bx, 11}, {bx, 28}}, pal::kStone[4]);
    sp.FillPolygon({{bx - 1.3, 16}, {bx, 11}, {bx + 1.3, 16}}, pal::kRed[2]);
  }
  // The base plate comes after the spikes and covers their feet at row 28.
  sp.FillRect(0, 27, T, 4, pal::kStone[1]);
  sp.FillRect(0, 27, T, 1, pal::kStone[2]);
  for (int x = 3; x < T; x += 8) sp.Set(x, 29, pal::kStone[3]);
  sp.Outline(pal::kInk);
  img.Paste(sp, 0, 0);
  for (int x = 0; x < T; ++x) img.Set(x, 31, pal::kInk);
  return img;
}

Image Water(bool surface) {
  Image img(T, T);
  const Ramp& w = pal::kWater;
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      // Alpha 180 of 255 leaves the water see-through. The two sines add up to at most 2, so the
      // threshold of 1.55 lights only the small spots where both are near their crest.
      Rgba c = WithAlpha(w[2], 180);
      // Slow ripples repeating every 16 pixels both ways keep the body seamless.
      const double r = std::sin((x + 2 * std::sin(y * 2 * kPi / 16.0)) * 2 * kPi / 16.0) + std::sin(y * 2 * kPi / 8.0);
      if (r > 1.55) c = WithAlpha(w[3], 190);
      img.Set(x, y, c);
    }
  if (surface) {
    for (int x = 0; x < T; ++x) {
      // The surface lies between rows 2 and 6, since lround takes 1.5 to 2 and -1.5 to -2. At x =
      // 4 it is row 6, and rows 0 to 5 are cleared.
      const int top = 4 + int(std::lround(1.5 * std::sin(x * 2 * kPi / 16.0)));
      for (int y = 0; y < top; ++y) img.Set(x, y, kClear);
      img.Set(x, top, WithAlpha(w[4], 235));
      img.Set(x, top + 1, WithAlpha(w[3], 215));
      if (x % 16 > 3 && x % 16 < 8) img.Set(x, top + 3, WithAlpha(w[4], 200));
    }
  }
  return img;
}

Image Crate(const TileLook& k) {
  Image img(T, T);
  const Ramp& w = k.wood;
  img.FillRect(1, 1, 30, 30, w[2]);
  // Boards are five rows high: y / 5 is odd for rows 5 to 9 and even for 10 to 14, which
  // alternates the two wood tones. The next loop draws a dark joint on the first row of each
  // board.
  for (int y = 5; y < 27; ++y)
    for (int x = 5; x < 27; ++x) img.Set(x, y, (y / 5) % 2 ? w[2] : w[3]);
  for (int y = 5; y < 27; y += 5)
    for (int x = 5; x < 27; ++x) img.Set(x, y, w[1]);
  // Diagonal brace.
  img.ThickLine(6, 25, 25, 6, 3.2, w[4]);
  img.ThickLine(7, 26, 26, 7, 1.0, w[1]);
  // Frame with light top-left and dark bottom-right.
  for (int i = 1; i < 31; ++i) {
    // d counts the rings of the frame from the outside in, with the strongest light or shadow on
    // ring 1. The frame is drawn after the brace.
    for (int d = 1; d < 5; ++d) {
      img.Set(i, d, d < 2 ? w[4] : w[3]);
      img.Set(d, i, d < 2 ? w[4] : w[3]);
      img.Set(i, 31 - d, d < 2 ? w[0] : w[1]);
      img.Set(31 - d, i, d < 2 ? w[0] : w[1]);
    }
  }
  // In the top right and bottom left corners a light side meets a dark one, and the last write
  // would win. A middle tone over both 4x4 blocks settles it.
  for (int d = 1; d < 5; ++d)
    for (int j = 1; j < 5; ++j) img.Set(31 - d, j, w[2]), img.Set(j, 31 - d, w[2]);
  for (auto [nx, ny] : {std::pair{3, 3}, {28, 3}, {3, 28}, {28, 28}}) {
    img.Set(nx, ny, k.stone[3]);
    img.Set(nx + 1, ny + 1, k.stone[1]);
  }
  img.StrokeRect(0, 0, T, T, k.ink);
  // This line lies on the innermost frame ring, so three rings of wood stay visible around the
  // boards.
  img.StrokeRect(4, 4, 24, 24, k.ink);
  return img;
}

// A quarter of the crate with a splintered inner edge.
Image CrateFragment(int q, const TileLook& k) {
  // Cutting the pieces out of a freshly drawn crate keeps them in step with any change to Crate.
  const Image crate = Crate(k);
  // q counts the quarters row by row: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
  const int ox = (q % 2) * 16, oy = (q / 2) * 16;
  Image piece(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Distance from the crate centre decides the jagged break line.
      const int lx = q % 2 ? x : 15 - x, ly = q / 2 ? y : 15 - y;
      // lx + ly is 0 at the crate's centre and grows outwards. Sums up to 4 are always cut and
      // sums from 7 always kept; 5 and 6 depend on jag, which is 0 to 2. For q = 1, pixel (0, 15)
      // has the sum 0 and is dropped.
      const int jag = int(Hash(lx + ly, q, 31) * 3.0);
      if (lx + ly < 5 + jag) continue;
      piece.Set(x, y, crate.Get(ox + x, oy + y));
    }
  // Outlining after the cut gives the broken edge its ink as well.
  piece.Outline(k.ink);
  return piece;
}

Image Brick(bool mossy, const TileLook& k) {
  Image img(T, T);
  const Ramp& s = k.brick;
  img.FillRect(0, 0, T, T, s[0]);
  for (int row = 0; row < 4; ++row) {
    const int off = row % 2 ? 8 : 0;
    // Starting at -1 completes the shifted rows. There the brick of column 1 covers x = 25 to 38
    // and is cut off at 31, while the one of column -1 covers -7 to 6 and supplies the missing
    // part on the left, so tiles join side by side.
    for (int col = -1; col < 2; ++col) {
      const int bx = col * 16 + off + 1, by = row * 8 + 1;
      for (int y = by; y < by + 6; ++y)
        for (int x = bx; x < bx + 14; ++x) {
          if (x < 0 || x >= T) continue;
          Rgba c = y == by ? s[4] : y == by + 5 ? s[1] : s[2 + (Hash(x, y, 41) < 0.2 ? 1 : 0)];
          if (x == bx + 13) c = s[1];
          if (x == bx && y != by) c = s[3];
          img.Set(x, y, c);
        }
    }
  }
  if (mossy) {
    for (int x = 0; x < T; ++x) {
      // The moss is 2 to 5 rows deep with a dark row beneath. Every seventh column adds a drip of
      // two pixels, reaching row 7 at most.
      const int d = 2 + int(std::lround(1.5 + 1.5 * std::sin(x * 2 * kPi / 16.0)));
      for (int y = 0; y < d; ++y) img.Set(x, y, k.green[y == 0 ? 4 : 3]);
      img.Set(x, d, k.green[1]);
      if (x % 7 == 2) img.Set(x, d + 1, k.green[2]), img.Set(x, d + 2, k.green[1]);
    }
  }
  return img;
}

Image DecoGrass(const TileLook& k) {
  Image l(T, T);
  const Ramp& g = k.green;
  const double xs[7] = {8, 11, 14, 16, 19, 22, 25};
  const double hs[7] = {8, 13, 10, 16, 12, 14, 7};
  for (int i = 0; i < 7; ++i) {
    // Blades fan out from the upright middle one: i = 0 has a lean of -2.7 and its tip lands 3.78
    // pixels to the left of its root.
    const double lean = (i - 3) * 0.9;
    l.ThickLine(xs[i], 31, xs[i] + lean * 1.4, 31 - hs[i], 1.6, g[2 + i % 3]);
  }
  l.Outline(k.ink);
  return l;
}

Image DecoThistle(const TileLook& k) {
  Image l(T, T);
  const Ramp& g = k.green;
  l.ThickLine(16, 31, 16, 13, 2.0, g[2]);
  // Spiny leaves.
  l.FillPolygon({{16, 25}, {7, 20}, {10, 23}, {5, 24}, {15, 28}}, g[2]);
  l.FillPolygon({{16, 22}, {26, 17}, {23, 20}, {27, 22}, {17, 25}}, g[3]);
  // Bulb and flower head.
  l.ShadedEllipse(16, 12, 4.5, 4.0, g);
  // Seven bristles spread from -0.9 to 0.9 radians, each 7 pixels long, alternating between two
  // purples.
  for (int i = -3; i <= 3; ++i) {
    const double a = i * 0.3;
    l.ThickLine(16 + i, 9, 16 + i + std::sin(a) * 7, 9 - std::cos(a) * 7, 1.6, k.purple[2 + (i + 3) % 2]);
  }
  l.Outline(k.ink);
  l.Set(15, 11, g[4]);
  l.Set(17, 13, g[1]);
  return l;
}

Image DecoFlowers(const TileLook& k) {
  Image l(T, T);
  const double fx[3] = {8, 17, 25}, fy[3] = {22, 17, 24};
  const Rgba pc[3] = {k.white, k.purple[3], k.yellow[3]};
  for (int i = 0; i < 3; ++i) {
    l.ThickLine(fx[i], 31, fx[i], fy[i], 1.4, k.green[2]);
    l.FillEllipse(fx[i] - 3, fy[i] + 5, 2.2, 1.2, k.green[3]);
    for (int p = 0; p < 5; ++p) {
      const double a = p * 2 * kPi / 5;
      l.FillCircle(fx[i] + std::cos(a) * 2.3, fy[i] + std::sin(a) * 2.3, 1.5, pc[i]);
    }
    // The third flower has yellow petals, so its heart takes the darker yellow[1] to stand out.
    l.FillCircle(fx[i], fy[i], 1.3, k.yellow[i == 2 ? 1 : 2]);
  }
  l.Outline(k.ink);
  return l;
}

Image DecoBush(const TileLook& k) {
  Image l(T, T);
  const Ramp& g = k.green;
  l.ShadedEllipse(9, 23, 8, 8, g);
  l.ShadedEllipse(23, 23, 8, 8, g);
  l.ShadedEllipse(16, 17, 9, 9, g);
  l.FillRect(1, 27, 30, 5, g[1]);
  for (auto [bx, by] : {std::pair{12, 15}, {20, 19}, {8, 23}, {24, 25}}) l.FillCircle(bx, by, 1.4, k.purple[3]);
  l.Outline(k.ink);
  return l;
}

Image DecoMushroom(const TileLook& k) {
  Image l(T, T);
  Image stem(T, T);
  stem.FillRect(13, 19, 6, 13, k.cream);
  // This shadow colour is fixed and does not follow the look, unlike the cream beside it.
  stem.FillRect(17, 19, 2, 13, Hex(0xd8c6a0));
  stem.Outline(k.ink);
  l.Paste(stem, 0, 0);
  Image cap(T, T);
  cap.ShadedEllipse(16, 18, 11, 8, k.cap);
  // Clears everything from row 19 down, which turns the ellipse into a dome with a flat underside.
  // The cap has its own layer so that this does not cut the stem.
  cap.FillRect(4, 19, 24, 8, kClear);
  // Pale gills along the underside and a shadow over them, so the cap reads as one over a stem.
  for (int x = 0; x < T; ++x) {
    // Finds the lowest painted pixel of the column. An empty column ends at -1 and is skipped by
    // the y < 3 test, which also keeps y - 2 inside the image. This has to run before the cap is
    // outlined, or it would find the ink.
    int y = T - 1;
    while (y >= 0 && cap.Get(x, y).a == 0) --y;
    if (y < 3) continue;
    cap.Set(x, y, Mix(k.cream, k.cap[2], 0.25));
    cap.Set(x, y - 1, Mix(k.cream, k.cap[2], 0.5));
    cap.Set(x, y - 2, k.cap[1]);
  }
  cap.Outline(k.ink);
  l.Paste(cap, 0, 0);
  // Tiny sprout beside it.
  Image small(T, T);
  small.FillRect(24, 27, 2, 5, k.cream);
  small.ShadedEllipse(25, 27, 4, 3, k.purple);
  // Flattens the sprout's cap like the big one, but on the same layer as its stem, so the lower
  // stem is wiped too and has to be painted again.
  small.FillRect(20, 28, 10, 4, kClear);
  small.FillRect(24, 28, 2, 4, k.cream);
  small.Outline(k.ink);
  l.Paste(small, 0, 0);
  return l;
}

Image DecoRock(const TileLook& k) {
  Image l(T, T);
  l.FillPolygon({{3, 31}, {6, 21}, {12, 16}, {21, 15}, {27, 20}, {30, 31}}, k.stone[2]);
  l.FillPolygon({{6, 22}, {12, 17}, {20, 16}, {16, 21}, {9, 24}}, k.stone[3]);
  l.FillPolygon({{19, 24}, {27, 21}, {29, 31}, {20, 31}}, k.stone[1]);
  l.Set(12, 18, k.stone[4]);
  l.Set(13, 18, k.stone[4]);
  // Moss patch.
  for (int x = 11; x < 20; ++x) l.Set(x, 16 - (x % 3 == 0), k.green[3]);
  l.Outline(k.ink);
  return l;
}

// A fern: arching fronds with paired leaflets, lighter towards the tips.
Image DecoFern(const TileLook& k) {
  Image l(T, T);
  const Ramp& g = k.green;
  struct Frond {
    double angle, length;
  };
  for (const Frond f : {Frond{-1.15, 15}, Frond{-0.55, 18}, Frond{0.0, 20}, Frond{0.6, 17}, Frond{1.2, 14}}) {
    // The heading starts at 0.55 of the frond's angle and gains 0.06 of it with each one-pixel
    // step. For an angle of 1.2 and 14 steps it goes from 0.66 to about 1.67 radians, just past
    // horizontal, so the tip droops slightly.
    double x = 16, y = 31, a = f.angle * 0.55;
    const int steps = int(f.length);
    for (int i = 0; i < steps; ++i) {
      const double t = double(i) / steps;
      a += f.angle * 0.06;  // the frond bends out as it grows
      const double nx = x + std::sin(a), ny = y - std::cos(a);
      // t stays below 1, so this index is 1 to 3 and the leaflets' index 2 to 4, both inside the
      // ramp.
      l.ThickLine(x, y, nx, ny, 1.4, g[1 + int(t * 2.5)]);
      if (i > 2 && i % 2 == 0) {
        const double leaf = 3.5 * (1.0 - t) + 1.0;
        for (int side : {-1, 1}) {
          const double la = a + side * 1.2;
          l.ThickLine(nx, ny, nx + std::sin(la) * leaf, ny - std::cos(la) * leaf, 1.2, g[2 + int(t * 2.2)]);
        }
      }
      x = nx;
      y = ny;
    }
  }
  l.Outline(k.ink);
  return l;
}

// A young fir: three tiers of needles on a short trunk.
Image DecoSapling(const TileLook& k) {
  Image l(T, T);
  const Ramp& g = k.green;
  l.FillRect(15, 24, 3, 8, k.wood[1]);
  for (int tier = 0; tier < 3; ++tier) {
    // Tiers have their bases at 26, 19.5 and 13 and half widths of 10, 7.5 and 5. Each is 10 high
    // but only 6.5 above the last, so they overlap by 3.5 pixels.
    const double base = 26 - tier * 6.5, half = 10 - tier * 2.5;
    l.FillPolygon({{16.5 - half, base}, {16.5, base - 10}, {16.5 + half, base}}, g[1 + tier % 2]);
    l.FillPolygon({{16.5 - half * 0.45, base - 1}, {16.5, base - 10}, {16.5, base - 1}}, g[3]);
  }
  l.Set(16, 7, g[4]);
  l.Outline(k.ink);
  return l;
}

// The looks are function-local statics, built on the first call, so the returned reference stays
// valid until the program ends.
const TileLook& LookColours(Look look) {
  static const TileLook meadow{pal::kInk,
                               pal::kWhite,
                               pal::kCream,
                               pal::kGreen,
                               pal::kPurple,
                               {Hex(0x5a3418), Hex(0x8a5428), Hex(0xbc7e3c), Hex(0xdca860), Hex(0xf4d494)},
                               pal::kStone,
                               pal::kWood,
                               pal::kYellow,
                               pal::kEarth,
                               {Hex(0x2e2838), Hex(0x4a4058), Hex(0x6a5e7c), Hex(0x8c80a0), Hex(0xb0a6c2)},
                               DecoGrass,
                               DecoThistle};
  // Deep woods: dark loam under thick moss, ferns and firs, pale blue bells, mossy grey stone.
  static const TileLook forest{Hex(0x18161c),
                               Hex(0xeef4e4),
                               Hex(0xe8dcc0),
                               {Hex(0x143424), Hex(0x1d5534), Hex(0x2e7a40), Hex(0x55a04a), Hex(0x98cc68)},
                               {Hex(0x26386a), Hex(0x3a5a9a), Hex(0x5a86c8), Hex(0x8ab8e8), Hex(0xc8e4f8)},
                               {Hex(0x3e2414), Hex(0x6a4022), Hex(0x966034), Hex(0xbe8a52), Hex(0xe0b880)},
                               {Hex(0x2a302e), Hex(0x46504a), Hex(0x687468), Hex(0x909c8c), Hex(0xbcc6b4)},
                               {Hex(0x362216), Hex(0x5c3a22), Hex(0x825632), Hex(0xa87648), Hex(0xcc9c68)},
                               {Hex(0x6a6a18), Hex(0xa8b02a), Hex(0xd8e050), Hex(0xecf080), Hex(0xfafcc0)},
                               {Hex(0x1e1812), Hex(0x34281e), Hex(0x4c3c2c), Hex(0x665240), Hex(0x86705a)},
                               {Hex(0x222826), Hex(0x38403c), Hex(0x525c56), Hex(0x707c74), Hex(0x96a29a)},
                               DecoFern,
                               DecoSapling};
  // Evening: warm red-brown earth (apart from the violet sky and hills), olive grass catching
  // the low sun in gold, plum stone, dark thistles.
  static const TileLook dusk{pal::kInk,
                             Hex(0xf8e8e0),
                             Hex(0xf0d8c0),
                             {Hex(0x2a3430), Hex(0x3e5438), Hex(0x64783e), Hex(0x9c9a4a), Hex(0xe0b860)},
                             {Hex(0x3a1a48), Hex(0x5c2a6c), Hex(0x8a4894), Hex(0xb874b8), Hex(0xe4aadc)},
                             {Hex(0x5a2a14), Hex(0x8c4a22), Hex(0xc07434), Hex(0xe09c58), Hex(0xf8c890)},
                             {Hex(0x2e2638), Hex(0x4a3e58), Hex(0x6c5c7a), Hex(0x94809c), Hex(0xc0a8b8)},
                             {Hex(0x3a1e1e), Hex(0x623228), Hex(0x8a4c34), Hex(0xb46e44), Hex(0xdc9a5c)},
                             {Hex(0x7a4410), Hex(0xc07420), Hex(0xf0a040), Hex(0xffc868), Hex(0xffe8b0)},
                             {Hex(0x2a1814), Hex(0x46281e), Hex(0x64382a), Hex(0x84503a), Hex(0xa86e50)},
                             {Hex(0x281e30), Hex(0x42324c), Hex(0x5e4868), Hex(0x7e6486), Hex(0xa686a4)},
                             DecoGrass,
                             DecoThistle};
  // Meadow leaves the switch and shares the final return, which also serves as the fallback for
  // any value without a case.
  switch (look) {
    case Look::Forest: return forest;
    case Look::Dusk: return dusk;
    case Look::Meadow: break;
  }
  return meadow;
}

}  // namespace

// The order of the Add calls fixes the order of the cells, and an existing tileset is checked
// against ids and frames. Inserting or moving a call in the middle would shift the tiles after it.
// The calls stand in four groups of eight, matching kColumns.
void DrawTiles(TileSheet& s, Look look) {
  const TileLook& k = LookColours(look);
  // Frame names are global over all sheets, so a look's frames carry its name first.
  const std::string p = look == Look::Meadow ? "" : std::string(LookName(look)) + "_";
  // Bricks share these properties with the soil tiles, so they are solid and tagged Ground as
  // well.
  const auto ground = Props(true, "Ground");
  s.Add(p + "ground_top_left", Ground({true, true, false, false}, 0, k), ground);
  s.Add(p + "ground_top", Ground({true, false, false, false}, 0, k), ground);
  s.Add(p + "ground_top_right", Ground({true, false, true, false}, 0, k), ground);
  s.Add(p + "ground_top_single", Ground({true, true, true, false}, 0, k), ground);
  s.Add(p + "ground_left", Ground({false, true, false, false}, 0, k), ground);
  s.Add(p + "ground_fill", Ground({}, 0, k), ground);
  s.Add(p + "ground_right", Ground({false, false, true, false}, 0, k), ground);
  s.Add(p + "ground_fill_1", Ground({}, 1, k), ground);

  s.Add(p + "ground_bottom_left", Ground({false, true, false, true}, 0, k), ground);
  s.Add(p + "ground_bottom", Ground({false, false, false, true}, 0, k), ground);
  s.Add(p + "ground_bottom_right", Ground({false, false, true, true}, 0, k), ground);
  s.Add(p + "ground_top_1", Ground({true, false, false, false}, 1, k), ground);
  const auto plank = Props(true, "Platform", true);
  s.Add(p + "platform_left", Platform(true, false, k), plank);
  s.Add(p + "platform_mid", Platform(false, false, k), plank);
  s.Add(p + "platform_right", Platform(false, true, k), plank);
  s.Add(p + "platform_stone", StonePlatform(k), plank);

  // Hazards and water keep one look everywhere, so a player reads them at once in any level.
  s.Add(p + "spikes", Spikes(), Props(true, "Enemy"));
  s.Add(p + "water_top", Water(true), Props(false, "Water"));
  s.Add(p + "water_body", Water(false), Props(false, "Water"));
  s.Add(p + "crate", Crate(k), Props(true, "Breakable"));
  s.Add(p + "brick", Brick(false, k), ground);
  s.Add(p + "brick_top", Brick(true, k), ground);
  // Fragments are 16x16, smaller than a cell, so they go through AddPiece and carry no tile
  // properties.
  s.AddPiece(p + "crate_fragment_0", CrateFragment(0, k));
  s.AddPiece(p + "crate_fragment_1", CrateFragment(1, k));

  s.AddPiece(p + "crate_fragment_2", CrateFragment(2, k));
  s.AddPiece(p + "crate_fragment_3", CrateFragment(3, k));
  const auto deco = Props(false, "Untagged");
  s.Add(p + "deco_grass", k.grassDeco(k), deco);
  s.Add(p + "deco_thistle", k.thistleDeco(k), deco);
  s.Add(p + "deco_flowers", DecoFlowers(k), deco);
  s.Add(p + "deco_bush", DecoBush(k), deco);
  s.Add(p + "deco_mushroom", DecoMushroom(k), deco);
  s.Add(p + "deco_rock", DecoRock(k), deco);
}

}  // namespace td::artgen
