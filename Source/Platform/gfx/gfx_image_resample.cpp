// Smooth scaling of RGBA8 images with a box or a triangle filter, separable:
// rows are scaled along x, then combined along y. Each output
// pixel's weights are computed in double and divided by their sum, so every
// ratio from a 1-pixel image up to the largest texture and back gives a
// weighted mean of source pixels, never a value outside them. Colours are
// weighted by their alpha (plus a tiny floor, so that a fully transparent
// area keeps its own colour instead of turning black), which keeps a
// transparent pixel's colour from bleeding into its opaque neighbours.

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Platform/gfx/gfx_image.h"

namespace gfx::detail {

namespace {

// The weights of one output pixel: the source indices from `first`, one per
// entry of the shared weight table, starting at `offset`.
struct SSpan {
  int first = 0;
  int count = 0;
  size_t offset = 0;
};

struct SAxis {
  std::vector<SSpan> spans;
  std::vector<int> index;     // the source pixel each weight applies to (edges resolved)
  std::vector<float> weight;  // normalised: each span sums to 1
};

// A source index outside 0..fp_iSize-1 brought back in: clamped to the edge
// pixel, or mirrored about the edge (the edge pixel repeated: -1 -> 0).
int ResolveEdge(long long fp_llIndex, int fp_iSize, bool fp_bMirror) {
  if (fp_llIndex >= 0 && fp_llIndex < fp_iSize) return int(fp_llIndex);
  if (!fp_bMirror) return fp_llIndex < 0 ? 0 : fp_iSize - 1;
  const long long tmp_llPeriod = 2LL * fp_iSize;
  long long tmp_ll = fp_llIndex % tmp_llPeriod;
  if (tmp_ll < 0) tmp_ll += tmp_llPeriod;
  return int(tmp_ll < fp_iSize ? tmp_ll : tmp_llPeriod - 1 - tmp_ll);
}

// The weights along one axis from fp_iSrc pixels to fp_iDst pixels.
//  Box: the output pixel covers the source interval [x*s, (x+1)*s] (s the
//   ratio src/dst); each source pixel weighs by how much of it lies inside.
//   Down-scaling averages areas, up-scaling repeats pixels and blends only
//   across a source pixel's border.
//  Triangle: a tent centred on the output pixel's centre in source
//   coordinates, one source pixel wide on each side when up-scaling
//   (bilinear), s pixels wide when down-scaling (so every source pixel
//   counts).
void BuildAxis(int fp_iSrc, int fp_iDst, bool fp_bBox, bool fp_bMirror, SAxis* fp_pAxis) {
  const double tmp_dScale = double(fp_iSrc) / double(fp_iDst);
  fp_pAxis->spans.resize(size_t(fp_iDst));
  fp_pAxis->index.clear();
  fp_pAxis->weight.clear();
  std::vector<double> tmp_Raw;
  for (int x = 0; x < fp_iDst; ++x) {
    long long tmp_llFirst = 0, tmp_llLast = 0;
    double tmp_dLeft = 0.0, tmp_dRight = 0.0, tmp_dCentre = 0.0, tmp_dRadius = 1.0;
    if (fp_bBox) {
      tmp_dLeft = x * tmp_dScale;
      tmp_dRight = (x + 1) * tmp_dScale;
      tmp_llFirst = static_cast<long long>(std::floor(tmp_dLeft));
      tmp_llLast = static_cast<long long>(std::ceil(tmp_dRight)) - 1;
    } else {
      tmp_dCentre = (x + 0.5) * tmp_dScale - 0.5;
      tmp_dRadius = std::max(1.0, tmp_dScale);
      tmp_llFirst = static_cast<long long>(std::floor(tmp_dCentre - tmp_dRadius)) + 1;
      tmp_llLast = static_cast<long long>(std::ceil(tmp_dCentre + tmp_dRadius)) - 1;
    }
    tmp_llLast = std::max(tmp_llLast, tmp_llFirst);
    tmp_Raw.clear();
    double tmp_dSum = 0.0;
    for (long long i = tmp_llFirst; i <= tmp_llLast; ++i) {
      double w = 0.0;
      if (fp_bBox) {
        w = std::min(tmp_dRight, double(i + 1)) - std::max(tmp_dLeft, double(i));
      } else {
        w = 1.0 - std::fabs(double(i) - tmp_dCentre) / tmp_dRadius;
      }
      w = std::max(w, 0.0);
      tmp_Raw.push_back(w);
      tmp_dSum += w;
    }
    SSpan& s = fp_pAxis->spans[size_t(x)];
    s.offset = fp_pAxis->weight.size();
    s.first = 0;
    if (!(tmp_dSum > 0.0)) {
      // Not reachable with the intervals above (a box interval is s > 0 wide,
      // a tent always has a pixel within half a pixel of its centre); the
      // nearest pixel keeps it well defined all the same.
      fp_pAxis->index.push_back(ResolveEdge(
          static_cast<long long>(std::floor((x + 0.5) * tmp_dScale)), fp_iSrc, fp_bMirror));
      fp_pAxis->weight.push_back(1.0f);
      s.count = 1;
      continue;
    }
    for (size_t k = 0; k < tmp_Raw.size(); ++k) {
      if (tmp_Raw[k] <= 0.0) continue;
      fp_pAxis->index.push_back(
          ResolveEdge(tmp_llFirst + static_cast<long long>(k), fp_iSrc, fp_bMirror));
      fp_pAxis->weight.push_back(static_cast<float>(tmp_Raw[k] / tmp_dSum));
      ++s.count;
    }
  }
}

// Alpha below this counts as this much when colours are weighted.
constexpr float kAlphaFloor = 1.0e-6f;

BYTE ToByte(float fp_f) {
  if (!(fp_f > 0.0f)) return 0;
  if (fp_f >= 255.0f) return 255;
  return static_cast<BYTE>(fp_f + 0.5f);
}

// Source row fp_iRow scaled along x into fp_pOut (fp_rAxis.spans.size()
// pixels of alpha-weighted floats: r*a, g*a, b*a, a).
void ScaleRow(const SImage& fp_rSrc, int fp_iRow, const SAxis& fp_rAxis, float* fp_pOut) {
  const BYTE* tmp_pRow = fp_rSrc.rgba.data() + size_t(fp_iRow) * size_t(fp_rSrc.width) * 4;
  const int* tmp_pIndex = fp_rAxis.index.data();
  const float* tmp_pWeight = fp_rAxis.weight.data();
  for (const SSpan& s : fp_rAxis.spans) {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    for (int k = 0; k < s.count; ++k) {
      const BYTE* p = tmp_pRow + size_t(tmp_pIndex[s.offset + size_t(k)]) * 4;
      const float tmp_fAlpha = std::max(p[3] * (1.0f / 255.0f), kAlphaFloor);
      const float w = tmp_pWeight[s.offset + size_t(k)] * tmp_fAlpha;
      r += w * p[0];
      g += w * p[1];
      b += w * p[2];
      a += tmp_pWeight[s.offset + size_t(k)] * tmp_fAlpha;
    }
    fp_pOut[0] = r;
    fp_pOut[1] = g;
    fp_pOut[2] = b;
    fp_pOut[3] = a;
    fp_pOut += 4;
  }
}

}  // namespace

// Output row by output row: the source rows its vertical span needs are
// scaled along x once each and kept in a few slots (as many as the longest
// span), so the memory in between is a handful of rows, not an image.
bool ResampleImage(const SImage& fp_rSrc, int fp_iW, int fp_iH, bool fp_bBox, bool fp_bMirrorU,
                   bool fp_bMirrorV, SImage* fp_pDst) {
  if (fp_rSrc.width <= 0 || fp_rSrc.height <= 0 || fp_iW <= 0 || fp_iH <= 0 ||
      fp_rSrc.rgba.size() != size_t(fp_rSrc.width) * size_t(fp_rSrc.height) * 4) {
    return false;
  }
  try {
    SAxis tmp_AxisU, tmp_AxisV;
    BuildAxis(fp_rSrc.width, fp_iW, fp_bBox, fp_bMirrorU, &tmp_AxisU);
    BuildAxis(fp_rSrc.height, fp_iH, fp_bBox, fp_bMirrorV, &tmp_AxisV);
    int tmp_iSlots = 1;
    for (const SSpan& s : tmp_AxisV.spans) tmp_iSlots = std::max(tmp_iSlots, s.count);
    const size_t tmp_uRowFloats = size_t(fp_iW) * 4;
    std::vector<float> tmp_Rows(size_t(tmp_iSlots) * tmp_uRowFloats);
    std::vector<int> tmp_SlotRow(size_t(tmp_iSlots), -1);  // the source row each slot holds
    std::vector<float> tmp_Acc(tmp_uRowFloats);

    fp_pDst->width = fp_iW;
    fp_pDst->height = fp_iH;
    fp_pDst->rgba.assign(size_t(fp_iW) * size_t(fp_iH) * 4, 0);
    for (int y = 0; y < fp_iH; ++y) {
      const SSpan& tmp_rSpan = tmp_AxisV.spans[size_t(y)];
      const int* tmp_pIndex = &tmp_AxisV.index[tmp_rSpan.offset];
      const float* tmp_pWeight = &tmp_AxisV.weight[tmp_rSpan.offset];
      std::fill(tmp_Acc.begin(), tmp_Acc.end(), 0.0f);
      for (int k = 0; k < tmp_rSpan.count; ++k) {
        const int tmp_iRow = tmp_pIndex[k];
        int tmp_iSlot = -1;
        for (int i = 0; i < tmp_iSlots && tmp_iSlot < 0; ++i) {
          if (tmp_SlotRow[size_t(i)] == tmp_iRow) tmp_iSlot = i;
        }
        if (tmp_iSlot < 0) {
          // A slot whose row this span does not need (there is always one:
          // the span needs at most tmp_iSlots distinct rows).
          for (int i = 0; i < tmp_iSlots && tmp_iSlot < 0; ++i) {
            if (std::find(tmp_pIndex, tmp_pIndex + tmp_rSpan.count, tmp_SlotRow[size_t(i)]) ==
                tmp_pIndex + tmp_rSpan.count) {
              tmp_iSlot = i;
            }
          }
          tmp_SlotRow[size_t(tmp_iSlot)] = tmp_iRow;
          ScaleRow(fp_rSrc, tmp_iRow, tmp_AxisU, &tmp_Rows[size_t(tmp_iSlot) * tmp_uRowFloats]);
        }
        const float* tmp_pRow = &tmp_Rows[size_t(tmp_iSlot) * tmp_uRowFloats];
        const float w = tmp_pWeight[k];
        for (size_t i = 0; i < tmp_uRowFloats; ++i) tmp_Acc[i] += w * tmp_pRow[i];
      }
      BYTE* tmp_pOut = &fp_pDst->rgba[size_t(y) * tmp_uRowFloats];
      for (size_t i = 0; i < tmp_uRowFloats; i += 4) {
        const float a = tmp_Acc[i + 3];
        for (size_t c = 0; c < 3; ++c) tmp_pOut[i + c] = ToByte(a > 0.0f ? tmp_Acc[i + c] / a : 0.0f);
        tmp_pOut[i + 3] = ToByte(a * 255.0f);  // the floor rounds away
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace gfx::detail
