// Real pixels through the engine on the OpenGL device under SDL's offscreen
// driver: each frame is drawn with the engine's operations, presented, and
// read back from the engine's own screenshot file (or, for the gamma ramp,
// from the presented window image). What the device itself does with
// blending, viewports, quads meeting edge to edge and gamma ramps is checked
// by the device's own tests; here, what the engine adds: its techniques, its
// batch and the order it flushes in, its viewport and gamma parameters, its
// fonts and its screenshot file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "Platform/gfx/gl/gl_device.h"
#include "Platform/os/os_backend.h"
#include "engine_gl.h"
#include "graphics_fixture.h"
#include "pixels.h"

namespace {

using namespace gfxtest;
using m2dtest::Near;
using m2dtest::SPixels;

constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

const char* const kTechniques[] = {
    // Texture x diffuse, no blending, nearest texels.
    "<t id=\"TEQ_TEX\" alphablending=\"OFF\" s0_colorop=\"MODULATE\" s0_colorarg1=\"TEXTURE\" "
    "s0_colorarg2=\"DIFFUSE\" s0_alphaop=\"MODULATE\" s0_alphaarg1=\"TEXTURE\" s0_alphaarg2=\"DIFFUSE\" "
    "s0_address=\"CLAMP\" s1_colorop=\"DISABLE\" s0_minfilter=\"POINT\" s0_magfilter=\"POINT\" "
    "s0_mipfilter=\"NONE\" fog=\"OFF\"/>",
    // The same, blended by the source alpha.
    "<t id=\"TEQ_BLEND\" alphablending=\"ON\" absrc=\"SRCALPHA\" abdest=\"INVSRCALPHA\" s0_colorop=\"MODULATE\" "
    "s0_colorarg1=\"TEXTURE\" s0_colorarg2=\"DIFFUSE\" s0_alphaop=\"MODULATE\" s0_alphaarg1=\"TEXTURE\" "
    "s0_alphaarg2=\"DIFFUSE\" s0_address=\"CLAMP\" s1_colorop=\"DISABLE\" s0_minfilter=\"POINT\" "
    "s0_magfilter=\"POINT\" s0_mipfilter=\"NONE\" fog=\"OFF\"/>",
};

class GLPixelTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    os::SelectBackendForTests(os::Backend::Real);
    m2dtest::KeepGLLoaded();
    engine = std::make_unique<CMorvane>();
    engine->Start("GL pixels", "1");
    engine->RES_Init();
    engine->GFX_PreInit(800, 600);
    GfxCaps c{};
    engine->GFX_GetCaps(&c);
    ASSERT_TRUE(c.Mode2.Valid);
    // Full screen, 32-bit: the screenshot and the gamma ramp need it.
    engine->GFX_Init(2, 0);
    ASSERT_NE(gfx::gl::AsGLDevice(engine->pD3DDevice), nullptr) << "not the OpenGL device";
    std::string tmp_strPack = TechPack({kTechniques[0], kTechniques[1]});
    engine->GFX_TechLoadPack(tmp_strPack.data(), int(tmp_strPack.size()));
    white_ = Texture("TEX_WHITE", 1, 1, {kWhite});
  }

  // A texture in the 32-bit slot from ARGB texels.
  int Texture(const char* fp_pszID, int w, int h, const std::vector<std::uint32_t>& fp_rTexels) {
    const std::string tmp_strImage = EncodeTGA(w, h, fp_rTexels);
    return engine->GFX_TexLoadFromMemory(tmp_strImage.data(), int(tmp_strImage.size()), 4, fp_pszID, 1, 0, 0);
  }

  void Quad(float x, float y, float w, float h, float r, float g, float b, float a) {
    engine->GFX_VQuadSetColor(r, g, b, a);
    engine->GFX_VQuadSetTexCoords(1, 0, 0, 1, 1);
    engine->GFX_VQuadSetPos(x, y, w, h, 0.5f);
    engine->GFX_SceneRender();
  }

  // One frame drawn by fp_Draw over the clear colour, presented.
  void Frame(float r, float g, float b, const std::function<void()>& fp_Draw) {
    engine->GFX_SceneBegin();
    engine->GFX_SceneClearScreen(r, g, b);
    fp_Draw();
    engine->GFX_SceneEnd();
    engine->GFX_ScenePresent();
  }

  // The engine's screenshot of the last presented frame, decoded.
  SPixels Shot() { return m2dtest::Shot(*engine); }

  int white_ = -1;
};

TEST_F(GLPixelTest, ATexturedQuadIsTintedByItsColour) {
  const int tmp_iTex = Texture("TEX_FOUR", 2, 2, {kRed, kGreen, kBlue, kWhite});
  Frame(0, 0, 0, [&] {
    engine->GFX_TechApply("TEQ_TEX");
    engine->GFX_TexSet(tmp_iTex, 0);
    Quad(100, 100, 200, 200, 1.0f, 0.5f, 1.0f, 1.0f);
  });
  const SPixels p = Shot();
  ASSERT_EQ(p.width, 800);
  EXPECT_TRUE(Near(p.At(150, 150), 0xFF0000u, 2));
  EXPECT_TRUE(Near(p.At(250, 150), 0x008000u, 2));
  EXPECT_TRUE(Near(p.At(150, 250), 0x0000FFu, 2));
  EXPECT_TRUE(Near(p.At(250, 250), 0xFF80FFu, 2));
  // Exactly the quad's pixels: its edges at 100 and 300.
  EXPECT_TRUE(Near(p.At(100, 100), 0xFF0000u, 0));
  EXPECT_TRUE(Near(p.At(299, 299), 0xFF80FFu, 2));
  EXPECT_TRUE(Near(p.At(99, 150), 0x000000u, 0));
  EXPECT_TRUE(Near(p.At(300, 250), 0x000000u, 0));
  EXPECT_TRUE(Near(p.At(150, 300), 0x000000u, 0));
}

// The blend state comes from the technique a quad was queued under: a change
// of technique draws what was queued before the state changes.
TEST_F(GLPixelTest, EachQuadIsBlendedAsItsTechniqueSays) {
  Frame(0, 0, 1, [&] {
    engine->GFX_TechApply("TEQ_BLEND");
    engine->GFX_TexSet(white_, 0);
    Quad(0, 0, 400, 600, 1.0f, 0.0f, 0.0f, 0.5f);
    engine->GFX_TechApply("TEQ_TEX");
    Quad(0, 500, 100, 100, 0.0f, 1.0f, 0.0f, 0.25f);  // no blending: alpha ignored
  });
  const SPixels p = Shot();
  ASSERT_EQ(p.width, 800);
  EXPECT_TRUE(Near(p.At(200, 300), 0x7F0080u, 2)) << "the engine's alpha 0.5 over the cleared blue";
  EXPECT_TRUE(Near(p.At(50, 550), 0x00FF00u, 0));
}

// How a viewport clips is the device's; the engine flushes its batch before
// the viewport changes, so each quad is clipped by the viewport it was queued
// under, and cuts a viewport that reaches past the screen at its edge.
TEST_F(GLPixelTest, AViewportClipsWhatIsDrawnAfterIt) {
  Frame(0, 0, 0, [&] {
    engine->GFX_TechApply("TEQ_TEX");
    engine->GFX_TexSet(white_, 0);
    Quad(0, 0, 800, 600, 0, 0, 1, 1);  // queued before any viewport: the whole screen
    engine->GFX_SceneSetViewport(100, 100, 50, 40);
    Quad(0, 0, 800, 600, 1, 1, 1, 1);
    engine->GFX_SceneSetViewport(780, 590, 100, 100);
    Quad(0, 0, 800, 600, 0, 1, 0, 1);
    engine->GFX_SceneSetViewport(0, 0, 800, 600);
  });
  const SPixels p = Shot();
  ASSERT_EQ(p.width, 800);
  for (auto [x, y] : {std::pair{100, 100}, {149, 139}, {125, 120}}) EXPECT_TRUE(Near(p.At(x, y), 0xFFFFFFu, 0)) << x;
  for (auto [x, y] : {std::pair{99, 99}, {150, 140}, {400, 300}, {0, 0}})
    EXPECT_TRUE(Near(p.At(x, y), 0x0000FFu, 0)) << x << "," << y;
  EXPECT_TRUE(Near(p.At(799, 599), 0x00FF00u, 0));
  EXPECT_TRUE(Near(p.At(780, 590), 0x00FF00u, 0));
  EXPECT_TRUE(Near(p.At(779, 599), 0x0000FFu, 0));
}

TEST_F(GLPixelTest, TextIsDrawnWithAFontBuiltByTheTest) {
  // A 256 x 256 font texture: the cell of 'A' opaque white, every other cell
  // transparent; 16-pixel cells, 'A' advances 16, '.' 8.
  std::vector<std::uint32_t> tmp_vTexels(256 * 256, 0x00000000u);
  const int tmp_iCellX = (65 % 16) * 16, tmp_iCellY = (65 / 16) * 16;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) tmp_vTexels[size_t(tmp_iCellY + y) * 256 + size_t(tmp_iCellX + x)] = kWhite;
  m2dtest::WriteFile("DATA/font.tga", EncodeTGA(256, 256, tmp_vTexels));
  m2dtest::WriteFile("DATA/tech.xml.txt", TechPack({kTechniques[1]}));
  m2dtest::WriteFile("DATA/font.xml.txt", FontDesc("FNT_T", "TEX_FONT", "TEQ_BLEND", "TECH_FONT", 16.0f, 16.0f,
                                                   {{'.', 8.0f}}, {{1, 1, 1}, {0, 1, 0}, {1, 0, 0}}));
  WriteRespack({{"TEX_FONT", "TEXTURE", "font.tga", 1, 4},
                {"TECH_FONT", "TECHNIQUE", "tech.xml.txt"},
                {"FNT_T", "FONT", "font.xml.txt"}});
  engine->RES_Deinit();
  engine->RES_Init();
  engine->LoadResource("FNT_T");
  Frame(0, 0, 1, [&] {
    engine->GFX_FontSet("FNT_T");
    engine->GFX_FontDrawText("A.A\nA", 200, 100, 0, 1, 1.0f);
    engine->GFX_FontDrawTextEx("A%2A", 200, 300, 0, 1, 1.0f, true, 2.0f, 4.0f, 0.0f);
  });
  const SPixels p = Shot();
  // Basic: A at 200, '.' (transparent) at 216, A at 224; the next line at 117.
  EXPECT_TRUE(Near(p.At(208, 108), 0x00FF00u, 0));
  EXPECT_TRUE(Near(p.At(220, 108), 0x0000FFu, 0));
  EXPECT_TRUE(Near(p.At(230, 108), 0x00FF00u, 0));
  EXPECT_TRUE(Near(p.At(240, 108), 0x0000FFu, 0));
  EXPECT_TRUE(Near(p.At(208, 125), 0x00FF00u, 0));
  EXPECT_TRUE(Near(p.At(208, 116), 0x0000FFu, 0)) << "the line spacing leaves a gap";
  // Extended at scale 2: 32-pixel cells, advance floor(2 x 16 + 4) = 36, the
  // second A red through its colour code.
  EXPECT_TRUE(Near(p.At(215, 315), 0x00FF00u, 0));
  EXPECT_TRUE(Near(p.At(233, 315), 0x0000FFu, 0));
  EXPECT_TRUE(Near(p.At(250, 315), 0xFF0000u, 0));
  EXPECT_TRUE(Near(p.At(267, 331), 0xFF0000u, 0));
  EXPECT_TRUE(Near(p.At(268, 315), 0x0000FFu, 0));
}

TEST_F(GLPixelTest, TheScreenshotOfAFrameIsBottomUpBGR) {
  Frame(0, 0, 1, [&] {
    engine->GFX_TechApply("TEQ_TEX");
    engine->GFX_TexSet(white_, 0);
    Quad(0, 0, 800, 300, 1, 0, 0, 1);
    Quad(0, 300, 3, 300, 0, 1, 0, 1);
  });
  engine->GFX_SceneMakeScreenshot();
  const std::string f = m2dtest::ReadFile("screenshot1.bmp");
  ASSERT_EQ(f.size(), 1440054u);
  auto tmp_Bytes = [&](size_t at) {
    return std::make_tuple(int(std::uint8_t(f[at])), int(std::uint8_t(f[at + 1])), int(std::uint8_t(f[at + 2])));
  };
  EXPECT_EQ(tmp_Bytes(54), std::make_tuple(0, 255, 0)) << "the bottom-left pixel comes first";
  EXPECT_EQ(tmp_Bytes(54 + 9), std::make_tuple(255, 0, 0)) << "blue after three green pixels";
  EXPECT_EQ(tmp_Bytes(54 + 299 * 2400 + 1200), std::make_tuple(255, 0, 0));
  EXPECT_EQ(tmp_Bytes(54 + 300 * 2400 + 1200), std::make_tuple(0, 0, 255)) << "red in the upper half";
  EXPECT_EQ(tmp_Bytes(1440054 - 3), std::make_tuple(0, 0, 255)) << "the top-right pixel comes last";
}

// The middle pixel of the window image that the next frame presents.
std::uint32_t PresentedMiddle(CMorvane* fp_pEngine, const std::function<void()>& fp_Frame) {
  std::vector<std::uint8_t> tmp_vWindow;
  int w = 0, h = 0;
  gfx::gl::AsGLDevice(fp_pEngine->pD3DDevice)->CaptureNextPresent(&tmp_vWindow, &w, &h);
  fp_Frame();
  const SPixels p = m2dtest::FromRGBA(tmp_vWindow, w, h);
  if (p.width == 0) return 0xDEADBEEFu;
  return p.At(w / 2, h / 2);
}

// The engine's ramps for its gamma levels, through the device to the window:
// how a ramp is applied, and that a window or the front buffer ignores it, is
// the device's.
TEST_F(GLPixelTest, TheGammaRampChangesThePresentedImageInFullScreen) {
  auto tmp_Presented = [&] { return PresentedMiddle(engine.get(), [&] { Frame(0.25f, 0.5f, 0.75f, [] {}); }); };
  const std::uint32_t tmp_uPlain = tmp_Presented();
  EXPECT_TRUE(Near(tmp_uPlain, 0x3F7FBFu, 0));
  engine->GFX_SceneSetGamma(1.0f, 0.0f);
  EXPECT_EQ(tmp_Presented(), tmp_uPlain) << "the identity ramp";
  engine->GFX_SceneSetGamma(2.0f, 0.0f);
  EXPECT_TRUE(Near(tmp_Presented(), 0xFFFFFFu, 0));
  engine->GFX_SceneSetGamma(0.5f, 0.0f);
  EXPECT_TRUE(Near(tmp_Presented(), 0x1F3F5Fu, 1));
}

}  // namespace
