// The DDS reader: the 128-byte header (the "DDS " magic and the 124-byte
// header with its pixel format), uncompressed 16, 24 and 32-bit pixels
// recognised by their channel masks, and DXT1, DXT3 and DXT5 blocks, all
// decoded to RGBA8. Only the top level of the first surface is read: the
// utility rebuilds the mip levels itself from the (colour-keyed, scaled) top
// level, as it does for every other file format.

#include <algorithm>
#include <cstdint>
#include <new>

#include "Platform/gfx/d3dx8.h"
#include "Platform/gfx/gfx_formats.h"
#include "Platform/gfx/gfx_image.h"

namespace gfx::detail {

namespace {

// Offsets in the file: the magic, the header (its size field first), the
// pixel format inside it, and the first pixel after it.
constexpr size_t kOffHeaderSize = 4;
constexpr size_t kOffHeight = 12;
constexpr size_t kOffWidth = 16;
constexpr size_t kOffMipCount = 28;
constexpr size_t kOffFormatSize = 76;
constexpr size_t kOffFormatFlags = 80;
constexpr size_t kOffFourCC = 84;
constexpr size_t kOffBitCount = 88;
constexpr size_t kOffMasks = 92;  // red, green, blue, alpha
constexpr size_t kOffPixels = 128;

constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kFormatSize = 32;

// Pixel format flags.
constexpr std::uint32_t kDDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t kDDPF_FOURCC = 0x4;
constexpr std::uint32_t kDDPF_RGB = 0x40;

constexpr std::uint32_t FourCC(char fp_c0, char fp_c1, char fp_c2, char fp_c3) {
  return std::uint32_t(BYTE(fp_c0)) | std::uint32_t(BYTE(fp_c1)) << 8 | std::uint32_t(BYTE(fp_c2)) << 16 |
         std::uint32_t(BYTE(fp_c3)) << 24;
}

std::uint32_t Get16(const BYTE* fp_p) { return std::uint32_t(fp_p[0]) | std::uint32_t(fp_p[1]) << 8; }
std::uint32_t Get32(const BYTE* fp_p) { return Get16(fp_p) | Get16(fp_p + 2) << 16; }

// The uncompressed layouts read, by bit count and channel masks (the alpha
// mask counts only with the alpha-pixels flag): the device format whose
// pixel reader decodes them, with red and blue swapped for the two layouts
// that store red in the low byte.
struct SMaskLayout {
  std::uint32_t bits, r, g, b, a;
  D3DFORMAT layout;
  bool swapRB;
};
constexpr SMaskLayout kMaskLayouts[] = {
    {16, 0xF800u, 0x07E0u, 0x001Fu, 0x0000u, D3DFMT_R5G6B5, false},
    {16, 0x7C00u, 0x03E0u, 0x001Fu, 0x8000u, D3DFMT_A1R5G5B5, false},
    {16, 0x7C00u, 0x03E0u, 0x001Fu, 0x0000u, D3DFMT_X1R5G5B5, false},
    {16, 0x0F00u, 0x00F0u, 0x000Fu, 0xF000u, D3DFMT_A4R4G4B4, false},
    {16, 0x0F00u, 0x00F0u, 0x000Fu, 0x0000u, D3DFMT_X4R4G4B4, false},
    {24, 0xFF0000u, 0x00FF00u, 0x0000FFu, 0x0u, D3DFMT_R8G8B8, false},
    {32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, D3DFMT_A8R8G8B8, false},
    {32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00000000u, D3DFMT_X8R8G8B8, false},
    {32, 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u, D3DFMT_A8R8G8B8, true},
    {32, 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0x00000000u, D3DFMT_X8R8G8B8, true},
};

enum class EBlocks { None, DXT1, DXT3, DXT5 };

void Put(SImage* fp_pImage, int fp_iX, int fp_iY, std::uint32_t fp_uARGB) {
  BYTE* p = &fp_pImage->rgba[(size_t(fp_iY) * size_t(fp_pImage->width) + size_t(fp_iX)) * 4];
  p[0] = BYTE(fp_uARGB >> 16);
  p[1] = BYTE(fp_uARGB >> 8);
  p[2] = BYTE(fp_uARGB);
  p[3] = BYTE(fp_uARGB >> 24);
}

// (fp_iWa * a + fp_iWb * b) / (fp_iWa + fp_iWb) per colour channel, rounded,
// opaque.
std::uint32_t Mix(std::uint32_t fp_uA, std::uint32_t fp_uB, std::uint32_t fp_uWa, std::uint32_t fp_uWb) {
  const std::uint32_t tmp_uSum = fp_uWa + fp_uWb;
  std::uint32_t tmp_u = 0xFF000000u;
  for (int tmp_iShift : {16, 8, 0}) {
    const std::uint32_t a = (fp_uA >> tmp_iShift) & 255u, b = (fp_uB >> tmp_iShift) & 255u;
    tmp_u |= ((a * fp_uWa + b * fp_uWb + tmp_uSum / 2) / tmp_uSum) << tmp_iShift;
  }
  return tmp_u;
}

// The palette of a colour block (two R5G6B5 end points and 32 bits of 2-bit
// codes). A DXT1 block whose first end point is not above the second has
// three colours and transparent black; DXT3 and DXT5 blocks always have four.
void ColourPalette(const BYTE* fp_pBlock, bool fp_bFourAlways, std::uint32_t fp_auPalette[4]) {
  const std::uint32_t c0 = ReadPixel(D3DFMT_R5G6B5, fp_pBlock);
  const std::uint32_t c1 = ReadPixel(D3DFMT_R5G6B5, fp_pBlock + 2);
  fp_auPalette[0] = c0;
  fp_auPalette[1] = c1;
  if (fp_bFourAlways || Get16(fp_pBlock) > Get16(fp_pBlock + 2)) {
    fp_auPalette[2] = Mix(c0, c1, 2, 1);
    fp_auPalette[3] = Mix(c0, c1, 1, 2);
  } else {
    fp_auPalette[2] = Mix(c0, c1, 1, 1);
    fp_auPalette[3] = 0;
  }
}

// The 16 alpha values of a DXT3 block: explicit 4-bit values, texel 0 in the
// low bits of the first byte.
void ExplicitAlpha(const BYTE* fp_pBlock, std::uint32_t fp_auAlpha[16]) {
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t tmp_u = (fp_pBlock[i / 2] >> ((i % 2) * 4)) & 15u;
    fp_auAlpha[i] = tmp_u * 17u;
  }
}

// The 16 alpha values of a DXT5 block: two end points and 48 bits of 3-bit
// codes into eight values (six between them, or four between them with 0 and
// 255 when the first end point is not above the second).
void InterpolatedAlpha(const BYTE* fp_pBlock, std::uint32_t fp_auAlpha[16]) {
  const std::uint32_t a0 = fp_pBlock[0], a1 = fp_pBlock[1];
  std::uint32_t tmp_auValues[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
  if (a0 > a1) {
    for (std::uint32_t i = 1; i < 7; ++i) tmp_auValues[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (std::uint32_t i = 1; i < 5; ++i) tmp_auValues[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
  }
  std::uint64_t tmp_uCodes = 0;
  for (int i = 5; i >= 0; --i) tmp_uCodes = (tmp_uCodes << 8) | fp_pBlock[2 + i];
  for (int i = 0; i < 16; ++i) fp_auAlpha[i] = tmp_auValues[(tmp_uCodes >> (3 * i)) & 7u];
}

void DecodeBlocks(const BYTE* fp_pPixels, EBlocks fp_eBlocks, SImage* fp_pImage) {
  const size_t tmp_uBlockBytes = fp_eBlocks == EBlocks::DXT1 ? 8 : 16;
  const int tmp_iBlocksX = (fp_pImage->width + 3) / 4;
  const int tmp_iBlocksY = (fp_pImage->height + 3) / 4;
  for (int by = 0; by < tmp_iBlocksY; ++by) {
    for (int bx = 0; bx < tmp_iBlocksX; ++bx) {
      const BYTE* tmp_pBlock = fp_pPixels + (size_t(by) * size_t(tmp_iBlocksX) + size_t(bx)) * tmp_uBlockBytes;
      std::uint32_t tmp_auAlpha[16];
      const BYTE* tmp_pColour = tmp_pBlock;
      if (fp_eBlocks == EBlocks::DXT3) {
        ExplicitAlpha(tmp_pBlock, tmp_auAlpha);
        tmp_pColour += 8;
      } else if (fp_eBlocks == EBlocks::DXT5) {
        InterpolatedAlpha(tmp_pBlock, tmp_auAlpha);
        tmp_pColour += 8;
      }
      std::uint32_t tmp_auPalette[4];
      ColourPalette(tmp_pColour, fp_eBlocks != EBlocks::DXT1, tmp_auPalette);
      const std::uint32_t tmp_uCodes = Get32(tmp_pColour + 4);
      // Blocks over the right and bottom edges of a size that is no multiple
      // of 4 hold texels outside the image: they are skipped.
      for (int i = 0; i < 16; ++i) {
        const int x = bx * 4 + i % 4, y = by * 4 + i / 4;
        if (x >= fp_pImage->width || y >= fp_pImage->height) continue;
        std::uint32_t tmp_uARGB = tmp_auPalette[(tmp_uCodes >> (2 * i)) & 3u];
        if (fp_eBlocks != EBlocks::DXT1) tmp_uARGB = (tmp_uARGB & 0xFFFFFFu) | tmp_auAlpha[i] << 24;
        Put(fp_pImage, x, y, tmp_uARGB);
      }
    }
  }
}

void DecodeRows(const BYTE* fp_pPixels, const SMaskLayout& fp_rLayout, SImage* fp_pImage) {
  const size_t tmp_uBpp = fp_rLayout.bits / 8;
  const size_t tmp_uPitch = size_t(fp_pImage->width) * tmp_uBpp;
  for (int y = 0; y < fp_pImage->height; ++y) {
    const BYTE* tmp_pRow = fp_pPixels + size_t(y) * tmp_uPitch;
    for (int x = 0; x < fp_pImage->width; ++x) {
      std::uint32_t tmp_uARGB = ReadPixel(fp_rLayout.layout, tmp_pRow + size_t(x) * tmp_uBpp);
      if (fp_rLayout.swapRB) {
        tmp_uARGB = (tmp_uARGB & 0xFF00FF00u) | ((tmp_uARGB >> 16) & 255u) | ((tmp_uARGB & 255u) << 16);
      }
      Put(fp_pImage, x, y, tmp_uARGB);
    }
  }
}

}  // namespace

bool IsDDS(const BYTE* fp_pData, size_t fp_uSize) {
  return fp_uSize >= 4 && Get32(fp_pData) == FourCC('D', 'D', 'S', ' ');
}

HRESULT DecodeDDS(const BYTE* fp_pData, size_t fp_uSize, SDecodedImage* fp_pOut) {
  if (fp_uSize < kOffPixels || !IsDDS(fp_pData, fp_uSize) || Get32(fp_pData + kOffHeaderSize) != kHeaderSize ||
      Get32(fp_pData + kOffFormatSize) != kFormatSize) {
    return D3DXERR_INVALIDDATA;
  }
  const std::uint32_t tmp_uWidth = Get32(fp_pData + kOffWidth);
  const std::uint32_t tmp_uHeight = Get32(fp_pData + kOffHeight);
  if (tmp_uWidth == 0 || tmp_uHeight == 0 || tmp_uWidth > std::uint32_t(kMaxImageSide) ||
      tmp_uHeight > std::uint32_t(kMaxImageSide)) {
    return D3DXERR_INVALIDDATA;
  }

  // {==== The pixel format and the bytes the top level takes
  const std::uint32_t tmp_uFlags = Get32(fp_pData + kOffFormatFlags);
  EBlocks tmp_eBlocks = EBlocks::None;
  const SMaskLayout* tmp_pLayout = nullptr;
  std::uint64_t tmp_uNeeded = 0;
  if ((tmp_uFlags & kDDPF_FOURCC) != 0) {
    const std::uint32_t tmp_uFourCC = Get32(fp_pData + kOffFourCC);
    if (tmp_uFourCC == FourCC('D', 'X', 'T', '1')) {
      tmp_eBlocks = EBlocks::DXT1;
      fp_pOut->format = D3DFMT_DXT1;
    } else if (tmp_uFourCC == FourCC('D', 'X', 'T', '3')) {
      tmp_eBlocks = EBlocks::DXT3;
      fp_pOut->format = D3DFMT_DXT3;
    } else if (tmp_uFourCC == FourCC('D', 'X', 'T', '5')) {
      tmp_eBlocks = EBlocks::DXT5;
      fp_pOut->format = D3DFMT_DXT5;
    } else {
      return D3DXERR_INVALIDDATA;  // premultiplied DXT2/DXT4, the extended header, other codes
    }
    tmp_uNeeded = std::uint64_t((tmp_uWidth + 3) / 4) * ((tmp_uHeight + 3) / 4) *
                  (tmp_eBlocks == EBlocks::DXT1 ? 8u : 16u);
    fp_pOut->alpha = true;
  } else if ((tmp_uFlags & kDDPF_RGB) != 0) {
    const std::uint32_t tmp_uBits = Get32(fp_pData + kOffBitCount);
    const std::uint32_t r = Get32(fp_pData + kOffMasks), g = Get32(fp_pData + kOffMasks + 4),
                        b = Get32(fp_pData + kOffMasks + 8);
    const std::uint32_t a = (tmp_uFlags & kDDPF_ALPHAPIXELS) != 0 ? Get32(fp_pData + kOffMasks + 12) : 0u;
    for (const SMaskLayout& l : kMaskLayouts) {
      if (l.bits == tmp_uBits && l.r == r && l.g == g && l.b == b && l.a == a) {
        tmp_pLayout = &l;
        break;
      }
    }
    if (tmp_pLayout == nullptr) return D3DXERR_INVALIDDATA;
    // Rows are packed: the pitch field is unreliable in files of old writers.
    tmp_uNeeded = std::uint64_t(tmp_uWidth) * tmp_uHeight * (tmp_uBits / 8);
    fp_pOut->format = tmp_pLayout->layout;
    fp_pOut->alpha = FormatHasAlpha(tmp_pLayout->layout);
  } else {
    return D3DXERR_INVALIDDATA;  // luminance, alpha-only, YUV and palettes are not read
  }
  if (tmp_uNeeded > fp_uSize - kOffPixels) return D3DXERR_INVALIDDATA;
  // }====

  const std::uint32_t tmp_uMips = Get32(fp_pData + kOffMipCount);
  fp_pOut->mipLevels = tmp_uMips == 0 ? 1u : std::min(tmp_uMips, FullMipCount(tmp_uWidth, tmp_uHeight));
  SImage& tmp_rImage = fp_pOut->image;
  tmp_rImage.width = int(tmp_uWidth);
  tmp_rImage.height = int(tmp_uHeight);
  try {
    tmp_rImage.rgba.assign(size_t(tmp_uWidth) * tmp_uHeight * 4, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (tmp_pLayout != nullptr) {
    DecodeRows(fp_pData + kOffPixels, *tmp_pLayout, &tmp_rImage);
  } else {
    DecodeBlocks(fp_pData + kOffPixels, tmp_eBlocks, &tmp_rImage);
  }
  return D3D_OK;
}

}  // namespace gfx::detail
