// Writers of the image files the texture tests decode.

#include "image_files.h"

#include <stb_image_write.h>

namespace gfxtest {

namespace {

void Put16(std::string* fp_pOut, std::uint32_t fp_u) {
  fp_pOut->push_back(static_cast<char>(fp_u & 255u));
  fp_pOut->push_back(static_cast<char>((fp_u >> 8) & 255u));
}

void Put32(std::string* fp_pOut, std::uint32_t fp_u) {
  Put16(fp_pOut, fp_u & 0xFFFFu);
  Put16(fp_pOut, fp_u >> 16);
}

std::string EncodeBMP(const SImage& fp_rImage, int fp_iBits) {
  // Row stride in bytes, rounded up to a multiple of 4: width 5 at 24 bits gives 15 bytes and (15
  // + 3) & ~3 = 16, so each row gets one pad byte, while 32-bit rows never need padding.
  const std::uint32_t tmp_uRow = ((std::uint32_t(fp_rImage.width) * (fp_iBits / 8)) + 3u) & ~3u;
  const std::uint32_t tmp_uPixels = tmp_uRow * std::uint32_t(fp_rImage.height);
  const std::uint32_t tmp_uInfo = fp_iBits == 32 ? 108u : 40u;  // 32-bit: a V4 header with the channel masks
  // Pixel data starts after the 14-byte file header and the info header: offset 54 for 24 bits,
  // 122 for 32 bits.
  const std::uint32_t tmp_uOffset = 14u + tmp_uInfo;
  std::string s = "BM";
  // File size, then the reserved field as 0, then the pixel offset.
  Put32(&s, tmp_uOffset + tmp_uPixels);
  Put32(&s, 0);
  Put32(&s, tmp_uOffset);
  Put32(&s, tmp_uInfo);
  Put32(&s, std::uint32_t(fp_rImage.width));
  // A positive height means rows are stored bottom-up, which the row loop below follows by
  // starting at height - 1.
  Put32(&s, std::uint32_t(fp_rImage.height));
  Put16(&s, 1);
  Put16(&s, std::uint32_t(fp_iBits));
  Put32(&s, fp_iBits == 32 ? 3u : 0u);  // BI_BITFIELDS or BI_RGB
  Put32(&s, tmp_uPixels);
  // Horizontal and vertical resolution fields, then the used and important colour counts, both 0.
  Put32(&s, 2835);
  Put32(&s, 2835);
  Put32(&s, 0);
  Put32(&s, 0);
  if (fp_iBits == 32) {
    // Red, green, blue and alpha masks, matching the blue, green, red, alpha byte order each pixel
    // gets below when read as a little-endian 32-bit word.
    Put32(&s, 0x00FF0000u);
    Put32(&s, 0x0000FF00u);
    Put32(&s, 0x000000FFu);
    Put32(&s, 0xFF000000u);
    Put32(&s, 0x73524742u);  // "sRGB" colour space
    s.append(36 + 12, '\0');  // end points and gamma, unused with sRGB
  }
  // Bottom row first; each pixel is written as blue, green, red (plus alpha at 32 bits), and
  // resize pads the row with zeros up to the stride.
  for (int y = fp_rImage.height - 1; y >= 0; --y) {
    std::string tmp_Row;
    for (int x = 0; x < fp_rImage.width; ++x) {
      const std::uint32_t c = fp_rImage.At(x, y);
      tmp_Row.push_back(static_cast<char>(c & 255u));
      tmp_Row.push_back(static_cast<char>((c >> 8) & 255u));
      tmp_Row.push_back(static_cast<char>((c >> 16) & 255u));
      if (fp_iBits == 32) tmp_Row.push_back(static_cast<char>(c >> 24));
    }
    tmp_Row.resize(tmp_uRow, '\0');
    s += tmp_Row;
  }
  return s;
}

// The stb_image_write callback: each chunk it emits is appended to the std::string passed as
// context.
void AppendToString(void* fp_pContext, void* fp_pData, int fp_iSize) {
  static_cast<std::string*>(fp_pContext)->append(static_cast<const char*>(fp_pData), size_t(fp_iSize));
}

}  // namespace

SImage MakeImage(int fp_iWidth, int fp_iHeight, std::uint32_t fp_uFill) {
  SImage tmp_Image;
  tmp_Image.width = fp_iWidth;
  tmp_Image.height = fp_iHeight;
  // The size_t cast makes width times height a size_t product; sizes are not checked, so both must
  // be non-negative.
  tmp_Image.argb.assign(size_t(fp_iWidth) * fp_iHeight, fp_uFill);
  return tmp_Image;
}

std::string EncodeBMP24(const SImage& fp_rImage) { return EncodeBMP(fp_rImage, 24); }
std::string EncodeBMP32(const SImage& fp_rImage) { return EncodeBMP(fp_rImage, 32); }

std::string EncodeTGA32(const SImage& fp_rImage) {
  std::string s;
  s.push_back(0);  // no image ID
  s.push_back(0);  // no colour map
  s.push_back(2);  // uncompressed true colour
  // Colour map fields zeroed, then an x and y origin of 0.
  s.append(5, '\0');
  Put16(&s, 0);
  Put16(&s, 0);
  Put16(&s, std::uint32_t(fp_rImage.width));
  Put16(&s, std::uint32_t(fp_rImage.height));
  s.push_back(32);
  s.push_back(0x28);  // 8 alpha bits, top-left origin
  // Pixels in stored order, top row first as the origin flag says, each written as blue, green,
  // red, alpha.
  for (std::uint32_t c : fp_rImage.argb) {
    s.push_back(static_cast<char>(c & 255u));
    s.push_back(static_cast<char>((c >> 8) & 255u));
    s.push_back(static_cast<char>((c >> 16) & 255u));
    s.push_back(static_cast<char>(c >> 24));
  }
  return s;
}

std::string EncodePNG(const SImage& fp_rImage) {
  std::vector<unsigned char> tmp_Rgba;
  // Reorders 0xAARRGGBB into the R, G, B, A bytes stb expects, four per pixel, so the stride
  // passed is width * 4.
  for (std::uint32_t c : fp_rImage.argb) {
    tmp_Rgba.push_back(static_cast<unsigned char>((c >> 16) & 255u));
    tmp_Rgba.push_back(static_cast<unsigned char>((c >> 8) & 255u));
    tmp_Rgba.push_back(static_cast<unsigned char>(c & 255u));
    tmp_Rgba.push_back(static_cast<unsigned char>(c >> 24));
  }
  std::string s;
  stbi_write_png_to_func(&AppendToString, &s, fp_rImage.width, fp_rImage.height, 4, tmp_Rgba.data(),
                         fp_rImage.width * 4);
  return s;
}

std::string EncodeJPEG(const SImage& fp_rImage) {
  std::vector<unsigned char> tmp_Rgb;
  // Alpha is dropped; only R, G, B go to the encoder.
  for (std::uint32_t c : fp_rImage.argb) {
    tmp_Rgb.push_back(static_cast<unsigned char>((c >> 16) & 255u));
    tmp_Rgb.push_back(static_cast<unsigned char>((c >> 8) & 255u));
    tmp_Rgb.push_back(static_cast<unsigned char>(c & 255u));
  }
  std::string s;
  stbi_write_jpg_to_func(&AppendToString, &s, fp_rImage.width, fp_rImage.height, 3, tmp_Rgb.data(), 90);
  return s;
}

std::string JpegClaiming(int fp_iWidth, int fp_iHeight) {
  std::string s = EncodeJPEG(MakeImage(8, 8, 0xFF808080u));
  // The baseline frame header: FF C0, length, precision, height, width (big-endian).
  const size_t tmp_uAt = s.find("\xFF\xC0");
  // Height sits at offsets 5 and 6 past the marker and width at 7 and 8, hence the + 9 bound; if
  // no marker is found or it runs past the end, the 8 x 8 file is returned unchanged.
  if (tmp_uAt == std::string::npos || tmp_uAt + 9 > s.size()) return s;
  s[tmp_uAt + 5] = static_cast<char>((fp_iHeight >> 8) & 255);
  s[tmp_uAt + 6] = static_cast<char>(fp_iHeight & 255);
  s[tmp_uAt + 7] = static_cast<char>((fp_iWidth >> 8) & 255);
  s[tmp_uAt + 8] = static_cast<char>(fp_iWidth & 255);
  return s;
}

SDDSFormat DDSMasks(std::uint32_t fp_uBits, std::uint32_t fp_uR, std::uint32_t fp_uG, std::uint32_t fp_uB,
                    std::uint32_t fp_uA) {
  // 0x41 is the RGB flag plus the alpha-pixels flag; the FourCC stays 0.
  return SDDSFormat{fp_uA != 0 ? 0x41u : 0x40u, 0, fp_uBits, fp_uR, fp_uG, fp_uB, fp_uA};
}

SDDSFormat DDSFourCC(const char* fp_pszCode) {
  std::uint32_t tmp_uCode = 0;
  // Packs the first four characters with the first in the lowest byte, so Put32 writes them back
  // in their original order; fp_pszCode must hold at least four characters.
  for (int i = 3; i >= 0; --i) tmp_uCode = (tmp_uCode << 8) | static_cast<unsigned char>(fp_pszCode[i]);
  return SDDSFormat{0x4u, tmp_uCode, 0, 0, 0, 0, 0};
}

std::string EncodeDDS(int fp_iWidth, int fp_iHeight, const SDDSFormat& fp_rFormat, const std::string& fp_rPixels,
                      std::uint32_t fp_uMipCount) {
  std::string s = "DDS ";
  Put32(&s, 124);
  Put32(&s, 0x1007u | (fp_uMipCount > 1 ? 0x20000u : 0u));  // caps, height, width, pixel format, mip count
  Put32(&s, std::uint32_t(fp_iHeight));
  Put32(&s, std::uint32_t(fp_iWidth));
  Put32(&s, 0);  // pitch or linear size: left out, as some writers do
  Put32(&s, 0);  // depth
  Put32(&s, fp_uMipCount);
  // Eleven reserved DWORDs, then the pixel format: its size 32 and the seven fields that fill its
  // 32 bytes.
  s.append(11 * 4, '\0');
  Put32(&s, 32);
  for (std::uint32_t v : {fp_rFormat.flags, fp_rFormat.fourCC, fp_rFormat.bits, fp_rFormat.r, fp_rFormat.g,
                          fp_rFormat.b, fp_rFormat.a}) {
    Put32(&s, v);
  }
  Put32(&s, 0x1000u | (fp_uMipCount > 1 ? 0x400008u : 0u));  // texture (complex, mip-mapped)
  // The remaining caps and a reserved DWORD, which bring the header to 124 bytes after the magic.
  s.append(4 * 4, '\0');
  return s + fp_rPixels;
}

std::string Patch32(std::string fp_rBytes, size_t fp_uOffset, std::uint32_t fp_uValue) {
  // fp_rBytes arrives by value, so the caller's string is left as it was; fp_uOffset + 4 must not
  // exceed its size.
  for (int i = 0; i < 4; ++i) fp_rBytes[fp_uOffset + size_t(i)] = static_cast<char>((fp_uValue >> (8 * i)) & 255u);
  return fp_rBytes;
}

}  // namespace gfxtest
