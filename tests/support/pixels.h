// Pixels as the tests read them back: colours compared within a tolerance,
// the engine's BMP screenshots decoded, and window images captured as RGBA
// bytes turned into the same form.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace m2dtest {

// One channel of a 0xAARRGGBB colour: shift 24 alpha, 16 red, 8 green, 0 blue.
inline int Channel(std::uint32_t fp_uARGB, int fp_iShift) { return int((fp_uARGB >> fp_iShift) & 255u); }

// An opaque 0xFFRRGGBB colour from channels of 0 to 255.
inline std::uint32_t PackRGB(int fp_iRed, int fp_iGreen, int fp_iBlue) {
  return 0xFF000000u | std::uint32_t(fp_iRed & 255) << 16 | std::uint32_t(fp_iGreen & 255) << 8 |
         std::uint32_t(fp_iBlue & 255);
}

// Red, green and blue each within fp_iTolerance; alpha is not compared.
::testing::AssertionResult Near(std::uint32_t fp_uGot, std::uint32_t fp_uWant, int fp_iTolerance);

// An image as 0xFFRRGGBB pixels, top row first; empty (0 x 0) when the
// source could not be read.
struct SPixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
  std::uint32_t At(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

// A 24-bit BMP file as the engine writes its screenshots (bottom-up rows of
// BGR, each padded to four bytes). Anything else, or a file whose size does
// not match its header, gives an empty image.
SPixels ReadBMP(const std::string& fp_strPath);

// A window image captured from a present: fp_iWidth x fp_iHeight pixels of
// R, G, B, A bytes, top row first. A buffer of the wrong size gives an empty
// image.
SPixels FromRGBA(const std::vector<std::uint8_t>& fp_rBytes, int fp_iWidth, int fp_iHeight);

}  // namespace m2dtest
