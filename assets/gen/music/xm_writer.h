// The tracker module as data (song header, order list, patterns of cells,
// instruments with one sample and a volume envelope) and its serialisation
// to the XM layout: packed pattern cells, 16-bit delta-coded sample data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xm {

// Pattern note values: 1 is C-0, 97 releases the note (key off).
constexpr std::uint8_t kNoteC0 = 1;
constexpr std::uint8_t kNoteB7 = 96;
constexpr std::uint8_t kKeyOff = 97;

// Effect column commands used by the song.
constexpr std::uint8_t kFxPanning = 0x08;
constexpr std::uint8_t kFxGlobalVolume = 0x10;

// Volume column: 0x10 + 0..64 sets the note's volume; 0 leaves it alone.
constexpr std::uint8_t VolumeColumn(int fp_iVolume) {
  return static_cast<std::uint8_t>(0x10 + (fp_iVolume < 0 ? 0 : fp_iVolume > 64 ? 64 : fp_iVolume));
}

struct Cell {
  std::uint8_t note = 0;        // 0 none, 1..96 a note, 97 key off
  std::uint8_t instrument = 0;  // 0 none, else 1-based
  std::uint8_t volume = 0;      // volume column byte
  std::uint8_t effect = 0;
  std::uint8_t param = 0;
  bool Empty() const { return note == 0 && instrument == 0 && volume == 0 && effect == 0 && param == 0; }
};

class CPattern {
 public:
  CPattern(int fp_iRows, int fp_iChannels);
  int Rows() const { return m_iRows; }
  int Channels() const { return m_iChannels; }
  Cell& At(int fp_iRow, int fp_iChannel);
  const Cell& At(int fp_iRow, int fp_iChannel) const;

 private:
  int m_iRows;
  int m_iChannels;
  std::vector<Cell> m_vCells;  // row-major
};

struct EnvelopePoint {
  std::uint16_t tick;
  std::uint16_t value;  // 0..64
};

// A volume envelope; with a sustain point the envelope holds there until the
// note is released, then runs on through the later points.
struct Envelope {
  std::vector<EnvelopePoint> points;  // at most 12, ticks increasing
  int sustain = -1;                   // index into points, -1 for none
};

// 16-bit mono sample. Loop points are in frames; a zero loop length is a
// one-shot sample.
struct Sample {
  std::string name;
  std::vector<std::int16_t> frames;
  std::uint32_t loopStart = 0;
  std::uint32_t loopLength = 0;
  std::uint8_t volume = 64;       // 0..64
  std::int8_t finetune = 0;       // 1/128 semitone
  std::uint8_t panning = 128;     // 0 left .. 255 right
  std::int8_t relativeNote = 0;   // semitones; 0 plays C-4 at 8363 frames/s
};

struct Instrument {
  std::string name;
  Sample sample;
  Envelope volumeEnvelope;  // empty: no envelope (a released note is cut)
  std::uint16_t fadeout = 0;
};

struct Module {
  std::string name;
  std::string tracker;
  int channels = 2;   // even, 2..32
  int speed = 6;      // ticks per row
  int bpm = 125;      // one tick lasts 2.5 / bpm seconds
  int restart = 0;    // order index the song continues at after its end
  std::vector<std::uint8_t> order;
  std::vector<CPattern> patterns;
  std::vector<Instrument> instruments;
};

// The whole file. Throws std::invalid_argument when the module breaks a
// limit of the format (channel count, pattern rows, envelope points, ...).
std::vector<std::uint8_t> Serialise(const Module& fp_oModule);

}  // namespace xm
