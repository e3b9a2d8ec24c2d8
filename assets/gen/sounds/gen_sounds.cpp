// gen_sounds DATA: synthesises the game's sound effects (tile pop, button
// press and hover, window show and hide, key tick) and writes them into DATA
// as 16-bit 44100 Hz mono PCM WAV files. Same bytes on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

int Samples(double fp_dMs) { return static_cast<int>(std::lround(fp_dMs * kRate / 1000.0)); }

// Small fixed-seed generator: the standard engines' distributions are not
// guaranteed to give the same numbers on every library, this is.
class CNoise {
 public:
  explicit CNoise(std::uint32_t fp_uSeed) : m_uState(fp_uSeed ? fp_uSeed : 1u) {}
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

// Topology-preserving state-variable filter: stays stable and smooth while
// its cut-off moves every sample, which the swishes need.
class CSvf {
 public:
  struct Out {
    double low, band, high;
  };
  Out Run(double fp_dIn, double fp_dFreq, double fp_dQ) {
    const double tmp_dG = std::tan(kPi * fp_dFreq / kRate);
    const double tmp_dK = 1.0 / fp_dQ;
    const double tmp_dA1 = 1.0 / (1.0 + tmp_dG * (tmp_dG + tmp_dK));
    const double tmp_dA2 = tmp_dG * tmp_dA1;
    const double tmp_dA3 = tmp_dG * tmp_dA2;
    const double tmp_dV3 = fp_dIn - m_dIc2;
    const double tmp_dV1 = tmp_dA1 * m_dIc1 + tmp_dA2 * tmp_dV3;
    const double tmp_dV2 = m_dIc2 + tmp_dA2 * m_dIc1 + tmp_dA3 * tmp_dV3;
    m_dIc1 = 2.0 * tmp_dV1 - m_dIc1;
    m_dIc2 = 2.0 * tmp_dV2 - m_dIc2;
    return {tmp_dV2, tmp_dV1, fp_dIn - tmp_dK * tmp_dV1 - tmp_dV2};
  }

 private:
  double m_dIc1 = 0.0;
  double m_dIc2 = 0.0;
};

// Second-order low-pass (two cascaded one-pole stages would roll off too
// gently): takes the fizz off transients so repeated sounds stay soft.
void LowPass(Buffer& fp_vBuf, double fp_dFreq) {
  CSvf tmp_oFilter;
  for (double& tmp_dS : fp_vBuf) tmp_dS = tmp_oFilter.Run(tmp_dS, fp_dFreq, 0.7071).low;
}

// Raised-cosine ramp from 0 to 1 as fp_dX goes from 0 to 1.
double Ramp(double fp_dX) {
  fp_dX = std::clamp(fp_dX, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(kPi * fp_dX);
}

// Fades the first fp_dInMs and last fp_dOutMs so the sound starts and ends on
// an exact zero: any step there is heard as a click.
void Fade(Buffer& fp_vBuf, double fp_dInMs, double fp_dOutMs) {
  const int tmp_iN = static_cast<int>(fp_vBuf.size());
  const int tmp_iIn = std::max(1, Samples(fp_dInMs));
  const int tmp_iOut = std::max(1, Samples(fp_dOutMs));
  for (int i = 0; i < tmp_iN; ++i) {
    double tmp_dGain = 1.0;
    if (i < tmp_iIn) tmp_dGain *= Ramp(static_cast<double>(i) / tmp_iIn);
    const int tmp_iFromEnd = tmp_iN - 1 - i;
    if (tmp_iFromEnd < tmp_iOut) tmp_dGain *= Ramp(static_cast<double>(tmp_iFromEnd) / tmp_iOut);
    fp_vBuf[i] *= tmp_dGain;
  }
}

// Removes the DC component without touching the ends: subtracting a scaled
// Hann window (zero at both ends) instead of a constant keeps the first and
// last samples at zero while bringing the sum to zero.
void RemoveDC(Buffer& fp_vBuf) {
  const std::size_t tmp_uN = fp_vBuf.size();
  if (tmp_uN < 3) return;
  Buffer tmp_vWin(tmp_uN);
  double tmp_dSum = 0.0;
  double tmp_dWinSum = 0.0;
  for (std::size_t i = 0; i < tmp_uN; ++i) {
    tmp_vWin[i] = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / static_cast<double>(tmp_uN - 1));
    tmp_dSum += fp_vBuf[i];
    tmp_dWinSum += tmp_vWin[i];
  }
  const double tmp_dScale = tmp_dSum / tmp_dWinSum;
  for (std::size_t i = 0; i < tmp_uN; ++i) fp_vBuf[i] -= tmp_dScale * tmp_vWin[i];
}

// Scales the buffer so its highest absolute sample sits at fp_dPeakDb dBFS;
// levels are set here, not in the synthesis, so every sound is balanced
// against the others by one number.
void Normalise(Buffer& fp_vBuf, double fp_dPeakDb) {
  double tmp_dPeak = 0.0;
  for (double tmp_dS : fp_vBuf) tmp_dPeak = std::max(tmp_dPeak, std::fabs(tmp_dS));
  if (tmp_dPeak <= 0.0) return;
  const double tmp_dGain = std::pow(10.0, fp_dPeakDb / 20.0) / tmp_dPeak;
  for (double& tmp_dS : fp_vBuf) tmp_dS *= tmp_dGain;
}

// Shared finishing: end fades, no DC, target peak level.
void Finish(Buffer& fp_vBuf, double fp_dInMs, double fp_dOutMs, double fp_dPeakDb) {
  Fade(fp_vBuf, fp_dInMs, fp_dOutMs);
  RemoveDC(fp_vBuf);
  Normalise(fp_vBuf, fp_dPeakDb);
}

void PutU16(std::string& fp_sOut, std::uint32_t fp_uValue) {
  fp_sOut += static_cast<char>(fp_uValue & 0xFF);
  fp_sOut += static_cast<char>((fp_uValue >> 8) & 0xFF);
}

void PutU32(std::string& fp_sOut, std::uint32_t fp_uValue) {
  PutU16(fp_sOut, fp_uValue & 0xFFFF);
  PutU16(fp_sOut, fp_uValue >> 16);
}

// Writes a canonical 44-byte-header RIFF/WAVE file: PCM, 16-bit, mono.
bool WriteWav(const std::string& fp_sPath, const Buffer& fp_vBuf) {
  const std::uint32_t tmp_uData = static_cast<std::uint32_t>(fp_vBuf.size() * 2);
  std::string tmp_sOut;
  tmp_sOut.reserve(44 + tmp_uData);
  tmp_sOut += "RIFF";
  PutU32(tmp_sOut, 36 + tmp_uData);
  tmp_sOut += "WAVEfmt ";
  PutU32(tmp_sOut, 16);         // fmt chunk size
  PutU16(tmp_sOut, 1);          // PCM
  PutU16(tmp_sOut, 1);          // mono
  PutU32(tmp_sOut, kRate);      // sample rate
  PutU32(tmp_sOut, kRate * 2);  // bytes per second
  PutU16(tmp_sOut, 2);          // bytes per frame
  PutU16(tmp_sOut, 16);         // bits per sample
  tmp_sOut += "data";
  PutU32(tmp_sOut, tmp_uData);
  for (double tmp_dS : fp_vBuf) {
    const long tmp_lV = std::clamp(std::lround(tmp_dS * 32767.0), -32767L, 32767L);
    PutU16(tmp_sOut, static_cast<std::uint32_t>(static_cast<std::int16_t>(tmp_lV)) & 0xFFFF);
  }
  std::FILE* tmp_pFile = std::fopen(fp_sPath.c_str(), "wb");
  if (!tmp_pFile) return false;
  const bool tmp_bOk = std::fwrite(tmp_sOut.data(), 1, tmp_sOut.size(), tmp_pFile) == tmp_sOut.size();
  return std::fclose(tmp_pFile) == 0 && tmp_bOk;
}

// The tile pop, heard up to 25 times in a few seconds, so it is soft and
// round rather than bright: a wooden bar struck softly. An E5 fundamental
// (sits in the music's modes) that starts a little sharp and settles, with
// a brief FM edge and the bar's fourth partial for the woody colour, and a
// short band-passed noise knock for the contact. The upper parts die within
// a few milliseconds, so what lingers is a plain, mellow tone.
Buffer PieceMove() {
  const int tmp_iN = Samples(75.0);
  const double tmp_dF0 = 659.26;
  Buffer tmp_vOut(tmp_iN);
  CNoise tmp_oNoise(0x5EED0001u);
  CSvf tmp_oKnock;
  double tmp_dPhase = 0.0;
  double tmp_dPhase4 = 0.0;
  for (int i = 0; i < tmp_iN; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double tmp_dFreq = tmp_dF0 * (1.0 + 0.12 * std::exp(-t / 0.007));
    tmp_dPhase += kTwoPi * tmp_dFreq / kRate;
    tmp_dPhase4 += kTwoPi * 3.93 * tmp_dFreq / kRate;
    const double tmp_dIndex = 0.9 * std::exp(-t / 0.004);
    const double tmp_dBody = std::sin(tmp_dPhase + tmp_dIndex * std::sin(tmp_dPhase)) * std::exp(-t / 0.019);
    const double tmp_dWood = 0.22 * std::sin(tmp_dPhase4) * std::exp(-t / 0.0045);
    const double tmp_dKnock =
        0.35 * tmp_oKnock.Run(tmp_oNoise.Next(), 1900.0, 1.2).band * std::exp(-t / 0.0025);
    tmp_vOut[i] = tmp_dBody + tmp_dWood + tmp_dKnock;
  }
  LowPass(tmp_vOut, 5000.0);
  Finish(tmp_vOut, 2.0, 18.0, -6.0);
  return tmp_vOut;
}

// A button going down: a low, damped thump with a dull noise contact, no
// ring, so it reads as "pressed" and not as a note.
Buffer BtnPress() {
  const int tmp_iN = Samples(45.0);
  Buffer tmp_vOut(tmp_iN);
  CNoise tmp_oNoise(0x5EED0002u);
  CSvf tmp_oContact;
  double tmp_dPhase = 0.0;
  for (int i = 0; i < tmp_iN; ++i) {
    const double t = static_cast<double>(i) / kRate;
    tmp_dPhase += kTwoPi * 260.0 * (1.0 + 0.35 * std::exp(-t / 0.004)) / kRate;
    const double tmp_dThump = std::sin(tmp_dPhase) * std::exp(-t / 0.009);
    const double tmp_dContact =
        0.6 * tmp_oContact.Run(tmp_oNoise.Next(), 1400.0, 0.9).band * std::exp(-t / 0.003);
    tmp_vOut[i] = tmp_dThump + tmp_dContact;
  }
  LowPass(tmp_vOut, 3500.0);
  Finish(tmp_vOut, 1.0, 12.0, -9.0);
  return tmp_vOut;
}

// The pointer entering a button: a tiny high-ish blip, felt more than heard.
Buffer BtnHover() {
  const int tmp_iN = Samples(30.0);
  Buffer tmp_vOut(tmp_iN);
  CNoise tmp_oNoise(0x5EED0003u);
  CSvf tmp_oTick;
  double tmp_dPhase = 0.0;
  for (int i = 0; i < tmp_iN; ++i) {
    const double t = static_cast<double>(i) / kRate;
    tmp_dPhase += kTwoPi * 1320.0 / kRate;
    const double tmp_dTone = std::sin(tmp_dPhase) * std::exp(-t / 0.006);
    const double tmp_dTick = 0.25 * tmp_oTick.Run(tmp_oNoise.Next(), 2500.0, 1.5).band * std::exp(-t / 0.002);
    tmp_vOut[i] = tmp_dTone + tmp_dTick;
  }
  LowPass(tmp_vOut, 5000.0);
  Finish(tmp_vOut, 1.5, 10.0, -20.0);
  return tmp_vOut;
}

// A key in the name box: a short dry tick, brighter than the hover so fast
// typing stays distinct, but with no ring that would smear between keys.
Buffer TypeTick() {
  const int tmp_iN = Samples(25.0);
  Buffer tmp_vOut(tmp_iN);
  CNoise tmp_oNoise(0x5EED0004u);
  CSvf tmp_oTick;
  double tmp_dPhase = 0.0;
  for (int i = 0; i < tmp_iN; ++i) {
    const double t = static_cast<double>(i) / kRate;
    tmp_dPhase += kTwoPi * 1750.0 * (1.0 + 0.2 * std::exp(-t / 0.002)) / kRate;
    const double tmp_dTone = 0.6 * std::sin(tmp_dPhase) * std::exp(-t / 0.0035);
    const double tmp_dTick = tmp_oTick.Run(tmp_oNoise.Next(), 3000.0, 1.3).band * std::exp(-t / 0.0025);
    tmp_vOut[i] = tmp_dTone + tmp_dTick;
  }
  LowPass(tmp_vOut, 6000.0);
  Finish(tmp_vOut, 1.0, 8.0, -14.0);
  return tmp_vOut;
}

// A window opening or closing: noise through a band-pass whose centre glides
// between fp_dFromHz and fp_dToHz on an exponential path (even in pitch), with
// a swell that peaks at fp_dPeakAt of the length. Two filters in series give
// skirts steep enough that the glide is heard as a rise or fall rather than
// as plain hiss; a weaker band a fifth above keeps it airy, not whistling.
Buffer Swish(double fp_dMs, double fp_dFromHz, double fp_dToHz, double fp_dPeakAt, std::uint32_t fp_uSeed) {
  const int tmp_iN = Samples(fp_dMs);
  Buffer tmp_vOut(tmp_iN);
  CNoise tmp_oNoise(fp_uSeed);
  CSvf tmp_oBandA1;
  CSvf tmp_oBandA2;
  CSvf tmp_oBandB;
  for (int i = 0; i < tmp_iN; ++i) {
    const double x = static_cast<double>(i) / (tmp_iN - 1);
    const double tmp_dCentre = fp_dFromHz * std::pow(fp_dToHz / fp_dFromHz, x);
    const double tmp_dEnv =
        x < fp_dPeakAt ? Ramp(x / fp_dPeakAt) : Ramp((1.0 - x) / (1.0 - fp_dPeakAt));
    const double tmp_dIn = tmp_oNoise.Next();
    const double tmp_dA = tmp_oBandA2.Run(tmp_oBandA1.Run(tmp_dIn, tmp_dCentre, 1.4).band, tmp_dCentre, 1.4).band;
    const double tmp_dB = tmp_oBandB.Run(tmp_dIn, tmp_dCentre * 1.5, 3.0).band;
    tmp_vOut[i] = (tmp_dA + 0.25 * tmp_dB) * std::pow(tmp_dEnv, 1.5);
  }
  LowPass(tmp_vOut, 6000.0);
  Finish(tmp_vOut, 1.0, 1.0, -12.0);
  return tmp_vOut;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_sounds DATA\n  writes the game's sound effects (WAV) into DATA\n");
    return 2;
  }
  const std::string tmp_sDir = argv[1];
  struct Item {
    const char* name;
    Buffer samples;
  };
  const Item tmp_aItems[] = {
      {"piecemove.wav", PieceMove()},
      {"btn_press.wav", BtnPress()},
      {"btn_hover.wav", BtnHover()},
      {"wnd_show.wav", Swish(200.0, 500.0, 2600.0, 0.6, 0x5EED0005u)},
      {"wnd_hide.wav", Swish(200.0, 2600.0, 500.0, 0.4, 0x5EED0006u)},
      {"type.wav", TypeTick()},
  };
  for (const Item& tmp_oItem : tmp_aItems) {
    const std::string tmp_sPath = tmp_sDir + "/" + tmp_oItem.name;
    if (!WriteWav(tmp_sPath, tmp_oItem.samples)) {
      std::fprintf(stderr, "gen_sounds: cannot write %s\n", tmp_sPath.c_str());
      return 1;
    }
  }
  return 0;
}
