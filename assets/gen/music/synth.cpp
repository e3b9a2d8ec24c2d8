// Synthesis of the music's five instruments into 16-bit samples: sustained
// sounds loop over a whole number of cycles of every partial (no seam),
// plucked sounds are one-shots that decay to silence on their own.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace music {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The player runs a sample at 8363 frames/s for C-4 at relative note 0,
// finetune 0; A-4 is nine semitones above C-4.
constexpr double kC4Rate = 8363.0;
// Nominal rate the sounds are computed at; what matters to the player is
// only the length of a cycle in frames.
constexpr int kRate = 22050;

using Buffer = std::vector<double>;

// Fixed-seed generator with its own arithmetic, so every library gives the
// same numbers (the standard distributions do not promise that).
class CRandom {
 public:
  explicit CRandom(std::uint32_t fp_uSeed) : m_uState(fp_uSeed ? fp_uSeed : 1u) {}
  // Uniform in [-1, 1).
  double Next() {
    m_uState ^= m_uState << 13;
    m_uState ^= m_uState >> 17;
    m_uState ^= m_uState << 5;
    return static_cast<double>(m_uState) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t m_uState;
};

// RBJ biquad; the shaker's noise is shaped with a band-pass and a high-pass.
class CBiquad {
 public:
  static CBiquad BandPass(double fp_dFreq, double fp_dQ, double fp_dRate) {
    const double tmp_dW = kTwoPi * fp_dFreq / fp_dRate;
    const double tmp_dAlpha = std::sin(tmp_dW) / (2.0 * fp_dQ);
    const double tmp_dA0 = 1.0 + tmp_dAlpha;
    return CBiquad(tmp_dAlpha / tmp_dA0, 0.0, -tmp_dAlpha / tmp_dA0, -2.0 * std::cos(tmp_dW) / tmp_dA0,
                   (1.0 - tmp_dAlpha) / tmp_dA0);
  }
  static CBiquad HighPass(double fp_dFreq, double fp_dQ, double fp_dRate) {
    const double tmp_dW = kTwoPi * fp_dFreq / fp_dRate;
    const double tmp_dCos = std::cos(tmp_dW);
    const double tmp_dAlpha = std::sin(tmp_dW) / (2.0 * fp_dQ);
    const double tmp_dA0 = 1.0 + tmp_dAlpha;
    return CBiquad((1.0 + tmp_dCos) / 2.0 / tmp_dA0, -(1.0 + tmp_dCos) / tmp_dA0, (1.0 + tmp_dCos) / 2.0 / tmp_dA0,
                   -2.0 * tmp_dCos / tmp_dA0, (1.0 - tmp_dAlpha) / tmp_dA0);
  }
  double Run(double fp_dIn) {
    const double tmp_dOut = m_dB0 * fp_dIn + m_dB1 * m_dX1 + m_dB2 * m_dX2 - m_dA1 * m_dY1 - m_dA2 * m_dY2;
    m_dX2 = m_dX1;
    m_dX1 = fp_dIn;
    m_dY2 = m_dY1;
    m_dY1 = tmp_dOut;
    return tmp_dOut;
  }

 private:
  CBiquad(double fp_dB0, double fp_dB1, double fp_dB2, double fp_dA1, double fp_dA2)
      : m_dB0(fp_dB0), m_dB1(fp_dB1), m_dB2(fp_dB2), m_dA1(fp_dA1), m_dA2(fp_dA2) {}
  double m_dB0, m_dB1, m_dB2, m_dA1, m_dA2;
  double m_dX1 = 0.0, m_dX2 = 0.0, m_dY1 = 0.0, m_dY2 = 0.0;
};

// Raised-cosine ramp from 0 to 1 as fp_dX goes from 0 to 1.
double Ramp(double fp_dX) {
  fp_dX = std::clamp(fp_dX, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(kPi * fp_dX);
}

// Brings a one-shot's last fp_dSeconds smoothly to zero, so a note that is
// still ringing when the sample runs out stops without a step.
void FadeTail(Buffer& fp_vBuf, double fp_dSeconds, double fp_dRate) {
  const std::size_t tmp_uN = fp_vBuf.size();
  const std::size_t tmp_uFade = std::min(tmp_uN, static_cast<std::size_t>(fp_dSeconds * fp_dRate));
  for (std::size_t i = 0; i < tmp_uFade; ++i)
    fp_vBuf[tmp_uN - 1 - i] *= Ramp(static_cast<double>(i) / static_cast<double>(tmp_uFade));
}

// Scales to the given peak (fraction of full scale) and rounds to 16 bits.
// Every sample is stored near full scale for the best resolution; the mix
// is balanced with sample and note volumes instead.
std::vector<std::int16_t> Quantise(const Buffer& fp_vBuf, double fp_dPeak) {
  double tmp_dMax = 0.0;
  for (double tmp_dS : fp_vBuf) tmp_dMax = std::max(tmp_dMax, std::fabs(tmp_dS));
  const double tmp_dGain = tmp_dMax > 0.0 ? fp_dPeak * 32767.0 / tmp_dMax : 0.0;
  std::vector<std::int16_t> tmp_vOut;
  tmp_vOut.reserve(fp_vBuf.size());
  for (double tmp_dS : fp_vBuf)
    tmp_vOut.push_back(static_cast<std::int16_t>(std::clamp(std::lround(tmp_dS * tmp_dGain), -32767L, 32767L)));
  return tmp_vOut;
}

// Phase of partial fp_lCycles (whole cycles per fp_lLength frames) at frame
// fp_lFrame, computed with integers first so the loop end meets the loop
// start exactly, however long the loop.
double LoopPhase(long long fp_lCycles, long long fp_lFrame, long long fp_lLength) {
  return kTwoPi * static_cast<double>((fp_lCycles * fp_lFrame) % fp_lLength) / static_cast<double>(fp_lLength);
}

xm::Envelope MakeEnvelope(std::initializer_list<xm::EnvelopePoint> fp_lPoints, int fp_iSustain) {
  xm::Envelope tmp_oEnv;
  tmp_oEnv.points = fp_lPoints;
  tmp_oEnv.sustain = fp_iSustain;
  return tmp_oEnv;
}

}  // namespace

double CycleFrames(int fp_iRelativeNote) {
  return kC4Rate / 440.0 * std::pow(2.0, (fp_iRelativeNote + 9) / 12.0);
}

void Tune(xm::Sample& fp_oSample, double fp_dFramesPerCycle) {
  // Semitones the sample must be shifted so A-4 comes out at 440 Hz.
  const double tmp_dShift = 12.0 * std::log2(fp_dFramesPerCycle * 440.0 / kC4Rate) - 9.0;
  const long tmp_lNote = std::lround(tmp_dShift);
  if (tmp_lNote < -96 || tmp_lNote > 95 || std::fabs(tmp_dShift - static_cast<double>(tmp_lNote)) > 0.002)
    throw std::logic_error("sample cycle is not a whole number of semitones from the note table");
  fp_oSample.relativeNote = static_cast<std::int8_t>(tmp_lNote);
  fp_oSample.finetune = 0;
}

xm::Instrument MakePad() {
  // Three slightly detuned voices of a soft saw-like tone near A3. The loop
  // (about 2 s) holds 439, 440 and 441 cycles: the voices beat against each
  // other at about 0.5 and 1 Hz (a slow chorus) and every partial closes
  // exactly at the loop seam. Its length is chosen so the middle voice's
  // cycle is within 0.02 cent of the note table's.
  constexpr long long kCycles = 440;
  const long long kLoop = std::llround(static_cast<double>(kCycles) * CycleFrames(20));
  struct Voice {
    long long cycles;
    double gain;
  };
  const Voice kVoices[] = {{kCycles - 1, 0.8}, {kCycles, 1.0}, {kCycles + 1, 0.8}};
  CRandom tmp_oRandom(0x7061645Fu);
  Buffer tmp_vBuf(static_cast<std::size_t>(kLoop), 0.0);
  for (const Voice& tmp_oVoice : kVoices) {
    const double tmp_dFreq = static_cast<double>(tmp_oVoice.cycles) * kRate / static_cast<double>(kLoop);
    // Harmonics fall as 1/k and are rolled off steeply above about 1.1 kHz:
    // warm, no edge. They stop below 4.5 kHz so an octave up stays clean.
    for (long long k = 1; static_cast<double>(k) * tmp_dFreq < 4500.0; ++k) {
      const double tmp_dHarm = static_cast<double>(k) * tmp_dFreq;
      const double tmp_dAmp = tmp_oVoice.gain / std::pow(static_cast<double>(k), 1.1) /
                              std::sqrt(1.0 + std::pow(tmp_dHarm / 1100.0, 4.0));
      const double tmp_dPhase = kPi * (tmp_oRandom.Next() + 1.0);
      for (long long i = 0; i < kLoop; ++i)
        tmp_vBuf[static_cast<std::size_t>(i)] +=
            tmp_dAmp * std::sin(LoopPhase(k * tmp_oVoice.cycles, i, kLoop) + tmp_dPhase);
    }
  }
  xm::Instrument tmp_oInstr;
  tmp_oInstr.name = "soft pad";
  tmp_oInstr.sample.name = "pad loop";
  tmp_oInstr.sample.frames = Quantise(tmp_vBuf, 0.95);
  tmp_oInstr.sample.loopStart = 0;
  tmp_oInstr.sample.loopLength = static_cast<std::uint32_t>(kLoop);
  Tune(tmp_oInstr.sample, static_cast<double>(kLoop) / static_cast<double>(kCycles));
  // Half-second swell, held while the key is down, then about 1.6 s of
  // release: chords handed from one channel set to the other cross-fade.
  tmp_oInstr.volumeEnvelope =
      MakeEnvelope({{0, 0}, {6, 30}, {14, 52}, {24, 64}, {40, 34}, {60, 14}, {80, 0}}, 3);
  tmp_oInstr.fadeout = 256;
  return tmp_oInstr;
}

xm::Instrument MakePluck() {
  // Two-operator FM at ratio 1:1: the index starts near 1.7 (a bright,
  // reedy attack) and sinks towards 0.25 (almost a pure sine), which is what
  // makes an electric piano sound warm after its strike. A short burst of a
  // 14:1 modulator adds the tine's knock.
  constexpr int kRelativeNote = 15;  // a cycle of 76 frames: about D4 at the nominal rate
  constexpr double kSeconds = 3.0;
  const double tmp_dCycle = CycleFrames(kRelativeNote);
  const std::size_t tmp_uN = static_cast<std::size_t>(kSeconds * kRate);
  Buffer tmp_vBuf(tmp_uN);
  for (std::size_t i = 0; i < tmp_uN; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double tmp_dAmp =
        (1.0 - std::exp(-t / 0.0025)) * (0.7 * std::exp(-t / 0.6) + 0.3 * std::exp(-t / 1.6));
    const double tmp_dIndex = 0.25 + 1.45 * std::exp(-t / 0.3);
    const double tmp_dTine = 0.5 * std::exp(-t / 0.012);
    const double tmp_dPhase = kTwoPi * static_cast<double>(i) / tmp_dCycle;
    tmp_vBuf[i] = tmp_dAmp * std::sin(tmp_dPhase + tmp_dIndex * std::sin(tmp_dPhase) +
                                      tmp_dTine * std::sin(14.0 * tmp_dPhase));
  }
  FadeTail(tmp_vBuf, 0.4, kRate);
  xm::Instrument tmp_oInstr;
  tmp_oInstr.name = "fm pluck";
  tmp_oInstr.sample.name = "pluck";
  tmp_oInstr.sample.frames = Quantise(tmp_vBuf, 0.95);
  Tune(tmp_oInstr.sample, tmp_dCycle);
  // Rings out on its own; a key off would fade it in about a third of a
  // second rather than cut it.
  tmp_oInstr.volumeEnvelope = MakeEnvelope({{0, 64}, {12, 0}}, 0);
  return tmp_oInstr;
}

xm::Instrument MakeBass() {
  // A sine with a little second and third harmonic (heard on small
  // speakers, where the fundamental is not), plus upper harmonics that fade
  // out over the first 24 cycles for a soft finger-like onset. The loop
  // holds exactly 32 cycles (one cycle is within 0.1 cent of the note
  // table's), so the steady part repeats without a seam.
  constexpr long long kLoopCycles = 32;
  const long long kLoop = std::llround(static_cast<double>(kLoopCycles) * CycleFrames(38));
  const long long kAttack = std::llround(24.0 * CycleFrames(38));
  const long long kFrames = kAttack + kLoop;
  constexpr double kOnsetFrames = 0.004 * kRate;
  Buffer tmp_vBuf(static_cast<std::size_t>(kFrames));
  for (long long i = 0; i < kFrames; ++i) {
    const double tmp_dPhase = LoopPhase(kLoopCycles, i, kLoop);
    double tmp_dS = std::sin(tmp_dPhase) + 0.22 * std::sin(2.0 * tmp_dPhase) + 0.06 * std::sin(3.0 * tmp_dPhase);
    if (i < kAttack) {
      const double tmp_dLeft = 1.0 - static_cast<double>(i) / static_cast<double>(kAttack);
      tmp_dS += tmp_dLeft * tmp_dLeft * (0.25 * std::sin(3.0 * tmp_dPhase) + 0.12 * std::sin(4.0 * tmp_dPhase));
    }
    tmp_vBuf[static_cast<std::size_t>(i)] = tmp_dS * Ramp(static_cast<double>(i) / kOnsetFrames);
  }
  xm::Instrument tmp_oInstr;
  tmp_oInstr.name = "round bass";
  tmp_oInstr.sample.name = "bass loop";
  tmp_oInstr.sample.frames = Quantise(tmp_vBuf, 0.95);
  tmp_oInstr.sample.loopStart = static_cast<std::uint32_t>(kAttack);
  tmp_oInstr.sample.loopLength = static_cast<std::uint32_t>(kLoop);
  Tune(tmp_oInstr.sample, static_cast<double>(kLoop) / static_cast<double>(kLoopCycles));
  // Sinks gently to a held level, released over about 0.4 s.
  tmp_oInstr.volumeEnvelope = MakeEnvelope({{0, 64}, {8, 56}, {48, 44}, {62, 0}}, 2);
  tmp_oInstr.fadeout = 512;
  return tmp_oInstr;
}

xm::Instrument MakeBell() {
  // A soft mallet: the fundamental rings longest, a quieter second partial
  // and the marimba-like fourth partial die quickly, and a faint
  // inharmonic 5.4 partial gives the strike a touch of glass.
  constexpr int kRelativeNote = 3;  // a cycle of 38 frames: about D5 at the nominal rate
  constexpr double kSeconds = 2.0;
  const double tmp_dCycle = CycleFrames(kRelativeNote);
  struct Partial {
    double ratio, gain, decay;
  };
  const Partial kPartials[] = {{1.0, 1.0, 0.7}, {2.0, 0.10, 0.35}, {4.0, 0.28, 0.14}, {5.4, 0.05, 0.05}};
  const std::size_t tmp_uN = static_cast<std::size_t>(kSeconds * kRate);
  Buffer tmp_vBuf(tmp_uN);
  for (std::size_t i = 0; i < tmp_uN; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double tmp_dS = 0.0;
    for (const Partial& tmp_oP : kPartials)
      tmp_dS += tmp_oP.gain * std::exp(-t / tmp_oP.decay) *
                std::sin(kTwoPi * tmp_oP.ratio * static_cast<double>(i) / tmp_dCycle);
    tmp_vBuf[i] = tmp_dS * (1.0 - std::exp(-t / 0.0015));
  }
  FadeTail(tmp_vBuf, 0.3, kRate);
  xm::Instrument tmp_oInstr;
  tmp_oInstr.name = "mallet bell";
  tmp_oInstr.sample.name = "bell";
  tmp_oInstr.sample.frames = Quantise(tmp_vBuf, 0.95);
  Tune(tmp_oInstr.sample, tmp_dCycle);
  tmp_oInstr.volumeEnvelope = MakeEnvelope({{0, 64}, {12, 0}}, 0);
  return tmp_oInstr;
}

xm::Instrument MakeShaker() {
  // White noise through a band-pass around 7 kHz and a high-pass at 3 kHz,
  // with a quick swell and a 30 ms decay: a brushed shaker, no crack.
  constexpr double kShakerRate = 44100.0;
  constexpr double kSeconds = 0.15;
  const std::size_t tmp_uN = static_cast<std::size_t>(kSeconds * kShakerRate);
  CRandom tmp_oRandom(0x73686B72u);
  CBiquad tmp_oBand = CBiquad::BandPass(7000.0, 0.8, kShakerRate);
  CBiquad tmp_oHigh = CBiquad::HighPass(3000.0, 0.7071, kShakerRate);
  Buffer tmp_vBuf(tmp_uN);
  for (std::size_t i = 0; i < tmp_uN; ++i) {
    const double t = static_cast<double>(i) / kShakerRate;
    const double tmp_dEnv = (1.0 - std::exp(-t / 0.004)) * std::exp(-t / 0.03);
    tmp_vBuf[i] = tmp_oHigh.Run(tmp_oBand.Run(tmp_oRandom.Next())) * tmp_dEnv;
  }
  FadeTail(tmp_vBuf, 0.03, kShakerRate);
  xm::Instrument tmp_oInstr;
  tmp_oInstr.name = "shaker";
  tmp_oInstr.sample.name = "noise shaker";
  tmp_oInstr.sample.frames = Quantise(tmp_vBuf, 0.95);
  // Relative note 17 makes C-5 play it at 44653 frames/s, about the rate it
  // was computed at; it has no pitch to tune.
  tmp_oInstr.sample.relativeNote = 17;
  return tmp_oInstr;
}

}  // namespace music
