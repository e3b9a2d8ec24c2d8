// The OpenGL device under SDL's offscreen driver (EGL with Mesa), with real
// pixels read back from the front buffer after Present or from the window:
// textured and tinted quads, blending, the viewport's clipping, a grid of
// quads without seams, the stage operations, addressing, filters, fog, the
// gamma ramp, texture formats and textures made from image files (PNG, BMP,
// TGA, and DDS, PPM and PGM files written byte by byte).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

#include "Platform/gfx/d3d8.h"
#include "Platform/gfx/d3dx8.h"
#include "Platform/gfx/gfx_device_base.h"
#include "Platform/gfx/gfx_formats.h"
#include "Platform/gfx/gl/gl_device.h"
#include "Platform/os/os_backend.h"
#include "gfx_test_util.h"
#include "image_files.h"
#include "pixels.h"
#include "test_support.h"

namespace {

using namespace gfx;
using namespace gfxtest;
using m2dtest::Channel;
using m2dtest::Near;

// Opaque white, the vertex colour of quads whose colour comes from the texture.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Fixture running each test on a real GL device. SetUp makes an 800 x 600 window under SDL's
// offscreen driver, a device whose back buffer has the desktop's format, and the shared buffers
// that Draw fills. Frame renders one cleared frame and returns the front buffer, which At indexes.
// MakeTexture and WriteLevel fill textures through their lock.
class GLDeviceTest : public m2dtest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Set before any window exists, so SDL picks its offscreen driver; the 1 overwrites any value
    // already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    os::SelectBackendForTests(os::Backend::Real);
    window_ = MakeWindow(os::WS_OVERLAPPED, 800, 600);
    ASSERT_NE(window_, nullptr) << "no window under the offscreen driver";
    d3d_ = gl::CreateDirect3D();
    // On failure the device's last error text is printed with the assertion.
    ASSERT_NE(d3d_, nullptr) << gl::LastErrorText();
    D3DDISPLAYMODE tmp_Desktop{};
    ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &tmp_Desktop), D3D_OK);
    // windowed_ is read here, after a subclass's constructor has set it; the back buffer takes the
    // desktop's format.
    D3DPRESENT_PARAMETERS p = Params(window_, windowed_, tmp_Desktop.Format);
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_),
              D3D_OK)
        << gl::LastErrorText();
    // Created after the device and released before it in TearDown, so the device's own Release can
    // reach 0.
    buffers_.Create(device_);
    // With lighting off, the vertices' diffuse colours reach the stages as given.
    device_->SetRenderState(D3DRS_LIGHTING, 0);
  }

  void TearDown() override {
    buffers_.Release(device_);
    if (device_ != nullptr) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_ != nullptr) {
      EXPECT_EQ(d3d_->Release(), 0u);
    }
    // The window is destroyed only if SetUp got as far as making it.
    if (window_ != nullptr) os::DestroyWindow(window_);
    TempDirTest::TearDown();
  }

  // One frame: clear, fp_Draw, present; returns the front buffer.
  std::vector<std::uint32_t> Frame(D3DCOLOR fp_Clear, const std::function<void()>& fp_Draw) {
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    // Only the target is cleared; the Z value 0.0f and stencil 0 play no part.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, fp_Clear, 0.0f, 0), D3D_OK);
    fp_Draw();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Read after Present, so what comes back is the presented frame, its top row first, as the
    // tests' coordinates show.
    return ReadFront(device_);
  }

  // Every draw must succeed; buffers_ holds the buffers the quads go through.
  void Draw(const std::vector<SVertex>& fp_rQuads) { EXPECT_EQ(buffers_.Draw(device_, fp_rQuads), D3D_OK); }

  // A texture of fp_Format from ARGB texels (rows top first), one level.
  IDirect3DTexture8* MakeTexture(int fp_iWidth, int fp_iHeight, const std::vector<std::uint32_t>& fp_rTexels,
                                 D3DFORMAT fp_Format = D3DFMT_A8R8G8B8) {
    IDirect3DTexture8* tmp_pTexture = nullptr;
    EXPECT_EQ(device_->CreateTexture(UINT(fp_iWidth), UINT(fp_iHeight), 1, 0, fp_Format, D3DPOOL_MANAGED, &tmp_pTexture),
              D3D_OK);
    // A failed CreateTexture is already recorded by the EXPECT above; the caller gets nullptr.
    if (tmp_pTexture == nullptr) return nullptr;
    WriteLevel(tmp_pTexture, 0, fp_iWidth, fp_iHeight, fp_rTexels, fp_Format);
    return tmp_pTexture;
  }

  static void WriteLevel(IDirect3DTexture8* fp_pTexture, UINT fp_uLevel, int fp_iWidth, int fp_iHeight,
                         const std::vector<std::uint32_t>& fp_rTexels, D3DFORMAT fp_Format) {
    D3DLOCKED_RECT tmp_Locked{};
    // Flags 0: a write lock on the whole level.
    ASSERT_EQ(fp_pTexture->LockRect(fp_uLevel, &tmp_Locked, nullptr, 0), D3D_OK);
    const UINT tmp_uBpp = detail::BytesPerPixel(fp_Format);
    for (int y = 0; y < fp_iHeight; ++y) {
      for (int x = 0; x < fp_iWidth; ++x) {
        // Texel (x, y) is fp_rTexels[y * width + x]. Row y starts Pitch bytes into the lock, and
        // WritePixel packs the ARGB value into fp_Format's layout.
        detail::WritePixel(fp_Format, fp_rTexels[size_t(y * fp_iWidth + x)],
                           static_cast<BYTE*>(tmp_Locked.pBits) + size_t(y) * tmp_Locked.Pitch + x * tmp_uBpp);
      }
    }
    ASSERT_EQ(fp_pTexture->UnlockRect(fp_uLevel), D3D_OK);
  }

  // Sets the colour and alpha operations, each with both arguments, for one stage; the stage's
  // other states are left as they are.
  void Stage(DWORD fp_dwStage, DWORD fp_dwColorOp, DWORD fp_dwColorArg1, DWORD fp_dwColorArg2, DWORD fp_dwAlphaOp,
             DWORD fp_dwAlphaArg1, DWORD fp_dwAlphaArg2) {
    device_->SetTextureStageState(fp_dwStage, D3DTSS_COLOROP, fp_dwColorOp);
    device_->SetTextureStageState(fp_dwStage, D3DTSS_COLORARG1, fp_dwColorArg1);
    device_->SetTextureStageState(fp_dwStage, D3DTSS_COLORARG2, fp_dwColorArg2);
    device_->SetTextureStageState(fp_dwStage, D3DTSS_ALPHAOP, fp_dwAlphaOp);
    device_->SetTextureStageState(fp_dwStage, D3DTSS_ALPHAARG1, fp_dwAlphaArg1);
    device_->SetTextureStageState(fp_dwStage, D3DTSS_ALPHAARG2, fp_dwAlphaArg2);
  }

  static std::uint32_t At(const std::vector<std::uint32_t>& fp_rPixels, int fp_iX, int fp_iY) {
    // 800 is the width of the fixture's window, so this indexes its frames and the frames of the
    // full-screen device, which is 800 x 600 as well.
    return fp_rPixels[size_t(fp_iY) * 800 + size_t(fp_iX)];
  }

  os::HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  SSharedBuffers buffers_;
  // Read in SetUp. GLFullScreenDeviceTest sets it to false in its constructor, which gtest runs
  // before SetUp.
  bool windowed_ = true;
};

class GLFullScreenDeviceTest : public GLDeviceTest {
 protected:
  // Only windowed_ changes: SetUp then creates a full-screen device on the same window.
  GLFullScreenDeviceTest() { windowed_ = false; }
};

TEST_F(GLDeviceTest, TheAdapterDescribesItself) {
  EXPECT_NE(gl::AsGLDevice(device_), nullptr);
  const std::string tmp_Version = gl::AsGLDevice(device_)->ContextVersion();
  // The GL context must be a core profile; the full version string is printed on failure.
  EXPECT_NE(tmp_Version.find("Core Profile"), std::string::npos) << tmp_Version;
  D3DADAPTER_IDENTIFIER8 tmp_Id{};
  ASSERT_EQ(d3d_->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &tmp_Id), D3D_OK);
  EXPECT_GT(std::strlen(tmp_Id.Description), 0u);
  bool tmp_b16 = false, tmp_b32 = false;
  // Looks through all the adapter's modes for 800 x 600 in both R5G6B5 and X8R8G8B8.
  for (UINT i = 0; i < d3d_->GetAdapterModeCount(0); ++i) {
    D3DDISPLAYMODE m{};
    ASSERT_EQ(d3d_->EnumAdapterModes(0, i, &m), D3D_OK);
    tmp_b16 |= m.Width == 800 && m.Height == 600 && m.Format == D3DFMT_R5G6B5;
    tmp_b32 |= m.Width == 800 && m.Height == 600 && m.Format == D3DFMT_X8R8G8B8;
  }
  EXPECT_TRUE(tmp_b16 && tmp_b32);
  for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
    // With an R5G6B5 adapter format each of these five texture formats is available; A8R3G3B2 is
    // not, even over X8R8G8B8.
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, f), D3D_OK) << f;
  }
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R3G3B2),
            D3DERR_NOTAVAILABLE);
  D3DCAPS8 tmp_Caps{};
  ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &tmp_Caps), D3D_OK);
  // At least 1024 wide, and with mip maps, vertex fog and full-screen gamma, which other tests
  // here rely on.
  EXPECT_GE(tmp_Caps.MaxTextureWidth, 1024u);
  EXPECT_NE(tmp_Caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP, 0u);
  EXPECT_NE(tmp_Caps.RasterCaps & D3DPRASTERCAPS_FOGVERTEX, 0u);
  EXPECT_NE(tmp_Caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA, 0u);
}

TEST_F(GLDeviceTest, ATexturedTintedQuadCoversExactlyItsPixels) {
  // 2x2 texels: red, green / blue, white; point filtering, modulated by a
  // tint that halves green.
  IDirect3DTexture8* tmp_pTexture = MakeTexture(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, kWhite});
  device_->SetTexture(0, tmp_pTexture);
  // The colour is the texel times the diffuse; the alpha is the diffuse alpha alone.
  Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
  const std::vector<std::uint32_t> f = Frame(0xFF000000u, [&] {
    std::vector<SVertex> q;
    // A 64 x 64 quad over 2 x 2 texels gives each texel 32 x 32 pixels: 100 to 131 red, 132 to 163
    // green or white. The tint's green of 0x80 halves green texels, giving 0x008000, and white
    // becomes 0xFF80FF.
    AddQuad(&q, 100, 100, 64, 64, 0xFFFF80FFu);
    Draw(q);
  });
  EXPECT_TRUE(Near(At(f, 100, 100), 0xFF0000u, 0));
  EXPECT_TRUE(Near(At(f, 131, 131), 0xFF0000u, 0));
  EXPECT_TRUE(Near(At(f, 132, 100), 0x008000u, 1));
  EXPECT_TRUE(Near(At(f, 100, 132), 0x0000FFu, 0));
  EXPECT_TRUE(Near(At(f, 163, 163), 0xFF80FFu, 1));
  // One pixel past each edge must keep the clear colour, so the quad covers exactly 64 pixels each
  // way.
  for (auto [x, y] : {std::pair{99, 120}, {164, 120}, {120, 99}, {120, 164}}) {
    EXPECT_TRUE(Near(At(f, x, y), 0x000000u, 0)) << x << "," << y << " is outside";
  }
  // Unbound before it is released.
  device_->SetTexture(0, nullptr);
  tmp_pTexture->Release();
}

TEST_F(GLDeviceTest, AlphaBlendsOverTheClearedBackground) {
  // Colour and alpha both come from the vertex colour.
  Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  std::vector<std::uint32_t> f = Frame(0xFF0000FFu, [&] {
    std::vector<SVertex> q;
    AddQuad(&q, 10, 10, 20, 20, 0x80FF0000u);
    AddQuad(&q, 50, 10, 20, 20, 0x00FFFFFFu);  // fully transparent
    Draw(q);
  });
  // 0x80 red over blue with SRCALPHA and INVSRCALPHA: red 255 * 128 / 255 = 0x80, blue 255 * 127 /
  // 255 = 0x7F.
  EXPECT_TRUE(Near(At(f, 20, 20), 0x80007Fu, 1));
  // Between the two quads: untouched background.
  EXPECT_TRUE(Near(At(f, 40, 20), 0x0000FFu, 0));
  EXPECT_TRUE(Near(At(f, 60, 20), 0x0000FFu, 0)) << "a transparent quad leaves the background";
  // Additive: ONE, ONE.
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  f = Frame(0xFF204060u, [&] {
    std::vector<SVertex> q;
    AddQuad(&q, 10, 10, 20, 20, 0xFF102030u);
    Draw(q);
  });
  // ONE, ONE adds: 0x204060 + 0x102030 = 0x306090, with no channel overflowing.
  EXPECT_TRUE(Near(At(f, 20, 20), 0x306090u, 0));
  // Blending off: the colour replaces the target whatever its alpha.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  f = Frame(0xFF0000FFu, [&] {
    std::vector<SVertex> q;
    AddQuad(&q, 10, 10, 20, 20, 0x4000FF00u);
    Draw(q);
  });
  // Alpha 0x40 makes no difference: green replaces blue.
  EXPECT_TRUE(Near(At(f, 20, 20), 0x00FF00u, 0));
}

TEST_F(GLDeviceTest, TheViewportClipsDrawingAndClearingRectangles) {
  Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
  const std::vector<std::uint32_t> f = Frame(0xFF000000u, [&] {
    // Viewport at x 50, y 60, 20 wide and 10 high: pixels 50 to 69 across and 60 to 69 down. The
    // 200 x 200 quad is cut to it.
    D3DVIEWPORT8 tmp_Viewport{50, 60, 20, 10, 0.0f, 1.0f};
    device_->SetViewport(&tmp_Viewport);
    std::vector<SVertex> q;
    AddQuad(&q, 0, 0, 200, 200, 0xFF00FF00u);
    Draw(q);
    tmp_Viewport = D3DVIEWPORT8{300, 300, 5, 5, 0.0f, 1.0f};
    device_->SetViewport(&tmp_Viewport);
    const D3DRECT tmp_Rect{290, 290, 310, 310};
    // The rectangle from 290 to 310 meets the viewport only from 300 to 304, so red covers 300 to
    // 304 while 299 and 305 stay black.
    device_->Clear(1, &tmp_Rect, D3DCLEAR_TARGET, 0xFFFF0000u, 0.0f, 0);
  });
  // The inside corners first, then one pixel outside each side of the first viewport.
  EXPECT_TRUE(Near(At(f, 50, 60), 0x00FF00u, 0));
  EXPECT_TRUE(Near(At(f, 69, 69), 0x00FF00u, 0));
  EXPECT_TRUE(Near(At(f, 49, 65), 0x000000u, 0));
  EXPECT_TRUE(Near(At(f, 70, 65), 0x000000u, 0));
  EXPECT_TRUE(Near(At(f, 60, 59), 0x000000u, 0));
  EXPECT_TRUE(Near(At(f, 60, 70), 0x000000u, 0));
  EXPECT_TRUE(Near(At(f, 304, 304), 0xFF0000u, 0));
  EXPECT_TRUE(Near(At(f, 305, 304), 0x000000u, 0));
  EXPECT_TRUE(Near(At(f, 299, 300), 0x000000u, 0));
  // Without rectangles the whole target is cleared, whatever the viewport.
  const std::vector<std::uint32_t> g = Frame(0xFF000000u, [&] {
    D3DVIEWPORT8 tmp_Viewport{300, 300, 5, 5, 0.0f, 1.0f};
    device_->SetViewport(&tmp_Viewport);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 0.0f, 0);
  });
  ASSERT_EQ(g.size(), 800u * 600u);
  // No pixel may differ from blue in its colour bits, so the 5 x 5 viewport does not limit a clear
  // without rectangles.
  EXPECT_EQ(std::count_if(g.begin(), g.end(), [](std::uint32_t c) { return (c & 0xFFFFFFu) != 0x0000FFu; }), 0);
}

// Quads meeting edge to edge, drawn additively: a pixel covered twice would
// be brighter, one covered by none black. The cells are of uneven sizes, as
// the slices of a framed tile are (a narrow border, a wide middle).
TEST_F(GLDeviceTest, AGridOfQuadsHasNoSeamsOrOverlaps) {
  // Colour comes from the vertex only, so each covering adds 0x404040 and a pixel drawn twice
  // reads 0x808080.
  Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  // Cells of 13, 1 and 24 pixels repeat in both directions; 30 cells span 10 * 38 = 380 pixels.
  const int kCells[3] = {13, 1, 24};
  const int kX = 37, kY = 23, kCount = 30, kSize = kCount / 3 * (kCells[0] + kCells[1] + kCells[2]);
  const std::vector<std::uint32_t> f = Frame(0xFF000000u, [&] {
    std::vector<SVertex> q;
    // y moves on by the height of the row just laid, as x does by each cell's width, so
    // neighbouring quads share an edge exactly.
    for (int j = 0, y = kY; j < kCount; y += kCells[j % 3], ++j) {
      for (int i = 0, x = kX; i < kCount; x += kCells[i % 3], ++i) {
        AddQuad(&q, float(x), float(y), float(kCells[i % 3]), float(kCells[j % 3]), 0xFF404040u);
      }
    }
    // 900 quads: two draw calls, as the engine's batch of 500 makes them.
    std::vector<SVertex> tmp_First(q.begin(), q.begin() + 2000);
    std::vector<SVertex> tmp_Rest(q.begin() + 2000, q.end());
    Draw(tmp_First);
    Draw(tmp_Rest);
  });
  int tmp_iBad = 0;
  // The scan includes a one-pixel border outside the grid, which must stay black.
  for (int y = kY - 1; y <= kY + kSize; ++y) {
    for (int x = kX - 1; x <= kX + kSize; ++x) {
      const bool tmp_bInside = x >= kX && x < kX + kSize && y >= kY && y < kY + kSize;
      // Only the first four bad pixels are reported; tmp_iBad still counts them all.
      if ((At(f, x, y) & 0xFFFFFFu) != (tmp_bInside ? 0x404040u : 0u) && ++tmp_iBad < 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << At(f, x, y);
      }
    }
  }
  EXPECT_EQ(tmp_iBad, 0);
}

TEST_F(GLDeviceTest, TheStagesFollowTheirOperationsAndArguments) {
  // Texture texel (0.25, 0.5, 0.75, alpha 0.5) on both stages; diffuse
  // (1, 0.5, 0, alpha 1); specular (0, 0, 1); texture factor (0.5, 0.5, 0.5).
  IDirect3DTexture8* tmp_pTexture = MakeTexture(1, 1, {0x804080C0u});
  device_->SetTexture(0, tmp_pTexture);
  device_->SetTexture(1, tmp_pTexture);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080u);
  struct SCase {
    const char* name;
    DWORD op0, a01, a02, op1, a11, a12;
    std::uint32_t want;
  };
  const DWORD T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, C = D3DTA_CURRENT, F = D3DTA_TFACTOR, S = D3DTA_SPECULAR;
  // Worked values: modulating (0x40, 0x80, 0xC0) by (0xFF, 0x80, 0) gives 0x404000. Add saturates
  // to 0xFFFFC0, and diffuse less texel clamps to 0xBF0000. The complement is 0xFF less each
  // channel. DOTPRODUCT3 of texel and diffuse is 4 * (-0.125 + 0 - 0.125) = -1, clamped to black,
  // and of the grey factor with itself 0.
  const SCase tmp_Cases[] = {
      {"select diffuse", D3DTOP_SELECTARG1, D, T, D3DTOP_DISABLE, C, C, 0xFF8000u},
      {"select texture", D3DTOP_SELECTARG2, D, T, D3DTOP_DISABLE, C, C, 0x4080C0u},
      {"modulate", D3DTOP_MODULATE, T, D, D3DTOP_DISABLE, C, C, 0x404000u},
      {"add", D3DTOP_ADD, T, D, D3DTOP_DISABLE, C, C, 0xFFFFC0u},
      {"subtract", D3DTOP_SUBTRACT, D, T, D3DTOP_DISABLE, C, C, 0xBF0000u},
      {"factor", D3DTOP_SELECTARG1, F, D, D3DTOP_DISABLE, C, C, 0x808080u},
      {"specular", D3DTOP_SELECTARG1, S, D, D3DTOP_DISABLE, C, C, 0x0000FFu},
      {"complement", D3DTOP_SELECTARG1, T | D3DTA_COMPLEMENT, D, D3DTOP_DISABLE, C, C, 0xBF7F3Fu},
      {"alpha replicate", D3DTOP_SELECTARG1, T | D3DTA_ALPHAREPLICATE, D, D3DTOP_DISABLE, C, C, 0x808080u},
      {"stage 1 modulates current", D3DTOP_SELECTARG1, D, C, D3DTOP_MODULATE, C, T, 0x404000u},
      {"stage 1 adds the factor", D3DTOP_SELECTARG1, T, C, D3DTOP_ADD, C, F, 0xC0FFFFu},
      {"dot product", D3DTOP_DOTPRODUCT3, T, D, D3DTOP_DISABLE, C, C, 0x000000u},
      {"dot product of the factor with itself", D3DTOP_DOTPRODUCT3, F, F, D3DTOP_DISABLE, C, C, 0x000000u},
      {"stage 0 disabled: diffuse, stage 1 ignored", D3DTOP_DISABLE, T, T, D3DTOP_SELECTARG1, T, T, 0xFF8000u},
  };
  for (const SCase& c : tmp_Cases) {
    SCOPED_TRACE(c.name);
    // Stage 0's alpha selects the diffuse in every case; stage 1's alpha is off.
    Stage(0, c.op0, c.a01, c.a02, D3DTOP_SELECTARG1, D, C);
    Stage(1, c.op1, c.a11, c.a12, D3DTOP_DISABLE, C, C);
    const std::vector<std::uint32_t> f = Frame(0xFF000000u, [&] {
      std::vector<SVertex> q;
      // Diffuse 0xFFFF8000, specular 0xFF0000FF, and every texture coordinate 0.5, the middle of
      // the one texel.
      AddQuad(&q, 10, 10, 8, 8, 0xFFFF8000u, 0xFF0000FFu, 0.5f, 0.5f, 0.5f, 0.5f);
      Draw(q);
    });
    // A tolerance of 2 allows for rounding in the stages.
    EXPECT_TRUE(Near(At(f, 14, 14), c.want, 2));
  }
  // Dot product of (1, 0.5, 0.5) with itself: 4 * 0.25 = 1 everywhere.
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF8080u);
  Stage(0, D3DTOP_DOTPRODUCT3, F, F, D3DTOP_SELECTARG1, D, C);
  Stage(1, D3DTOP_DISABLE, C, C, D3DTOP_DISABLE, C, C);
  const std::vector<std::uint32_t> f = Frame(0xFF000000u, [&] {
    std::vector<SVertex> q;
    AddQuad(&q, 10, 10, 8, 8, 0xFFFF8000u);
    Draw(q);
  });
  EXPECT_TRUE(Near(At(f, 14, 14), 0xFEFEFEu, 3));
  // A stage that reads a texture it does not have passes the diffuse colour.
  device_->SetTexture(0, nullptr);
  Stage(0, D3DTOP_SELECTARG1, T, D, D3DTOP_SELECTARG1, D, C);
  const std::vector<std::uint32_t> g = Frame(0xFF000000u, [&] {
    std::vector<SVertex> q;
    AddQuad(&q, 10, 10, 8, 8, 0xFFFF8000u);
    Draw(q);
  });
  EXPECT_TRUE(Near(At(g, 14, 14), 0xFF8000u, 0));
  device_->SetTexture(1, nullptr);
  tmp_pTexture->Release();
}

TEST_F(GLDeviceTest, EachOfManyStageStatesInOneFrameDrawsWithItsOwnFactor) {
  // Forty stage states that differ only in arguments the operation ignores,
  // more than the device keeps programs for at once, each drawing the
  // texture factor of its own quad; then the first state (its program long
  // replaced) and the last (its program still kept) again with new factors.
  // A program built for another state, or a factor not sent to the program
  // that draws, shows as a wrong colour.
  const DWORD F = D3DTA_TFACTOR, D = D3DTA_DIFFUSE, C = D3DTA_CURRENT;
  constexpr int kStates = 40;
  struct SDraw {
    int state;
    std::uint32_t factor;
  };
  std::vector<SDraw> tmp_vDraws;
  for (int i = 0; i < kStates; ++i)
    tmp_vDraws.push_back({i, 0xFF000000u | std::uint32_t(i * 6) << 16 | std::uint32_t(255 - i * 5) << 8 | 0x40u});
  // States 0 and 39 again, with factors none of the first forty use.
  tmp_vDraws.push_back({0, 0xFF123456u});
  tmp_vDraws.push_back({kStates - 1, 0xFF654321u});
  Stage(1, D3DTOP_DISABLE, C, C, D3DTOP_DISABLE, C, C);
  const std::vector<std::uint32_t> f = Frame(0xFF000000u, [&] {
    for (size_t i = 0; i < tmp_vDraws.size(); ++i) {
      const int s = tmp_vDraws[i].state;
      // SELECTARG1 ignores the second argument, which here takes five argument values and four
      // multiples of D3DTA_COMPLEMENT as s rises.
      const DWORD tmp_dwIgnored = DWORD(s % 5) | DWORD((s / 5) % 4) * D3DTA_COMPLEMENT;
      // The ignored second alpha argument is CURRENT below state 20 and TFACTOR from there on,
      // which makes all forty states differ.
      Stage(0, D3DTOP_SELECTARG1, F, tmp_dwIgnored, D3DTOP_SELECTARG1, D, s < 20 ? C : F);
      // The factor is set after the stage state, just before the draw that must use it.
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, tmp_vDraws[i].factor);
      std::vector<SVertex> q;
      // An 8 x 8 quad per draw, in rows of ten, 12 pixels apart; each quad's centre lies 4 pixels
      // in.
      AddQuad(&q, float(10 + (i % 10) * 12), float(10 + (i / 10) * 12), 8, 8, 0xFFFFFFFFu);
      Draw(q);
    }
  });
  for (size_t i = 0; i < tmp_vDraws.size(); ++i) {
    SCOPED_TRACE("draw " + std::to_string(i));
    EXPECT_TRUE(Near(At(f, 14 + int(i % 10) * 12, 14 + int(i / 10) * 12), tmp_vDraws[i].factor & 0xFFFFFFu, 1));
  }
}

TEST_F(GLDeviceTest, AddressingWrapsOrClamps) {
  IDirect3DTexture8* tmp_pTexture = MakeTexture(2, 1, {0xFFFF0000u, 0xFF0000FFu});
  device_->SetTexture(0, tmp_pTexture);
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
  for (DWORD tmp_dwMode : {DWORD(D3DTADDRESS_WRAP), DWORD(D3DTADDRESS_CLAMP)}) {
    SCOPED_TRACE(tmp_dwMode);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSU, tmp_dwMode);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSV, tmp_dwMode);
    // u from 0 to 2 over 40 pixels: texels red, blue, then (wrap) red, blue
    // or (clamp) blue, blue.
    const std::vector<std::uint32_t> f = Frame(0xFF000000u, [&] {
      std::vector<SVertex> q;
      // u runs from 0 to 2 across 40 pixels, so each texel covers 10. Pixel 25 has u of about
      // 1.25, which wraps to the red texel or clamps to the blue one.
      AddQuad(&q, 0, 0, 40, 4, kWhite, kWhite, 0.0f, 0.0f, 2.0f, 1.0f);
      Draw(q);
    });
    const bool tmp_bWrap = tmp_dwMode == D3DTADDRESS_WRAP;
    EXPECT_TRUE(Near(At(f, 5, 2), 0xFF0000u, 0));
    EXPECT_TRUE(Near(At(f, 15, 2), 0x0000FFu, 0));
    EXPECT_TRUE(Near(At(f, 25, 2), tmp_bWrap ? 0xFF0000u : 0x0000FFu, 0));
    EXPECT_TRUE(Near(At(f, 35, 2), 0x0000FFu, 0));
  }
  device_->SetTexture(0, nullptr);
  tmp_pTexture->Release();
}

TEST_F(GLDeviceTest, FiltersPickLevelsAndTexels) {
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
  // Clamped, so linear filtering at the quad's edges does not reach round to the far texel.
  device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device_->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  // Draws a white quad at the origin, its colour taken from the texture alone.
  auto tmp_Draw = [&](float fp_fWidth, float fp_fHeight) {
    return Frame(0xFF000000u, [&] {
      std::vector<SVertex> q;
      AddQuad(&q, 0, 0, fp_fWidth, fp_fHeight, kWhite);
      Draw(q);
    });
  };

  // Level 0 (4x4) red, level 1 (2x2) green, drawn at half size: the mip
  // filter decides which one shows.
  IDirect3DTexture8* tmp_pMipped = nullptr;
  // Two levels, 4 x 4 and 2 x 2, each written on its own.
  ASSERT_EQ(device_->CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tmp_pMipped), D3D_OK);
  WriteLevel(tmp_pMipped, 0, 4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000u), D3DFMT_A8R8G8B8);
  WriteLevel(tmp_pMipped, 1, 2, 2, std::vector<std::uint32_t>(4, 0xFF00FF00u), D3DFMT_A8R8G8B8);
  device_->SetTexture(0, tmp_pMipped);
  device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  // Drawn at 2 x 2, the 4 x 4 texture is minified by 2, to the size of level 1.
  EXPECT_TRUE(Near(At(tmp_Draw(2, 2), 1, 1), 0xFF0000u, 0)) << "no mip filter: level 0";
  device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  EXPECT_TRUE(Near(At(tmp_Draw(2, 2), 1, 1), 0x00FF00u, 0)) << "point mip filter: level 1";
  // Back to no mip filter for the magnification checks.
  device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);

  // A red and a black texel magnified 32 times: point keeps them apart,
  // linear blends between their centres.
  IDirect3DTexture8* tmp_pPair = MakeTexture(2, 1, {0xFFFF0000u, 0xFF000000u});
  device_->SetTexture(0, tmp_pPair);
  // 64 pixels for 2 texels gives 32 each, so pixel 31 is the last red one and 32 the first black
  // one.
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  std::vector<std::uint32_t> f = tmp_Draw(64, 4);
  EXPECT_TRUE(Near(At(f, 31, 2), 0xFF0000u, 0));
  EXPECT_TRUE(Near(At(f, 32, 2), 0x000000u, 0));
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  f = tmp_Draw(64, 4);
  // The texel centres fall at pixels 16 and 48. Pixel 32, sampled at 32.5, is 16.5 / 32 of the way
  // to black, which leaves red at 255 * 15.5 / 32, about 0x7C.
  EXPECT_TRUE(Near(At(f, 32, 2), 0x7C0000u, 6)) << "half way between the texel centres";
  EXPECT_TRUE(Near(At(f, 8, 2), 0xFF0000u, 0)) << "before the first centre, clamped";
  EXPECT_TRUE(Near(At(f, 56, 2), 0x000000u, 0));
  device_->SetTexture(0, nullptr);
  tmp_pMipped->Release();
  tmp_pPair->Release();
}

TEST_F(GLDeviceTest, VertexFogTakesItsFactorFromTheSpecularAlpha) {
  Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
  // As a technique sets it.
  device_->SetRenderState(D3DRS_FOGENABLE, 1);
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  // Render states carry floats as their IEEE-754 bits: 0x3F800000 is 1.0f, so linear fog runs from
  // 0 to 1.
  device_->SetRenderState(D3DRS_FOGSTART, 0x00000000u);
  device_->SetRenderState(D3DRS_FOGEND, 0x3F800000u);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF00FF00u);
  std::vector<std::uint32_t> f = Frame(0xFF000000u, [&] {
    std::vector<SVertex> q;
    // The factor comes from the specular alpha: 1 keeps the diffuse colour, 0 gives the fog
    // colour.
    AddQuad(&q, 0, 0, 10, 10, 0xFFFF0000u, 0xFFFFFFFFu);   // factor 1: no fog
    AddQuad(&q, 10, 0, 10, 10, 0xFFFF0000u, 0x00FFFFFFu);  // factor 0: all fog colour
    AddQuad(&q, 20, 0, 10, 10, 0xFFFF0000u, 0x80FFFFFFu);  // half
    Draw(q);
  });
  EXPECT_TRUE(Near(At(f, 5, 5), 0xFF0000u, 0));
  EXPECT_TRUE(Near(At(f, 15, 5), 0x00FF00u, 0));
  // A factor of 0x80 / 255 gives red 0x80 and green 0x7F, within 2.
  EXPECT_TRUE(Near(At(f, 25, 5), 0x807F00u, 2));
  device_->SetRenderState(D3DRS_FOGENABLE, 0);
  f = Frame(0xFF000000u, [&] {
    std::vector<SVertex> q;
    AddQuad(&q, 10, 0, 10, 10, 0xFFFF0000u, 0x00FFFFFFu);
    Draw(q);
  });
  EXPECT_TRUE(Near(At(f, 15, 5), 0xFF0000u, 0)) << "fog off";
}

TEST_F(GLDeviceTest, AWindowShowsTheImageWithoutTheGammaRamp) {
  gl::IGLDeviceTestAccess* tmp_pAccess = gl::AsGLDevice(device_);
  std::vector<std::uint8_t> tmp_Window;
  int w = 0, h = 0;
  // A ramp that would make every pixel white, then one that would make it black.
  for (WORD tmp_uEntry : {WORD(65535), WORD(0)}) {
    SCOPED_TRACE(tmp_uEntry);
    D3DGAMMARAMP tmp_Ramp{};
    // Every entry 65535, then every entry 0; either ramp, if applied, would turn the whole image
    // one colour.
    for (int i = 0; i < 256; ++i) tmp_Ramp.red[i] = tmp_Ramp.green[i] = tmp_Ramp.blue[i] = tmp_uEntry;
    device_->SetGammaRamp(D3DSGR_NO_CALIBRATION, &tmp_Ramp);
    // Registered before Frame, so the Present inside Frame fills tmp_Window with the window image
    // and w and h with its size.
    tmp_pAccess->CaptureNextPresent(&tmp_Window, &w, &h);
    Frame(0xFF4080C0u, [] {});
    const m2dtest::SPixels p = m2dtest::FromRGBA(tmp_Window, w, h);
    ASSERT_EQ(p.width, 800);
    ASSERT_EQ(p.height, 600);
    // The window shows the cleared colour unchanged under either ramp.
    EXPECT_EQ(p.At(400, 300) & 0xFFFFFFu, 0x4080C0u);
  }
}

TEST_F(GLFullScreenDeviceTest, TheGammaRampChangesThePresentedImageOnly) {
  gl::IGLDeviceTestAccess* tmp_pAccess = gl::AsGLDevice(device_);
  std::vector<std::uint8_t> tmp_Window;
  int w = 0, h = 0;
  m2dtest::SPixels tmp_Shown;
  // One frame of fp_Draw over fp_Clear: the window image into tmp_Shown, the
  // front buffer returned.
  auto tmp_Present = [&](D3DCOLOR fp_Clear, const std::function<void()>& fp_Draw) {
    tmp_pAccess->CaptureNextPresent(&tmp_Window, &w, &h);
    std::vector<std::uint32_t> tmp_Front = Frame(fp_Clear, fp_Draw);
    tmp_Shown = m2dtest::FromRGBA(tmp_Window, w, h);
    return tmp_Front;
  };
  // The window pixel's colour, with alpha dropped.
  auto tmp_WindowPixel = [&](int x, int y) { return tmp_Shown.At(x, y) & 0xFFFFFFu; };

  // No ramp set yet: the window shows the cleared colour as it is.
  std::vector<std::uint32_t> f = tmp_Present(0xFF4080C0u, [] {});
  ASSERT_EQ(tmp_Shown.width, 800);
  ASSERT_EQ(tmp_Shown.height, 600);
  EXPECT_EQ(tmp_WindowPixel(400, 300), 0x4080C0u) << "no ramp set";

  D3DGAMMARAMP tmp_Ramp{};
  // The identity ramp must leave every value as it is.
  detail::FillIdentityGamma(&tmp_Ramp);
  device_->SetGammaRamp(D3DSGR_NO_CALIBRATION, &tmp_Ramp);
  tmp_Present(0xFF4080C0u, [] {});
  EXPECT_EQ(tmp_WindowPixel(400, 300), 0x4080C0u) << "the identity ramp";
  // Every value of the identity, through the window.
  f = tmp_Present(0xFF000000u, [&] {
    // Row 0 gets 256 one-pixel clears: pixel i has red i, green 255 - i and blue i, so each value
    // from 0 to 255 passes through each channel.
    for (DWORD i = 0; i < 256; ++i) {
      const D3DRECT r{LONG(i), 0, LONG(i) + 1, 1};
      device_->Clear(1, &r, D3DCLEAR_TARGET, 0xFF000000u | (i << 16) | ((255 - i) << 8) | i, 0.0f, 0);
    }
  });
  for (std::uint32_t i = 0; i < 256; ++i) {
    const std::uint32_t tmp_uWant = (i << 16) | ((255u - i) << 8) | i;
    EXPECT_EQ(At(f, int(i), 0) & 0xFFFFFFu, tmp_uWant);
    EXPECT_EQ(tmp_WindowPixel(int(i), 0), tmp_uWant);
  }

  // Half: every entry halved; red ramp only at full.
  for (int i = 0; i < 256; ++i) {
    tmp_Ramp.red[i] = 65535;
    // i * 257 spreads 8 bits over 16, since 255 * 257 = 65535. Halved, 0x80 maps to 16448, about
    // 0x40 at 8 bits.
    tmp_Ramp.green[i] = static_cast<WORD>(i * 257 / 2);
    tmp_Ramp.blue[i] = 0;
  }
  device_->SetGammaRamp(D3DSGR_NO_CALIBRATION, &tmp_Ramp);
  f = tmp_Present(0xFF4080C0u, [] {});
  // Red at full, green halved and blue zeroed turn 0x4080C0 into about 0xFF4000.
  EXPECT_TRUE(Near(tmp_WindowPixel(400, 300), 0xFF4000u, 1));
  EXPECT_EQ(At(f, 400, 300) & 0xFFFFFFu, 0x4080C0u) << "the front buffer is the image before the ramp";
}

TEST_F(GLDeviceTest, TextureFormatsKeepTheirColours) {
  // Primaries, white, a mixed colour, grey at alpha 0x80, transparent black and dark grey, one
  // texel each.
  const std::vector<std::uint32_t> tmp_Texels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu,
                                                 0xFF804020u, 0x80C0C0C0u, 0x00000000u, 0xFF101010u};
  struct SCase {
    D3DFORMAT format;
    int tolerance;
    bool alpha;
  };
  // A tolerance of 8 covers one 5-bit step and 17 covers one 4-bit step of 8-bit colour; 8-bit
  // formats must be exact.
  const SCase tmp_Cases[] = {
      {D3DFMT_R5G6B5, 8, false},   {D3DFMT_X1R5G5B5, 8, false}, {D3DFMT_A1R5G5B5, 8, true},
      {D3DFMT_A4R4G4B4, 17, true}, {D3DFMT_X4R4G4B4, 17, false}, {D3DFMT_A8R8G8B8, 0, true},
      {D3DFMT_X8R8G8B8, 0, false}, {D3DFMT_R8G8B8, 0, false},
  };
  // Colour and alpha come from the texture only.
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  // Shown over blue with alpha blending, so the alpha each format keeps shows.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  for (const SCase& c : tmp_Cases) {
    SCOPED_TRACE(c.format);
    IDirect3DTexture8* tmp_pTexture = MakeTexture(8, 1, tmp_Texels, c.format);
    ASSERT_NE(tmp_pTexture, nullptr);
    device_->SetTexture(0, tmp_pTexture);
    const std::vector<std::uint32_t> f = Frame(0xFF0000FFu, [&] {
      std::vector<SVertex> q;
      AddQuad(&q, 0, 0, 64, 8, kWhite);
      Draw(q);
    });
    for (int i = 0; i < 8; ++i) {
      const std::uint32_t t = tmp_Texels[size_t(i)];
      // Formats without alpha draw as opaque.
      const int a = c.alpha ? Channel(t, 24) : 255;
      std::uint32_t tmp_uWant = 0;
      for (int tmp_iShift : {16, 8, 0}) {
        const int tmp_iBack = tmp_iShift == 0 ? 255 : 0;
        // Each channel is blended over blue and rounded. Texel 0x80C0C0C0 gives red and green (192
        // * 128 + 127) / 255 = 96 and blue (192 * 128 + 255 * 127 + 127) / 255 = 223, so 0x6060DF.
        tmp_uWant |= std::uint32_t((Channel(t, tmp_iShift) * a + tmp_iBack * (255 - a) + 127) / 255) << tmp_iShift;
      }
      // One-bit alpha keeps 0x80 as opaque.
      if (c.format == D3DFMT_A1R5G5B5 && i == 5) tmp_uWant = t & 0xFFFFFFu;
      // Texel i covers pixels i * 8 to i * 8 + 7; the middle one is checked.
      EXPECT_TRUE(Near(At(f, i * 8 + 4, 4), tmp_uWant, c.tolerance)) << "texel " << i;
    }
    device_->SetTexture(0, nullptr);
    tmp_pTexture->Release();
  }
}

TEST_F(GLDeviceTest, TexturesFromImageFilesShowTheirPixels) {
  SImage tmp_Src = MakeImage(4, 2, 0);
  tmp_Src.argb = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                  0xFF00FFFFu, 0xFFFF00FFu, 0xFF808080u, 0xFF203040u};
  const std::pair<const char*, std::string> tmp_Files[] = {
      {"PNG", EncodePNG(tmp_Src)}, {"BMP", EncodeBMP24(tmp_Src)}, {"TGA", EncodeTGA32(tmp_Src)}};
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  for (const auto& [name, bytes] : tmp_Files) {
    SCOPED_TRACE(name);
    // Loaded at the file's size with one level, once into A8R8G8B8 and once into R5G6B5, which may
    // be off by a 5-bit step.
    for (D3DFORMAT tmp_Format : {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}) {
      IDirect3DTexture8* tmp_pTexture = nullptr;
      ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT,
                                                    D3DX_DEFAULT, 1, 0, tmp_Format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                    D3DX_FILTER_BOX, 0, nullptr, nullptr, &tmp_pTexture),
                D3D_OK);
      device_->SetTexture(0, tmp_pTexture);
      const std::vector<std::uint32_t> f = Frame(0xFF000000u, [&] {
        std::vector<SVertex> q;
        // 40 x 20 pixels for 4 x 2 texels gives 10 pixels each, checked at their centres.
        AddQuad(&q, 0, 0, 40, 20, kWhite);
        Draw(q);
      });
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
          EXPECT_TRUE(Near(At(f, x * 10 + 5, y * 10 + 5), tmp_Src.At(x, y), tmp_Format == D3DFMT_R5G6B5 ? 8 : 0))
              << x << "," << y;
        }
      }
      device_->SetTexture(0, nullptr);
      tmp_pTexture->Release();
    }
  }
}

// {==== DDS, PPM and PGM files written byte by byte

std::string Bytes(std::initializer_list<int> fp_Bytes) {
  std::string s;
  // Each value is converted to a char, so file bytes can be written as numbers.
  for (int b : fp_Bytes) s.push_back(static_cast<char>(b));
  return s;
}

// fp_iCount bytes of fp_uValue, low byte first.
std::string LE(std::uint32_t fp_uValue, int fp_iCount) {
  std::string s;
  for (int i = 0; i < fp_iCount; ++i) s.push_back(static_cast<char>((fp_uValue >> (8 * i)) & 255u));
  return s;
}

// 16-bit samples, high byte first.
std::string BE16(std::initializer_list<std::uint32_t> fp_Samples) {
  std::string s;
  for (std::uint32_t v : fp_Samples) s += Bytes({int(v >> 8), int(v & 255u)});
  return s;
}

// The pixels of an 8x8 image, row by row, whose 4x4 blocks (top-left,
// top-right, bottom-left, bottom-right) each repeat one pixel's bytes.
std::string FillBlocks(const std::array<std::string, 4>& fp_rPixel) {
  std::string s;
  for (int y = 0; y < 8; ++y) {
    // Pixel (x, y) belongs to block (y / 4) * 2 + x / 4: pixel (5, 2) belongs to block 1, the top
    // right.
    for (int x = 0; x < 8; ++x) s += fp_rPixel[size_t((y / 4) * 2 + x / 4)];
  }
  return s;
}

// The ARGB texels of a w x h image (at most 8x8) from fp_Texel(k, i): texel
// i (row by row) of 4x4 block k (row by row).
std::vector<std::uint32_t> Texels(int fp_iWidth, int fp_iHeight,
                                  const std::function<std::uint32_t(int, int)>& fp_Texel) {
  std::vector<std::uint32_t> v;
  for (int y = 0; y < fp_iHeight; ++y) {
    // Texel (6, 5) is in block 3, at index 1 * 4 + 2 = 6.
    for (int x = 0; x < fp_iWidth; ++x) v.push_back(fp_Texel((y / 4) * 2 + x / 4, (y % 4) * 4 + x % 4));
  }
  return v;
}

std::vector<std::uint32_t> BlockColours(const std::array<std::uint32_t, 4>& fp_rColour) {
  // An 8 x 8 image whose four blocks each have one colour.
  return Texels(8, 8, [&](int k, int) { return fp_rColour[size_t(k)]; });
}

// The colour codes of every DXT block here: texel (x, y) takes (x + y) % 4.
int DiagonalCode(int i) { return (i % 4 + i / 4) % 4; }

// A colour block: two R5G6B5 end points, then 2-bit codes, texel 0 lowest.
std::string ColourBlock(std::uint32_t fp_uC0, std::uint32_t fp_uC1) {
  std::uint32_t tmp_uCodes = 0;
  // Texel i's code takes bits 2i and 2i + 1, so 16 codes fill the 32-bit word.
  for (int i = 0; i < 16; ++i) tmp_uCodes |= std::uint32_t(DiagonalCode(i)) << (2 * i);
  return LE(fp_uC0, 2) + LE(fp_uC1, 2) + LE(tmp_uCodes, 4);
}

// A DXT3 alpha block: 4-bit values, texel 0 in the low half of byte 0.
std::string ExplicitAlphaBlock(const std::function<int(int)>& fp_Nibble) {
  std::string s(8, '\0');
  // Texel i goes into byte i / 2, even texels in the low nibble and odd ones in the high.
  for (int i = 0; i < 16; ++i) s[size_t(i / 2)] = static_cast<char>(s[size_t(i / 2)] | (fp_Nibble(i) << (4 * (i % 2))));
  return s;
}

// A DXT5 alpha block: two end points, then 3-bit codes, texel 0 lowest.
std::string InterpolatedAlphaBlock(int fp_iA0, int fp_iA1, const std::function<int(int)>& fp_Code) {
  std::uint64_t tmp_uCodes = 0;
  // 16 codes of 3 bits make 48 bits, stored after the two end points as their low 4 bytes and then
  // the next 2.
  for (int i = 0; i < 16; ++i) tmp_uCodes |= std::uint64_t(fp_Code(i)) << (3 * i);
  return Bytes({fp_iA0, fp_iA1}) + LE(std::uint32_t(tmp_uCodes), 4) + LE(std::uint32_t(tmp_uCodes >> 32), 2);
}

// One test file and what it must decode to.
struct SImageFile {
  std::string name;
  std::string bytes;
  int width, height;
  std::vector<std::uint32_t> texels;  // ARGB, top row first
  D3DXIMAGE_FILEFORMAT fileFormat;
  D3DFORMAT infoFormat;  // what the file holds, as the image information reports it
  bool alpha;            // so a texture of the image's own format keeps alpha
  // The per-channel tolerance for Near when the drawn texels are compared.
  int tolerance;
};

// Builds each DDS, PPM and PGM case byte by byte, together with the texels it must show.
std::vector<SImageFile> DDSAndPNMFiles() {
  std::vector<SImageFile> v;

  // Uncompressed DDS: one pixel value per block.
  struct SMasked {
    const char* name;
    std::uint32_t bits, r, g, b, a;
    std::array<std::uint32_t, 4> pixels;
    std::array<std::uint32_t, 4> want;
    D3DFORMAT info;
  };
  // Expected values widen by repeating their top bits: 5-bit 16 becomes 16 << 3 | 16 >> 2 = 0x84,
  // and 6-bit 32 becomes 0x82. In A4R4G4B4, 0x80F0 has alpha 8, which becomes 0x88.
  const SMasked tmp_aMasked[] = {
      {"DDS R5G6B5", 16, 0xF800, 0x07E0, 0x001F, 0, {0xF800, 0x07E0, 0x001F, 0x8410},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848284}, D3DFMT_R5G6B5},
      {"DDS A1R5G5B5", 16, 0x7C00, 0x03E0, 0x001F, 0x8000, {0xFC00, 0x03E0, 0x801F, 0xC210},
       {0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0xFF848484}, D3DFMT_A1R5G5B5},
      {"DDS X1R5G5B5", 16, 0x7C00, 0x03E0, 0x001F, 0, {0xFC00, 0x03E0, 0x801F, 0xC210},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848484}, D3DFMT_X1R5G5B5},
      {"DDS A4R4G4B4", 16, 0x0F00, 0x00F0, 0x000F, 0xF000, {0xFF00, 0x80F0, 0x000F, 0xF888},
       {0xFFFF0000, 0x8800FF00, 0x000000FF, 0xFF888888}, D3DFMT_A4R4G4B4},
      {"DDS X4R4G4B4", 16, 0x0F00, 0x00F0, 0x000F, 0, {0xFF00, 0x80F0, 0x000F, 0xF888},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF888888}, D3DFMT_X4R4G4B4},
      {"DDS R8G8B8", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456}, D3DFMT_R8G8B8},
      {"DDS A8R8G8B8", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000, {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xC0123456},
       {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xC0123456}, D3DFMT_A8R8G8B8},
      {"DDS X8R8G8B8", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0, {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xC0123456},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456}, D3DFMT_X8R8G8B8},
      {"DDS A8B8G8R8", 32, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF000000, {0xFF0000FF, 0x8000FF00, 0x00FF0000, 0xC0563412},
       {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xC0123456}, D3DFMT_A8R8G8B8},
      {"DDS X8B8G8R8", 32, 0x0000FF, 0x00FF00, 0xFF0000, 0, {0xFF0000FF, 0x8000FF00, 0x00FF0000, 0xC0563412},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456}, D3DFMT_X8R8G8B8},
  };
  for (const SMasked& m : tmp_aMasked) {
    std::array<std::string, 4> tmp_aPixel;
    // Each pixel is written in bits / 8 bytes, low byte first.
    for (size_t k = 0; k < 4; ++k) tmp_aPixel[k] = LE(m.pixels[k], int(m.bits / 8));
    // Alpha is expected exactly when the format has an alpha mask; tolerance 0.
    v.push_back({m.name, EncodeDDS(8, 8, DDSMasks(m.bits, m.r, m.g, m.b, m.a), FillBlocks(tmp_aPixel)), 8, 8,
                 BlockColours(m.want), D3DXIFF_DDS, m.info, m.a != 0, 0});
  }

  // DXT1: four opaque colours when the first end point is above the second,
  // else three and transparent black (equal end points included).
  {
    // Each block's first end point is above its second, so each has four colours: the ends, then
    // the points two-thirds and one-third of the way, such as 0xAA0055 between red and blue.
    const std::uint32_t tmp_aEnds[4][2] = {{0xF800, 0x001F}, {0xFFFF, 0x0000}, {0x07E0, 0x001F}, {0xFFE0, 0x001F}};
    const std::uint32_t tmp_aPalette[4][4] = {{0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA},
                                              {0xFFFFFFFF, 0xFF000000, 0xFFAAAAAA, 0xFF555555},
                                              {0xFF00FF00, 0xFF0000FF, 0xFF00AA55, 0xFF0055AA},
                                              {0xFFFFFF00, 0xFF0000FF, 0xFFAAAA55, 0xFF5555AA}};
    std::string tmp_Blocks;
    // Four blocks, one for each 4 x 4 quarter of the 8 x 8 image.
    for (const auto& e : tmp_aEnds) tmp_Blocks += ColourBlock(e[0], e[1]);
    v.push_back({"DXT1 opaque", EncodeDDS(8, 8, DDSFourCC("DXT1"), tmp_Blocks), 8, 8,
                 Texels(8, 8, [&](int k, int i) { return tmp_aPalette[k][DiagonalCode(i)]; }), D3DXIFF_DDS,
                 D3DFMT_DXT1, true, 0});
  }
  {
    // Blocks 0, 1 and 3 have a first end point no greater than the second, so three colours: the
    // ends, their midpoint, then transparent black. Block 2 keeps four.
    const std::uint32_t tmp_aEnds[4][2] = {{0x001F, 0xF800}, {0x07E0, 0x07E0}, {0xFFFF, 0x0000}, {0x0000, 0xFFFF}};
    const std::uint32_t tmp_aPalette[4][4] = {{0xFF0000FF, 0xFFFF0000, 0xFF800080, 0x00000000},
                                              {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0x00000000},
                                              {0xFFFFFFFF, 0xFF000000, 0xFFAAAAAA, 0xFF555555},
                                              {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0x00000000}};
    std::string tmp_Blocks;
    for (const auto& e : tmp_aEnds) tmp_Blocks += ColourBlock(e[0], e[1]);
    v.push_back({"DXT1 with transparent texels", EncodeDDS(8, 8, DDSFourCC("DXT1"), tmp_Blocks), 8, 8,
                 Texels(8, 8, [&](int k, int i) { return tmp_aPalette[k][DiagonalCode(i)]; }), D3DXIFF_DDS,
                 D3DFMT_DXT1, true, 1});
  }

  // DXT3 and DXT5: the colour block always has four colours, even when its
  // first end point is below the second.
  const std::uint32_t tmp_aEnds[4][2] = {{0x001F, 0xF800}, {0x0000, 0xFFFF}, {0x001F, 0x07E0}, {0x0000, 0x07E0}};
  // Colours only, with no alpha; block 0's first end, blue, weighs two-thirds in 0x5500AA.
  const std::uint32_t tmp_aPalette[4][4] = {{0x0000FF, 0xFF0000, 0x5500AA, 0xAA0055},
                                            {0x000000, 0xFFFFFF, 0x555555, 0xAAAAAA},
                                            {0x0000FF, 0x00FF00, 0x0055AA, 0x00AA55},
                                            {0x000000, 0x00FF00, 0x005500, 0x00AA00}};
  {
    // Texel i of block k gets 4-bit alpha (i + 4k) % 16, widened by 17 so that 15 gives 255.
    auto tmp_Nibble = [](int k, int i) { return (i + 4 * k) % 16; };
    std::string tmp_Blocks;
    for (int k = 0; k < 4; ++k) {
      tmp_Blocks += ExplicitAlphaBlock([&](int i) { return tmp_Nibble(k, i); });
      tmp_Blocks += ColourBlock(tmp_aEnds[k][0], tmp_aEnds[k][1]);
    }
    v.push_back({"DXT3", EncodeDDS(8, 8, DDSFourCC("DXT3"), tmp_Blocks), 8, 8, Texels(8, 8, [&](int k, int i) {
                   return std::uint32_t(tmp_Nibble(k, i) * 17) << 24 | tmp_aPalette[k][DiagonalCode(i)];
                 }),
                 D3DXIFF_DDS, D3DFMT_DXT3, true, 1});
  }
  {
    // Eight alpha values when the first end point is above the second, else
    // six and 0 and 255. 7 x 6: the blocks over the edges are cut.
    const int tmp_aEndsA[4][2] = {{255, 0}, {0, 255}, {200, 100}, {100, 200}};
    // With ends 255 and 0, the six inner values run from (6 * 255 + 0) / 7 ≈ 219 down to 36. With
    // ends 0 and 255, the four inner values start at (4 * 0 + 255) / 5 = 51, followed by 0 and
    // 255.
    const std::uint32_t tmp_aAlpha[4][8] = {{255, 0, 219, 182, 146, 109, 73, 36},
                                            {0, 255, 51, 102, 153, 204, 0, 255},
                                            {200, 100, 186, 171, 157, 143, 129, 114},
                                            {100, 200, 120, 140, 160, 180, 0, 255}};
    std::string tmp_Blocks;
    for (int k = 0; k < 4; ++k) {
      // Texel i of block k takes alpha code (i + k) % 8.
      tmp_Blocks += InterpolatedAlphaBlock(tmp_aEndsA[k][0], tmp_aEndsA[k][1], [&](int i) { return (i + k) % 8; });
      tmp_Blocks += ColourBlock(tmp_aEnds[k][0], tmp_aEnds[k][1]);
    }
    // Still four blocks; their texels past column 6 or row 5 lie outside the image.
    v.push_back({"DXT5, 7 x 6", EncodeDDS(7, 6, DDSFourCC("DXT5"), tmp_Blocks), 7, 6, Texels(7, 6, [&](int k, int i) {
                   return tmp_aAlpha[k][(i + k) % 8] << 24 | tmp_aPalette[k][DiagonalCode(i)];
                 }),
                 D3DXIFF_DDS, D3DFMT_DXT5, true, 1});
  }

  // Binary PPM and PGM: comments in the header, maximum values other than
  // 255, 16-bit samples high byte first.
  v.push_back({"PPM with comments",
               "P6\n# written by the test\n8 # width\n8\n255\n" +
                   FillBlocks({Bytes({255, 0, 0}), Bytes({0, 255, 0}), Bytes({0, 0, 255}), Bytes({0x12, 0x34, 0x56})}),
               8, 8, BlockColours({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456}), D3DXIFF_PPM, D3DFMT_R8G8B8, false,
               0});
  // The header is on one line with spaces. Samples widen by 255 / 15, so 8 gives 136 (0x88) and 3
  // gives 51 (0x33).
  v.push_back({"PGM, maximum 15", "P5 8 8 15\n" + FillBlocks({Bytes({15}), Bytes({0}), Bytes({8}), Bytes({3})}), 8, 8,
               BlockColours({0xFFFFFFFF, 0xFF000000, 0xFF888888, 0xFF333333}), D3DXIFF_PPM, D3DFMT_L8, false, 0});
  // Samples are two bytes, high byte first; 500 of 1000 is 127.5 and 250 is 63.75, hence the
  // tolerance of 1.
  v.push_back({"PGM, 16-bit, maximum 1000",
               "P5\n8 8\n1000\n" + FillBlocks({BE16({1000}), BE16({0}), BE16({500}), BE16({250})}), 8, 8,
               BlockColours({0xFFFFFFFF, 0xFF000000, 0xFF808080, 0xFF404040}), D3DXIFF_PPM, D3DFMT_L8, false, 1});
  // 16-bit samples scaled to 8 bits: 0x1234 becomes 0x12 and 0x8000 becomes 0x80.
  v.push_back({"PPM, 16-bit",
               "P6\n8 8\n65535\n" + FillBlocks({BE16({0xFFFF, 0, 0}), BE16({0, 0x1234, 0}), BE16({0, 0, 0xFFFF}),
                                                BE16({0x8000, 0x1234, 0xFFFF})}),
               8, 8, BlockColours({0xFFFF0000, 0xFF001200, 0xFF0000FF, 0xFF8012FF}), D3DXIFF_PPM, D3DFMT_R8G8B8, false,
               1});
  return v;
}

// Each file drawn texel for texel (10 x 10 pixels each) over blue with
// alpha blending, so the colours and the alpha it decodes to both show.
TEST_F(GLDeviceTest, DDSAndPNMFilesShowTheirPixels) {
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  for (const SImageFile& c : DDSAndPNMFiles()) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture8* tmp_pTexture = nullptr;
    D3DXIMAGE_INFO tmp_Info{};
    // Format UNKNOWN leaves the choice to the loader; one level, at the file's size.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, c.bytes.data(), UINT(c.bytes.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_FILTER_BOX, 0, &tmp_Info, nullptr, &tmp_pTexture),
              D3D_OK);
    EXPECT_EQ(tmp_Info.Width, UINT(c.width));
    EXPECT_EQ(tmp_Info.Height, UINT(c.height));
    EXPECT_EQ(tmp_Info.ImageFileFormat, c.fileFormat);
    // The image information reports the file's own format, such as DXT1 or L8, not the texture's.
    EXPECT_EQ(tmp_Info.Format, c.infoFormat);
    D3DSURFACE_DESC tmp_Desc{};
    tmp_pTexture->GetLevelDesc(0, &tmp_Desc);
    // The texture itself is 32-bit: A8R8G8B8 for files with alpha, X8R8G8B8 otherwise.
    EXPECT_EQ(tmp_Desc.Format, c.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
    device_->SetTexture(0, tmp_pTexture);
    const std::vector<std::uint32_t> f = Frame(0xFF0000FFu, [&] {
      std::vector<SVertex> q;
      AddQuad(&q, 0, 0, float(c.width * 10), float(c.height * 10), kWhite);
      Draw(q);
    });
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const std::uint32_t t = c.texels[size_t(y * c.width + x)];
        const int a = Channel(t, 24);
        std::uint32_t tmp_uWant = 0;
        for (int tmp_iShift : {16, 8, 0}) {
          const int tmp_iBack = tmp_iShift == 0 ? 255 : 0;
          // The same blend over blue as in TextureFormatsKeepTheirColours. Files without alpha
          // list every texel at alpha 0xFF, so each shows as it is.
          tmp_uWant |= std::uint32_t((Channel(t, tmp_iShift) * a + tmp_iBack * (255 - a) + 127) / 255) << tmp_iShift;
        }
        // Each texel covers 10 x 10 pixels, and its centre is checked.
        EXPECT_TRUE(Near(At(f, x * 10 + 5, y * 10 + 5), tmp_uWant, c.tolerance)) << "texel " << x << "," << y;
      }
    }
    device_->SetTexture(0, nullptr);
    tmp_pTexture->Release();
  }
}

// }====

// A second, full-screen device on a desktop-sized window, while the first
// one lives: flipping makes each frame the front buffer, the window shows it
// scaled to the desktop, and a 16-bit back buffer keeps 16-bit colours.
TEST_F(GLDeviceTest, AFullScreenDeviceFlipsAndScalesIntoTheWindow) {
  // A second window for the second device; the first device keeps its own.
  os::HWND tmp_hWnd = MakeWindow(os::WS_POPUP, 800, 600);
  ASSERT_NE(tmp_hWnd, nullptr);
  for (D3DFORMAT tmp_Format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    SCOPED_TRACE(tmp_Format);
    // Full screen, with the back-buffer format under test.
    D3DPRESENT_PARAMETERS p = Params(tmp_hWnd, false, tmp_Format);
    IDirect3DDevice8* tmp_pDevice = nullptr;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, tmp_hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &tmp_pDevice),
              D3D_OK)
        << gl::LastErrorText();
    std::vector<std::uint8_t> tmp_Window;
    int w = 0, h = 0;
    // Red first, then the colour that is checked: a front buffer still holding red would show that
    // no flip happened.
    for (D3DCOLOR tmp_Color : {0xFFFF0000u, 0xFF4080C0u}) {
      gl::AsGLDevice(tmp_pDevice)->CaptureNextPresent(&tmp_Window, &w, &h);
      tmp_pDevice->BeginScene();
      tmp_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, tmp_Color, 0.0f, 0);
      tmp_pDevice->EndScene();
      ASSERT_EQ(tmp_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    // Read after the second Present.
    const std::vector<std::uint32_t> tmp_Front = ReadFront(tmp_pDevice);
    // 0x40, 0x80, 0xC0 to the nearest 5-6-5 levels (8, 32, 23) and back.
    const std::uint32_t tmp_uWant = tmp_Format == D3DFMT_R5G6B5 ? 0x4282BDu : 0x4080C0u;
    EXPECT_TRUE(Near(At(tmp_Front, 400, 300), tmp_uWant, 1));
    D3DDISPLAYMODE tmp_Desktop{};
    d3d_->GetAdapterDisplayMode(0, &tmp_Desktop);
    // The captured window image has the desktop's size, with the 800 x 600 frame scaled to it.
    EXPECT_EQ(w, int(tmp_Desktop.Width));
    EXPECT_EQ(h, int(tmp_Desktop.Height));
    const m2dtest::SPixels tmp_Shown = m2dtest::FromRGBA(tmp_Window, w, h);
    ASSERT_EQ(tmp_Shown.width, w);
    // The centre and two quarter points, all within the scaled frame.
    for (auto [x, y] : {std::pair{w / 2, h / 2}, {w / 4, h / 4}, {3 * w / 4, 3 * h / 4}}) {
      EXPECT_TRUE(Near(tmp_Shown.At(x, y), tmp_uWant, 1));
    }
    // Released on each pass, so the second format gets a new device on the same window.
    EXPECT_EQ(tmp_pDevice->Release(), 0u);
  }
  // The first device still draws.
  const std::vector<std::uint32_t> f = Frame(0xFF00FF00u, [] {});
  EXPECT_TRUE(Near(At(f, 10, 10), 0x00FF00u, 0));
  os::DestroyWindow(tmp_hWnd);
}

TEST_F(GLDeviceTest, ManagedTexturesSurviveAReset) {
  IDirect3DTexture8* tmp_pTexture = MakeTexture(1, 1, {0xFF123456u});
  // The default-pool vertex buffer is released and unbound before Reset, as Direct3D 8 requires of
  // default-pool resources; the managed texture is kept.
  buffers_.vb->Release();
  buffers_.vb = nullptr;
  device_->SetStreamSource(0, nullptr, 0);
  D3DDISPLAYMODE tmp_Desktop{};
  d3d_->GetAdapterDisplayMode(0, &tmp_Desktop);
  D3DPRESENT_PARAMETERS p = Params(window_, true, tmp_Desktop.Format);
  // Reset to a windowed back buffer in the desktop's format.
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  // The engine's vertex-buffer set-up, again.
  ASSERT_EQ(device_->SetVertexShader(kFVFPreTransformed2Tex), D3D_OK);
  // 80000 bytes, dynamic and write-only, bound with a 40-byte stride.
  ASSERT_EQ(device_->CreateVertexBuffer(80000, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFVFPreTransformed2Tex,
                                        D3DPOOL_DEFAULT, &buffers_.vb),
            D3D_OK);
  device_->SetStreamSource(0, buffers_.vb, 40);
  // The index buffer, kept through the Reset, is bound again.
  device_->SetIndices(buffers_.ib, 0);
  device_->SetTexture(0, tmp_pTexture);
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  const std::vector<std::uint32_t> f = Frame(0xFF000000u, [&] {
    std::vector<SVertex> q;
    AddQuad(&q, 0, 0, 4, 4, kWhite);
    Draw(q);
  });
  // The managed texture's texel has come through the Reset.
  EXPECT_TRUE(Near(At(f, 1, 1), 0x123456u, 0));
  device_->SetTexture(0, nullptr);
  tmp_pTexture->Release();
}

}  // namespace
