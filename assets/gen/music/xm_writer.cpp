// Serialises a tracker module to the XM layout: a 336-byte song header with
// the order list, then every pattern packed cell by cell, then every
// instrument (263-byte header, 40-byte sample header, delta-coded frames).
#include "xm_writer.h"

#include <stdexcept>

namespace xm {

namespace {

// The song header proper starts at the size field, 60 bytes into the file (17 + 20 + 1 + 20 + 2).
// It holds 4 bytes of size, eight 2-byte fields and the 256-byte order table: 4 + 16 + 256 = 276.
// That makes patterns begin at byte 336.
constexpr std::uint32_t kSongHeaderSize = 276;   // counted from its own size field
// Four bytes of size, one packing-type byte, two of row count and two of packed data size.
constexpr std::uint32_t kPatternHeaderSize = 9;
// Includes its own size field; WriteInstrument writes 241 bytes of fields and pads the other 22
// with zeros.
constexpr std::uint32_t kInstrumentHeaderSize = 263;
// 3 × 4 bytes of lengths, six single bytes, then a 22-byte name.
constexpr std::uint32_t kSampleHeaderSize = 40;
// Every envelope is stored as exactly 12 points of 4 bytes each, used or not.
constexpr std::size_t kEnvelopePoints = 12;

// Bits of a packed cell's lead byte: which of the five fields follow.
constexpr std::uint8_t kPacked = 0x80;
// The lead byte always carries kPacked, so even an empty cell costs one byte and a full one six.
constexpr std::uint8_t kHasNote = 0x01;
constexpr std::uint8_t kHasInstrument = 0x02;
constexpr std::uint8_t kHasVolume = 0x04;
constexpr std::uint8_t kHasEffect = 0x08;
constexpr std::uint8_t kHasParam = 0x10;

constexpr std::uint8_t kEnvelopeOn = 0x01;
constexpr std::uint8_t kEnvelopeSustain = 0x02;
constexpr std::uint8_t kSampleLoopForward = 0x01;
constexpr std::uint8_t kSample16Bit = 0x10;

// Appends little-endian values to a vector it borrows. The vector must outlive the writer.
class CWriter {
 public:
  explicit CWriter(std::vector<std::uint8_t>& fp_vOut) : m_vOut(fp_vOut) {}
  // Keeps only the low byte; U16 and U32 build on it low byte first, so U16(0x0104) writes 04 then
  // 01.
  void U8(std::uint32_t fp_uValue) { m_vOut.push_back(static_cast<std::uint8_t>(fp_uValue & 0xFF)); }
  void U16(std::uint32_t fp_uValue) {
    U8(fp_uValue);
    U8(fp_uValue >> 8);
  }
  void U32(std::uint32_t fp_uValue) {
    U16(fp_uValue & 0xFFFF);
    U16(fp_uValue >> 16);
  }
  // Fixed-width text field, cut or padded with zero bytes.
  void Text(const std::string& fp_sText, std::size_t fp_uWidth) {
    // A text as long as the width or longer is written without any terminating zero.
    for (std::size_t i = 0; i < fp_uWidth; ++i) U8(i < fp_sText.size() ? static_cast<std::uint8_t>(fp_sText[i]) : 0);
  }
  void Zeros(std::size_t fp_uCount) { m_vOut.insert(m_vOut.end(), fp_uCount, 0); }
  std::size_t Size() const { return m_vOut.size(); }
  // Overwrites two bytes already written, so fp_uAt + 1 must be below Size().
  void PatchU16(std::size_t fp_uAt, std::uint32_t fp_uValue) {
    m_vOut[fp_uAt] = static_cast<std::uint8_t>(fp_uValue & 0xFF);
    m_vOut[fp_uAt + 1] = static_cast<std::uint8_t>((fp_uValue >> 8) & 0xFF);
  }

 private:
  std::vector<std::uint8_t>& m_vOut;
};

void Require(bool fp_bOk, const char* fp_pszWhat) {
  if (!fp_bOk) throw std::invalid_argument(std::string("XM module: ") + fp_pszWhat);
}

// Validates the whole module before a single byte is written, so a bad module throws instead of
// yielding a half-written file.
void Check(const Module& fp_oModule) {
  // The count must be even.
  Require(fp_oModule.channels >= 2 && fp_oModule.channels <= 32 && fp_oModule.channels % 2 == 0,
          "channel count must be even, 2..32");
  Require(!fp_oModule.order.empty() && fp_oModule.order.size() <= 256, "order list must hold 1..256 entries");
  // restart is an index into the order list, not a pattern number.
  Require(fp_oModule.restart >= 0 && static_cast<std::size_t>(fp_oModule.restart) < fp_oModule.order.size(),
          "restart position outside the order list");
  Require(!fp_oModule.patterns.empty() && fp_oModule.patterns.size() <= 256, "pattern count must be 1..256");
  Require(fp_oModule.instruments.size() <= 128, "at most 128 instruments");
  Require(fp_oModule.speed >= 1 && fp_oModule.speed <= 31, "speed must be 1..31");
  Require(fp_oModule.bpm >= 32 && fp_oModule.bpm <= 255, "BPM must be 32..255");
  // Each order entry indexes fp_oModule.patterns.
  for (std::uint8_t tmp_uPattern : fp_oModule.order)
    Require(tmp_uPattern < fp_oModule.patterns.size(), "order entry names a missing pattern");
  for (const CPattern& tmp_oPattern : fp_oModule.patterns) {
    Require(tmp_oPattern.Channels() == fp_oModule.channels, "pattern channel count differs from the song's");
    for (int r = 0; r < tmp_oPattern.Rows(); ++r)
      for (int c = 0; c < tmp_oPattern.Channels(); ++c) {
        const Cell& tmp_oCell = tmp_oPattern.At(r, c);
        Require(tmp_oCell.note <= kKeyOff, "note value above key off");
        // Instruments are counted from 1 here, since 0 leaves the cell's instrument field out; a
        // module with 5 instruments accepts 0..5.
        Require(tmp_oCell.instrument <= fp_oModule.instruments.size(), "cell names a missing instrument");
        // Volume-column bytes 0x01..0x0F and 0x51..0x5F are rejected.
        Require(tmp_oCell.volume == 0 || (tmp_oCell.volume >= 0x10 && tmp_oCell.volume <= 0x50) ||
                    tmp_oCell.volume >= 0x60,
                "volume column value 0x01..0x0F or 0x51..0x5F");
      }
  }
  for (const Instrument& tmp_oInstr : fp_oModule.instruments) {
    const Envelope& tmp_oEnv = tmp_oInstr.volumeEnvelope;
    Require(tmp_oEnv.points.size() <= kEnvelopePoints, "envelope has more than 12 points");
    // A negative sustain passes and means no sustain point; see WriteInstrument.
    Require(tmp_oEnv.sustain < static_cast<int>(tmp_oEnv.points.size()), "envelope sustain point missing");
    for (std::size_t i = 0; i < tmp_oEnv.points.size(); ++i) {
      Require(tmp_oEnv.points[i].value <= 64, "envelope value above 64");
      // Ticks must strictly rise from 0, so {0, 6, 6} is rejected.
      Require(i == 0 ? tmp_oEnv.points[i].tick == 0 : tmp_oEnv.points[i].tick > tmp_oEnv.points[i - 1].tick,
              "envelope must start at tick 0 and rise");
    }
    const Sample& tmp_oSample = tmp_oInstr.sample;
    Require(!tmp_oSample.frames.empty(), "empty sample");
    // Keeps the byte length, frames × 2, within 32 bits.
    Require(tmp_oSample.frames.size() < 0x40000000u, "sample too long");
    // The sum is taken in 64 bits so a huge loopStart plus loopLength cannot wrap around and pass.
    Require(static_cast<std::uint64_t>(tmp_oSample.loopStart) + tmp_oSample.loopLength <= tmp_oSample.frames.size(),
            "sample loop past its end");
    Require(tmp_oSample.volume <= 64, "sample volume above 64");
  }
}

// The packed data size is not known until every cell is written, so a zero is written first and
// patched afterwards.
void WritePattern(CWriter& fp_oOut, const CPattern& fp_oPattern) {
  fp_oOut.U32(kPatternHeaderSize);
  fp_oOut.U8(0);  // packing type
  fp_oOut.U16(static_cast<std::uint32_t>(fp_oPattern.Rows()));
  const std::size_t tmp_uSizeAt = fp_oOut.Size();
  fp_oOut.U16(0);
  const std::size_t tmp_uDataAt = fp_oOut.Size();
  for (int r = 0; r < fp_oPattern.Rows(); ++r)
    for (int c = 0; c < fp_oPattern.Channels(); ++c) {
      const Cell& tmp_oCell = fp_oPattern.At(r, c);
      // Fields equal to zero are left out. An all-empty pattern of 64 rows × 8 channels packs to
      // 512 bytes.
      std::uint8_t tmp_uMask = kPacked;
      if (tmp_oCell.note != 0) tmp_uMask |= kHasNote;
      if (tmp_oCell.instrument != 0) tmp_uMask |= kHasInstrument;
      if (tmp_oCell.volume != 0) tmp_uMask |= kHasVolume;
      if (tmp_oCell.effect != 0) tmp_uMask |= kHasEffect;
      if (tmp_oCell.param != 0) tmp_uMask |= kHasParam;
      fp_oOut.U8(tmp_uMask);
      if (tmp_uMask & kHasNote) fp_oOut.U8(tmp_oCell.note);
      if (tmp_uMask & kHasInstrument) fp_oOut.U8(tmp_oCell.instrument);
      if (tmp_uMask & kHasVolume) fp_oOut.U8(tmp_oCell.volume);
      if (tmp_uMask & kHasEffect) fp_oOut.U8(tmp_oCell.effect);
      if (tmp_uMask & kHasParam) fp_oOut.U8(tmp_oCell.param);
    }
  // Counts only the cell bytes, not the 9-byte header.
  const std::size_t tmp_uPacked = fp_oOut.Size() - tmp_uDataAt;
  Require(tmp_uPacked <= 0xFFFF, "packed pattern larger than 64 KiB");
  fp_oOut.PatchU16(tmp_uSizeAt, static_cast<std::uint32_t>(tmp_uPacked));
}

// Points past the envelope's own are written as zero.
void WriteEnvelopePoints(CWriter& fp_oOut, const Envelope& fp_oEnv) {
  for (std::size_t i = 0; i < kEnvelopePoints; ++i) {
    if (i < fp_oEnv.points.size()) {
      fp_oOut.U16(fp_oEnv.points[i].tick);
      fp_oOut.U16(fp_oEnv.points[i].value);
    } else {
      fp_oOut.U32(0);
    }
  }
}

void WriteInstrument(CWriter& fp_oOut, const Instrument& fp_oInstr) {
  const std::size_t tmp_uStart = fp_oOut.Size();
  const Envelope& tmp_oEnv = fp_oInstr.volumeEnvelope;
  const Sample& tmp_oSample = fp_oInstr.sample;
  fp_oOut.U32(kInstrumentHeaderSize);
  fp_oOut.Text(fp_oInstr.name, 22);
  fp_oOut.U8(0);   // instrument type
  fp_oOut.U16(1);  // one sample
  fp_oOut.U32(kSampleHeaderSize);
  fp_oOut.Zeros(96);  // every note maps to that sample
  WriteEnvelopePoints(fp_oOut, tmp_oEnv);
  // An empty envelope produces 48 zero bytes, keeping the panning block at its fixed size.
  WriteEnvelopePoints(fp_oOut, Envelope{});  // no panning envelope
  fp_oOut.U8(static_cast<std::uint32_t>(tmp_oEnv.points.size()));
  fp_oOut.U8(0);
  // A negative sustain is stored as 0; the type flags below leave sustain off in that case.
  fp_oOut.U8(tmp_oEnv.sustain < 0 ? 0 : static_cast<std::uint32_t>(tmp_oEnv.sustain));
  fp_oOut.U8(0);  // volume loop start, end: unused
  fp_oOut.U8(0);
  fp_oOut.Zeros(3);  // panning sustain, loop start, loop end
  std::uint8_t tmp_uType = 0;
  // The envelope is switched on only when it has points, and sustain only when sustain >= 0.
  if (!tmp_oEnv.points.empty()) tmp_uType |= kEnvelopeOn;
  if (tmp_oEnv.sustain >= 0) tmp_uType |= kEnvelopeSustain;
  fp_oOut.U8(tmp_uType);
  fp_oOut.U8(0);     // panning envelope type
  fp_oOut.Zeros(4);  // auto-vibrato type, sweep, depth, rate
  fp_oOut.U16(fp_oInstr.fadeout);
  // Fills the header out to exactly 263 bytes: 263 − 241 = 22 zeros.
  fp_oOut.Zeros(kInstrumentHeaderSize - (fp_oOut.Size() - tmp_uStart));

  const std::uint32_t tmp_uFrames = static_cast<std::uint32_t>(tmp_oSample.frames.size());
  const bool tmp_bLoop = tmp_oSample.loopLength > 0;
  // Lengths are in bytes, and each 16-bit frame is two bytes.
  fp_oOut.U32(tmp_uFrames * 2);
  // With loopLength 0 the loop start is written as 0 and the loop flag stays off, making the
  // sample a one-shot.
  fp_oOut.U32(tmp_bLoop ? tmp_oSample.loopStart * 2 : 0);
  fp_oOut.U32(tmp_bLoop ? tmp_oSample.loopLength * 2 : 0);
  fp_oOut.U8(tmp_oSample.volume);
  fp_oOut.U8(static_cast<std::uint8_t>(tmp_oSample.finetune));
  fp_oOut.U8(kSample16Bit | (tmp_bLoop ? kSampleLoopForward : 0));
  fp_oOut.U8(tmp_oSample.panning);
  fp_oOut.U8(static_cast<std::uint8_t>(tmp_oSample.relativeNote));
  fp_oOut.U8(0);
  fp_oOut.Text(tmp_oSample.name, 22);

  // Each frame is stored as its difference from the previous one, wrapping
  // in 16 bits; the player sums them back.
  std::int16_t tmp_iPrev = 0;
  // Frames 100, 90, −32767 are stored as 100, 0xFFF6 (−10) and 0x7FA7. The last is 32769 − 90 =
  // 32679, wrapped in 16 bits.
  for (std::int16_t tmp_iFrame : tmp_oSample.frames) {
    fp_oOut.U16(static_cast<std::uint16_t>(static_cast<std::uint16_t>(tmp_iFrame) -
                                           static_cast<std::uint16_t>(tmp_iPrev)));
    tmp_iPrev = tmp_iFrame;
  }
}

}  // namespace

// Cells are kept row by row and start zeroed, meaning empty.
CPattern::CPattern(int fp_iRows, int fp_iChannels)
    : m_iRows(fp_iRows), m_iChannels(fp_iChannels) {
  Require(fp_iRows >= 1 && fp_iRows <= 256, "pattern rows must be 1..256");
  Require(fp_iChannels >= 1 && fp_iChannels <= 32, "pattern channels must be 1..32");
  m_vCells.resize(static_cast<std::size_t>(fp_iRows) * static_cast<std::size_t>(fp_iChannels));
}

// Bounds-checked; row 2, channel 3 of an 8-channel pattern is cell 2 × 8 + 3 = 19.
Cell& CPattern::At(int fp_iRow, int fp_iChannel) {
  Require(fp_iRow >= 0 && fp_iRow < m_iRows && fp_iChannel >= 0 && fp_iChannel < m_iChannels,
          "cell outside the pattern");
  return m_vCells[static_cast<std::size_t>(fp_iRow) * static_cast<std::size_t>(m_iChannels) +
                  static_cast<std::size_t>(fp_iChannel)];
}

// Shares the non-const lookup and its bounds check; the cell is only read through the const
// reference returned.
const Cell& CPattern::At(int fp_iRow, int fp_iChannel) const {
  return const_cast<CPattern*>(this)->At(fp_iRow, fp_iChannel);
}

// Checks the module first, then writes the song header, every pattern in vector order and every
// instrument in vector order. Pattern and instrument numbers are positions in those vectors.
std::vector<std::uint8_t> Serialise(const Module& fp_oModule) {
  Check(fp_oModule);
  std::vector<std::uint8_t> tmp_vBytes;
  CWriter tmp_oOut(tmp_vBytes);
  // The 17-character signature exactly fills its field, so no padding follows.
  tmp_oOut.Text("Extended Module: ", 17);
  tmp_oOut.Text(fp_oModule.name, 20);
  tmp_oOut.U8(0x1A);
  tmp_oOut.Text(fp_oModule.tracker, 20);
  // Format version 1.04, stored low byte first.
  tmp_oOut.U16(0x0104);
  tmp_oOut.U32(kSongHeaderSize);
  tmp_oOut.U16(static_cast<std::uint32_t>(fp_oModule.order.size()));
  tmp_oOut.U16(static_cast<std::uint32_t>(fp_oModule.restart));
  tmp_oOut.U16(static_cast<std::uint32_t>(fp_oModule.channels));
  tmp_oOut.U16(static_cast<std::uint32_t>(fp_oModule.patterns.size()));
  tmp_oOut.U16(static_cast<std::uint32_t>(fp_oModule.instruments.size()));
  tmp_oOut.U16(1);  // linear frequency table: one tuning rule for every note
  tmp_oOut.U16(static_cast<std::uint32_t>(fp_oModule.speed));
  tmp_oOut.U16(static_cast<std::uint32_t>(fp_oModule.bpm));
  // The order table is always 256 bytes; entries past the order list are zero.
  for (std::size_t i = 0; i < 256; ++i) tmp_oOut.U8(i < fp_oModule.order.size() ? fp_oModule.order[i] : 0);
  for (const CPattern& tmp_oPattern : fp_oModule.patterns) WritePattern(tmp_oOut, tmp_oPattern);
  for (const Instrument& tmp_oInstr : fp_oModule.instruments) WriteInstrument(tmp_oOut, tmp_oInstr);
  return tmp_vBytes;
}

}  // namespace xm
