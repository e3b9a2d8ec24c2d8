// A mixer channel: attribute values and slides, the hand-over of a block
// between the caller's side and the mixing thread, the linear resampler that
// reads the source at the channel's frequency, and mixing with volume, pan
// and peak levels.
#include "Platform/audio/audio_voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/audio/audio.h"
#include "Platform/audio/decode_openmpt.h"

namespace audio {

namespace {

float PanGainLeft(float fp_fPan) {
  return fp_fPan > 0.0f ? 1.0f - fp_fPan / 100.0f : 1.0f;
}
float PanGainRight(float fp_fPan) {
  return fp_fPan < 0.0f ? 1.0f + fp_fPan / 100.0f : 1.0f;
}

void StartSlide(CSlide& fp_oSlide, float fp_fFrom, float fp_fTo, std::uint32_t fp_uFrames) {
  fp_oSlide.active = true;
  fp_oSlide.from = fp_fFrom;
  fp_oSlide.to = fp_fTo;
  fp_oSlide.total = fp_uFrames;
  fp_oSlide.done = 0;
}

// Moves a slide on by fp_uFrames and writes its value to fp_fValue.
void AdvanceSlide(CSlide& fp_oSlide, std::uint32_t fp_uFrames, float& fp_fValue) {
  if (!fp_oSlide.active) return;
  fp_oSlide.done += fp_uFrames;
  if (fp_oSlide.done >= fp_oSlide.total) {
    fp_oSlide.active = false;
    fp_fValue = fp_oSlide.to;
  } else {
    fp_fValue = fp_oSlide.Value();
  }
}

void FinishSlide(CSlide& fp_oSlide, float& fp_fValue) {
  if (!fp_oSlide.active) return;
  fp_oSlide.active = false;
  fp_fValue = fp_oSlide.to;
}

std::uint32_t ToLevel(float fp_fPeak) {
  return static_cast<std::uint32_t>(std::lround(std::min(fp_fPeak, 1.0f) * BASS_LEVEL_MAX));
}

}  // namespace

// {==== Parameters =========================================================

void SVoiceParams::CancelFadeStop() {
  if (!fadeStop) return;
  fadeStop = false;
  volumeSlide.active = false;
  volume = volumeBeforeFade;
}

void SVoiceParams::Stop() {
  state = EVoiceState::Stopped;
  // A channel at rest has its slides' targets; a fade-out was a way of
  // stopping and leaves the volume as it was before.
  FinishSlide(freqSlide, freq);
  FinishSlide(panSlide, pan);
  if (fadeStop)
    CancelFadeStop();
  else
    FinishSlide(volumeSlide, volume);
}

// }====

// {==== Caller's side ========================================================

void CVoice::SetState(EVoiceState fp_eState) {
  m_oParams.state = fp_eState;
  m_uChanged |= kChangedState;
}

void CVoice::Pause() {
  if (m_oParams.state != EVoiceState::Playing) return;
  m_oParams.state = EVoiceState::Paused;
  m_uChanged |= kChangedPause;
}

void CVoice::Resume() {
  if (m_oParams.state != EVoiceState::Paused) return;
  m_oParams.state = EVoiceState::Playing;
  m_uChanged |= kChangedPause;
}

void CVoice::Reset(std::uint32_t fp_uOwnRate, float fp_fFreq, float fp_fVolume, float fp_fPan,
                   bool fp_bLoop) {
  m_uOwnRate = fp_uOwnRate;
  m_oParams.freq = fp_fFreq;
  m_oParams.volume = fp_fVolume;
  m_oParams.pan = fp_fPan;
  m_oParams.freqSlide.active = m_oParams.volumeSlide.active = m_oParams.panSlide.active = false;
  m_oParams.fadeStop = false;
  m_bLoop = fp_bLoop;
  m_bEnded = false;
  m_uPlayed = 0;
  ClearLevel();
  // The source was set to its start by the caller (a sample playback) or is
  // new (a stream or module): only the frames read ahead have to go.
  m_oRequest = SRequest{};
  m_oRequest.flush = true;
  m_uChanged = kChangedAll;
}

void CVoice::RequestRewind() {
  m_oRequest.flush = m_oRequest.rewind = true;
  m_oRequest.position = false;
  m_bEnded = false;
  m_uPlayed = 0;
  m_uChanged |= kChangedSource;
}

void CVoice::RequestPosition(std::uint32_t fp_uOrder, std::uint32_t fp_uRow) {
  m_oRequest.flush = m_oRequest.position = true;
  m_oRequest.rewind = false;
  m_oRequest.order = fp_uOrder;
  m_oRequest.row = fp_uRow;
  m_bEnded = false;
  m_uPlayed = 0;
  m_uChanged |= kChangedSource;
}

void CVoice::RequestModuleLoop(bool fp_bLoop) {
  m_oRequest.moduleLoop = fp_bLoop ? 1 : 0;
}

void CVoice::SetAttributes(int fp_iFreq, int fp_iVolume, int fp_iPan) {
  if (fp_iFreq != BASS_ATTRIB_KEEP) {
    m_oParams.freq = fp_iFreq == BASS_FREQ_ORIGINAL
                         ? static_cast<float>(m_uOwnRate)
                         : static_cast<float>(std::clamp(fp_iFreq, BASS_FREQ_MIN, BASS_FREQ_MAX));
    m_oParams.freqSlide.active = false;
    m_uChanged |= kChangedFreq;
  }
  if (fp_iVolume != BASS_ATTRIB_KEEP) {
    m_oParams.volume = static_cast<float>(std::clamp(fp_iVolume, 0, 100));
    m_oParams.volumeSlide.active = false;
    m_oParams.fadeStop = false;
    m_uChanged |= kChangedVolume;
  }
  if (fp_iPan != BASS_ATTRIB_KEEP_PAN) {
    m_oParams.pan = static_cast<float>(std::clamp(fp_iPan, -100, 100));
    m_oParams.panSlide.active = false;
    m_uChanged |= kChangedPan;
  }
}

void CVoice::Slide(int fp_iFreq, int fp_iVolume, int fp_iPan, std::uint32_t fp_uTimeMs) {
  const std::uint64_t tmp_uFrames = static_cast<std::uint64_t>(fp_uTimeMs) * m_uOutRate / 1000;
  if (m_oParams.state == EVoiceState::Stopped) {
    // Nothing renders, so no time would pass: take the targets now. There is
    // nothing to fade out.
    SetAttributes(fp_iFreq, fp_iVolume == BASS_VOLUME_FADESTOP ? BASS_ATTRIB_KEEP : fp_iVolume,
                  fp_iPan);
    return;
  }
  if (tmp_uFrames == 0) {
    SetAttributes(fp_iFreq, fp_iVolume == BASS_VOLUME_FADESTOP ? BASS_ATTRIB_KEEP : fp_iVolume,
                  fp_iPan);
    if (fp_iVolume == BASS_VOLUME_FADESTOP) Stop();
    return;
  }
  const auto tmp_uSlide =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(tmp_uFrames, 0xFFFFFFFFu));
  if (fp_iFreq != BASS_ATTRIB_KEEP) {
    const float tmp_fTo =
        fp_iFreq == BASS_FREQ_ORIGINAL
            ? static_cast<float>(m_uOwnRate)
            : static_cast<float>(std::clamp(fp_iFreq, BASS_FREQ_MIN, BASS_FREQ_MAX));
    StartSlide(m_oParams.freqSlide, m_oParams.freq, tmp_fTo, tmp_uSlide);
    m_uChanged |= kChangedFreq;
  }
  if (fp_iVolume == BASS_VOLUME_FADESTOP) {
    // A second fade-out restarts from where the first one is; the volume to
    // come back to stays the one from before the first.
    if (!m_oParams.fadeStop) m_oParams.volumeBeforeFade = m_oParams.volume;
    m_oParams.fadeStop = true;
    StartSlide(m_oParams.volumeSlide, m_oParams.volume, 0.0f, tmp_uSlide);
    m_uChanged |= kChangedVolume;
  } else if (fp_iVolume != BASS_ATTRIB_KEEP) {
    m_oParams.CancelFadeStop();
    StartSlide(m_oParams.volumeSlide, m_oParams.volume,
               static_cast<float>(std::clamp(fp_iVolume, 0, 100)), tmp_uSlide);
    m_uChanged |= kChangedVolume;
  }
  if (fp_iPan != BASS_ATTRIB_KEEP_PAN) {
    StartSlide(m_oParams.panSlide, m_oParams.pan,
               static_cast<float>(std::clamp(fp_iPan, -100, 100)), tmp_uSlide);
    m_uChanged |= kChangedPan;
  }
}

void CVoice::CancelFadeStop() {
  if (!m_oParams.fadeStop) return;
  m_oParams.CancelFadeStop();
  m_uChanged |= kChangedVolume;
}

void CVoice::GetAttributes(std::uint32_t* fp_pFreq, std::uint32_t* fp_pVolume, int* fp_pPan) const {
  if (fp_pFreq != nullptr) *fp_pFreq = static_cast<std::uint32_t>(std::lround(m_oParams.freq));
  if (fp_pVolume != nullptr)
    *fp_pVolume = static_cast<std::uint32_t>(std::lround(m_oParams.volume));
  if (fp_pPan != nullptr) *fp_pPan = static_cast<int>(std::lround(m_oParams.pan));
}

void CVoice::Stop() {
  m_oParams.Stop();
  ClearLevel();
  m_uChanged |= kChangedFreq | kChangedVolume | kChangedPan | kChangedState;
}

// }====

// {==== Block start and end ==================================================

void CVoice::BeginBlock() {
  m_oMix = m_oParams;
  m_bMixLoop = m_bLoop;
  m_oTaken = m_oRequest;
  m_oRequest = SRequest{};
  m_uChanged = 0;
  m_uBlockPlayed = 0;
  m_bBlockEnded = false;
  m_fPeakL = m_fPeakR = 0.0f;
  m_bMixing = true;
}

void CVoice::Prepare() {
  bool tmp_bMoved = true;
  if (m_oTaken.position)
    tmp_bMoved = m_pModule != nullptr && m_pModule->SetPosition(m_oTaken.order, m_oTaken.row);
  else if (m_oTaken.rewind)
    tmp_bMoved = m_pSource->Rewind();
  if (m_oTaken.moduleLoop >= 0 && m_pModule != nullptr)
    m_pModule->SetLoop(m_oTaken.moduleLoop == 1);
  if (m_oTaken.flush) {
    m_uCount = 0;
    m_uIndex = 0;
    m_dFrac = 0.0;
    // A source that could not be moved has nothing more to give.
    m_bSourceEof = !tmp_bMoved;
  }
  m_oTaken = SRequest{};
}

void CVoice::EndBlock() {
  m_bMixing = false;
  const std::uint8_t tmp_uChanged = m_uChanged;
  // Started over while the block was mixed: what the block did belongs to
  // the source as it was before.
  if ((tmp_uChanged & kChangedSource) != 0) return;
  m_uPlayed += m_uBlockPlayed;
  if (m_bBlockEnded) m_bEnded = true;
  // What the caller changed while the block was mixed counts as changed
  // after the block (from the values it saw); the rest moved on with the mix.
  if ((tmp_uChanged & kChangedFreq) == 0) {
    m_oParams.freq = m_oMix.freq;
    m_oParams.freqSlide = m_oMix.freqSlide;
  }
  if ((tmp_uChanged & kChangedVolume) == 0) {
    m_oParams.volume = m_oMix.volume;
    m_oParams.volumeSlide = m_oMix.volumeSlide;
    m_oParams.fadeStop = m_oMix.fadeStop;
    m_oParams.volumeBeforeFade = m_oMix.volumeBeforeFade;
  }
  if ((tmp_uChanged & kChangedPan) == 0) {
    m_oParams.pan = m_oMix.pan;
    m_oParams.panSlide = m_oMix.panSlide;
  }
  if ((tmp_uChanged & kChangedState) != 0) return;  // stopped or played again since
  // Ended in the block: a pause or resume meanwhile came after the end and
  // finds the voice stopped.
  if (m_oMix.state == EVoiceState::Stopped) {
    m_oParams.Stop();
    ClearLevel();
    return;
  }
  if (m_oParams.state != EVoiceState::Playing) {
    ClearLevel();  // paused meanwhile
    return;
  }
  m_uLevelL = ToLevel(m_fPeakL);
  m_uLevelR = ToLevel(m_fPeakR);
}

// }====

// {==== Resampling and mixing ================================================

std::uint32_t CVoice::ReadSource(float* fp_pOut, std::uint32_t fp_uFrames) {
  std::uint32_t tmp_uGot = m_pSource->Read(fp_pOut, fp_uFrames);
  if (tmp_uGot == 0 && m_bMixLoop && m_pSource->Rewind())
    tmp_uGot = m_pSource->Read(fp_pOut, fp_uFrames);
  // Float sound files can hold NaN or infinities; one of them would silence
  // or wreck the whole mix, so they become silence here.
  for (std::uint32_t i = 0; i < 2 * tmp_uGot; ++i)
    if (!std::isfinite(fp_pOut[i])) fp_pOut[i] = 0.0f;
  return tmp_uGot;
}

// Makes frames m_uIndex and m_uIndex + 1 available; false at the end.
bool CVoice::Refill() {
  std::uint32_t tmp_uKeep = 0;
  std::uint32_t tmp_uSkip = 0;
  if (m_uIndex < m_uCount) {
    tmp_uKeep = m_uCount - m_uIndex;
    std::memmove(m_aSource, m_aSource + 2 * m_uIndex, sizeof(float) * 2 * tmp_uKeep);
  } else {
    tmp_uSkip = m_uIndex - m_uCount;  // a step larger than one frame went past the buffer
  }
  m_uCount = tmp_uKeep;
  m_uIndex = 0;
  if (m_bSourceEof) return false;
  while (tmp_uSkip > 0) {
    const std::uint32_t tmp_uGot = ReadSource(m_aSource, std::min(tmp_uSkip, kSourceFrames));
    if (tmp_uGot == 0) {
      m_bSourceEof = true;
      return false;
    }
    tmp_uSkip -= tmp_uGot;
  }
  const std::uint32_t tmp_uGot = ReadSource(m_aSource + 2 * tmp_uKeep, kSourceFrames - tmp_uKeep);
  if (tmp_uGot == 0) {
    m_bSourceEof = true;
    if (tmp_uKeep == 0) return false;
    // One silent frame after the last, so the last frame is played too.
    m_aSource[2 * tmp_uKeep] = m_aSource[2 * tmp_uKeep + 1] = 0.0f;
    m_uCount = tmp_uKeep + 1;
    return true;
  }
  m_uCount = tmp_uKeep + tmp_uGot;
  return true;
}

std::uint32_t CVoice::Pull(float* fp_pOut, std::uint32_t fp_uFrames, double fp_dStep) {
  std::uint32_t tmp_uDone = 0;
  while (tmp_uDone < fp_uFrames) {
    if (m_uIndex + 1 >= m_uCount) {
      if (!Refill()) break;
      continue;
    }
    while (tmp_uDone < fp_uFrames && m_uIndex + 1 < m_uCount) {
      const float* tmp_pA = m_aSource + 2 * m_uIndex;
      const auto tmp_fFrac = static_cast<float>(m_dFrac);
      fp_pOut[2 * tmp_uDone] = tmp_pA[0] + (tmp_pA[2] - tmp_pA[0]) * tmp_fFrac;
      fp_pOut[2 * tmp_uDone + 1] = tmp_pA[1] + (tmp_pA[3] - tmp_pA[1]) * tmp_fFrac;
      ++tmp_uDone;
      m_dFrac += fp_dStep;
      const auto tmp_uAdvance = static_cast<std::uint32_t>(m_dFrac);
      m_dFrac -= tmp_uAdvance;
      m_uIndex += tmp_uAdvance;
    }
  }
  return tmp_uDone;
}

void CVoice::Mix(float* fp_pMix, std::uint32_t fp_uFrames, float fp_fGlobal, float* fp_pScratch) {
  std::uint32_t tmp_uDone = 0;
  while (tmp_uDone < fp_uFrames) {
    // Pieces end where a slide ends, so a fade-out stops on its frame.
    std::uint32_t tmp_uN = fp_uFrames - tmp_uDone;
    for (const CSlide* tmp_pSlide : {&m_oMix.freqSlide, &m_oMix.volumeSlide, &m_oMix.panSlide})
      if (tmp_pSlide->active) tmp_uN = std::min(tmp_uN, tmp_pSlide->total - tmp_pSlide->done);

    const float tmp_fVol0 = m_oMix.volume, tmp_fPan0 = m_oMix.pan;
    const double tmp_dStep = static_cast<double>(m_oMix.freq) / m_uOutRate;
    AdvanceSlide(m_oMix.freqSlide, tmp_uN, m_oMix.freq);
    AdvanceSlide(m_oMix.volumeSlide, tmp_uN, m_oMix.volume);
    AdvanceSlide(m_oMix.panSlide, tmp_uN, m_oMix.pan);

    const std::uint32_t tmp_uGot = Pull(fp_pScratch, tmp_uN, tmp_dStep);
    const float tmp_fGain0 = tmp_fVol0 / 100.0f * fp_fGlobal;
    const float tmp_fGain1 = m_oMix.volume / 100.0f * fp_fGlobal;
    const float tmp_fL0 = tmp_fGain0 * PanGainLeft(tmp_fPan0),
                tmp_fR0 = tmp_fGain0 * PanGainRight(tmp_fPan0);
    const float tmp_fL1 = tmp_fGain1 * PanGainLeft(m_oMix.pan),
                tmp_fR1 = tmp_fGain1 * PanGainRight(m_oMix.pan);
    const float tmp_fStepT = 1.0f / static_cast<float>(tmp_uN);
    float* tmp_pOut = fp_pMix + 2 * static_cast<std::size_t>(tmp_uDone);
    for (std::uint32_t i = 0; i < tmp_uGot; ++i) {
      const float tmp_fT = static_cast<float>(i + 1) * tmp_fStepT;
      const float tmp_fL = fp_pScratch[2 * i] * (tmp_fL0 + (tmp_fL1 - tmp_fL0) * tmp_fT);
      const float tmp_fR = fp_pScratch[2 * i + 1] * (tmp_fR0 + (tmp_fR1 - tmp_fR0) * tmp_fT);
      tmp_pOut[2 * i] += tmp_fL;
      tmp_pOut[2 * i + 1] += tmp_fR;
      m_fPeakL = std::max(m_fPeakL, std::fabs(tmp_fL));
      m_fPeakR = std::max(m_fPeakR, std::fabs(tmp_fR));
    }
    m_uBlockPlayed += tmp_uGot;
    if (tmp_uGot < tmp_uN) {
      m_bBlockEnded = true;
      m_oMix.Stop();
      return;
    }
    if (m_oMix.fadeStop && !m_oMix.volumeSlide.active) {
      m_oMix.Stop();
      return;
    }
    tmp_uDone += tmp_uN;
  }
}

// }====

}  // namespace audio
