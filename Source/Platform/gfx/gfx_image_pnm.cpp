// The binary PGM (P5) and PPM (P6) reader: width, height and maximum value
// in the text header (comments from "#" to the end of the line allowed
// between them), then 8-bit samples (maximum value up to 255) or 16-bit
// big-endian ones (up to 65535), scaled to 8 bits. Only the first image of a
// file is read. stb_image reads these files too, but keeps samples below a
// maximum value of 255 unscaled and garbles 16-bit ones.

#include <algorithm>
#include <cstdint>
#include <new>

#include "Platform/gfx/d3dx8.h"
#include "Platform/gfx/gfx_image.h"

namespace gfx::detail {

namespace {

bool IsSpace(BYTE fp_c) {
  return fp_c == ' ' || fp_c == '\t' || fp_c == '\n' || fp_c == '\v' || fp_c == '\f' || fp_c == '\r';
}

// The next header number from *fp_pPos: at least one whitespace character or
// comment, then decimal digits. False when there is none, or when it goes
// above fp_uMax (checked digit by digit, so no number can overflow).
bool ReadNumber(const BYTE* fp_pData, size_t fp_uSize, size_t* fp_pPos, std::uint32_t fp_uMax,
                std::uint32_t* fp_pValue) {
  size_t i = *fp_pPos;
  bool tmp_bSeparated = false;
  while (i < fp_uSize) {
    if (IsSpace(fp_pData[i])) {
      ++i;
    } else if (fp_pData[i] == '#') {
      while (i < fp_uSize && fp_pData[i] != '\n' && fp_pData[i] != '\r') ++i;
    } else {
      break;
    }
    tmp_bSeparated = true;
  }
  if (!tmp_bSeparated || i >= fp_uSize || fp_pData[i] < '0' || fp_pData[i] > '9') return false;
  std::uint32_t tmp_uValue = 0;
  while (i < fp_uSize && fp_pData[i] >= '0' && fp_pData[i] <= '9') {
    tmp_uValue = tmp_uValue * 10u + std::uint32_t(fp_pData[i] - '0');
    if (tmp_uValue > fp_uMax) return false;
    ++i;
  }
  *fp_pPos = i;
  *fp_pValue = tmp_uValue;
  return true;
}

}  // namespace

bool IsBinaryPNM(const BYTE* fp_pData, size_t fp_uSize) {
  return fp_uSize >= 2 && fp_pData[0] == 'P' && (fp_pData[1] == '5' || fp_pData[1] == '6');
}

HRESULT DecodeBinaryPNM(const BYTE* fp_pData, size_t fp_uSize, SDecodedImage* fp_pOut) {
  if (!IsBinaryPNM(fp_pData, fp_uSize)) return D3DXERR_INVALIDDATA;
  const bool tmp_bColour = fp_pData[1] == '6';
  size_t tmp_uPos = 2;
  std::uint32_t tmp_uWidth = 0, tmp_uHeight = 0, tmp_uMax = 0;
  if (!ReadNumber(fp_pData, fp_uSize, &tmp_uPos, std::uint32_t(kMaxImageSide), &tmp_uWidth) ||
      !ReadNumber(fp_pData, fp_uSize, &tmp_uPos, std::uint32_t(kMaxImageSide), &tmp_uHeight) ||
      !ReadNumber(fp_pData, fp_uSize, &tmp_uPos, 65535u, &tmp_uMax) || tmp_uWidth == 0 || tmp_uHeight == 0 ||
      tmp_uMax == 0) {
    return D3DXERR_INVALIDDATA;
  }
  // Exactly one whitespace character ends the header; the samples follow.
  if (tmp_uPos >= fp_uSize || !IsSpace(fp_pData[tmp_uPos])) return D3DXERR_INVALIDDATA;
  ++tmp_uPos;
  const size_t tmp_uChannels = tmp_bColour ? 3 : 1;
  const size_t tmp_uSampleBytes = tmp_uMax > 255u ? 2 : 1;
  const std::uint64_t tmp_uNeeded = std::uint64_t(tmp_uWidth) * tmp_uHeight * tmp_uChannels * tmp_uSampleBytes;
  if (tmp_uNeeded > fp_uSize - tmp_uPos) return D3DXERR_INVALIDDATA;

  SImage& tmp_rImage = fp_pOut->image;
  tmp_rImage.width = int(tmp_uWidth);
  tmp_rImage.height = int(tmp_uHeight);
  try {
    tmp_rImage.rgba.assign(size_t(tmp_uWidth) * tmp_uHeight * 4, 255);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  const BYTE* tmp_pSample = fp_pData + tmp_uPos;
  // Samples above the maximum value (invalid) count as the maximum.
  auto tmp_NextSample = [&]() -> BYTE {
    std::uint32_t tmp_u = *tmp_pSample++;
    if (tmp_uSampleBytes == 2) tmp_u = (tmp_u << 8) | *tmp_pSample++;
    return BYTE((std::min(tmp_u, tmp_uMax) * 255u + tmp_uMax / 2) / tmp_uMax);
  };
  for (size_t i = 0; i < tmp_rImage.rgba.size(); i += 4) {
    BYTE* p = &tmp_rImage.rgba[i];
    p[0] = tmp_NextSample();
    if (tmp_bColour) {
      p[1] = tmp_NextSample();
      p[2] = tmp_NextSample();
    } else {
      p[1] = p[2] = p[0];
    }
  }
  fp_pOut->alpha = false;
  fp_pOut->format = tmp_bColour ? D3DFMT_R8G8B8 : D3DFMT_L8;
  fp_pOut->mipLevels = 1;
  return D3D_OK;
}

}  // namespace gfx::detail
