// The piece: 32 bars of 4/4 in D dorian at 84 BPM (about 91 s): A (pad,
// pluck, bass), B (new chords, the melody enters), A' (the opening chords
// under a higher melody) and a sparse bridge that leads back into A.
#include "composition.h"

#include <array>
#include <stdexcept>
#include <vector>

#include "synth.h"

namespace music {

namespace {

constexpr int kRowsPerBeat = 4;  // a row is a sixteenth note
constexpr int kRowsPerBar = 4 * kRowsPerBeat;
constexpr int kBarsPerPattern = 4;
constexpr int kBars = 32;
// Six ticks a row and four rows a beat make the header's BPM the musical one.
constexpr int kSpeed = 6;
constexpr int kBpm = 84;

// Instrument numbers, in the order ComposeSong adds them.
constexpr int kPad = 1;
constexpr int kPluck = 2;
constexpr int kBass = 3;
constexpr int kBell = 4;
constexpr int kShaker = 5;
constexpr int kInstruments = 5;

// Part levels, 0..64, stored as each sample's default volume. A note's
// volume is its velocity scaled by its part's level, so the balance of the
// parts is set here and the figures only shape phrasing. The pad is a bed,
// the pluck carries the harmony, the bell sits on top, the shaker is barely
// there; overall the song peaks near -6 dBFS so the game's sounds stay
// clear over it.
constexpr int kLevels[kInstruments + 1] = {0, 50, 56, 58, 64, 64};
constexpr std::uint8_t kGlobalVolume = 64;

// Channels. Pad chords alternate between two sets of three, so a chord's
// release overlaps the next one's swell instead of being cut by it. The
// pluck and the bell rotate over their channels for the same reason.
constexpr int kPadSets[2][3] = {{0, 1, 2}, {3, 4, 5}};
constexpr int kPluckChannels[3] = {6, 7, 8};
constexpr int kBassChannel = 9;
constexpr int kBellChannels[2] = {10, 11};
constexpr int kShakerChannel = 12;
constexpr int kControlChannel = 13;  // song-wide effects only
constexpr int kChannels = 14;

// Stereo place of each channel, set with every note (a note resets the
// channel to its sample's panning). Pad voices spread wide, pluck a little
// left, bell a little right, bass in the middle.
constexpr std::uint8_t kPanning[kChannels] = {0x58, 0x80, 0xA8, 0x58, 0x80, 0xA8, 0x6C, 0x60,
                                              0x78, 0x80, 0xA0, 0x94, 0xB0, 0x80};

constexpr int kMidiC4 = 60;
constexpr int kXmC4 = 49;

// Pattern cells addressed by bar and row; every write must land on an empty
// cell, so two parts can never silently overwrite each other.
class CScore {
 public:
  CScore() {
    for (int p = 0; p < kBars / kBarsPerPattern; ++p)
      m_vPatterns.emplace_back(kBarsPerPattern * kRowsPerBar, kChannels);
  }

  void Note(int fp_iBar, int fp_iRow, int fp_iChannel, int fp_iMidi, int fp_iInstrument, int fp_iVelocity) {
    const int tmp_iNote = fp_iMidi - kMidiC4 + kXmC4;
    if (tmp_iNote < xm::kNoteC0 || tmp_iNote > xm::kNoteB7) throw std::logic_error("note outside C-0..B-7");
    xm::Cell& tmp_oCell = Free(fp_iBar, fp_iRow, fp_iChannel);
    tmp_oCell.note = static_cast<std::uint8_t>(tmp_iNote);
    tmp_oCell.instrument = static_cast<std::uint8_t>(fp_iInstrument);
    tmp_oCell.volume = xm::VolumeColumn((fp_iVelocity * kLevels[fp_iInstrument] + 32) / 64);
    tmp_oCell.effect = xm::kFxPanning;
    tmp_oCell.param = kPanning[fp_iChannel];
  }

  void Release(int fp_iBar, int fp_iRow, int fp_iChannel) {
    Free(fp_iBar, fp_iRow, fp_iChannel).note = xm::kKeyOff;
  }

  void Effect(int fp_iBar, int fp_iRow, int fp_iChannel, std::uint8_t fp_uEffect, std::uint8_t fp_uParam) {
    xm::Cell& tmp_oCell = Free(fp_iBar, fp_iRow, fp_iChannel);
    tmp_oCell.effect = fp_uEffect;
    tmp_oCell.param = fp_uParam;
  }

  std::vector<xm::CPattern> Take() { return std::move(m_vPatterns); }

 private:
  xm::Cell& Free(int fp_iBar, int fp_iRow, int fp_iChannel) {
    if (fp_iBar < 0 || fp_iBar >= kBars || fp_iRow < 0 || fp_iRow >= kRowsPerBar)
      throw std::logic_error("note outside the song");
    xm::Cell& tmp_oCell = m_vPatterns[static_cast<std::size_t>(fp_iBar / kBarsPerPattern)].At(
        (fp_iBar % kBarsPerPattern) * kRowsPerBar + fp_iRow, fp_iChannel);
    if (!tmp_oCell.Empty()) throw std::logic_error("two events in one cell");
    return tmp_oCell;
  }

  std::vector<xm::CPattern> m_vPatterns;
};

// MIDI note numbers.
enum : int {
  G1 = 31, A1 = 33, B1 = 35, C2 = 36, D2 = 38, E2 = 40, F2 = 41, G2 = 43, A2 = 45,
  D3 = 50, E3 = 52, F3 = 53, G3 = 55, A3 = 57, B3 = 59, C4 = 60, D4 = 62, E4 = 64,
  F4 = 65, G4 = 67, A4 = 69, B4 = 71, C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, A5 = 81,
};

// A chord as the parts use it: the bass root, three close pad voices in the
// middle register, and four tones the pluck picks its figures from. No
// pluck tone sits a semitone above a pad voice (F over E, C over B): the
// ringing plucks would rub against the held pad.
struct Chord {
  int bass;
  std::array<int, 3> pad;
  std::array<int, 4> tones;
};

constexpr Chord kDm9{D2, {F3, A3, E4}, {D4, A4, C5, E5}};
constexpr Chord kCadd9{C2, {E3, G3, D4}, {C4, E4, G4, D5}};
constexpr Chord kGoverB{B1, {D3, G3, B3}, {B3, D4, G4, B4}};
constexpr Chord kAm7{A1, {E3, G3, C4}, {A3, C4, E4, G4}};
constexpr Chord kFmaj7{F2, {A3, C4, E4}, {C4, E4, A4, C5}};
constexpr Chord kEm7{E2, {G3, B3, D4}, {B3, D4, E4, G4}};
constexpr Chord kG6{G2, {B3, D4, E4}, {D4, G4, B4, E5}};
constexpr Chord kAsus4{A2, {A3, D4, E4}, {A3, D4, E4, A4}};
constexpr Chord kGadd9{G2, {B3, D4, A4}, {D4, G4, A4, B4}};
constexpr Chord kCmaj7{C2, {G3, C4, E4}, {E4, G4, B4, D5}};
constexpr Chord kFmaj9{F2, {A3, E4, G4}, {A3, C4, E4, G4}};

struct Span {
  int bars;
  const Chord* chord;
};

// The harmony, bar by bar. The A chords walk the bass down from D to A
// through the dorian B natural; B leans on the major IV (G); the bridge
// slows to two-bar chords and ends on A sus4, which resolves to the Dm9 the
// song starts with. The span count is even, so the last chord and the first
// sit on different pad sets and cross-fade across the loop too.
const std::vector<Span>& Harmony() {
  static const std::vector<Span> kSpans = {
      // A
      {1, &kDm9}, {1, &kCadd9}, {1, &kGoverB}, {1, &kAm7}, {1, &kFmaj7}, {1, &kEm7}, {1, &kG6}, {1, &kAsus4},
      // B
      {1, &kFmaj7}, {1, &kGadd9}, {1, &kAm7}, {1, &kEm7}, {1, &kFmaj7}, {1, &kG6}, {1, &kAm7}, {1, &kAsus4},
      // A'
      {1, &kDm9}, {1, &kCadd9}, {1, &kGoverB}, {1, &kAm7}, {1, &kFmaj7}, {1, &kEm7}, {1, &kG6}, {1, &kAsus4},
      // bridge
      {2, &kEm7}, {2, &kFmaj9}, {1, &kCmaj7}, {1, &kAm7}, {1, &kG6}, {1, &kAsus4},
  };
  return kSpans;
}

enum class Section { kA, kB, kAPrime, kBridge };

Section SectionOf(int fp_iBar) {
  if (fp_iBar < 8) return Section::kA;
  if (fp_iBar < 16) return Section::kB;
  if (fp_iBar < 24) return Section::kAPrime;
  return Section::kBridge;
}

// A struck event inside a bar: row, index into the chord's tones (or an
// octave offset for the bass), velocity 0..64.
struct Hit {
  int row;
  int tone;
  int velocity;
};

using Figure = std::vector<Hit>;

// Pluck figures. The A figures flow in eighths with a syncopated top; the B
// figure groups sixteenths 3+3+2 for a gentle lilt; the bridge only strikes
// the chord and lets it ring, and its last bar climbs into the loop.
const Figure kPluckIntro = {{0, 0, 40}, {6, 2, 30}, {10, 3, 28}};
const Figure kPluckFlow = {{0, 0, 44}, {4, 1, 32}, {6, 2, 36}, {10, 3, 32}, {12, 2, 28}};
const Figure kPluckFlowAnswer = {{0, 0, 42}, {4, 2, 30}, {6, 3, 34}, {8, 1, 28}, {12, 2, 30}, {14, 3, 24}};
const Figure kPluckLilt = {{0, 0, 42}, {3, 2, 30}, {6, 1, 32}, {8, 3, 32}, {11, 2, 28}, {14, 1, 24}};
const Figure kPluckStrike = {{0, 0, 36}, {0, 2, 28}};
const Figure kPluckEcho = {{8, 3, 24}};
const Figure kPluckLeadIn = {{0, 0, 34}, {0, 2, 26}, {8, 1, 26}, {10, 2, 28}, {12, 3, 30}};

// Bass figures: tone is an octave offset from the root.
const Figure kBassIntro = {{0, 0, 44}};
const Figure kBassA = {{0, 0, 48}, {10, 0, 34}};
const Figure kBassB = {{0, 0, 48}, {6, 0, 34}, {10, 1, 30}, {12, 0, 34}};
const Figure kBassHold = {{0, 0, 44}};

// The melody: bar, row, note, velocity. Absent from A and almost from the
// bridge; in B it answers itself in two-bar phrases, in A' it climbs higher
// over the opening chords.
struct MelodyNote {
  int bar, row, note, velocity;
};

const std::vector<MelodyNote>& Melody() {
  static const std::vector<MelodyNote> kNotes = {
      // B
      {8, 0, A4, 52}, {8, 6, C5, 46}, {8, 8, E5, 52},
      {9, 0, D5, 50}, {9, 6, B4, 44}, {9, 12, A4, 44},
      {10, 0, C5, 50}, {10, 8, E5, 50}, {10, 12, D5, 42},
      {11, 0, B4, 50}, {11, 10, G4, 42},
      {12, 0, A4, 50}, {12, 4, C5, 42}, {12, 6, E5, 46}, {12, 12, G5, 44},
      {13, 0, E5, 50}, {13, 6, D5, 44}, {13, 8, B4, 46},
      {14, 0, C5, 50}, {14, 6, A4, 42}, {14, 12, G4, 42},
      {15, 0, A4, 48}, {15, 10, D5, 38},
      // A'
      {16, 4, A4, 48}, {16, 8, E5, 52}, {16, 14, D5, 42},
      {17, 0, E5, 50}, {17, 8, G5, 46}, {17, 12, D5, 42},
      {18, 0, D5, 50}, {18, 6, B4, 42}, {18, 8, G4, 44},
      {19, 0, A4, 48}, {19, 8, C5, 46}, {19, 12, E5, 46},
      {20, 0, A5, 50}, {20, 6, G5, 42}, {20, 8, E5, 46}, {20, 12, C5, 42},
      {21, 0, B4, 48}, {21, 8, D5, 44}, {21, 12, E5, 42},
      {22, 0, D5, 48}, {22, 8, B4, 42},
      {23, 0, A4, 46},
      // bridge: two distant echoes
      {26, 8, G5, 34}, {29, 8, E5, 32},
  };
  return kNotes;
}

void WritePad(CScore& fp_oScore) {
  const std::vector<Span>& tmp_vSpans = Harmony();
  if (tmp_vSpans.size() % 2 != 0) throw std::logic_error("pad spans must alternate evenly across the loop");
  int tmp_iBar = 0;
  for (std::size_t s = 0; s < tmp_vSpans.size(); ++s) {
    const int* tmp_pSet = kPadSets[s % 2];
    const int* tmp_pOther = kPadSets[(s + 1) % 2];
    for (int v = 0; v < 3; ++v) {
      // The top voice a little softer, so the pad does not compete with the
      // pluck and the bell that sit just above it.
      fp_oScore.Note(tmp_iBar, 0, tmp_pSet[v], tmp_vSpans[s].chord->pad[static_cast<std::size_t>(v)], kPad,
                     v == 2 ? 34 : 40);
      // Releases the previous chord; at bar 0 this releases the chord the
      // bridge ends with when the song loops (and does nothing the first time).
      fp_oScore.Release(tmp_iBar, 0, tmp_pOther[v]);
    }
    tmp_iBar += tmp_vSpans[s].bars;
  }
  if (tmp_iBar != kBars) throw std::logic_error("harmony does not fill the song");
}

// Chord sounding at each bar.
std::vector<const Chord*> ChordPerBar() {
  std::vector<const Chord*> tmp_vBars;
  for (const Span& tmp_oSpan : Harmony())
    for (int b = 0; b < tmp_oSpan.bars; ++b) tmp_vBars.push_back(tmp_oSpan.chord);
  return tmp_vBars;
}

// Whether a new chord starts at fp_iBar.
bool StartsSpan(int fp_iBar) {
  int tmp_iBar = 0;
  for (const Span& tmp_oSpan : Harmony()) {
    if (tmp_iBar == fp_iBar) return true;
    tmp_iBar += tmp_oSpan.bars;
  }
  return false;
}

void WritePluck(CScore& fp_oScore, const std::vector<const Chord*>& fp_vChords) {
  int tmp_iNext = 0;
  for (int tmp_iBar = 0; tmp_iBar < kBars; ++tmp_iBar) {
    const Figure* tmp_pFigure = nullptr;
    switch (SectionOf(tmp_iBar)) {
      case Section::kA:
        tmp_pFigure = tmp_iBar < 2 ? &kPluckIntro : tmp_iBar % 2 == 0 ? &kPluckFlow : &kPluckFlowAnswer;
        break;
      case Section::kB:
        tmp_pFigure = &kPluckLilt;
        break;
      case Section::kAPrime:
        tmp_pFigure = tmp_iBar % 2 == 0 ? &kPluckFlow : &kPluckFlowAnswer;
        break;
      case Section::kBridge:
        tmp_pFigure = tmp_iBar == kBars - 1 ? &kPluckLeadIn : StartsSpan(tmp_iBar) ? &kPluckStrike : &kPluckEcho;
        break;
    }
    for (const Hit& tmp_oHit : *tmp_pFigure) {
      fp_oScore.Note(tmp_iBar, tmp_oHit.row, kPluckChannels[tmp_iNext],
                     fp_vChords[static_cast<std::size_t>(tmp_iBar)]->tones[static_cast<std::size_t>(tmp_oHit.tone)],
                     kPluck, tmp_oHit.velocity);
      tmp_iNext = (tmp_iNext + 1) % 3;
    }
  }
}

void WriteBass(CScore& fp_oScore, const std::vector<const Chord*>& fp_vChords) {
  for (int tmp_iBar = 0; tmp_iBar < kBars; ++tmp_iBar) {
    const Figure* tmp_pFigure = nullptr;
    switch (SectionOf(tmp_iBar)) {
      case Section::kA:
        tmp_pFigure = tmp_iBar < 2 ? &kBassIntro : &kBassA;
        break;
      case Section::kB:
        tmp_pFigure = &kBassB;
        break;
      case Section::kAPrime:
        tmp_pFigure = &kBassA;
        break;
      case Section::kBridge:
        // The bass rests for the bridge's first chord, then only holds roots.
        if (tmp_iBar == 24) fp_oScore.Release(tmp_iBar, 0, kBassChannel);
        tmp_pFigure = tmp_iBar >= 26 && StartsSpan(tmp_iBar) ? &kBassHold : nullptr;
        break;
    }
    if (tmp_pFigure == nullptr) continue;
    for (const Hit& tmp_oHit : *tmp_pFigure)
      fp_oScore.Note(tmp_iBar, tmp_oHit.row, kBassChannel,
                     fp_vChords[static_cast<std::size_t>(tmp_iBar)]->bass + 12 * tmp_oHit.tone, kBass,
                     tmp_oHit.velocity);
  }
}

void WriteMelody(CScore& fp_oScore) {
  int tmp_iNext = 0;
  for (const MelodyNote& tmp_oNote : Melody()) {
    fp_oScore.Note(tmp_oNote.bar, tmp_oNote.row, kBellChannels[tmp_iNext], tmp_oNote.note, kBell, tmp_oNote.velocity);
    tmp_iNext = 1 - tmp_iNext;
  }
}

void WriteShaker(CScore& fp_oScore) {
  constexpr int kC5 = 72;  // plays the shaker at about the rate it was made at
  for (int tmp_iBar = 4; tmp_iBar < 24; ++tmp_iBar) {
    if (tmp_iBar < 8) {
      // Creeps in on the off-beats of beats 2 and 4 only.
      fp_oScore.Note(tmp_iBar, 6, kShakerChannel, kC5, kShaker, 9);
      fp_oScore.Note(tmp_iBar, 14, kShakerChannel, kC5, kShaker, 9);
      continue;
    }
    static constexpr int kRows[4] = {2, 6, 10, 14};
    static constexpr int kVelocities[4] = {14, 9, 16, 9};
    for (int i = 0; i < 4; ++i) fp_oScore.Note(tmp_iBar, kRows[i], kShakerChannel, kC5, kShaker, kVelocities[i]);
  }
}

}  // namespace

xm::Module ComposeSong() {
  xm::Module tmp_oModule;
  tmp_oModule.name = "Vantrel";
  tmp_oModule.tracker = "Morvane2D gen_music";
  tmp_oModule.channels = kChannels;
  tmp_oModule.speed = kSpeed;
  tmp_oModule.bpm = kBpm;
  tmp_oModule.restart = 0;

  tmp_oModule.instruments.push_back(MakePad());
  tmp_oModule.instruments.push_back(MakePluck());
  tmp_oModule.instruments.push_back(MakeBass());
  tmp_oModule.instruments.push_back(MakeBell());
  tmp_oModule.instruments.push_back(MakeShaker());
  if (tmp_oModule.instruments.size() != kInstruments) throw std::logic_error("instrument list and numbers differ");
  for (int i = 1; i <= kInstruments; ++i)
    tmp_oModule.instruments[static_cast<std::size_t>(i - 1)].sample.volume = static_cast<std::uint8_t>(kLevels[i]);

  CScore tmp_oScore;
  const std::vector<const Chord*> tmp_vChords = ChordPerBar();
  // The master level, set again on every pass through the loop.
  tmp_oScore.Effect(0, 0, kControlChannel, xm::kFxGlobalVolume, kGlobalVolume);
  WritePad(tmp_oScore);
  WritePluck(tmp_oScore, tmp_vChords);
  WriteBass(tmp_oScore, tmp_vChords);
  WriteMelody(tmp_oScore);
  WriteShaker(tmp_oScore);
  tmp_oModule.patterns = tmp_oScore.Take();
  for (std::size_t i = 0; i < tmp_oModule.patterns.size(); ++i)
    tmp_oModule.order.push_back(static_cast<std::uint8_t>(i));
  return tmp_oModule;
}

}  // namespace music
