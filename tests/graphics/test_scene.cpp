// The scene on the recording device: the clear colour, the viewport's
// clipping rule, the gamma ramp's curve, the BMP screenshot of the front
// buffer (layout, row padding, numbering, errors, windowed mode) and the
// operations that need a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "graphics_fixture.h"

namespace {

using namespace gfxtest;
using namespace gfx;
using gfx::null::ECall;

// Reads the four bytes at offset at as a little-endian unsigned value, lowest byte first. Each
// char goes through uint8_t first so that bytes above 0x7F are not sign-extended into the upper
// bits. There is no bounds check, so at + 3 must lie inside s.
std::uint32_t U32(const std::string& s, size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(s[at + 2])) << 16 | std::uint32_t(std::uint8_t(s[at + 3])) << 24;
}
// Reads two bytes the same way as U32 and widens them to 32 bits, so it can be compared with the
// same unsigned literals.
std::uint32_t U16(const std::string& s, size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8;
}

class SceneTest : public GfxTest {};

TEST_F(SceneTest, ClearFillsTheWholeTargetWithTheOpaqueColour) {
  StartGraphics();
  engine->GFX_SceneBegin();
  // A small viewport does not limit the clear.
  engine->GFX_SceneSetViewport(100, 100, 10, 10);
  // The expected colour 0xFF3F7FBF has red 0x3F (63), green 0x7F (127) and blue 0xBF (191). This
  // matches each component times 255 truncated, so 0.5 * 255 = 127.5 gives 127, and alpha is
  // always 0xFF.
  engine->GFX_SceneClearScreen(0.25f, 0.5f, 0.75f);
  engine->GFX_SceneEnd();
  const std::vector<null::SCallEvent> tmp_vClears = Device()->EventsOf(ECall::Clear);
  ASSERT_EQ(tmp_vClears.size(), 1u);
  EXPECT_EQ(tmp_vClears[0].a, 0u);
  // Only the target flag is set, so the depth and stencil buffers are not part of this clear.
  EXPECT_EQ(tmp_vClears[0].b, D3DCLEAR_TARGET);
  EXPECT_EQ(tmp_vClears[0].c, 0xFF3F7FBFu);
  const std::vector<std::uint32_t>& tmp_rBack = Device()->ColorBuffer();
  ASSERT_EQ(tmp_rBack.size(), 800u * 600u);
  // Every one of the 800 * 600 pixels holds the colour, including those outside the 10 x 10
  // viewport at (100, 100).
  EXPECT_EQ(std::count(tmp_rBack.begin(), tmp_rBack.end(), 0xFF3F7FBFu), 800 * 600);
}

TEST_F(SceneTest, TheViewportIsClippedToTheScreen) {
  StartGraphics();
  CaptureDraws();
  struct SCase {
    std::int32_t x, y, w, h;
    DWORD wantX, wantY, wantW, wantH;
  };
  // Each row gives x, y, w, h and the expected viewport. Worked traces: (-10, -10, 100, 100) moves
  // the origin to 0 and shrinks the size by the 10 that was cut off, giving 90. (790, 0, 100, 50)
  // keeps 800 - 790 = 10 of the width. An origin past the screen (900) stays as it is with width
  // 0, and a negative height becomes 0. The INT_MIN and INT_MAX rows show that the edge sums x + w
  // and y + h, which would overflow int32, still come out clipped: nothing, the full screen, or a
  // zero size at an unchanged origin.
  const SCase tmp_aCases[] = {
      {-10, -10, 100, 100, 0, 0, 90, 90},
      {790, 0, 100, 50, 790, 0, 10, 50},
      {900, 0, 50, 50, 900, 0, 0, 50},
      {0, 0, 800, 600, 0, 0, 800, 600},
      {10, 590, 20, -5, 10, 590, 20, 0},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 0, 0},
      {0, 0, INT_MAX, INT_MAX, 0, 0, 800, 600},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, DWORD(INT_MAX), DWORD(INT_MAX), 0, 0},
  };
  for (const SCase& c : tmp_aCases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << ", " << c.w << ", " << c.h);
    // Recording is cleared on each pass, so exactly one SetViewport event belongs to this case.
    Device()->ClearRecording();
    engine->GFX_SceneSetViewport(c.x, c.y, c.w, c.h);
    const std::vector<null::SCallEvent> v = Device()->EventsOf(ECall::SetViewport);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(std::make_tuple(v[0].a, v[0].b, v[0].c, v[0].d), std::make_tuple(c.wantX, c.wantY, c.wantW, c.wantH));
    // The depth range is always 0 to 1, whatever rectangle is given.
    EXPECT_EQ(v[0].f0, 0.0f);
    EXPECT_EQ(v[0].f1, 1.0f);
  }
  // The quads queued so far are drawn before the viewport changes.
  engine->GFX_SceneBegin();
  engine->GFX_SceneRender();
  engine->GFX_SceneSetViewport(0, 0, 10, 10);
  // Only one draw is recorded before GFX_SceneEnd, so the viewport setter flushed the batch
  // itself.
  EXPECT_EQ(Draws().size(), 1u);
  engine->GFX_SceneEnd();
}

TEST_F(SceneTest, TheGammaRampIsABezierFromLowToHigh) {
  // Advertising calibrated gamma in the caps is what makes the device expect D3DSGR_CALIBRATE on
  // the last SetGammaRamp below.
  Adapter().caps.Caps2 |= D3DCAPS2_CANCALIBRATEGAMMA;
  StartGraphics();
  struct SCase {
    float level, bend;
    std::function<int(int)> want;  // entry i, within 1
  };
  // Expected curves with 65535 as full scale. Level 1 with no bend is the identity i * 257, so
  // entry 255 is 65535. Levels of 2 and above clamp to 65535, and levels of 0 and below give 0.
  // Level 1.5 raises the start to 0.5, so entry 0 is about 32767. Level 0.5 lowers the end, so
  // entry 255 is about 32767. With bend 1, entry 128 has t = 0.502 and t(2 - t) = 0.752, which is
  // about 49280. A NaN level behaves like the neutral level 1.
  const SCase tmp_aCases[] = {
      {1.0f, 0.0f, [](int i) { return i * 257; }},
      {2.0f, 0.0f, [](int) { return 65535; }},
      {5.0f, 0.7f, [](int) { return 65535; }},
      {0.0f, 0.0f, [](int) { return 0; }},
      {-3.0f, 0.3f, [](int) { return 0; }},
      {1.5f, 0.0f, [](int i) { return int((0.5 + 0.5 * i / 255.0) * 65535); }},
      {0.5f, 0.0f, [](int i) { return int(0.5 * i / 255.0 * 65535); }},
      // bend 1: control = high, so value = t (2 - t) for the neutral level.
      {1.0f, 1.0f, [](int i) { const double t = i / 255.0; return int(t * (2 - t) * 65535); }},
      {std::nanf(""), 0.0f, [](int i) { return i * 257; }},
  };
  for (const SCase& c : tmp_aCases) {
    SCOPED_TRACE(::testing::Message() << c.level << " " << c.bend);
    engine->GFX_SceneSetGamma(c.level, c.bend);
    const D3DGAMMARAMP& r = Device()->GammaRamp();
    for (int i = 0; i < 256; ++i) {
      // A difference of 1 is allowed for rounding. The three channels must be identical, so the
      // ramp is grey only.
      EXPECT_NEAR(r.red[i], c.want(i), 1) << i;
      EXPECT_EQ(r.green[i], r.red[i]);
      EXPECT_EQ(r.blue[i], r.red[i]);
    }
  }
  EXPECT_EQ(Device()->EventsOf(ECall::SetGammaRamp).back().a, D3DSGR_CALIBRATE);
  // A NaN bend gives no entry outside the ramp's range.
  engine->GFX_SceneSetGamma(1.0f, std::nanf(""));
  EXPECT_EQ(Device()->GammaRamp().red[200], 0);
}

TEST_F(SceneTest, AScreenshotIsABottomUpBGRFileOfTheFrontBuffer) {
  StartGraphics();
  engine->GFX_SceneBegin();
  engine->GFX_SceneClearScreen(0.25f, 0.5f, 0.75f);
  // The top 100 rows red, the left 2 columns green.
  const D3DRECT tmp_aRects[] = {{0, 0, 800, 100}, {0, 0, 2, 600}};
  // These clears go straight to the device, not through the engine. The green clear comes second,
  // so it overwrites the red one in columns 0 and 1 of the top rows.
  engine->pD3DDevice->Clear(1, &tmp_aRects[0], D3DCLEAR_TARGET, 0xFFFF0000u, 0.0f, 0);
  engine->pD3DDevice->Clear(1, &tmp_aRects[1], D3DCLEAR_TARGET, 0xFF00FF00u, 0.0f, 0);
  engine->GFX_SceneEnd();
  // The screenshot reads the front buffer, so the frame is presented first.
  engine->GFX_ScenePresent();
  engine->GFX_SceneMakeScreenshot();

  const std::string f = m2dtest::ReadFile("screenshot1.bmp");
  // 1440054 = 54 header bytes + 800 * 600 * 3. A row is 2400 bytes, which is already a multiple of
  // 4, so there is no padding.
  ASSERT_EQ(f.size(), 1440054u);
  // 19778 is 0x4D42, the BMP signature "BM" read little-endian.
  EXPECT_EQ(U16(f, 0), 19778u);
  EXPECT_EQ(U32(f, 2), 1440054u);
  EXPECT_EQ(U32(f, 6), 0u);
  // 54 = 14 bytes of file header + 40 bytes of info header. The pixels start right after both
  // headers, with no palette.
  EXPECT_EQ(U32(f, 10), 54u);
  EXPECT_EQ(U32(f, 14), 40u);
  EXPECT_EQ(U32(f, 18), 800u);
  EXPECT_EQ(U32(f, 22), 600u);
  // One plane, 24 bits per pixel, compression 0 (uncompressed RGB), and the image size 800 * 600 *
  // 3 = 1440000.
  EXPECT_EQ(U16(f, 26), 1u);
  EXPECT_EQ(U16(f, 28), 24u);
  EXPECT_EQ(U32(f, 30), 0u);
  EXPECT_EQ(U32(f, 34), 1440000u);
  // The remaining info-header fields (resolution and colour counts) are all zero.
  for (size_t at = 38; at < 54; at += 4) EXPECT_EQ(U32(f, at), 0u);
  // Rows are counted from the bottom of the file, so tmp_iRowFromBottom 0 is the screen's last
  // row. The result is the three bytes in file order: blue, green, red.
  auto tmp_Pixel = [&](int x, int tmp_iRowFromBottom) {
    const size_t at = 54 + size_t(tmp_iRowFromBottom) * 2400 + size_t(x) * 3;
    return std::make_tuple(int(std::uint8_t(f[at])), int(std::uint8_t(f[at + 1])), int(std::uint8_t(f[at + 2])));
  };
  EXPECT_EQ(tmp_Pixel(400, 0), std::make_tuple(191, 127, 63)) << "the bottom row first, blue green red";
  EXPECT_EQ(tmp_Pixel(400, 599), std::make_tuple(0, 0, 255)) << "the top row last";
  // Rows 500 and 499 from the bottom are screen rows 99 and 100, the two sides of the red band's
  // lower edge.
  EXPECT_EQ(tmp_Pixel(400, 500), std::make_tuple(0, 0, 255));
  EXPECT_EQ(tmp_Pixel(400, 499), std::make_tuple(191, 127, 63));
  // Column 1 lies inside the green strip and column 2 is just outside it.
  EXPECT_EQ(tmp_Pixel(1, 300), std::make_tuple(0, 255, 0));
  EXPECT_EQ(tmp_Pixel(2, 300), std::make_tuple(191, 127, 63));
  EXPECT_TRUE(m2dtest::ContainsLines(m2dtest::ReadLines("gamelog.txt"), {"", "   +: Screenshot saved.", ""}));

  // The second screenshot takes the next number.
  engine->GFX_SceneMakeScreenshot();
  EXPECT_EQ(m2dtest::ReadFile("screenshot2.bmp").size(), 1440054u);
}

TEST_F(SceneTest, ScreenshotRowsArePaddedToFourBytes) {
  Adapter().desktop = {1366, 768, 60, D3DFMT_X8R8G8B8};
  StartGraphics(3, 0);
  engine->GFX_SceneBegin();
  engine->GFX_SceneClearScreen(1, 1, 1);
  engine->GFX_SceneEnd();
  engine->GFX_ScenePresent();
  engine->GFX_SceneMakeScreenshot();
  const std::string f = m2dtest::ReadFile("screenshot1.bmp");
  // 1366 * 3 = 4098 bytes of pixels per row, rounded up to 4100, so each of the 768 rows has 2
  // bytes of padding.
  ASSERT_EQ(f.size(), 54u + 4100u * 768u);
  EXPECT_EQ(U32(f, 18), 1366u);
  EXPECT_EQ(U32(f, 34), 4100u * 768u);
  EXPECT_EQ(f.substr(54 + 4098, 2), std::string(2, '\0')) << "the padding is zero";
  // Byte 4097 is the red of pixel 1365 in the first row, and byte 4100 starts the second row. Both
  // are white, so the padding sits only between them.
  EXPECT_EQ(std::uint8_t(f[54 + 4097]), 255);
  EXPECT_EQ(std::uint8_t(f[54 + 4100]), 255);
}

TEST_F(SceneTest, FailedScreenshotsKeepTheirNumberAndWindowedModeMakesNone) {
  StartGraphics();
  engine->GFX_ScenePresent();
  struct SCase {
    detail::EFailPoint point;
    const char* message;
  };
  const SCase tmp_aCases[] = {{detail::EFailPoint::CreateImageSurface, "Cannot create surface!"},
                              {detail::EFailPoint::GetFrontBuffer, "Cannot get front buffer!"},
                              {detail::EFailPoint::LockSurface, "Cannot lock surface!"}};
  for (const SCase& c : tmp_aCases) {
    // The failure is armed on one point at a time and disarmed at the end of the pass, so each
    // case reaches exactly its own error.
    Device()->InjectFailure(c.point, E_OUTOFMEMORY);
    const CEHSException e = Thrown([&] { engine->GFX_SceneMakeScreenshot(); });
    EXPECT_EQ(e.type, EHS_TYPE_GENERAL);
    EXPECT_EQ(e.code, E_OUTOFMEMORY);
    EXPECT_EQ(e.description, c.message);
    Device()->InjectFailure(c.point, D3D_OK);
  }
  // The attempt that succeeds is numbered 4, so each of the three failed attempts still used up a
  // number.
  engine->GFX_SceneMakeScreenshot();
  EXPECT_TRUE(m2dtest::FileExists("screenshot4.bmp"));
  EXPECT_FALSE(m2dtest::FileExists("screenshot1.bmp"));
  // Tearing down the engine lets graphics start again with other arguments. The log line below
  // shows the restarted device runs windowed.
  engine.reset();

  StartGraphics(3, 1);
  engine->GFX_ScenePresent();
  engine->GFX_SceneMakeScreenshot();
  EXPECT_TRUE(m2dtest::ContainsLines(m2dtest::ReadLines("gamelog.txt"),
                                     {"", " !: Cannot make a screenshot in windowed mode!", ""}));
  EXPECT_FALSE(m2dtest::FileExists("screenshot1.bmp"));
  // A refusal in windowed mode does not advance the counter, unlike the device failures above.
  EXPECT_EQ(engine->screenshotCounter, 0);
}

TEST_F(SceneTest, SceneOperationsNeedTheDevice) {
  // Only the engine is started, so no device exists. Each call in the list throws the same general
  // exception, including the texture-stage call.
  StartEngine();
  const std::vector<std::function<void()>> tmp_vCalls = {
      [&] { engine->GFX_SceneBegin(); },
      [&] { engine->GFX_SceneEnd(); },
      [&] { engine->GFX_SceneClearScreen(0, 0, 0); },
      [&] { engine->GFX_ScenePresent(); },
      [&] { engine->GFX_SceneSetViewport(0, 0, 1, 1); },
      [&] { engine->GFX_SceneMakeScreenshot(); },
      [&] { engine->GFX_SceneSetGamma(1, 0); },
      [&] { engine->GFX_TexSetNoTexture(0); },
  };
  for (const auto& tmp_Call : tmp_vCalls) {
    const CEHSException e = Thrown(tmp_Call);
    EXPECT_EQ(e.type, EHS_TYPE_GENERAL);
    EXPECT_EQ(e.description, "D3DDevice object was not created!");
  }
  // Rendering only fills the batch, which is closed: nothing happens.
  engine->GFX_SceneRender();
  engine->GFX_BatchDiscard();
}

}  // namespace
