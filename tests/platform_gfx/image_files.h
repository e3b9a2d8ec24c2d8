// Image files built by the tests themselves: uncompressed BMP (24 and 32 bit)
// and TGA writers of our own, PNG through stb_image_write, and DDS files
// around pixel bytes the test writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfxtest {

// Pixels as 0xAARRGGBB, top row first.
struct SImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  std::uint32_t At(int fp_iX, int fp_iY) const { return argb[size_t(fp_iY) * width + fp_iX]; }
};

SImage MakeImage(int fp_iWidth, int fp_iHeight, std::uint32_t fp_uFill);

std::string EncodeBMP24(const SImage& fp_rImage);  // bottom-up rows, padded to 4 bytes
std::string EncodeBMP32(const SImage& fp_rImage);  // V4 header, BI_BITFIELDS with an alpha mask
std::string EncodeTGA32(const SImage& fp_rImage);  // type 2, top-left origin
std::string EncodePNG(const SImage& fp_rImage);    // RGBA
std::string EncodeJPEG(const SImage& fp_rImage);   // baseline, quality 90
// A JPEG file whose frame header is changed to claim fp_iWidth x fp_iHeight
// pixels (its scan data stays that of an 8 x 8 image).
std::string JpegClaiming(int fp_iWidth, int fp_iHeight);

// The pixel format of a DDS header: the flags (0x40 RGB, 0x1 alpha pixels,
// 0x4 FourCC), the FourCC, the bit count and the red, green, blue and alpha
// masks.
struct SDDSFormat {
  std::uint32_t flags = 0, fourCC = 0, bits = 0, r = 0, g = 0, b = 0, a = 0;
};
// Uncompressed pixels of fp_uBits with these masks (the alpha-pixels flag set
// when fp_uA is not 0).
SDDSFormat DDSMasks(std::uint32_t fp_uBits, std::uint32_t fp_uR, std::uint32_t fp_uG, std::uint32_t fp_uB,
                    std::uint32_t fp_uA);
// Blocks named by a four-character code ("DXT1").
SDDSFormat DDSFourCC(const char* fp_pszCode);
// "DDS ", the 124-byte header for fp_iWidth x fp_iHeight with fp_uMipCount
// levels, then fp_rPixels as they are.
std::string EncodeDDS(int fp_iWidth, int fp_iHeight, const SDDSFormat& fp_rFormat, const std::string& fp_rPixels,
                      std::uint32_t fp_uMipCount = 1);
// fp_rBytes with the little-endian 32-bit value at fp_uOffset replaced.
std::string Patch32(std::string fp_rBytes, size_t fp_uOffset, std::uint32_t fp_uValue);

}  // namespace gfxtest
