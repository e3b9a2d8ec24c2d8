// gen_textures: draws every image of Vantrel at build time (no downloaded art).
//   gen_textures DATA_FOLDER
//   gen_textures --icon SIZE FILE   (the icon alone, SIZE x SIZE)
// Writes RGBA PNGs with straight (not premultiplied) alpha. Everything is drawn
// procedurally: shapes are signed distance fields (rounded rectangles, a
// polygon, capsules) whose edges are antialiased analytically inside every
// sample of a 4 x 4 supersampling grid; soft shadows are blurred masks.
//
// Nine-slice textures (drawn with drawparams "64 64 b b") keep every row of
// their middle columns and every column of their middle rows uniform from the
// texel just outside the middle piece (b-1 .. size-b), so the stretched centre
// joins the 1:1 borders without a seam even under bilinear filtering. The
// program checks this before writing and fails if it does not hold.
//
// Transparent texels carry the colour of their nearest visible neighbours, so
// bilinear filtering of straight alpha does not pull dark fringes into edges.
//
// Exit status: 0 when every file was written, 1 on any failure, 2 on bad usage.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct V3 {
  float r, g, b;
};
V3 operator+(V3 a, V3 b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
V3 operator*(V3 a, float k) {
  return {a.r * k, a.g * k, a.b * k};
}
V3 Mix(V3 a, V3 b, float t) {
  return a * (1.0f - t) + b * t;
}
V3 Add(V3 a, float k) {
  return {a.r + k, a.g + k, a.b + k};
}

// A premultiplied colour: r, g, b already multiplied by a.
struct C4 {
  float r = 0, g = 0, b = 0, a = 0;
};
C4 Paint(V3 c, float alpha) {
  return {c.r * alpha, c.g * alpha, c.b * alpha, alpha};
}
C4 Over(C4 top, C4 bottom) {
  const float k = 1.0f - top.a;
  return {top.r + bottom.r * k, top.g + bottom.g * k, top.b + bottom.b * k, top.a + bottom.a * k};
}
// Two paints over disjoint parts of a sample (e.g. a fill and the ring of
// its border): their areas add up.
C4 Sum(C4 a, C4 b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
C4 Scale(C4 c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a * k};
}

float Clamp01(float v) {
  return std::min(1.0f, std::max(0.0f, v));
}
float Smooth(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
// Coverage of an edge at signed distance d (negative inside) for a sample
// footprint fw pixels wide: a box filter across the edge.
float Cov(float d, float fw) {
  return Clamp01(0.5f - d / fw);
}

// Signed distance to the rounded rectangle [x0,x1] x [y0,y1] with radius r.
float SdRoundRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
  const float cx = 0.5f * (x0 + x1), cy = 0.5f * (y0 + y1);
  const float hx = 0.5f * (x1 - x0) - r, hy = 0.5f * (y1 - y0) - r;
  const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Distance to the segment a-b.
float SdSegment(float px, float py, float ax, float ay, float bx, float by) {
  const float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
  const float h = Clamp01((pax * bax + pay * bay) / (bax * bax + bay * bay));
  const float dx = pax - bax * h, dy = pay - bay * h;
  return std::sqrt(dx * dx + dy * dy);
}

// Signed distance to a simple polygon (negative inside).
float SdPolygon(float px, float py, const std::vector<float>& xy) {
  const size_t n = xy.size() / 2;
  float d = 1e30f, s = 1.0f;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    d = std::min(d, SdSegment(px, py, xj, yj, xi, yi));
    const bool c1 = py >= yi, c2 = py<yj, c3 = (xj - xi) * (py - yi)>(yj - yi) * (px - xi);
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * d;
}

// Deterministic hash noise in [0, 1).
float Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return static_cast<float>(h >> 8) / 16777216.0f;
}

// Smooth value noise with a lattice every `cell` pixels, in [0, 1).
float ValueNoise(float x, float y, float cell, uint32_t seed) {
  const float fx = x / cell, fy = y / cell;
  const float ix = std::floor(fx), iy = std::floor(fy);
  const float tx = Smooth(0, 1, fx - ix), ty = Smooth(0, 1, fy - iy);
  const auto X = static_cast<uint32_t>(static_cast<int32_t>(ix) + 4096);
  const auto Y = static_cast<uint32_t>(static_cast<int32_t>(iy) + 4096);
  const float a = Hash(X, Y, seed), b = Hash(X + 1, Y, seed);
  const float c = Hash(X, Y + 1, seed), d = Hash(X + 1, Y + 1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

struct Canvas {
  int w = 0, h = 0;
  std::vector<C4> px;  // premultiplied, row-major
  Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_) {}
  C4& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  const C4& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// Fills a canvas by averaging f(x, y, fw) over an ss x ss grid in every pixel;
// (x, y) are continuous coordinates (pixel i spans [i, i+1]) and fw = 1/ss is
// the footprint of one sample, used by Cov for the edges.
template <class F>
Canvas Render(int w, int h, int ss, F f) {
  Canvas c(w, h);
  const float fw = 1.0f / static_cast<float>(ss);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      C4 sum;
      for (int j = 0; j < ss; ++j)
        for (int i = 0; i < ss; ++i) {
          const C4 s = f(x + (i + 0.5f) * fw, y + (j + 0.5f) * fw, fw);
          sum.r += s.r, sum.g += s.g, sum.b += s.b, sum.a += s.a;
        }
      c.at(x, y) = Scale(sum, fw * fw);
    }
  return c;
}

// Separable Gaussian blur of a float image, zero outside.
std::vector<float> Blur(const std::vector<float>& src, int w, int h, float sigma) {
  const int r = static_cast<int>(std::ceil(sigma * 3.0f));
  std::vector<float> k(2 * r + 1);
  float sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[i + r] = std::exp(-0.5f * i * i / (sigma * sigma));
  for (float& v : k) v /= sum;
  std::vector<float> tmp(src.size(), 0.0f), dst(src.size(), 0.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float s = 0;
      for (int i = -r; i <= r; ++i)
        if (x + i >= 0 && x + i < w) s += k[i + r] * src[static_cast<size_t>(y) * w + x + i];
      tmp[static_cast<size_t>(y) * w + x] = s;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float s = 0;
      for (int i = -r; i <= r; ++i)
        if (y + i >= 0 && y + i < h) s += k[i + r] * tmp[static_cast<size_t>(y + i) * w + x];
      dst[static_cast<size_t>(y) * w + x] = s;
    }
  return dst;
}

// Converts to 8-bit straight RGBA. Texels whose alpha rounds to 0 take the
// average colour of their already coloured neighbours, spreading outwards
// from the visible shape. `dither` adds triangular noise of that many 1/255
// steps before rounding (for the large gradients of the background).
std::vector<uint8_t> ToBytes(const Canvas& c, float dither, uint32_t seed) {
  const int w = c.w, h = c.h;
  std::vector<float> rgb(static_cast<size_t>(w) * h * 3, 0.0f);
  std::vector<uint8_t> alpha(static_cast<size_t>(w) * h), known(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const C4 p = c.at(x, y);
      const int a = static_cast<int>(std::lround(Clamp01(p.a) * 255.0f));
      alpha[i] = static_cast<uint8_t>(a);
      if (a > 0) {
        rgb[i * 3] = p.r / p.a, rgb[i * 3 + 1] = p.g / p.a, rgb[i * 3 + 2] = p.b / p.a;
        known[i] = 1;
      }
    }
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<uint8_t> next = known;
    std::vector<float> out = rgb;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (known[i]) continue;
        float s[3] = {0, 0, 0};
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int xx = x + dx, yy = y + dy;
            if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
            const size_t j = static_cast<size_t>(yy) * w + xx;
            if (!known[j]) continue;
            for (int k = 0; k < 3; ++k) s[k] += rgb[j * 3 + k];
            ++n;
          }
        if (n == 0) continue;
        for (int k = 0; k < 3; ++k) out[i * 3 + k] = s[k] / static_cast<float>(n);
        next[i] = 1;
        changed = true;
      }
    known.swap(next);
    rgb.swap(out);
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      for (int k = 0; k < 3; ++k) {
        float v = rgb[i * 3 + k] * 255.0f;
        if (dither > 0) {
          const auto ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
          v += dither * (Hash(ux, uy, seed + 17u * k) + Hash(ux, uy, seed + 17u * k + 5u) - 1.0f);
        }
        bytes[i * 4 + k] = static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, v))));
      }
      bytes[i * 4 + 3] = alpha[i];
    }
  return bytes;
}

// True when the texture can be drawn nine-slice with border b without seams:
// rows b-1 .. h-b are equal to row b, and in every row the columns b-1 .. w-b
// are equal to column b.
bool NineSliceUniform(const std::vector<uint8_t>& px, int w, int h, int b) {
  auto same = [&](int x0, int y0, int x1, int y1) {
    for (int k = 0; k < 4; ++k)
      if (px[(static_cast<size_t>(y0) * w + x0) * 4 + k] !=
          px[(static_cast<size_t>(y1) * w + x1) * 4 + k])
        return false;
    return true;
  };
  for (int y = 0; y < h; ++y)
    for (int x = b - 1; x <= w - b; ++x)
      if (!same(x, y, b, y)) return false;
  for (int y = b - 1; y <= h - b; ++y)
    for (int x = 0; x < w; ++x)
      if (!same(x, y, x, b)) return false;
  return true;
}

std::string g_dir;
int g_failures = 0;

void Save(const char* name, const Canvas& c, int nineBorder = 0, float dither = 0.0f) {
  const std::vector<uint8_t> bytes = ToBytes(c, dither, 0x5eedu);
  if (nineBorder > 0 && !NineSliceUniform(bytes, c.w, c.h, nineBorder)) {
    std::fprintf(stderr, "gen_textures: %s is not uniform in its nine-slice middle\n", name);
    ++g_failures;
    return;
  }
  const std::string path = g_dir.empty() ? std::string(name) : g_dir + "/" + name;
  if (!stbi_write_png(path.c_str(), c.w, c.h, 4, bytes.data(), c.w * 4)) {
    std::fprintf(stderr, "gen_textures: cannot write %s\n", path.c_str());
    ++g_failures;
  }
}

// ---------------------------------------------------------------------------
// The palette.

const V3 kInk = {0.035f, 0.045f, 0.09f};  // near-black navy: outlines, shadows
const V3 kBandBlue = {0.00f, 0.45f, 0.70f};
const V3 kBandVermillion = {0.84f, 0.37f, 0.00f};
const V3 kBandGreen = {0.00f, 0.62f, 0.45f};

// ---------------------------------------------------------------------------
// Nine-slice frames: 64 x 64, border 16. All features stay within 14 texels
// of the edges, so texels 15 .. 48 are uniform.

constexpr int kNine = 64;
constexpr int kNineBorder = 16;
constexpr float kBandTop = 14.0f;     // vertical features above this line...
constexpr float kBandBottom = 50.0f;  // ...or below this one

struct FrameStyle {
  V3 fill;
  float fillAlpha;
  V3 border;
  float borderAlpha;
  float radius;
  float topLight;   // added to the fill just under the top border, fading out
  float topShadow;  // fill darkened by this factor just under the top border
  float fadeRows;   // how far those two fade
};

Canvas Frame(const FrameStyle& s) {
  return Render(kNine, kNine, 4, [&](float x, float y, float fw) {
    const float d = SdRoundRect(x, y, 0, 0, kNine, kNine, s.radius);
    const float outer = Cov(d, fw), inner = Cov(d + 1.0f, fw);
    const float t = 1.0f - Smooth(1.0f, 1.0f + s.fadeRows, y);  // 1 at the top, 0 below
    V3 fill = Add(s.fill, s.topLight * t) * (1.0f - s.topShadow * t);
    return Sum(Paint(fill, s.fillAlpha * inner), Paint(s.border, s.borderAlpha * (outer - inner)));
  });
}

// A soft drop shadow: a rounded rectangle inset by `inset`, blurred. Drawn
// behind a panel with the shadow's inset matching the panel's rectangle.
Canvas Shadow(int size, float inset, float radius, float sigma, float alpha) {
  const Canvas mask = Render(size, size, 4, [&](float x, float y, float fw) {
    return Paint({0, 0, 0},
                 Cov(SdRoundRect(x, y, inset, inset, size - inset, size - inset, radius), fw));
  });
  std::vector<float> m(static_cast<size_t>(size) * size);
  for (size_t i = 0; i < m.size(); ++i) m[i] = mask.px[i].a;
  const std::vector<float> b = Blur(m, size, size, sigma);
  Canvas c(size, size);
  const float centre = b[static_cast<size_t>(size / 2) * size + size / 2];
  for (size_t i = 0; i < m.size(); ++i)
    c.px[i] = Paint(kInk, alpha * std::min(1.0f, b[i] / centre));
  return c;
}

// ---------------------------------------------------------------------------
// Buttons: 64 x 64, border 16, radius 10. A 1-px border surrounds a face.
// Raised states: the face covers rows 1..61 and a darker lip shows under it
// (rows 61 and 62). Pressed: the face moves down 2 px to rows 3..63 and a dark
// inner shadow shows above it.

struct ButtonStyle {
  V3 face;
  V3 border;
  float alpha;
  float topLight;    // added at the top of the face, fading by row 14
  float bottomDark;  // subtracted at the bottom of the face, from row 50
  float bevel;       // added on the face's first row
  V3 lip;            // colour under the face (raised) or above it (pressed)
  bool pressed;
};

Canvas Button(const ButtonStyle& s) {
  constexpr float kR = 10.0f;
  return Render(kNine, kNine, 4, [&](float x, float y, float fw) {
    const float d = SdRoundRect(x, y, 0, 0, kNine, kNine, kR);
    const float outer = Cov(d, fw), inner = Cov(d + 1.0f, fw);
    const float top = s.pressed ? 3.0f : 1.0f, bottom = s.pressed ? 63.0f : 61.0f;
    const float faceCov = Cov(SdRoundRect(x, y, 1, top, kNine - 1, bottom, kR - 1.0f), fw);
    const float tTop = 1.0f - Smooth(top, kBandTop, y);
    const float tBottom = Smooth(kBandBottom, bottom, y);
    float shade = s.topLight * tTop - s.bottomDark * tBottom;
    if (y < top + 1.0f) shade += s.bevel;
    const V3 face = Add(s.face, shade);
    // The pressed inner shadow fades from the top edge into the face.
    V3 under = s.lip;
    if (s.pressed) under = Mix(s.lip, s.face, Smooth(1.0f, 3.5f, y) * 0.5f);
    const C4 body = Over(Paint(face, faceCov), Paint(under, 1.0f));
    return Sum(Scale(body, inner * s.alpha), Paint(s.border, (outer - inner) * s.alpha));
  });
}

struct ButtonSet {
  const char* names[4];  // normal, hover, pressed, disabled
  V3 base;
  V3 hover;
  V3 pressed;
  V3 border;
  V3 disabledFace;
  V3 disabledBorder;
};

void Buttons(const ButtonSet& set) {
  const V3 hoverBase = set.hover;
  const V3 pressBase = set.pressed;
  const V3 lip = set.base * 0.55f;
  Save(set.names[0], Button({set.base, set.border, 1.0f, 0.06f, 0.035f, 0.05f, lip, false}),
       kNineBorder);
  Save(set.names[1],
       Button({hoverBase, Add(set.border, 0.14f), 1.0f, 0.06f, 0.035f, 0.06f, hoverBase * 0.6f,
               false}),
       kNineBorder);
  // Pressed: darker, the gradient turned over (light at the bottom), the face
  // 2 px lower, the border dimmer.
  Save(set.names[2],
       Button({pressBase, Add(set.border, -0.08f), 1.0f, -0.025f, -0.03f, 0.0f, set.base * 0.28f,
               true}),
       kNineBorder);
  Save(set.names[3],
       Button(
           {set.disabledFace, set.disabledBorder, 0.7f, 0.0f, 0.0f, 0.0f, set.disabledFace, false}),
       kNineBorder);
}

// ---------------------------------------------------------------------------
// The other images.

// The screen: slate blue, lighter at the top, a faint cloudy texture, film
// grain and a soft vignette. Opaque; dithered against banding.
Canvas Background() {
  const V3 top = {0.10f, 0.13f, 0.20f}, bottom = {0.05f, 0.07f, 0.12f};
  return Render(800, 600, 1, [&](float x, float y, float) {
    V3 c = Mix(top, bottom, Smooth(-0.15f, 1.1f, y / 600.0f));
    const float clouds = ValueNoise(x, y, 160.0f, 1) * 0.6f + ValueNoise(x, y, 64.0f, 2) * 0.4f;
    c = c * (0.94f + 0.12f * clouds);
    const float nx = (x - 400.0f) / 400.0f, ny = (y - 300.0f) / 300.0f;
    c = c * (1.0f - 0.22f * Smooth(0.55f, 1.55f, std::sqrt(nx * nx + ny * ny)));
    const float grain = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 9) - 0.5f;
    c = Add(c, grain * 0.012f);
    return Paint(c, 1.0f);
  });
}

// Light shading of a raised tile at (x, y): a rounded rectangle with a
// top-light gradient, a bright bevel along the top edge and a darker rim along
// the bottom. Returns the grey value and the coverage.
struct TileShade {
  float value, coverage;
};
TileShade TileAt(float x, float y, float fw, float x0, float y0, float x1, float y1, float r,
                 float bevelW) {
  auto sd = [&](float px, float py) { return SdRoundRect(px, py, x0, y0, x1, y1, r); };
  const float d = sd(x, y);
  const float depth = -d;
  // The outward normal's vertical component: -1 on the top edge, +1 on the bottom.
  const float e = 0.25f;
  const float gx = sd(x + e, y) - sd(x - e, y), gy = sd(x, y + e) - sd(x, y - e);
  const float ny = gy / std::max(1e-6f, std::sqrt(gx * gx + gy * gy));
  const float t = (y - y0) / (y1 - y0);
  float v = 0.95f - 0.09f * t;  // top-light body
  const float rim = 1.0f - Smooth(0.0f, bevelW, depth);
  if (ny < 0)
    v += 0.05f * (-ny) * rim;  // the bevel catches the light: up to 1.0
  else
    v -= 0.16f * ny * (1.0f - Smooth(0.0f, bevelW * 1.6f, depth));  // the bottom rim
  return {Clamp01(v), Cov(d, fw)};
}

Canvas Tile() {
  return Render(128, 128, 4, [](float x, float y, float fw) {
    const TileShade s = TileAt(x, y, fw, 3, 3, 125, 125, 17.0f, 3.0f);
    return Paint({s.value, s.value, s.value}, s.coverage);
  });
}

// The classic arrow, white with a dark outline and a soft shadow; the tip
// (hot spot) at the top-left corner.
Canvas Cursor() {
  constexpr float kTip = 1.3f, kScale = 1.12f, kOutline = 1.5f;
  const std::vector<float> unit = {0,     0,    0,     17.2f, 4.0f,  13.4f, 7.0f,
                                   19.8f, 9.6f, 18.6f, 6.6f,  12.3f, 12.2f, 12.3f};
  std::vector<float> poly(unit.size());
  for (size_t i = 0; i < unit.size(); ++i) poly[i] = kTip + unit[i] * kScale;
  auto arrow = [&](float x, float y, float fw) {
    const float d = SdPolygon(x, y, poly);
    const float all = Cov(d - kOutline, fw), white = Cov(d, fw);
    return Sum(Paint({1, 1, 1}, white), Paint(kInk, all - white));
  };
  // Shadow: the outlined shape, moved down-right and blurred.
  const Canvas mask = Render(32, 32, 4, [&](float x, float y, float fw) {
    return Paint({0, 0, 0}, arrow(x - 1.0f, y - 1.6f, fw).a);
  });
  std::vector<float> m(32 * 32);
  for (size_t i = 0; i < m.size(); ++i) m[i] = mask.px[i].a;
  const std::vector<float> sh = Blur(m, 32, 32, 1.1f);
  Canvas shape = Render(32, 32, 4, arrow);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      shape.at(x, y) = Over(shape.at(x, y), Paint({0, 0, 0}, 0.32f * sh[y * 32 + x]));
  return shape;
}

// The icon: a dark rounded square holding a 2 x 2 grid of tiles in the band
// colours, with a white "1" on the first. It is drawn in a 64-unit square;
// other sizes (the desktop's icons) sample the same shapes scaled, so every
// size is drawn sharp rather than resampled from the 64-px image.
Canvas Icon(int size = 64) {
  struct Cell {
    float x, y;
    V3 band;
  };
  const Cell cells[4] = {
      {6, 6, kBandBlue}, {34, 6, kBandVermillion}, {6, 34, kBandGreen}, {34, 34, kBandBlue}};
  // The "1": stem, flag and foot as capsules, centred on the first tile.
  auto one = [](float x, float y) {
    const float w = 1.7f;  // half stroke width
    float d = SdSegment(x, y, 19.0f, 11.0f, 19.0f, 24.5f) - w;
    d = std::min(d, SdSegment(x, y, 19.0f, 11.0f, 14.6f, 14.0f) - w);
    d = std::min(d, SdSegment(x, y, 14.8f, 25.0f, 23.2f, 25.0f) - 1.5f);
    return d;
  };
  const float k = 64.0f / static_cast<float>(size);
  return Render(size, size, 4, [&](float px, float py, float pfw) {
    const float x = px * k, y = py * k, fw = pfw * k;
    const float dBack = SdRoundRect(x, y, 1, 1, 63, 63, 12.0f);
    const float back = Cov(dBack, fw), backIn = Cov(dBack + 1.0f, fw);
    C4 c = Sum(Paint({0.08f, 0.10f, 0.16f}, backIn), Paint({0.40f, 0.49f, 0.65f}, back - backIn));
    for (const Cell& cell : cells) {
      const TileShade s = TileAt(x, y, fw, cell.x, cell.y, cell.x + 24, cell.y + 24, 4.5f, 1.2f);
      c = Over(Paint(cell.band * s.value, s.coverage), c);
    }
    const float glyphShadow = Cov(one(x - 0.6f, y - 0.9f) - 0.6f, fw);
    c = Over(Paint(kInk, 0.45f * glyphShadow), c);
    c = Over(Paint({1, 1, 1}, Cov(one(x, y), fw)), c);
    return c;
  });
}

}  // namespace

int main(int argc, char** argv) {
  // "--icon SIZE FILE": only the icon, SIZE x SIZE pixels (the desktop's icons).
  if (argc == 4 && std::string(argv[1]) == "--icon") {
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "gen_textures: icon size %s is not between 16 and 1024\n", argv[2]);
      return 2;
    }
    Save(argv[3], Icon(size));
    return g_failures == 0 ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_textures DATA_FOLDER | gen_textures --icon SIZE FILE\n");
    return 2;
  }
  g_dir = argv[1];

  Save("cursor.png", Cursor());
  Save("tile.png", Tile());
  Save("bg.png", Background(), 0, 1.0f);

  // Panels and frames (nine-slice, drawparams "64 64 16 16").
  Save(
      "panel.png",
      Frame({{0.14f, 0.18f, 0.27f}, 0.96f, {0.45f, 0.55f, 0.72f}, 0.8f, 10.0f, 0.035f, 0.0f, 7.0f}),
      kNineBorder);
  Save("frame.png",
       Frame({{0.06f, 0.08f, 0.13f}, 0.9f, {0.30f, 0.38f, 0.52f}, 1.0f, 8.0f, 0.0f, 0.35f, 4.0f}),
       kNineBorder);
  Save("boardframe.png",
       Frame({{0.04f, 0.05f, 0.09f}, 0.85f, {0.20f, 0.25f, 0.35f}, 0.9f, 12.0f, 0.0f, 0.4f, 6.0f}),
       kNineBorder);
  Save("textbox.png",
       Frame({{0.05f, 0.07f, 0.11f}, 1.0f, {0.55f, 0.65f, 0.85f}, 1.0f, 6.0f, 0.0f, 0.45f, 4.0f}),
       kNineBorder);
  // Drop shadow (nine-slice, drawparams "64 64 24 24"): its solid core is
  // inset 8 px, so draw it over the panel's rectangle grown by 8 px (and moved
  // down 4-6 px). The corner radius and blur are small enough that the
  // corners' rounding stays inside the 24-px border pieces.
  Save("shadow.png", Shadow(64, 8.0f, 4.0f, 3.4f, 0.45f), 24);

  // Secondary buttons: slate; hover 0.08 lighter, pressed 0.06 darker.
  Buttons({{"btn_normal.png", "btn_hover.png", "btn_pressed.png", "btn_disabled.png"},
           {0.20f, 0.26f, 0.37f},
           {0.28f, 0.34f, 0.45f},
           {0.14f, 0.20f, 0.31f},
           {0.40f, 0.48f, 0.62f},
           {0.16f, 0.18f, 0.22f},
           {0.26f, 0.28f, 0.32f}});
  // Primary buttons: deep amber-gold, hue 38 degrees (vermillion is 26): warm
  // against the cool slate, so Start is the first thing seen. White on it is
  // 4.8:1 (near-white 4.4:1). Hover is the same hue 14% brighter (3.9:1, large
  // bold captions need 3:1); pressed is 15% darker (6.2:1).
  Buttons({{"btnp_normal.png", "btnp_hover.png", "btnp_pressed.png", "btnp_disabled.png"},
           {0.60f, 0.40f, 0.07f},
           {0.685f, 0.46f, 0.08f},
           {0.51f, 0.34f, 0.06f},
           {0.86f, 0.64f, 0.30f},
           {0.22f, 0.21f, 0.20f},
           {0.31f, 0.30f, 0.28f}});

  Canvas white(8, 8);
  for (C4& p : white.px) p = Paint({1, 1, 1}, 1.0f);
  Save("white.png", white);
  Save("icon.png", Icon());

  return g_failures == 0 ? 0 : 1;
}
