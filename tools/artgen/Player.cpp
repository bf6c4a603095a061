#include <cmath>
#include <numbers>

#include "tools/artgen/Art.h"
#include "tools/artgen/Palette.h"

namespace td::artgen {

void PasteOutlined(Image& dst, Image part, Rgba ink) {
  part.Outline(ink);
  dst.Paste(part, 0, 0);
}

namespace {

constexpr int kW = 32, kH = 40;
constexpr double kPi = std::numbers::pi;

// The hero is a thistle bud: a round green body with a purple tuft, big eyes, wooden boots.
struct Pose {
  double bodyX = 0, bodyY = 0;
  double squash = 0;  // > 0 wider and flatter, < 0 taller and thinner
  double backFootX = 0, backFootY = 0, frontFootX = 0, frontFootY = 0;
  double tuftLean = 0;                   // radians, negative leans backwards (to the left)
  double tuftLength = 1;                 // scale
  double backArm = 0.4, frontArm = 0.4;  // radians from hanging down, positive swings forward
  bool blink = false;
  bool knocked = false;
  double pupilY = 0;
  bool mouthOpen = false;
};

void DrawFoot(Image& layer, double x, double y, bool back) {
  const Ramp& r = pal::kWood;
  layer.FillEllipse(x, y, 4.2, 2.6, back ? r[1] : r[2]);
  layer.FillEllipse(x + 0.6, y - 0.8, 2.6, 1.3, back ? r[2] : r[3]);
}

void DrawArm(Image& layer, double sx, double sy, double angle, bool back) {
  const double len = 3.5;
  const double ex = sx + std::sin(angle) * len, ey = sy + std::cos(angle) * len;
  layer.ThickLine(sx, sy, ex, ey, 2.4, back ? pal::kGreen[1] : pal::kGreen[2]);
  layer.FillCircle(ex, ey, 1.9, back ? pal::kGreen[2] : pal::kGreen[3]);
}

Image DrawHero(const Pose& p) {
  Image out(kW, kH);
  const Rgba ink = pal::kInk;
  const double rx = 10.5 * (1 + p.squash), ry = 10.0 * (1 - p.squash);
  const double cx = 15.5 + p.bodyX, cy = 36.0 - ry - 0.5 + p.bodyY;

  // Back foot and back arm sit behind everything.
  {
    Image l(kW, kH);
    DrawFoot(l, 13.5 + p.backFootX, 36.6 + p.backFootY, true);
    PasteOutlined(out, l, ink);
  }
  {
    Image l(kW, kH);
    DrawArm(l, cx - rx + 1.5, cy + 3.0, -p.backArm, true);
    PasteOutlined(out, l, ink);
  }

  // Tuft: a fan of pointed purple spikes rising out of the top of the bud.
  {
    Image l(kW, kH);
    const double baseY = cy - ry + 3.5;
    for (int i = -4; i <= 4; ++i) {
      const double a = i * 0.24 + p.tuftLean * (1.0 - std::abs(i) * 0.06);
      const double len = (11.5 - std::abs(i) * 1.1) * p.tuftLength;
      const double bx = cx + i * 1.3, by = baseY;
      const double dx = std::sin(a), dy = -std::cos(a);
      const double tx = bx + dx * len, ty = by + dy * len;
      const double w = 2.2;
      const Rgba c = (i + 4) % 2 ? pal::kPurple[1] : pal::kPurple[2];
      l.FillPolygon({{bx - dy * w, by + dx * w}, {tx, ty}, {bx + dy * w, by - dx * w}}, c);
      l.ThickLine(bx + dx * 2, by + dy * 2, bx + dx * len * 0.7, by + dy * len * 0.7, 1.0,
                  (i + 4) % 2 ? pal::kPurple[2] : pal::kPurple[3]);
    }
    PasteOutlined(out, l, ink);
  }
  // Body: shaded bud with a lattice of bract marks and a paler face.
  {
    Image l(kW, kH);
    // Little bract spines poking out of the silhouette.
    for (double deg : {-128.0, -72.0, 72.0, 128.0}) {
      const double t = deg * kPi / 180.0;
      const double dx = std::sin(t), dy = -std::cos(t);
      const double px = cx + dx * (rx - 1.0), py = cy + dy * (ry - 1.0);
      l.FillPolygon({{px - dy * 2.0, py + dx * 2.0}, {px + dx * 4.2, py + dy * 4.2}, {px + dy * 2.0, py - dx * 2.0}},
                    pal::kGreen[2]);
    }
    l.ShadedEllipse(cx, cy, rx, ry, pal::kGreen);
    // Scalloped band of bracts under the tuft.
    for (int i = -3; i <= 3; ++i) {
      const double bx = cx + i * 2.8, by = cy - ry + 2.2 + std::abs(i) * std::abs(i) * 0.25;
      l.FillEllipse(bx, by, 1.6, 1.2, pal::kGreen[4]);
      l.Set(int(bx), int(by + 1.4), pal::kGreen[1]);
    }
    // Bract lattice on the lower, darker half.
    for (int yy = int(cy + 2); yy < int(cy + ry - 1); yy += 3)
      for (int xx = int(cx - rx) + ((yy / 3) % 2) * 2; xx < int(cx + rx); xx += 4) {
        const double dx = (xx + 0.5 - cx) / rx, dy = (yy + 0.5 - cy) / ry;
        if (dx * dx + dy * dy < 0.7) {
          l.Set(xx, yy, pal::kGreen[1]);
          l.Set(xx + 1, yy + 1, pal::kGreen[1]);
        }
      }
    // Face patch towards the facing side.
    l.FillEllipse(cx + 3.5, cy + 0.5, 6.0 * (1 + p.squash), 5.2 * (1 - p.squash), Hex(0xd8f0a0));
    l.FillEllipse(cx + 4.0, cy - 0.5, 4.8, 3.6, Hex(0xe8f8b8));
    // Eyes.
    const double ey = cy - 0.5;
    for (double ex : {cx + 1.8, cx + 6.6}) {
      if (p.knocked) {
        l.Line(int(ex) - 1, int(ey) - 1, int(ex) + 1, int(ey) + 1, ink);
        l.Line(int(ex) - 1, int(ey) + 1, int(ex) + 1, int(ey) - 1, ink);
      } else if (p.blink) {
        l.Line(int(ex) - 1, int(ey) + 1, int(ex) + 1, int(ey) + 1, ink);
      } else {
        l.FillEllipse(ex, ey, 1.8, 2.6, pal::kWhite);
        l.FillEllipse(ex + 0.6, ey + 0.4 + p.pupilY, 1.1, 1.8, ink);
        l.Set(int(ex + 0.6), int(ey - 0.8 + p.pupilY), pal::kWhite);
      }
    }
    // Cheek and mouth.
    l.Set(int(cx + 9), int(ey + 3), pal::kBlush);
    l.Set(int(cx - 0.5), int(ey + 3), pal::kBlush);
    const int mx = int(cx + 4.5), my = int(ey + 4);
    if (p.mouthOpen || p.knocked) {
      l.FillEllipse(mx + 0.5, my + 0.8, 1.3, 1.2, Hex(0x7a2a3a));
    } else {
      l.Set(mx - 1, my, ink);
      l.Set(mx, my + 1, ink);
      l.Set(mx + 1, my + 1, ink);
      l.Set(mx + 2, my, ink);
    }
    PasteOutlined(out, l, ink);
  }

  // Front arm and front foot over the body.
  {
    Image l(kW, kH);
    DrawFoot(l, 19.0 + p.frontFootX, 36.6 + p.frontFootY, false);
    PasteOutlined(out, l, ink);
  }
  {
    Image l(kW, kH);
    DrawArm(l, cx + rx - 2.0, cy + 4.5, p.frontArm, false);
    PasteOutlined(out, l, ink);
  }
  return out;
}

}  // namespace

void DrawPlayer(Sheet& sheet) {
  // Idle: a slow breath and a blink.
  const double breath[4] = {0.0, 0.04, 0.07, 0.03};
  for (int i = 0; i < 4; ++i) {
    Pose p;
    p.squash = breath[i];
    p.tuftLean = std::sin(i * kPi / 2) * 0.06;
    p.blink = i == 3;
    p.backArm = p.frontArm = 0.35 + breath[i];
    sheet.Add("player_idle_" + std::to_string(i), DrawHero(p));
  }
  sheet.NewRow();
  // Run: feet on opposite phases, body bobbing at each stride.
  for (int i = 0; i < 6; ++i) {
    const double ph = i * 2 * kPi / 6;
    Pose p;
    p.bodyX = 1;
    p.bodyY = -std::abs(std::sin(ph)) * 2.0;
    p.squash = std::abs(std::sin(ph)) < 0.2 ? 0.05 : -0.02;
    p.frontFootX = std::cos(ph) * 5.0;
    p.frontFootY = -std::max(0.0, std::sin(ph)) * 3.0;
    p.backFootX = -std::cos(ph) * 5.0;
    p.backFootY = -std::max(0.0, -std::sin(ph)) * 3.0;
    p.tuftLean = -0.32 + std::sin(ph) * 0.05;
    p.frontArm = -std::cos(ph) * 0.9;
    p.backArm = std::cos(ph) * 0.9;
    sheet.Add("player_run_" + std::to_string(i), DrawHero(p));
  }
  sheet.NewRow();
  // Jump: stretched upwards, feet tucked, arms raised.
  for (int i = 0; i < 2; ++i) {
    Pose p;
    p.squash = i == 0 ? -0.1 : -0.05;
    p.bodyY = -2;
    p.frontFootX = 0.5;
    p.frontFootY = -1.5;
    p.backFootX = 1.0;
    p.backFootY = -2.5;
    p.tuftLean = -0.12;
    p.tuftLength = 0.85;
    p.frontArm = p.backArm = 2.5 - i * 0.3;
    p.mouthOpen = true;
    p.pupilY = -0.7;
    sheet.Add("player_jump_" + std::to_string(i), DrawHero(p));
  }
  // Fall: the tuft blown up, arms flapping, feet dangling.
  for (int i = 0; i < 2; ++i) {
    Pose p;
    p.squash = 0.03;
    p.bodyY = -3;
    p.frontFootX = 1.0;
    p.backFootX = -1.5;
    p.tuftLength = 1.15;
    p.tuftLean = i ? 0.08 : -0.08;
    p.frontArm = i ? 2.2 : 1.7;
    p.backArm = i ? 1.7 : 2.2;
    p.pupilY = 0.6;
    sheet.Add("player_fall_" + std::to_string(i), DrawHero(p));
  }
  // Knocked out, shown while the body is thrown after a deadly contact.
  Pose ko;
  ko.knocked = true;
  ko.squash = 0.02;
  ko.bodyY = -2;
  ko.frontArm = ko.backArm = 2.6;
  ko.tuftLean = 0.2;
  sheet.Add("player_dead", DrawHero(ko));
}

}  // namespace td::artgen
