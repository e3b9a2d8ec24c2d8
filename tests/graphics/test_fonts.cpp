// Bitmap fonts on the recording device: the FONT loader with its texture and
// technique loaded on demand, the description's errors, the current font,
// where the basic and the extended drawing put each character (line feed,
// space, tab, colour codes, maxChars, scale and spacing) and string widths.
#include <gtest/gtest.h>

#include <cmath>

#include "cmorvane_utils_csmartid.h"
#include "graphics_fixture.h"

namespace {

using namespace gfxtest;

// Widths: 'A' 11.5, space 7.6, tab 30.2, everything else 12.
const std::vector<std::pair<int, float>> kWidths = {{65, 11.5f}, {32, 7.6f}, {9, 30.2f}};
// Palette: 0 white, 2 red.
const std::vector<std::vector<float>> kPalette = {{1, 1, 1}, {0, 0, 0}, {1, 0, 0}};

// Every test starts from the same files. There is one white 16 x 16 texture and a pack holding
// TEQ_FONT. FNT_A has cell 20, default advance 12, the width table and the palette; FNT_B has cell
// 10 and advance 5. The respack lists all four, and its fourth value is the tag that GetTag later
// reports (3 for a font).
class FontTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    m2dtest::WriteFile("DATA/font.tga", SolidTGA(16, 16, 0xFFFFFFFFu));
    m2dtest::WriteFile("DATA/tech.xml.txt",
                       TechPack({"<t id=\"TEQ_FONT\" tag=\"2\" alphablending=\"ON\" absrc=\"SRCALPHA\" "
                                 "abdest=\"INVSRCALPHA\"/>"}));
    m2dtest::WriteFile("DATA/font.xml.txt",
                       FontDesc("FNT_A", "TEX_FONT", "TEQ_FONT", "TECH_PACK", 20.0f, 12.0f, kWidths, kPalette));
    m2dtest::WriteFile("DATA/second.xml.txt",
                       FontDesc("FNT_B", "TEX_FONT", "TEQ_FONT", "TECH_PACK", 10.0f, 5.0f));
    WriteRespack({{"TEX_FONT", "TEXTURE", "font.tga", 2},
                  {"TECH_PACK", "TECHNIQUE", "tech.xml.txt", 2},
                  {"FNT_A", "FONT", "font.xml.txt", 3},
                  {"FNT_B", "FONT", "second.xml.txt", 3}});
  }
  // Loading FNT_A by name also has to bring in TEX_FONT and TECH_PACK. Capturing starts only
  // afterwards, so the tests see just their own draws.
  void StartWithFont() {
    StartGraphics();
    engine->LoadResource("FNT_A");
    CaptureDraws();
  }
  // The quads of one drawing call, in a scene of their own.
  std::vector<SQuad> Drawn(const std::function<void()>& fp_Draw) {
    engine->GFX_SceneBegin();
    fp_Draw();
    engine->GFX_SceneEnd();
    std::vector<SQuad> tmp_v;
    for (const SDraw& d : Draws()) tmp_v.insert(tmp_v.end(), d.quads.begin(), d.quads.end());
    // Capturing restarts after each read, so the next Drawn returns only its own quads.
    CaptureDraws();
    return tmp_v;
  }
  // Top-left corners of the drawn quads (without the half-pixel shift).
  static std::vector<std::pair<float, float>> Corners(const std::vector<SQuad>& fp_vQuads) {
    std::vector<std::pair<float, float>> tmp_v;
    // Adding 0.5 back turns a vertex at 9.5 into the corner 10 that the call was given.
    for (const SQuad& q : fp_vQuads) tmp_v.emplace_back(q.v[0].x + 0.5f, q.v[0].y + 0.5f);
    return tmp_v;
  }
  using Corners_t = std::vector<std::pair<float, float>>;
};

TEST_F(FontTest, TheLoaderBringsInItsTextureAndTechniqueOnDemand) {
  CSmartID tmp_SmartID("FNT_A", 0);
  StartWithFont();
  // The log first reports the texture as missing and then loads it, which shows that the font
  // loader fetched it itself.
  const std::vector<std::string> tmp_vLog = LogFrom("  -=: Loading font description from memory...");
  ASSERT_FALSE(tmp_vLog.empty());
  EXPECT_TRUE(m2dtest::ContainsLine(tmp_vLog, " !: Cannot find iID of texture with strID = TEX_FONT"));
  EXPECT_TRUE(m2dtest::ContainsLine(tmp_vLog, "   =: Loading texture from memory. ID = TEX_FONT"));
  EXPECT_TRUE(m2dtest::ContainsLine(tmp_vLog, "   +: 1 techniques loaded."));
  // end()[-2] is the next-to-last line; the last one is empty.
  EXPECT_EQ(tmp_vLog.end()[-2], "   +: Done.");
  EXPECT_EQ(tmp_vLog.back(), "");

  const int tmp_iID = engine->GFX_FontGetIID("FNT_A");
  ASSERT_EQ(tmp_iID, 0);
  EXPECT_EQ(tmp_SmartID.iID, 0);
  EXPECT_EQ(engine->currentFont, 0) << "the first font becomes current";
  EXPECT_EQ(engine->fontsManager->GetTag(0), 3);
  const M2DFont* f = engine->fontsManager->GetItem(0);
  EXPECT_EQ(f->texture, engine->GFX_TexGetIID("TEX_FONT"));
  EXPECT_EQ(f->technique, engine->GFX_TechGetIID("TEQ_FONT"));
  EXPECT_FLOAT_EQ(f->cellSize, 20.0f);
  EXPECT_FLOAT_EQ(f->widths[65], 11.5f);
  EXPECT_FLOAT_EQ(f->colors[2][0], 1.0f);
  EXPECT_FLOAT_EQ(f->colors[2][1], 0.0f);
  // The palette has three entries, so entry 5 comes only from defaults: red 0 and alpha 1.
  EXPECT_FLOAT_EQ(f->colors[5][0], 0.0f) << "a missing channel is 0";
  EXPECT_FLOAT_EQ(f->colors[5][3], 1.0f);

  // The same description again: a warning and the first font's ID.
  const std::string tmp_strDesc = m2dtest::ReadFile("DATA/font.xml.txt");
  // A second load of the same ID adds nothing. It returns the existing ID 0 and logs a warning,
  // and the count stays at 1.
  EXPECT_EQ(engine->GFX_FontLoadFromMemory(tmp_strDesc.data(), int(tmp_strDesc.size())), 0);
  EXPECT_EQ(m2dtest::ReadLines("gamelog.txt").back(), " !: Warning: Dublicated font!");
  EXPECT_EQ(engine->fontsManager->GetCount(), 1);
  // An unknown string ID gives -1 and is logged, not thrown.
  EXPECT_EQ(engine->GFX_FontGetIID("FNT_NONE"), -1);
  EXPECT_EQ(m2dtest::ReadLines("gamelog.txt").back(), " !: Cannot find iID of font with strID = FNT_NONE");
}

// Each broken description throws a CEHSException with code 0 and a message that names the fault.
// None of them leaves a font behind.
TEST_F(FontTest, DescriptionErrorsNameWhatIsWrong) {
  StartGraphics();
  struct SCase {
    std::string desc;
    int type;
    std::string message;
  };
  const auto Desc = [](const std::string& id, const std::string& tex, const std::string& teq,
                       const std::string& pack, const std::string& extra = "", int skip = -1) {
    return FontDesc(id, tex, teq, pack, 20.0f, 12.0f, {}, {}, extra, skip);
  };
  std::string tmp_strNoCell = Desc("FNT_X", "TEX_FONT", "TEQ_FONT", "TECH_PACK");
  // Thirteen is the length of `cellsize="20"`, so the attribute is kept but its value becomes
  // empty.
  tmp_strNoCell.replace(tmp_strNoCell.find("cellsize=\"20\""), 13, "cellsize=\"\"");
  const SCase tmp_aCases[] = {
      {"plain text", EHS_TYPE_GENERAL, "Parsing error during loading the font data!"},
      {"<font id=\"FNT_X\"/>", EHS_TYPE_GAME, "XML file doesn't contain font description!"},
      {Desc("", "TEX_FONT", "TEQ_FONT", "TECH_PACK"), EHS_TYPE_GENERAL, "Invalid font ID"},
      {Desc("FNT_X", "", "TEQ_FONT", "TECH_PACK"), EHS_TYPE_GENERAL, "Invalid font texture ID!"},
      {Desc("FNT_X", "TEX_NONE", "TEQ_FONT", "TECH_PACK"), EHS_TYPE_GENERAL, "Cannot load font texture!"},
      {Desc("FNT_X", "TEX_FONT", "", "TECH_PACK"), EHS_TYPE_GENERAL, "Invalid font technique ID!"},
      {Desc("FNT_X", "TEX_FONT", "TEQ_FONT", ""), EHS_TYPE_GENERAL, "Invalid font technique pack ID!"},
      {Desc("FNT_X", "TEX_FONT", "TEQ_OTHER", "TECH_PACK"), EHS_TYPE_GENERAL, "Cannot load font technique!"},
      {tmp_strNoCell, EHS_TYPE_GENERAL, "Invalid font cell size!"},
      {Desc("FNT_X", "TEX_FONT", "TEQ_FONT", "TECH_PACK", "", 200), EHS_TYPE_GENERAL,
       "Invalid character length!"},
  };
  for (const SCase& c : tmp_aCases) {
    SCOPED_TRACE(c.message);
    // Every case throws, even the general parsing failure, and Thrown hands back what was thrown.
    const CEHSException e = Thrown([&] { engine->GFX_FontLoadFromMemory(c.desc.data(), int(c.desc.size())); });
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.description, c.message);
  }
  EXPECT_EQ(engine->fontsManager->GetCount(), 0) << "no font was added";
}

TEST_F(FontTest, BasicDrawingLaysOutLinesSpacesAndTabs) {
  StartWithFont();
  // Traces for the basic drawing. For "AB\nC": A at 10, then 10 + 11.5 = 21.5 for B. The line feed
  // returns to x 10 and moves down 22, which is 1.1 times the cell of 20. For "A B\tC\x01D": the
  // space adds floor(7.6) = 7, so B is at 28.5. B adds 12, giving 40.5, and the tab adds
  // floor(30.2) = 30, putting C at 70.5. C adds 12, so D is at 82.5, and \x01 neither moves the
  // pen nor draws.
  EXPECT_EQ(Corners(Drawn([&] { engine->GFX_FontDrawText("AB\nC", 10, 10, 0, -1, 1.0f); })),
            (Corners_t{{10, 10}, {21.5f, 10}, {10, 32}}));
  // Advances are not rounded; spaces and tabs are; other control codes do nothing.
  EXPECT_EQ(Corners(Drawn([&] { engine->GFX_FontDrawText("A B\tC\x01" "D", 10, 10, 0, -1, 1.0f); })),
            (Corners_t{{10, 10}, {28.5f, 10}, {70.5f, 10}, {82.5f, 10}}));
  // A positive maxChars stops after that many characters. Zero, as above, or a negative value
  // draws the whole string.
  EXPECT_EQ(Drawn([&] { engine->GFX_FontDrawText("ABCDE", 0, 0, 3, -1, 1.0f); }).size(), 3u);
  EXPECT_EQ(Drawn([&] { engine->GFX_FontDrawText("ABCDE", 0, 0, -2, -1, 1.0f); }).size(), 5u);

  // The cell of 'A' (65): column 1, row 4 of the 16 x 16 grid, 20 pixels wide.
  const SQuad q = Drawn([&] { engine->GFX_FontDrawText("A", 0, 0, 0, -1, 1.0f); })[0];
  // For 'A' (65), column 65 % 16 = 1 and row 65 / 16 = 4 give u 1/16 and v 4/16. The opposite
  // corner is at 2/16 and 5/16.
  EXPECT_FLOAT_EQ(q.v[0].tu0, 0.0625f);
  EXPECT_FLOAT_EQ(q.v[0].tv0, 0.25f);
  EXPECT_FLOAT_EQ(q.v[2].tu0, 0.125f);
  EXPECT_FLOAT_EQ(q.v[2].tv0, 0.3125f);
  EXPECT_FLOAT_EQ(q.v[2].x - q.v[0].x, 20.0f);
  // TEX_FONT is the only texture loaded, so it is item 0.
  EXPECT_EQ(Device()->BoundTexture(0), static_cast<void*>(engine->texturesManager->GetItem(0)));
  EXPECT_EQ(engine->currentTechnique, engine->GFX_TechGetIID("TEQ_FONT"));
}

TEST_F(FontTest, ColoursComeFromThePaletteAndFromColourCodes) {
  StartWithFont();
  engine->GFX_VQuadSetColor(0.0f, 0.0f, 1.0f, 1.0f);
  // The quad colour set just above is blue with alpha 1, and a colour index of -1 leaves it as it
  // is.
  std::vector<SQuad> q = Drawn([&] { engine->GFX_FontDrawText("X", 0, 0, 0, -1, 1.0f); });
  EXPECT_EQ(q[0].v[0].diffuse, 0xFF0000FFu) << "-1 keeps the quad's colour";
  // Palette entry 2 is red, and alpha 0.5 gives 0x7F (127).
  q = Drawn([&] { engine->GFX_FontDrawText("X", 0, 0, 0, 2, 0.5f); });
  EXPECT_EQ(q[0].v[0].diffuse, 0x7FFF0000u);

  // Extended drawing: "%2" picks palette entry 2 and is not drawn.
  q = Drawn([&] { engine->GFX_FontDrawTextEx("%2Hi", 0, 0, 0, 0, 1.0f, true, 1.0f, 0, 0); });
  // With colour index 0, "%2" switches to red and takes no space, so H sits at 0 and i at 12.
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].v[0].diffuse, 0xFFFF0000u);
  EXPECT_EQ(Corners(q), (Corners_t{{0, 0}, {12, 0}}));
  // Index 2 makes W red from the start, and "%0" then turns i white.
  q = Drawn([&] { engine->GFX_FontDrawTextEx("W%0i", 0, 0, 0, 2, 1.0f, true, 1.0f, 0, 0); });
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].v[0].diffuse, 0xFFFF0000u);
  EXPECT_EQ(q[1].v[0].diffuse, 0xFFFFFFFFu);
  // Without a colour index (-1) the codes are drawn like any other character.
  engine->GFX_VQuadSetColor(0.0f, 0.0f, 1.0f, 1.0f);
  // All four characters, '%', '2', 'H' and 'i', are drawn, each in the quad's blue.
  q = Drawn([&] { engine->GFX_FontDrawTextEx("%2Hi", 0, 0, 0, -1, 1.0f, true, 1.0f, 0, 0); });
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[3].v[0].diffuse, 0xFF0000FFu);
  // Any other index outside the palette sets no colour of its own, but the
  // codes still work: W keeps the quad's colour, "%2" is not drawn and i
  // takes palette entry 2 with the given alpha.
  for (int tmp_iIndex : {-2, -7, 10, 1000}) {
    // The colour is reset before each pass so that the check on W depends only on the index.
    engine->GFX_VQuadSetColor(0.0f, 0.0f, 1.0f, 1.0f);
    q = Drawn([&] { engine->GFX_FontDrawTextEx("W%2i", 0, 0, 0, tmp_iIndex, 0.5f, true, 1.0f, 0, 0); });
    ASSERT_EQ(q.size(), 2u) << tmp_iIndex;
    EXPECT_EQ(q[0].v[0].diffuse, 0xFF0000FFu) << tmp_iIndex;
    EXPECT_EQ(q[1].v[0].diffuse, 0x7FFF0000u) << tmp_iIndex;
    EXPECT_EQ(Corners(q), (Corners_t{{0, 0}, {12, 0}})) << tmp_iIndex;
    engine->GFX_VQuadSetColor(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(Drawn([&] { engine->GFX_FontDrawText("X", 0, 0, 0, tmp_iIndex, 1.0f); })[0].v[0].diffuse,
              0xFF0000FFu);
  }
  // maxChars counts the code's two characters and never lets drawing run on.
  EXPECT_EQ(Drawn([&] { engine->GFX_FontDrawTextEx("A%1BC", 0, 0, 2, 0, 1.0f, true, 1.0f, 0, 0); }).size(), 1u);
}

TEST_F(FontTest, ExtendedDrawingScalesAndSpaces) {
  StartWithFont();
  // cell 10; advances floor(0.5 w + 1); line feed floor(10 x 1.1 + 3).
  const std::vector<SQuad> q =
      Drawn([&] { engine->GFX_FontDrawTextEx("AB C\nD", 100, 50, 0, 0, 1.0f, false, 0.5f, 1.0f, 3.0f); });
  // Trace at scale 0.5 and spacing 1. A advances floor(5.75 + 1) = 6 to 106, B advances floor(6 +
  // 1) = 7 to 113, and the space advances floor(3.8 + 1) = 4, so C starts at 117. The line feed of
  // 14 puts D at 64.
  EXPECT_EQ(Corners(q), (Corners_t{{100, 50}, {106, 50}, {117, 50}, {100, 64}}));
  EXPECT_FLOAT_EQ(q[0].v[2].x - q[0].v[0].x, 10.0f);

  // Without applyTechnique the font's technique is left alone.
  const std::string tmp_strPack = TechPack({"<t id=\"TEQ_OTHER\"/>"});
  engine->GFX_TechLoadPack(tmp_strPack.data(), int(tmp_strPack.size()));
  engine->GFX_TechApply("TEQ_OTHER");
  Drawn([&] { engine->GFX_FontDrawTextEx("A", 0, 0, 0, -1, 1.0f, false, 1.0f, 0, 0); });
  EXPECT_EQ(engine->currentTechnique, engine->GFX_TechGetIID("TEQ_OTHER"));
  // With applyTechnique set, the font's own TEQ_FONT becomes current again.
  Drawn([&] { engine->GFX_FontDrawTextEx("A", 0, 0, 0, -1, 1.0f, true, 1.0f, 0, 0); });
  EXPECT_EQ(engine->currentTechnique, engine->GFX_TechGetIID("TEQ_FONT"));
}

TEST_F(FontTest, StringWidthMeasuresTheFirstLineAsDrawn) {
  StartWithFont();
  struct SCase {
    const char* text;
    float scale, spacing, want;
  };
  // Each advance is floored, as in the drawing. "A A" gives 11 + 7 + 11. "A\tA" at scale 0.5 with
  // spacing 1 gives 6 + floor(15.1 + 1) = 16 + 6. Control codes add nothing, not even the spacing.
  // Only the first line counts, and a colour code has no width.
  const SCase tmp_aCases[] = {
      {"ab\ncd", 1.0f, 0.0f, 24.0f},    {"ab", 1.0f, 0.0f, 24.0f},
      {"%2ab", 1.0f, 0.0f, 24.0f},      {"A A", 1.0f, 0.0f, 11.0f + 7.0f + 11.0f},
      {"A\tA", 0.5f, 1.0f, 6.0f + 16.0f + 6.0f}, {"\x01\x02", 1.0f, 5.0f, 0.0f},
      {"", 1.0f, 0.0f, 0.0f},
  };
  for (const SCase& c : tmp_aCases)
    EXPECT_FLOAT_EQ(engine->GFX_FontGetStringWidth(c.text, 0, c.scale, c.spacing), c.want) << c.text;

  // The extended drawing's last pen position agrees.
  const std::vector<SQuad> q =
      Drawn([&] { engine->GFX_FontDrawTextEx("%2ab" "c", 0, 0, 0, 0, 1.0f, true, 1.0f, 0, 0); });
  // The pen stops at 24 after "%2ab", which is where c is drawn.
  EXPECT_FLOAT_EQ(Corners(q).back().first, engine->GFX_FontGetStringWidth("%2ab", 0, 1.0f, 0.0f));

  // Only ID 0 exists, so -1, 1 and 99 all throw.
  for (int tmp_iID : {-1, 1, 99}) {
    const CEHSException e = Thrown([&] { engine->GFX_FontGetStringWidth("a", tmp_iID, 1.0f, 0.0f); });
    EXPECT_EQ(e.type, EHS_TYPE_GAME);
    EXPECT_EQ(e.description, "Cannot calculate string width: invalid font id. ID = " + std::to_string(tmp_iID));
  }
}

// FNT_A is loaded first and gets ID 0; FNT_B gets ID 1.
TEST_F(FontTest, TheCurrentFontIsCheckedWhenTextIsDrawn) {
  CSmartID tmp_SmartID("FNT_A", 0);
  StartGraphics();
  engine->LoadResource("FNT_A");
  engine->LoadResource("FNT_B");
  CaptureDraws();
  engine->currentFont = -1;  // as after a device reset: drawing uses font 0
  // The right edge at 20 is FNT_A's cell; FNT_B's cell would be 10.
  EXPECT_FLOAT_EQ(Drawn([&] { engine->GFX_FontDrawText("A", 0, 0, 0, -1, 1.0f); })[0].v[2].x + 0.5f, 20.0f);
  EXPECT_EQ(engine->currentFont, 0);
  engine->GFX_FontSet("FNT_B");
  EXPECT_EQ(engine->currentFont, 1);
  // The smart ID resolves to FNT_A's 0.
  engine->GFX_FontSet(tmp_SmartID);
  EXPECT_EQ(engine->currentFont, 0);

  CEHSException e = Thrown([&] { engine->GFX_FontSet(-1); });
  EXPECT_EQ(e.type, EHS_TYPE_GAME);
  EXPECT_EQ(e.description, "Cannot set current font: invalid ID. ID = -1");
  e = Thrown([&] { engine->GFX_FontSet("FNT_NONE"); });
  EXPECT_EQ(e.description, "Cannot set current font: invalid ID. strID = FNT_NONE");
  // Here only -1 is rejected when the font is set. 7 and -5 are accepted and fail only when text
  // is drawn.
  engine->GFX_FontSet(7);  // stored as it is
  // The scene is opened so that the throw comes from the font check. It is closed at the end.
  engine->GFX_SceneBegin();
  e = Thrown([&] { engine->GFX_FontDrawText("A", 0, 0, 0, -1, 1.0f); });
  EXPECT_EQ(e.type, EHS_TYPE_GAME);
  EXPECT_EQ(e.description, "Cannot draw text: invalid current font id. ID = 7");
  engine->GFX_FontSet(-5);
  EXPECT_EQ(Thrown([&] { engine->GFX_FontDrawTextEx("A", 0, 0, 0, -1, 1.0f, true, 1, 0, 0); }).description,
            "Cannot draw text: invalid current font id. ID = -5");
  engine->GFX_SceneEnd();
}

}  // namespace
