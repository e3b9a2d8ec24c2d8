// Colour comparison, the BMP screenshot reader and the window image
// conversion shared by the tests that read real pixels.
#include "pixels.h"

#include <cstdio>
#include <cstdlib>

#include "test_support.h"

namespace m2dtest {

::testing::AssertionResult Near(std::uint32_t fp_uGot, std::uint32_t fp_uWant, int fp_iTolerance) {
  // Only red, green and blue are compared (shifts 16, 8, 0), and the first one out of tolerance
  // fails. For example, got 0x102030 against want 0x112030 with tolerance 0 fails on red, which
  // differs by 1. The message masks both colours to 24 bits, so alpha never shows.
  for (int tmp_iShift : {16, 8, 0}) {
    if (std::abs(Channel(fp_uGot, tmp_iShift) - Channel(fp_uWant, tmp_iShift)) > fp_iTolerance) {
      char tmp_szText[80];
      std::snprintf(tmp_szText, sizeof(tmp_szText), "got %06X, want %06X (tolerance %d)", fp_uGot & 0xFFFFFFu,
                    fp_uWant & 0xFFFFFFu, fp_iTolerance);
      return ::testing::AssertionFailure() << tmp_szText;
    }
  }
  return ::testing::AssertionSuccess();
}

SPixels ReadBMP(const std::string& fp_strPath) {
  const std::string f = ReadFile(fp_strPath);
  // 54 bytes is the 14-byte file header plus the 40-byte info header. A shorter file, or one
  // without the "BM" signature, gives an empty image.
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') return SPixels{};
  // Little-endian 32-bit field at byte offset at.
  auto tmp_U32 = [&](size_t at) {
    return std::uint32_t(std::uint8_t(f[at])) | std::uint32_t(std::uint8_t(f[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(f[at + 2])) << 16 | std::uint32_t(std::uint8_t(f[at + 3])) << 24;
  };
  const size_t tmp_uOffset = tmp_U32(10);
  // Signed: a negative height (top-down rows) is not what the engine writes.
  const int w = int(tmp_U32(18)), h = int(tmp_U32(22));
  // Bits per pixel: a little-endian 16-bit field at offset 28.
  const int tmp_iBits = int(std::uint8_t(f[28])) | int(std::uint8_t(f[29])) << 8;
  if (w <= 0 || h <= 0 || tmp_iBits != 24 || tmp_uOffset < 54) return SPixels{};
  // Rows are padded to a multiple of four bytes. For example, w = 5 gives 15 bytes of BGR, rounded
  // up to a 16-byte row.
  const size_t tmp_uRow = (size_t(w) * 3 + 3) & ~size_t(3);
  // An exact size match rejects truncated or trailing data, and it keeps every later read of f
  // inside the string.
  if (f.size() != tmp_uOffset + tmp_uRow * size_t(h)) return SPixels{};
  SPixels p;
  p.width = w;
  p.height = h;
  p.argb.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    // Rows are stored bottom-up, so output row y comes from file row h - 1 - y.
    const size_t tmp_uAt = tmp_uOffset + size_t(h - 1 - y) * tmp_uRow;
    for (int x = 0; x < w; ++x) {
      const size_t at = tmp_uAt + size_t(x) * 3;
      // Each pixel is stored as blue, green, red, so the bytes are passed to PackRGB in reverse.
      p.argb[size_t(y) * size_t(w) + size_t(x)] =
          PackRGB(std::uint8_t(f[at + 2]), std::uint8_t(f[at + 1]), std::uint8_t(f[at]));
    }
  }
  return p;
}

SPixels FromRGBA(const std::vector<std::uint8_t>& fp_rBytes, int fp_iWidth, int fp_iHeight) {
  if (fp_iWidth <= 0 || fp_iHeight <= 0 || fp_rBytes.size() != size_t(fp_iWidth) * size_t(fp_iHeight) * 4)
    return SPixels{};
  SPixels p;
  p.width = fp_iWidth;
  p.height = fp_iHeight;
  p.argb.resize(size_t(fp_iWidth) * size_t(fp_iHeight));
  // The alpha byte at 4 * i + 3 is ignored; PackRGB always makes the pixel opaque.
  for (size_t i = 0; i < p.argb.size(); ++i)
    p.argb[i] = PackRGB(fp_rBytes[4 * i], fp_rBytes[4 * i + 1], fp_rBytes[4 * i + 2]);
  return p;
}

}  // namespace m2dtest
