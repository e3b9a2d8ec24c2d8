// gen_font DATA: renders the game's two bitmap fonts from the DejaVu TTF files
// with FreeType (bold for tile numbers, clock and titles; regular for body
// text) into 16 x 16-cell RGBA atlases and writes their font descriptions.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Dark navy behind the white fill; transparent texels carry it too, so that
// bilinear filtering at glyph edges never pulls in a light fringe.
constexpr std::uint8_t kOutlineRgb[3] = {10, 14, 24};

struct SFontSpec {
  const char* pszFontId;
  const char* pszTextureId;
  const char* pszTtf;
  const char* pszPng;
  const char* pszFnt;
  int iCell;      // cell size in texels (and quad size at scale 1)
  int iEm;        // pixels per em
  int iBaseline;  // baseline, texels below the cell's top
  int iGutter;    // transparent columns/rows kept at each cell's right and bottom
  double dOriginX;  // pen origin in the cell, pixels right of its left edge
  double dTopRoom;  // least room kept above the ink for the outline, in pixels
  // The outline has full strength up to dOutlineIn pixels from the glyph's
  // edge and fades out at dOutlineOut; it is shifted down-right by the shadow
  // offset so the dark edge also reads as a soft drop shadow.
  double dOutlineIn;
  double dOutlineOut;
  double dShadowX;
  double dShadowY;
  double dOutlineAlpha;
  // Added to every advance. The engine floors scale * width per character, so
  // half a pixel makes scale 1 land exactly on the rounded advance and keeps
  // the fractional scales from losing half a pixel per character on average.
  double dSpacing;
};

// Tile numbers, clock, titles, captions. At 43 px per em the tabular digits
// advance 29.92 px, so a pair of digits steps floor(0.8 * 30.42) = 24 px at the
// tiles' scale 0.8; with the game's fixed pen fractions that centres one- and
// two-digit numbers within 2 px in a 90 px tile. The origin half a pixel left
// of the cell edge pulls the single digits towards the centre; light hinting
// does not snap horizontal positions, so it costs no sharpness. The digits'
// top sits 7-8 px below the cell top so their ink is centred vertically too.
constexpr SFontSpec kFont1 = {.pszFontId = "FNT_FONT1",
                              .pszTextureId = "TEX_FONT1",
                              .pszTtf = "DejaVuSans-Bold.ttf",
                              .pszPng = "font1.png",
                              .pszFnt = "font1.fnt",
                              .iCell = 64,
                              .iEm = 43,
                              .iBaseline = 39,
                              .iGutter = 2,
                              .dOriginX = -0.5,
                              .dTopRoom = 2.5,
                              .dOutlineIn = 1.2,
                              .dOutlineOut = 3.0,
                              .dShadowX = 0.5,
                              .dShadowY = 0.8,
                              .dOutlineAlpha = 0.92,
                              .dSpacing = 0.5};

// Body text of dialogs, tips and captions, drawn at scale 1 (sometimes
// 0.8-0.9); accents and descenders fit the 32 px cell with the outline.
constexpr SFontSpec kFontText = {.pszFontId = "FNT_TEXT",
                                 .pszTextureId = "TEX_FONTTEXT",
                                 .pszTtf = "DejaVuSans.ttf",
                                 .pszPng = "fonttext.png",
                                 .pszFnt = "fonttext.fnt",
                                 .iCell = 32,
                                 .iEm = 19,
                                 .iBaseline = 21,
                                 .iGutter = 2,
                                 .dOriginX = 0.0,
                                 .dTopRoom = 1.5,
                                 .dOutlineIn = 0.7,
                                 .dOutlineOut = 1.7,
                                 .dShadowX = 0.3,
                                 .dShadowY = 0.6,
                                 .dOutlineAlpha = 0.85,
                                 .dSpacing = 0.5};

// Palette shared by both fonts: near-white, muted, gold, bluish green, soft
// red, sky blue, dark ink, mid grey, white, black.
constexpr double kPalette[10][3] = {
    {0.96, 0.97, 1.00}, {0.66, 0.72, 0.82}, {1.00, 0.78, 0.35}, {0.35, 0.85, 0.65}, {1.00, 0.45, 0.40},
    {0.45, 0.75, 1.00}, {0.08, 0.10, 0.16}, {0.55, 0.58, 0.64}, {1.00, 1.00, 1.00}, {0.00, 0.00, 0.00}};

// Character code (the text's byte) to Unicode: ASCII, Latin-1, and the
// Windows-1252 punctuation and letters in 128-159. 0 means no glyph.
std::uint32_t CodeToUnicode(int fp_iCode) {
  static constexpr std::uint16_t kCp1252[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (fp_iCode < 32 || fp_iCode == 127) return 0;
  if (fp_iCode >= 128 && fp_iCode < 160) return kCp1252[fp_iCode - 128];
  return static_cast<std::uint32_t>(fp_iCode);
}

// A float coverage image with a margin around the cell, so that glyph ink and
// outline past the cell edges can be computed before the cell clips them.
struct SCanvas {
  int iSize = 0;
  std::vector<float> vPixels;
  explicit SCanvas(int fp_iSize) : iSize(fp_iSize), vPixels(static_cast<size_t>(fp_iSize) * fp_iSize, 0.0f) {}
  float& At(int x, int y) { return vPixels[static_cast<size_t>(y) * iSize + x]; }
  float Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= iSize || y >= iSize) return 0.0f;
    return vPixels[static_cast<size_t>(y) * iSize + x];
  }
};

// The outline's strength at a texel follows its distance to the glyph's edge,
// measured from the texel moved back by the shadow offset. A covered texel q
// puts the edge about (0.5 - coverage) past its centre, so the distance
// estimate is min over q of |p - q| + 0.5 - coverage(q): half-covered edge
// texels count as much as solid ones and the outline keeps its full width.
SCanvas MakeOutline(const SCanvas& fp_Fill, const SFontSpec& fp_Spec) {
  const int tmp_iReach = static_cast<int>(std::ceil(fp_Spec.dOutlineOut + 0.5 +
                                                    std::max(std::fabs(fp_Spec.dShadowX), std::fabs(fp_Spec.dShadowY))));
  struct SOffset {
    int dx, dy;
    float fDist;
  };
  std::vector<SOffset> tmp_vKernel;
  for (int dy = -tmp_iReach; dy <= tmp_iReach; ++dy) {
    for (int dx = -tmp_iReach; dx <= tmp_iReach; ++dx) {
      const double tmp_dDist = std::hypot(dx + fp_Spec.dShadowX, dy + fp_Spec.dShadowY);
      if (tmp_dDist < fp_Spec.dOutlineOut + 0.5) tmp_vKernel.push_back({dx, dy, static_cast<float>(tmp_dDist)});
    }
  }
  SCanvas tmp_Out(fp_Fill.iSize);
  for (int y = 0; y < fp_Fill.iSize; ++y) {
    for (int x = 0; x < fp_Fill.iSize; ++x) {
      float tmp_fEdge = 1.0e9f;
      for (const SOffset& k : tmp_vKernel) {
        const float tmp_fCover = fp_Fill.Get(x + k.dx, y + k.dy);
        if (tmp_fCover > 0.0f) tmp_fEdge = std::min(tmp_fEdge, k.fDist + 0.5f - tmp_fCover);
      }
      double tmp_dW = (fp_Spec.dOutlineOut - tmp_fEdge) / (fp_Spec.dOutlineOut - fp_Spec.dOutlineIn);
      tmp_dW = std::clamp(tmp_dW, 0.0, 1.0);
      tmp_dW = tmp_dW * tmp_dW * (3.0 - 2.0 * tmp_dW);  // smooth shoulder, no visible ring
      tmp_Out.At(x, y) = static_cast<float>(tmp_dW * fp_Spec.dOutlineAlpha);
    }
  }
  return tmp_Out;
}

class CFontBuilder {
 public:
  CFontBuilder(FT_Library fp_Lib, const SFontSpec& fp_Spec) : m_Spec(fp_Spec) {
    const std::string tmp_strPath = std::string(kFontDir) + fp_Spec.pszTtf;
    if (FT_New_Face(fp_Lib, tmp_strPath.c_str(), 0, &m_Face) != 0) {
      std::fprintf(stderr, "gen_font: cannot open %s\n", tmp_strPath.c_str());
      m_Face = nullptr;
      return;
    }
    FT_Set_Pixel_Sizes(m_Face, 0, static_cast<FT_UInt>(fp_Spec.iEm));
    const int tmp_iTex = 16 * fp_Spec.iCell;
    m_vTexels.resize(static_cast<size_t>(tmp_iTex) * tmp_iTex * 4);
    for (size_t i = 0; i < m_vTexels.size(); i += 4) {
      m_vTexels[i + 0] = kOutlineRgb[0];
      m_vTexels[i + 1] = kOutlineRgb[1];
      m_vTexels[i + 2] = kOutlineRgb[2];
      m_vTexels[i + 3] = 0;
    }
    m_vWidths.assign(256, 0.0);
  }
  ~CFontBuilder() {
    if (m_Face) FT_Done_Face(m_Face);
  }
  CFontBuilder(const CFontBuilder&) = delete;
  CFontBuilder& operator=(const CFontBuilder&) = delete;

  bool Build() {
    if (!m_Face) return false;
    if (FT_Load_Char(m_Face, 'H', FT_LOAD_TARGET_LIGHT) != 0) return false;
    FT_BBox tmp_Box;
    FT_Outline_Get_CBox(&m_Face->glyph->outline, &tmp_Box);
    m_lCapTop = tmp_Box.yMax;
    for (int c = 32; c < 256; ++c) {
      const std::uint32_t tmp_uChar = CodeToUnicode(c);
      if (tmp_uChar == 0) continue;
      const FT_UInt tmp_uGlyph = FT_Get_Char_Index(m_Face, tmp_uChar);
      if (tmp_uGlyph == 0) continue;
      // Light hinting aligns only heights (baseline, x-height, horizontal
      // stems) to the pixel grid, so the shapes keep their designed widths
      // and the advances stay linear.
      if (FT_Load_Glyph(m_Face, tmp_uGlyph, FT_LOAD_TARGET_LIGHT) != 0) {
        std::fprintf(stderr, "gen_font: cannot load U+%04X\n", static_cast<unsigned>(tmp_uChar));
        return false;
      }
      FT_Outline_Translate(&m_Face->glyph->outline, static_cast<FT_Pos>(std::lround(m_Spec.dOriginX * 64.0)), 0);
      FitAccents(&m_Face->glyph->outline);
      if (FT_Render_Glyph(m_Face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        std::fprintf(stderr, "gen_font: cannot render U+%04X\n", static_cast<unsigned>(tmp_uChar));
        return false;
      }
      m_vWidths[c] = m_Face->glyph->linearHoriAdvance / 65536.0 + m_Spec.dSpacing;
      if (c != 32) DrawCell(c);
    }
    m_vWidths[9] = 4.0 * m_vWidths[32];
    return true;
  }

  bool Write(const std::string& fp_strDir) const {
    const std::string tmp_strPng = fp_strDir + "/" + m_Spec.pszPng;
    const int tmp_iTex = 16 * m_Spec.iCell;
    if (!stbi_write_png(tmp_strPng.c_str(), tmp_iTex, tmp_iTex, 4, m_vTexels.data(), tmp_iTex * 4)) {
      std::fprintf(stderr, "gen_font: cannot write %s\n", tmp_strPng.c_str());
      return false;
    }
    const std::string tmp_strFnt = fp_strDir + "/" + m_Spec.pszFnt;
    FILE* tmp_pFile = std::fopen(tmp_strFnt.c_str(), "wb");
    if (!tmp_pFile) {
      std::fprintf(stderr, "gen_font: cannot write %s\n", tmp_strFnt.c_str());
      return false;
    }
    std::fprintf(tmp_pFile,
                 "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                 "<!-- Generated by gen_font from %s at %d px per em; baseline %d px below the cell top. -->\n"
                 "<fontdesc id=\"%s\" textureid=\"%s\" techniqueid=\"TEQ_FONT\" techpackid=\"TP_MAIN\"\n"
                 "  cellsize=\"%d\" tag=\"1\"\n",
                 m_Spec.pszTtf, m_Spec.iEm, m_Spec.iBaseline, m_Spec.pszFontId, m_Spec.pszTextureId, m_Spec.iCell);
    for (int i = 0; i < 10; ++i) {
      std::fprintf(tmp_pFile, "  color%dr=\"%s\" color%dg=\"%s\" color%db=\"%s\"\n", i,
                   Number(kPalette[i][0]).c_str(), i, Number(kPalette[i][1]).c_str(), i,
                   Number(kPalette[i][2]).c_str());
    }
    for (int c = 0; c < 256; c += 8) {
      std::fprintf(tmp_pFile, " ");
      for (int k = c; k < c + 8; ++k) std::fprintf(tmp_pFile, " cs%d=\"%s\"", k, Number(m_vWidths[k]).c_str());
      std::fprintf(tmp_pFile, "\n");
    }
    std::fprintf(tmp_pFile, "/>\n");
    const bool tmp_bOk = std::ferror(tmp_pFile) == 0;
    return std::fclose(tmp_pFile) == 0 && tmp_bOk;
  }

  // Ink height of "H" in pixels, for the build log.
  int CapHeight() {
    if (!m_Face || FT_Load_Char(m_Face, 'H', FT_LOAD_TARGET_LIGHT) != 0) return 0;
    return static_cast<int>(m_Face->glyph->metrics.height / 64);
  }

 private:
  // Decimal with at most two places and no trailing zeros.
  static std::string Number(double fp_dValue) {
    char tmp_szBuf[32];
    std::snprintf(tmp_szBuf, sizeof tmp_szBuf, "%.2f", fp_dValue);
    std::string tmp_str = tmp_szBuf;
    while (tmp_str.back() == '0') tmp_str.pop_back();
    if (tmp_str.back() == '.') tmp_str.pop_back();
    return tmp_str;
  }

  // Accented capitals reach higher than the baseline placed for the digits
  // leaves room for: everything above the cap height is squeezed down just
  // enough to fit, so the accents stay whole instead of being cut off.
  void FitAccents(FT_Outline* fp_pOutline) const {
    const FT_Pos tmp_lLimit = static_cast<FT_Pos>(std::lround((m_Spec.iBaseline - m_Spec.dTopRoom) * 64.0));
    FT_BBox tmp_Box;
    FT_Outline_Get_CBox(fp_pOutline, &tmp_Box);
    if (tmp_Box.yMax <= tmp_lLimit || tmp_lLimit <= m_lCapTop) return;
    const double tmp_dK = static_cast<double>(tmp_lLimit - m_lCapTop) / static_cast<double>(tmp_Box.yMax - m_lCapTop);
    for (int i = 0; i < fp_pOutline->n_points; ++i) {
      FT_Vector& tmp_Point = fp_pOutline->points[i];
      if (tmp_Point.y > m_lCapTop) {
        tmp_Point.y = m_lCapTop + static_cast<FT_Pos>(std::lround((tmp_Point.y - m_lCapTop) * tmp_dK));
      }
    }
  }

  // Rasterises the rendered glyph into the code's cell. The engine puts the
  // quad's left edge at the pen, so the glyph sits at its own side bearing
  // from the cell's left edge (moved by the origin offset).
  void DrawCell(int fp_iCode) {
    const int tmp_iMargin = 8;
    const int tmp_iCell = m_Spec.iCell;
    SCanvas tmp_Fill(tmp_iCell + 2 * tmp_iMargin);
    const FT_Bitmap& tmp_Bmp = m_Face->glyph->bitmap;
    const int tmp_iLeft = tmp_iMargin + m_Face->glyph->bitmap_left;
    const int tmp_iTop = tmp_iMargin + m_Spec.iBaseline - m_Face->glyph->bitmap_top;
    for (unsigned r = 0; r < tmp_Bmp.rows; ++r) {
      for (unsigned col = 0; col < tmp_Bmp.width; ++col) {
        const int x = tmp_iLeft + static_cast<int>(col);
        const int y = tmp_iTop + static_cast<int>(r);
        if (x < 0 || y < 0 || x >= tmp_Fill.iSize || y >= tmp_Fill.iSize) continue;
        tmp_Fill.At(x, y) = tmp_Bmp.buffer[static_cast<size_t>(r) * tmp_Bmp.pitch + col] / 255.0f;
      }
    }
    const SCanvas tmp_Outline = MakeOutline(tmp_Fill, m_Spec);

    // A glyph whose dark edge would be cut by the cell's left edge (A, V, T, j
    // and the like start at or before the pen) moves right just far enough to
    // keep the solid part of the outline. The digits and most letters start
    // far enough in and keep their exact place.
    int tmp_iShift = 0;
    for (int x = 0; x < tmp_iMargin && tmp_iShift == 0; ++x) {
      for (int y = 0; y < tmp_Outline.iSize; ++y) {
        if (tmp_Outline.Get(x, y) >= 0.5f || tmp_Fill.Get(x, y) > 0.0f) {
          tmp_iShift = tmp_iMargin - x;
          break;
        }
      }
    }

    const int tmp_iTex = 16 * tmp_iCell;
    const int tmp_iCellX = (fp_iCode % 16) * tmp_iCell;
    const int tmp_iCellY = (fp_iCode / 16) * tmp_iCell;
    const int tmp_iUsable = tmp_iCell - m_Spec.iGutter;
    for (int y = 0; y < tmp_iUsable; ++y) {
      for (int x = 0; x < tmp_iUsable; ++x) {
        const float tmp_fFill = tmp_Fill.Get(x + tmp_iMargin - tmp_iShift, y + tmp_iMargin);
        const float tmp_fEdge = tmp_Outline.Get(x + tmp_iMargin - tmp_iShift, y + tmp_iMargin);
        const float tmp_fAlpha = std::max(tmp_fFill, tmp_fEdge);
        if (tmp_fAlpha <= 0.0f) continue;
        const float tmp_fWhite = tmp_fFill / tmp_fAlpha;
        std::uint8_t* tmp_pTexel = &m_vTexels[(static_cast<size_t>(tmp_iCellY + y) * tmp_iTex + tmp_iCellX + x) * 4];
        for (int ch = 0; ch < 3; ++ch) {
          const float tmp_fValue = kOutlineRgb[ch] + (255.0f - kOutlineRgb[ch]) * tmp_fWhite;
          tmp_pTexel[ch] = static_cast<std::uint8_t>(std::lround(tmp_fValue));
        }
        tmp_pTexel[3] = static_cast<std::uint8_t>(std::lround(tmp_fAlpha * 255.0f));
      }
    }
  }

  SFontSpec m_Spec;
  FT_Face m_Face = nullptr;
  FT_Pos m_lCapTop = 0;  // top of "H", 26.6 pixels above the baseline
  std::vector<std::uint8_t> m_vTexels;
  std::vector<double> m_vWidths;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_font DATA-FOLDER\n");
    return 2;
  }
  FT_Library tmp_Lib = nullptr;
  if (FT_Init_FreeType(&tmp_Lib) != 0) {
    std::fprintf(stderr, "gen_font: cannot start FreeType\n");
    return 1;
  }
  int tmp_iResult = 0;
  for (const SFontSpec* tmp_pSpec : {&kFont1, &kFontText}) {
    CFontBuilder tmp_Builder(tmp_Lib, *tmp_pSpec);
    if (!tmp_Builder.Build() || !tmp_Builder.Write(argv[1])) {
      tmp_iResult = 1;
      break;
    }
    std::printf("gen_font: %s %s, %d px per em, baseline %d, cap height %d px\n", tmp_pSpec->pszFontId,
                tmp_pSpec->pszPng, tmp_pSpec->iEm, tmp_pSpec->iBaseline, tmp_Builder.CapHeight());
  }
  FT_Done_FreeType(tmp_Lib);
  return tmp_iResult;
}
