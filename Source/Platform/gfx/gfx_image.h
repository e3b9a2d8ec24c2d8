// The image decoders of our own, beside stb_image: DDS (uncompressed 16, 24
// and 32-bit pixels, DXT1, DXT3, DXT5) and binary PPM/PGM. Each turns the
// bytes of one file into an RGBA8 image for the texture-from-image utility,
// which then treats it exactly as a decoded PNG.
#pragma once

#include <cstddef>
#include <vector>

#include "Platform/gfx/d3d8.h"

namespace gfx::detail {

// Images larger than this on a side are refused before their pixels are
// read, so a bad header cannot ask for gigabytes.
constexpr int kMaxImageSide = 16384;

// An RGBA8 image: red first in memory, rows top first, no padding.
struct SImage {
  int width = 0;
  int height = 0;
  std::vector<BYTE> rgba;
};

// What a decoder makes of a file.
struct SDecodedImage {
  SImage image;
  bool alpha = false;                 // the file's pixels carry alpha
  D3DFORMAT format = D3DFMT_UNKNOWN;  // the format closest to the file's pixels
  UINT mipLevels = 1;                 // the levels the file says it holds (only the first is read)
};

// True when the bytes start as a DDS file does ("DDS ").
bool IsDDS(const BYTE* fp_pData, size_t fp_uSize);
// True when the bytes start as a binary PGM ("P5") or PPM ("P6") does.
bool IsBinaryPNM(const BYTE* fp_pData, size_t fp_uSize);

// Decode the first image of the file into fp_pOut. D3DXERR_INVALIDDATA when
// the file is damaged, truncated, larger than kMaxImageSide on a side or of a
// kind these decoders do not read; E_OUTOFMEMORY when the pixels do not fit
// in memory. Nothing is allocated before the file is known to hold all the
// pixels its header claims.
HRESULT DecodeDDS(const BYTE* fp_pData, size_t fp_uSize, SDecodedImage* fp_pOut);
HRESULT DecodeBinaryPNM(const BYTE* fp_pData, size_t fp_uSize, SDecodedImage* fp_pOut);

// fp_rSrc scaled to fp_iW x fp_iH with a box (fp_bBox) or a triangle filter;
// pixels beyond an edge repeat the edge pixel, or mirror the image about it
// along an axis whose fp_bMirror flag is set. False when a size is not
// positive or the memory runs out.
bool ResampleImage(const SImage& fp_rSrc, int fp_iW, int fp_iH, bool fp_bBox, bool fp_bMirrorU, bool fp_bMirrorV,
                   SImage* fp_pDst);

}  // namespace gfx::detail
