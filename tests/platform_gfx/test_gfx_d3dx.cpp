// The utility functions: textures made from PNG, BMP, TGA and DDS bytes
// written by the test (sizes, mip levels, formats, colour key, bad and
// damaged data), read back through the texture's own lock; and 3-vector
// normalisation.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/gfx/d3dx8.h"
#include "Platform/gfx/gfx_formats.h"
#include "Platform/gfx/null/null_device.h"
#include "Platform/os/os_backend.h"
#include "gfx_test_util.h"
#include "image_files.h"
#include "test_support.h"

namespace {

using namespace gfx;
using namespace gfxtest;

// Fixture giving each test a headless window and a device on the null adapter. Load turns file
// bytes into a managed texture, and ReadLevel reads a level back as ARGB. UseAdapter swaps in a
// device with other caps or formats partway through a test.
class TextureFromFileTest : public m2dtest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Chosen before MakeWindow, so the window is made on the headless backend and no display is
    // needed.
    os::SelectBackendForTests(os::Backend::Headless);
    window_ = MakeWindow(os::WS_POPUP, 800, 600);
    ASSERT_NE(window_, nullptr);
    // Most tests use the default adapter; tests that need a smaller texture limit or fewer formats
    // call UseAdapter again with a changed copy.
    UseAdapter(null::DefaultAdapter());
  }

  void TearDown() override {
    // The device goes before the window it was created on, and both before the temporary
    // directory.
    ReleaseDevice();
    os::DestroyWindow(window_);
    TempDirTest::TearDown();
  }

  // Any current device is released first, so a test may call this more than once; the new device
  // is windowed with an X8R8G8B8 back buffer.
  void UseAdapter(const null::SAdapter& fp_rAdapter) {
    ReleaseDevice();
    d3d_ = null::CreateDirect3D(fp_rAdapter);
    D3DPRESENT_PARAMETERS p = Params(window_, false, D3DFMT_X8R8G8B8);
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, 0, &p, &device_), D3D_OK);
  }

  void ReleaseDevice() {
    if (device_ != nullptr) {
      // A count of 0 shows nothing else still holds the device or the IDirect3D8 object when the
      // fixture lets go of them.
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_ != nullptr) {
      EXPECT_EQ(d3d_->Release(), 0u);
    }
    // Cleared so that a later call, from UseAdapter or TearDown, finds nothing left to release.
    device_ = nullptr;
    d3d_ = nullptr;
  }

  HRESULT Load(const std::string& fp_rBytes, UINT fp_uSize, UINT fp_uMips, D3DFORMAT fp_Format,
               IDirect3DTexture8** fp_ppTexture, D3DCOLOR fp_Key = 0, D3DXIMAGE_INFO* fp_pInfo = nullptr,
               DWORD fp_dwFilter = D3DX_DEFAULT) {
    // Width and height both take fp_uSize, so D3DX_DEFAULT or 0 there keep the image's size. Usage
    // is 0, the pool managed, the mip filter box, and no palette is asked for. fp_Key 0 is the
    // default colour key, fp_dwFilter filters the top level, and fp_pInfo, when given, receives
    // the file's size, mip count and file format.
    return D3DXCreateTextureFromFileInMemoryEx(device_, fp_rBytes.data(), UINT(fp_rBytes.size()), fp_uSize, fp_uSize,
                                               fp_uMips, 0, fp_Format, D3DPOOL_MANAGED, fp_dwFilter, D3DX_FILTER_BOX,
                                               fp_Key, fp_pInfo, nullptr, fp_ppTexture);
  }

  // A level's pixels as ARGB, through the texture's lock.
  static SImage ReadLevel(IDirect3DTexture8* fp_pTexture, UINT fp_uLevel) {
    // The description gives the level's size and format, so whatever format the texture holds is
    // decoded into ARGB by detail::ReadPixel.
    D3DSURFACE_DESC tmp_Desc{};
    EXPECT_EQ(fp_pTexture->GetLevelDesc(fp_uLevel, &tmp_Desc), D3D_OK);
    SImage tmp_Image = MakeImage(int(tmp_Desc.Width), int(tmp_Desc.Height), 0);
    D3DLOCKED_RECT tmp_Locked{};
    EXPECT_EQ(fp_pTexture->LockRect(fp_uLevel, &tmp_Locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const UINT tmp_uBpp = detail::BytesPerPixel(tmp_Desc.Format);
    for (UINT y = 0; y < tmp_Desc.Height; ++y) {
      for (UINT x = 0; x < tmp_Desc.Width; ++x) {
        // Rows start Pitch bytes apart, which may be more than Width times the bytes per pixel; in
        // a 3-wide A8R8G8B8 level, pixel (2, 1) starts at pBits + Pitch + 8.
        tmp_Image.argb[y * tmp_Desc.Width + x] = detail::ReadPixel(
            tmp_Desc.Format, static_cast<const BYTE*>(tmp_Locked.pBits) + size_t(y) * tmp_Locked.Pitch + x * tmp_uBpp);
      }
    }
    // Reached even when an EXPECT above failed, since EXPECT records the failure and carries on.
    fp_pTexture->UnlockRect(fp_uLevel);
    return tmp_Image;
  }

  // Three opaque primaries, half-alpha white, transparent black and a pixel of alpha 0xC0, so a
  // decoder that drops alpha, rescales it or swaps channels shows.
  static SImage Sample() {
    SImage tmp_Image = MakeImage(3, 2, 0);
    tmp_Image.argb = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu, 0x00000000u, 0xC0123456u};
    return tmp_Image;
  }

  os::HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

TEST_F(TextureFromFileTest, DecodesEachFileFormatExactly) {
  const SImage tmp_Src = Sample();
  struct SCase {
    const char* name;
    std::string bytes;
    D3DXIMAGE_FILEFORMAT fileFormat;
    bool alpha;
  };
  // BMP 24-bit stores no alpha, so it is the one case expected to load as X8R8G8B8.
  const SCase tmp_Cases[] = {
      {"PNG", EncodePNG(tmp_Src), D3DXIFF_PNG, true},
      {"BMP 32-bit", EncodeBMP32(tmp_Src), D3DXIFF_BMP, true},
      {"BMP 24-bit", EncodeBMP24(tmp_Src), D3DXIFF_BMP, false},
      {"TGA", EncodeTGA32(tmp_Src), D3DXIFF_TGA, true},
  };
  for (const SCase& c : tmp_Cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture8* tmp_pTexture = nullptr;
    D3DXIMAGE_INFO tmp_Info{};
    // Size D3DX_DEFAULT keeps the file's 3 x 2, and D3DFMT_UNKNOWN leaves the choice of format to
    // the loader.
    ASSERT_EQ(Load(c.bytes, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, &tmp_pTexture, 0, &tmp_Info), D3D_OK);
    EXPECT_EQ(tmp_Info.Width, 3u);
    EXPECT_EQ(tmp_Info.Height, 2u);
    EXPECT_EQ(tmp_Info.ImageFileFormat, c.fileFormat);
    D3DSURFACE_DESC tmp_Desc{};
    tmp_pTexture->GetLevelDesc(0, &tmp_Desc);
    // A8R8G8B8 for files with alpha, X8R8G8B8 for those without.
    EXPECT_EQ(tmp_Desc.Format, c.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
    const SImage tmp_Got = ReadLevel(tmp_pTexture, 0);
    for (size_t i = 0; i < tmp_Src.argb.size(); ++i) {
      // Without alpha every pixel reads as opaque: 0x80FFFFFF comes back as 0xFFFFFFFF, and
      // transparent black as 0xFF000000.
      const std::uint32_t tmp_uWant = c.alpha ? tmp_Src.argb[i] : (tmp_Src.argb[i] | 0xFF000000u);
      EXPECT_EQ(tmp_Got.argb[i], tmp_uWant) << "pixel " << i;
    }
    // A count of 0 shows the loader kept no extra reference to the texture.
    EXPECT_EQ(tmp_pTexture->Release(), 0u);
  }
  // JPEG is lossy: a flat grey 16 x 16 comes back within a step or two.
  IDirect3DTexture8* tmp_pTexture = nullptr;
  D3DXIMAGE_INFO tmp_Info{};
  ASSERT_EQ(Load(EncodeJPEG(MakeImage(16, 16, 0xFF808080u)), D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, &tmp_pTexture, 0,
                 &tmp_Info),
            D3D_OK);
  EXPECT_EQ(tmp_Info.ImageFileFormat, D3DXIFF_JPG);
  // Only the blue channel is checked, within 2 of 0x80, since JPEG's rounding may move it.
  for (std::uint32_t c : ReadLevel(tmp_pTexture, 0).argb) EXPECT_NEAR(int(c & 255u), 0x80, 2);
  EXPECT_EQ(tmp_pTexture->Release(), 0u);
}

TEST_F(TextureFromFileTest, ScalesToTheRequestedSizeWithinTheDeviceLimit) {
  SImage tmp_Src = MakeImage(4, 4, 0);
  // Blue i * 16, from 0 to 240, makes each of the 16 pixels distinct, so a misplaced pixel shows.
  for (int i = 0; i < 16; ++i) tmp_Src.argb[size_t(i)] = 0xFF000000u | std::uint32_t(i * 16);
  const std::string tmp_Bytes = EncodePNG(tmp_Src);

  IDirect3DTexture8* tmp_pTexture = nullptr;
  // Point filtering to 8 x 8 doubles each pixel into a 2 x 2 block: output (5, 3) must equal
  // source (2, 1).
  ASSERT_EQ(Load(tmp_Bytes, 8, 1, D3DFMT_A8R8G8B8, &tmp_pTexture, 0, nullptr, D3DX_FILTER_POINT), D3D_OK);
  SImage tmp_Got = ReadLevel(tmp_pTexture, 0);
  ASSERT_EQ(tmp_Got.width, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(tmp_Got.At(x, y), tmp_Src.At(x / 2, y / 2)) << x << "," << y;
  }
  tmp_pTexture->Release();

  // D3DX_DEFAULT and 0 keep the image's size.
  for (UINT tmp_uSize : {D3DX_DEFAULT, 0u}) {
    ASSERT_EQ(Load(tmp_Bytes, tmp_uSize, 1, D3DFMT_A8R8G8B8, &tmp_pTexture), D3D_OK);
    D3DSURFACE_DESC tmp_Desc{};
    tmp_pTexture->GetLevelDesc(0, &tmp_Desc);
    EXPECT_EQ(tmp_Desc.Width, 4u);
    tmp_pTexture->Release();
  }

  // A smooth scale of a flat image stays flat, edges included.
  ASSERT_EQ(Load(EncodeBMP24(MakeImage(5, 3, 0xFF336699u)), 16, 1, D3DFMT_A8R8G8B8, &tmp_pTexture), D3D_OK);
  tmp_Got = ReadLevel(tmp_pTexture, 0);
  for (std::uint32_t c : tmp_Got.argb) EXPECT_EQ(c, 0xFF336699u);
  tmp_pTexture->Release();

  // Only the size limit changes, so a request of 2048 must come out as the device's 2 x 2.
  null::SAdapter tmp_Small = null::DefaultAdapter();
  tmp_Small.caps.MaxTextureWidth = tmp_Small.caps.MaxTextureHeight = 2;
  // The old device's texture was released above, before UseAdapter releases the device itself.
  UseAdapter(tmp_Small);
  ASSERT_EQ(Load(tmp_Bytes, 2048, 1, D3DFMT_A8R8G8B8, &tmp_pTexture), D3D_OK);
  D3DSURFACE_DESC tmp_Desc{};
  tmp_pTexture->GetLevelDesc(0, &tmp_Desc);
  EXPECT_EQ(tmp_Desc.Width, 2u);
  EXPECT_EQ(tmp_Desc.Height, 2u);
  tmp_pTexture->Release();
}

TEST_F(TextureFromFileTest, MipLevelsAreBoxFilteredFromTheLevelAbove) {
  SImage tmp_Src = MakeImage(4, 4, 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // v = x * 40 + y * 20, from 0 to 180, in all three colour channels of an opaque pixel.
      const std::uint32_t v = std::uint32_t(x * 40 + y * 20);
      tmp_Src.argb[size_t(y * 4 + x)] = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
  }
  IDirect3DTexture8* tmp_pTexture = nullptr;
  // Mip count D3DX_DEFAULT gives the whole chain of a 4 x 4 image: 4, 2 and 1, three levels.
  ASSERT_EQ(Load(EncodeTGA32(tmp_Src), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_A8R8G8B8, &tmp_pTexture), D3D_OK);
  ASSERT_EQ(tmp_pTexture->GetLevelCount(), 3u);
  const SImage tmp_L1 = ReadLevel(tmp_pTexture, 1);
  ASSERT_EQ(tmp_L1.width, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      // The mean of the 2x2 block: x * 80 + 20 + y * 40 + 10.
      const int tmp_iWant = x * 80 + 20 + y * 40 + 10;
      // Block (1, 0) covers source values 80, 120, 100 and 140, whose mean 110 is 1 * 80 + 20 + 0
      // * 40 + 10; the tolerance of 1 allows for rounding.
      EXPECT_NEAR(int(tmp_L1.At(x, y) & 255u), tmp_iWant, 1) << x << "," << y;
      EXPECT_EQ(tmp_L1.At(x, y) >> 24, 255u);
    }
  }
  const SImage tmp_L2 = ReadLevel(tmp_pTexture, 2);
  // Level 2 is the box of level 1: (30 + 110 + 70 + 150) / 4 = 90, the same as the mean of all 16
  // source values.
  EXPECT_NEAR(int(tmp_L2.At(0, 0) & 255u), 90, 1);
  tmp_pTexture->Release();

  // A requested count above the chain gives the chain; 2 gives 2.
  ASSERT_EQ(Load(EncodeTGA32(tmp_Src), D3DX_DEFAULT, 9, D3DFMT_A8R8G8B8, &tmp_pTexture), D3D_OK);
  EXPECT_EQ(tmp_pTexture->GetLevelCount(), 3u);
  tmp_pTexture->Release();
  ASSERT_EQ(Load(EncodeTGA32(tmp_Src), D3DX_DEFAULT, 2, D3DFMT_A8R8G8B8, &tmp_pTexture), D3D_OK);
  EXPECT_EQ(tmp_pTexture->GetLevelCount(), 2u);
  tmp_pTexture->Release();
}

// Smooth scaling at every ratio: a weighted mean of source pixels, never an
// abort. Triangle down-scaling at ratios such as 7 -> 5 used to stop the
// process inside the resizing library; these loads went through it.
TEST_F(TextureFromFileTest, SmoothScalingGivesAWeightedMeanAtEveryRatio) {
  // Loads fp_rSrc as a PNG scaled to fp_uW x fp_uH, with one A8R8G8B8 level, and returns that
  // level. After a failed load it returns 1 x 1, so the caller's width assertion fails and no null
  // texture is read.
  auto tmp_Scale = [&](const SImage& fp_rSrc, UINT fp_uW, UINT fp_uH, DWORD fp_dwFilter) {
    const std::string tmp_Bytes = EncodePNG(fp_rSrc);
    IDirect3DTexture8* tmp_pTexture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, tmp_Bytes.data(), UINT(tmp_Bytes.size()), fp_uW, fp_uH, 1,
                                                  0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, fp_dwFilter, D3DX_FILTER_BOX, 0,
                                                  nullptr, nullptr, &tmp_pTexture),
              D3D_OK);
    if (tmp_pTexture == nullptr) return MakeImage(1, 1, 0);
    SImage tmp_Got = ReadLevel(tmp_pTexture, 0);
    tmp_pTexture->Release();
    return tmp_Got;
  };

  // One row: red flat, green a step from 0 to 255 half way, opaque. Every
  // output keeps the flat channel exactly and the step rising.
  for (DWORD tmp_dwFilter : {D3DX_FILTER_TRIANGLE, D3DX_FILTER_BOX}) {
    for (int tmp_iSrc : {1, 2, 3, 5, 7, 9, 13, 17, 23, 27, 40, 100}) {
      SImage tmp_Row = MakeImage(tmp_iSrc, 1, 0);
      // Pixels whose x * 2 is below the width get green 0: with 5 pixels, x 0 to 2 are 0 and x 3
      // and 4 are 255.
      for (int x = 0; x < tmp_iSrc; ++x) tmp_Row.argb[size_t(x)] = x * 2 < tmp_iSrc ? 0xFF330000u : 0xFF33FF00u;
      for (UINT tmp_uDst = 1; tmp_uDst <= 32; ++tmp_uDst) {
        SCOPED_TRACE(std::to_string(tmp_iSrc) + " -> " + std::to_string(tmp_uDst) +
                     (tmp_dwFilter == D3DX_FILTER_BOX ? " box" : " triangle"));
        const SImage tmp_Got = tmp_Scale(tmp_Row, tmp_uDst, 1, tmp_dwFilter);
        ASSERT_EQ(tmp_Got.width, int(tmp_uDst));
        std::uint32_t tmp_uPrevGreen = 0;
        for (std::uint32_t c : tmp_Got.argb) {
          // The mask keeps alpha, red and blue, which must stay 0xFF, 0x33 and 0 exactly at every
          // ratio.
          EXPECT_EQ(c & 0xFFFF00FFu, 0xFF330000u);
          // Each pixel's green must be at least its left neighbour's, so the step only rises.
          EXPECT_GE((c >> 8) & 255u, tmp_uPrevGreen);
          tmp_uPrevGreen = (c >> 8) & 255u;
        }
      }
    }
  }

  struct SCase {
    const char* name;
    std::vector<std::uint32_t> src;
    UINT width;
    DWORD filter;
    std::vector<std::uint32_t> want;
  };
  // Triangle 2 to 4 puts the inner outputs a quarter and three quarters of the way between the
  // source centres: 0.25 * 255 ≈ 0x40 and 0.75 * 255 ≈ 0xBF, with the outer two clamped to the
  // ends. Opaque red with transparent green averages to alpha 0x80 with red unmixed. Clamped edges
  // give 9 / 32 * 255 ≈ 72, that is 0x48; mirrored edges give 8 / 32 * 255 ≈ 0x40.
  const SCase tmp_Cases[] = {
      // Centres at -0.25, 0.25, 0.75 and 1.25 source pixels.
      {"triangle up-scaling is bilinear", {0xFF000000u, 0xFFFF0000u}, 4, D3DX_FILTER_TRIANGLE,
       {0xFF000000u, 0xFF400000u, 0xFFBF0000u, 0xFFFF0000u}},
      // [0, 1.5] and [1.5, 3]: (0 + 90 / 2) / 1.5 and (90 / 2 + 180) / 1.5.
      {"box down-scaling averages areas", {0xFF000000u, 0xFF5A0000u, 0xFFB40000u}, 2, D3DX_FILTER_BOX,
       {0xFF1E0000u, 0xFF960000u}},
      // A transparent pixel's colour does not bleed into the opaque one.
      {"colours weigh by their alpha", {0xFFFF0000u, 0x0000FF00u}, 1, D3DX_FILTER_BOX, {0x80FF0000u}},
      {"transparent areas keep their colour", {0x0000FF00u, 0x0000FF00u, 0x0000FF00u}, 2, D3DX_FILTER_TRIANGLE,
       {0x0000FF00u, 0x0000FF00u}},
      // 8 -> 2: the tent reaches 2 pixels past the edge. Clamped, pixel 0
      // weighs (1 + 3 + 5) / 32; mirrored, pixel 1 takes one of those.
      {"edges clamp", {0xFFFF0000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
                       0xFF000000u, 0xFF000000u}, 2, D3DX_FILTER_TRIANGLE, {0xFF480000u, 0xFF000000u}},
      {"edges mirror", {0xFFFF0000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
                        0xFF000000u, 0xFF000000u}, 2, D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR_U,
       {0xFF400000u, 0xFF000000u}},
  };
  // The whole output row is compared, so every pixel's exact value counts.
  for (const SCase& c : tmp_Cases) {
    SCOPED_TRACE(c.name);
    SImage tmp_Src = MakeImage(int(c.src.size()), 1, 0);
    tmp_Src.argb = c.src;
    const SImage tmp_Got = tmp_Scale(tmp_Src, c.width, 1, c.filter);
    EXPECT_EQ(tmp_Got.argb, c.want);
  }

  // Rows and columns alike: a 7 x 9 image to 5 x 7, both axes at a ratio
  // that used to abort, stays flat.
  const SImage tmp_Got = tmp_Scale(MakeImage(7, 9, 0xFF336699u), 5, 7, D3DX_FILTER_TRIANGLE);
  ASSERT_EQ(tmp_Got.height, 7);
  for (std::uint32_t c : tmp_Got.argb) EXPECT_EQ(c, 0xFF336699u);
}

TEST_F(TextureFromFileTest, TheColourKeyBecomesTransparentBlack) {
  SImage tmp_Src = MakeImage(2, 2, 0xFFFF00FFu);
  tmp_Src.argb[1] = 0xFF00FF00u;
  tmp_Src.argb[2] = 0xFEFF00FFu;  // alpha counts: not the key
  IDirect3DTexture8* tmp_pTexture = nullptr;
  // The 24-bit BMP drops alpha, so pixel 2 loses its 0xFE and takes on the key colour. Only pixels
  // 0, 1 and 3 are checked here; the PNG load below keeps pixel 2's alpha.
  ASSERT_EQ(Load(EncodeBMP24(tmp_Src), D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, &tmp_pTexture, 0xFFFF00FFu), D3D_OK);
  D3DSURFACE_DESC tmp_Desc{};
  tmp_pTexture->GetLevelDesc(0, &tmp_Desc);
  // With format UNKNOWN and a file that has no alpha, a key still yields A8R8G8B8.
  EXPECT_EQ(tmp_Desc.Format, D3DFMT_A8R8G8B8) << "a key needs alpha";
  const SImage tmp_Got = ReadLevel(tmp_pTexture, 0);
  EXPECT_EQ(tmp_Got.argb[0], 0x00000000u);
  EXPECT_EQ(tmp_Got.argb[1], 0xFF00FF00u);
  EXPECT_EQ(tmp_Got.argb[3], 0x00000000u);
  tmp_pTexture->Release();
  ASSERT_EQ(Load(EncodePNG(tmp_Src), D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8, &tmp_pTexture, 0xFFFF00FFu), D3D_OK);
  // Matching is on all 32 bits, so 0xFEFF00FF, one alpha step off the key, keeps its colour.
  EXPECT_EQ(ReadLevel(tmp_pTexture, 0).argb[2], 0xFEFF00FFu);
  tmp_pTexture->Release();
}

TEST_F(TextureFromFileTest, ConvertsToTheRequestedFormat) {
  SImage tmp_Src = MakeImage(4, 1, 0);
  // Opaque red, half-alpha green, transparent blue and opaque grey: each packed format below must
  // round alpha and colour its own way.
  tmp_Src.argb = {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0xFF808080u};
  const std::string tmp_Bytes = EncodePNG(tmp_Src);
  struct SCase {
    D3DFORMAT format;
    std::uint16_t packed[4];
  };
  // Grey 0x80 keeps its top bits: R5G6B5 gives 16 << 11 | 32 << 5 | 16 = 0x8410. In A1R5G5B5,
  // alpha 0x80 sets the one alpha bit, so half-alpha green is 0x83E0 and transparent blue 0x001F.
  const SCase tmp_Cases[] = {
      {D3DFMT_R5G6B5, {0xF800, 0x07E0, 0x001F, 0x8410}},
      {D3DFMT_A4R4G4B4, {0xFF00, 0x80F0, 0x000F, 0xF888}},
      {D3DFMT_A1R5G5B5, {0xFC00, 0x83E0, 0x001F, 0xC210}},
  };
  for (const SCase& c : tmp_Cases) {
    SCOPED_TRACE(null::FormatName(c.format));
    IDirect3DTexture8* tmp_pTexture = nullptr;
    ASSERT_EQ(Load(tmp_Bytes, D3DX_DEFAULT, 1, c.format, &tmp_pTexture), D3D_OK);
    D3DLOCKED_RECT tmp_Locked{};
    ASSERT_EQ(tmp_pTexture->LockRect(0, &tmp_Locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::uint16_t tmp_aGot[4];
    // The four 2-byte texels of the only row lie in its first 8 bytes, so the pitch plays no part.
    std::memcpy(tmp_aGot, tmp_Locked.pBits, sizeof(tmp_aGot));
    tmp_pTexture->UnlockRect(0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tmp_aGot[i], c.packed[i]) << "pixel " << i;
    tmp_pTexture->Release();
  }

  // A format the device does not hold falls back to 32 bits.
  null::SAdapter tmp_Adapter = null::DefaultAdapter();
  // A device whose texture formats leave out the requested A4R4G4B4.
  tmp_Adapter.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5};
  UseAdapter(tmp_Adapter);
  IDirect3DTexture8* tmp_pTexture = nullptr;
  ASSERT_EQ(Load(tmp_Bytes, D3DX_DEFAULT, 1, D3DFMT_A4R4G4B4, &tmp_pTexture), D3D_OK);
  D3DSURFACE_DESC tmp_Desc{};
  tmp_pTexture->GetLevelDesc(0, &tmp_Desc);
  EXPECT_EQ(tmp_Desc.Format, D3DFMT_A8R8G8B8);
  tmp_pTexture->Release();
}

TEST_F(TextureFromFileTest, RefusesWhatIsNoImageItReads) {
  const std::string tmp_Png = EncodePNG(Sample());
  struct SCase {
    const char* name;
    std::string bytes;
  };
  const SCase tmp_Cases[] = {
      {"text", "this is not an image at all"},
      {"a truncated PNG", tmp_Png.substr(0, tmp_Png.size() / 2)},
      {"a PNG signature alone", tmp_Png.substr(0, 8)},
      {"a BMP header alone", EncodeBMP24(Sample()).substr(0, 20)},
      {"a GIF", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13)},
      // The decoder would fill what is missing with black; a file cut short
      // is damaged, and a few header bytes must not become a huge image.
      {"a TGA missing a pixel", EncodeTGA32(Sample()).substr(0, EncodeTGA32(Sample()).size() - 1)},
      {"a BMP missing its last row", EncodeBMP24(MakeImage(16, 16, 0)).substr(0, 54 + 15 * 48)},
      {"81 bytes of TGA claiming 1024 x 8192 grey pixels", std::string("\0\0\x02\0\0\0\0\0\0\0\0\x5B\0\x04\0\x20"
                                                                  "\x08\0", 18) + std::string(63, '\x7F')},
      {"a JPEG header claiming 16384 x 16384 pixels", JpegClaiming(16384, 16384)},
  };
  for (const SCase& c : tmp_Cases) {
    // The pointer starts non-null, so the check below shows a refused load writes nullptr and does
    // not leave the pointer as it was.
    IDirect3DTexture8* tmp_pTexture = reinterpret_cast<IDirect3DTexture8*>(1);
    // Each bad input must give D3DXERR_INVALIDDATA and no texture.
    EXPECT_EQ(Load(c.bytes, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8, &tmp_pTexture), D3DXERR_INVALIDDATA) << c.name;
    EXPECT_EQ(tmp_pTexture, nullptr) << c.name;
  }
  // A BMP claiming to be huge is refused before anything is allocated for it.
  std::string tmp_Huge = EncodeBMP24(MakeImage(1, 1, 0));
  // In the BMP info header, offsets 18 and 22 hold the width and height. Both become 2^20, so the
  // header claims 2^40 pixels over a file holding one.
  const std::uint32_t tmp_uSide = 1u << 20;
  std::memcpy(&tmp_Huge[18], &tmp_uSide, 4);
  std::memcpy(&tmp_Huge[22], &tmp_uSide, 4);
  IDirect3DTexture8* tmp_pTexture = nullptr;
  EXPECT_EQ(Load(tmp_Huge, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8, &tmp_pTexture), D3DXERR_INVALIDDATA);

  // A size of 0 bytes is refused as an invalid call, not as bad data, even with a valid pointer.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, tmp_Png.data(), 0, 0, 0, 1, 0, D3DFMT_A8R8G8B8,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                &tmp_pTexture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(Load(tmp_Png, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8, &tmp_pTexture, 0, nullptr, 77), D3DERR_INVALIDCALL)
      << "an unknown filter";
}

TEST_F(TextureFromFileTest, ADDSFileGivesItsTopLevelAndTheMipLevelsAreRebuilt) {
  // 4 x 4 black with one magenta texel (the colour key), then two stored
  // levels of white that must not be used.
  std::string tmp_Pixels;
  for (int i = 0; i < 16; ++i) tmp_Pixels += i == 0 ? std::string("\xFF\x00\xFF\xFF", 4) : std::string("\0\0\0\xFF", 4);
  // 20 bytes: 4 texels for the 2 x 2 level and 1 for the 1 x 1, all 0xFF.
  tmp_Pixels += std::string(5 * 4, '\xFF');
  const std::string tmp_Bytes =
      EncodeDDS(4, 4, DDSMasks(32, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u), tmp_Pixels, 3);
  IDirect3DTexture8* tmp_pTexture = nullptr;
  D3DXIMAGE_INFO tmp_Info{};
  // 0xFFFF00FF is the colour key; mip count D3DX_DEFAULT takes the file's chain.
  ASSERT_EQ(Load(tmp_Bytes, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_A8R8G8B8, &tmp_pTexture, 0xFFFF00FFu, &tmp_Info),
            D3D_OK);
  EXPECT_EQ(tmp_Info.MipLevels, 3u) << "the file's own count";
  ASSERT_EQ(tmp_pTexture->GetLevelCount(), 3u);
  // Texel (0, 0) is the magenta key and reads as transparent black; its neighbour keeps opaque
  // black.
  EXPECT_EQ(ReadLevel(tmp_pTexture, 0).At(0, 0), 0x00000000u) << "the key applies";
  EXPECT_EQ(ReadLevel(tmp_pTexture, 0).At(1, 0), 0xFF000000u);
  const SImage tmp_L1 = ReadLevel(tmp_pTexture, 1);
  // Level 1's top-left is the box of one keyed texel with alpha 0 and three black texels with
  // alpha 255: 765 / 4 = 191.25.
  EXPECT_NEAR(int(tmp_L1.At(0, 0) >> 24), 191, 1) << "the box of the keyed level above";
  EXPECT_EQ(tmp_L1.At(1, 1), 0xFF000000u);
  // Keyed and unkeyed texels alike are black in colour, so the lowest level has RGB 0.
  EXPECT_EQ(ReadLevel(tmp_pTexture, 2).At(0, 0) & 0xFFFFFFu, 0u);
  tmp_pTexture->Release();
}

TEST_F(TextureFromFileTest, RefusesDamagedDDSAndPNMFiles) {
  // Undamaged files: an 8 x 8 A8R8G8B8 DDS, an 8 x 8 DXT5 of four 16-byte blocks, an 8-bit PPM and
  // a 16-bit PGM, each with exactly the bytes its header calls for.
  const std::string tmp_DDS = EncodeDDS(8, 8, DDSMasks(32, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u),
                                        std::string(8 * 8 * 4, '\x40'));
  const std::string tmp_DXT5 = EncodeDDS(8, 8, DDSFourCC("DXT5"), std::string(4 * 16, '\x40'));
  const std::string tmp_PPM = "P6\n8 8\n255\n" + std::string(8 * 8 * 3, '\x40');
  const std::string tmp_PGM16 = "P5\n8 8\n65535\n" + std::string(8 * 8 * 2, '\x40');
  // Each of these loads, so every refusal below comes from its one change.
  for (const std::string* tmp_pGood : {&tmp_DDS, &tmp_DXT5, &tmp_PPM, &tmp_PGM16}) {
    IDirect3DTexture8* tmp_pTexture = nullptr;
    ASSERT_EQ(Load(*tmp_pGood, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8, &tmp_pTexture), D3D_OK) << "the undamaged file";
    tmp_pTexture->Release();
  }
  // Offsets in the DDS header: 4 its size, 12 height, 16 width, 76 the pixel
  // format's size, 80 its flags, 84 the FourCC, 88 the bit count, 92 the
  // red mask.
  struct SCase {
    const char* name;
    std::string bytes;
  };
  // Each case changes one of the good files above, or writes a header by hand, by cutting it
  // short, patching one header field or naming a kind of file the loader does not read. Every case
  // must be refused as bad data, whether it claims too much, gives too little or holds a kind the
  // loader does not read.
  const SCase tmp_Cases[] = {
      {"DDS: the magic alone", "DDS "},
      {"DDS: the header cut short", tmp_DDS.substr(0, 100)},
      {"DDS: the last pixel byte missing", tmp_DDS.substr(0, tmp_DDS.size() - 1)},
      {"DXT5: the last block byte missing", tmp_DXT5.substr(0, tmp_DXT5.size() - 1)},
      {"DDS: width 0", Patch32(tmp_DDS, 16, 0)},
      {"DDS: height 0", Patch32(tmp_DDS, 12, 0)},
      {"DDS: width 2^31", Patch32(tmp_DDS, 16, 0x80000000u)},
      {"DDS: 65536 x 65536, whose product wraps to 0 in 32 bits", Patch32(Patch32(tmp_DDS, 16, 65536), 12, 65536)},
      {"DDS: 16385 wide, with all its pixels",
       EncodeDDS(16385, 1, DDSMasks(32, 0xFF0000u, 0xFF00u, 0xFFu, 0u), std::string(16385 * 4, '\0'))},
      {"DXT5: 16384 x 16384 claimed, four blocks given", Patch32(Patch32(tmp_DXT5, 16, 16384), 12, 16384)},
      {"DDS: header size not 124", Patch32(tmp_DDS, 4, 128)},
      {"DDS: pixel format size not 32", Patch32(tmp_DDS, 76, 0)},
      {"DDS: wrong magic", "DDX" + tmp_DDS.substr(3)},
      {"DDS: premultiplied DXT2", Patch32(tmp_DXT5, 84, 0x32545844u)},
      {"DDS: the extended header's DX10", Patch32(tmp_DXT5, 84, 0x30315844u)},
      {"DDS: masks of no format read", Patch32(tmp_DDS, 92, 0xFF000000u)},
      {"DDS: 8 bits a pixel", Patch32(tmp_DDS, 88, 8)},
      {"DDS: luminance, neither RGB nor FourCC", Patch32(tmp_DDS, 80, 0x20000u)},
      {"PPM: the header cut short", "P6\n8 8\n"},
      {"PPM: a comment to the end of the file", "P6\n8 8 # and no maximum"},
      {"PPM: the magic runs into the width", "P68 8\n255\n" + std::string(8 * 8 * 3, '\x40')},
      {"PPM: the last sample byte missing", tmp_PPM.substr(0, tmp_PPM.size() - 1)},
      {"PGM: 16-bit samples given as 8-bit", "P5\n8 8\n65535\n" + std::string(8 * 8, '\x40')},
      {"PPM: width 0", "P6\n0 8\n255\n" + std::string(8 * 8 * 3, '\x40')},
      {"PPM: width 2^31", "P6\n2147483648 1\n255\n" + std::string(64, '\x40')},
      {"PPM: a width of 20 digits", "P6\n18446744073709551617 1\n255\n" + std::string(64, '\x40')},
      {"PPM: 16384 x 16384 claimed, few samples", "P6\n16384 16384\n255\n" + std::string(64, '\x40')},
      {"PPM: maximum 0", "P6\n8 8\n0\n" + std::string(8 * 8 * 3, '\x40')},
      {"PPM: maximum 65536", "P6\n8 8\n65536\n" + std::string(8 * 8 * 6, '\x40')},
      {"PPM: a letter for the width", "P6\nx 8\n255\n" + std::string(8 * 8 * 3, '\x40')},
      {"text PPM", "P3\n1 1\n255\n255 0 0\n"},
      {"PAM", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n\x40\x40\x40"},
  };
  for (const SCase& c : tmp_Cases) {
    IDirect3DTexture8* tmp_pTexture = reinterpret_cast<IDirect3DTexture8*>(1);
    // The same non-null start as above: a refusal must also clear the output.
    EXPECT_EQ(Load(c.bytes, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8, &tmp_pTexture), D3DXERR_INVALIDDATA) << c.name;
    EXPECT_EQ(tmp_pTexture, nullptr) << c.name;
  }
}

TEST(Vec3Normalize, GivesAUnitVectorOrZero) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  struct SCase {
    D3DXVECTOR3 in;
    D3DXVECTOR3 out;
  };
  // (3, 0, 4) has length 5. 3e38 squared overflows float and 1e-30 squared underflows to 0, yet
  // both must still give unit vectors. Zero, NaN and infinite input give the zero vector.
  const SCase tmp_Cases[] = {
      {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
      {{0.0f, -2.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
      {{3e38f, 3e38f, 0.0f}, {0.70710678f, 0.70710678f, 0.0f}},  // squares beyond float range
      {{1e-30f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
      {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      {{kNaN, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      {{kInf, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
  };
  for (const SCase& c : tmp_Cases) {
    // The 9s show each component is written, the zero results included.
    D3DXVECTOR3 tmp_Out{9.0f, 9.0f, 9.0f};
    // The return value must be the output pointer.
    EXPECT_EQ(D3DXVec3Normalize(&tmp_Out, &c.in), &tmp_Out);
    EXPECT_NEAR(tmp_Out.x, c.out.x, 1e-6f);
    EXPECT_NEAR(tmp_Out.y, c.out.y, 1e-6f);
    EXPECT_NEAR(tmp_Out.z, c.out.z, 1e-6f);
  }
  D3DXVECTOR3 tmp_InPlace{0.0f, 0.0f, 5.0f};
  // Output and input may be one vector: (0, 0, 5) becomes (0, 0, 1) in place.
  D3DXVec3Normalize(&tmp_InPlace, &tmp_InPlace);
  EXPECT_FLOAT_EQ(tmp_InPlace.z, 1.0f);
}

}  // namespace
