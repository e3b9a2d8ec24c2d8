// One mixer channel: a source of frames, its attributes (frequency, volume,
// pan) with their slides, its state, a linear resampler from the source's
// rate to the output's, and the peak levels of the last block mixed.
//
// A voice has two sides. The caller's side (state, attributes, slides,
// levels, requests to move the source) is used under the mixer's lock. The
// mixing side (the source itself, the frames read ahead, the resampler, a
// working copy of the attributes) belongs to the mixing thread, which mixes
// a block without the lock: it copies the caller's side at the start of the
// block and merges the outcome back at its end, both under the lock. So a
// caller never waits while a source decodes, and never touches a source:
// rewinding or moving one is a request the mixing thread carries out before
// the voice's next block.
#pragma once

#include <cstdint>

#include "Platform/audio/audio_source.h"

namespace audio {

class IModuleSource;

enum class EVoiceKind : std::uint8_t { Sample, Stream, Music };
enum class EVoiceState : std::uint8_t { Stopped, Playing, Paused };

// A value moving linearly to a target over a number of rendered frames.
struct CSlide {
  bool active = false;
  float from = 0.0f;
  float to = 0.0f;
  std::uint32_t total = 0;
  std::uint32_t done = 0;
  float Value() const {
    return from + (to - from) * static_cast<float>(static_cast<double>(done) / total);
  }
};

// What the caller sets and mixing moves on: the state, the attributes and
// their slides.
struct SVoiceParams {
  EVoiceState state = EVoiceState::Stopped;
  float freq = 44100.0f;
  float volume = 100.0f;
  float pan = 0.0f;
  CSlide freqSlide, volumeSlide, panSlide;
  bool fadeStop = false;  // the volume slide is a fade-out that stops the voice
  float volumeBeforeFade = 100.0f;

  // Ends a fade-out in progress, back at the volume from before it.
  void CancelFadeStop();
  // Stopped, with the slides at their targets (a fade-out undone).
  void Stop();
};

class CVoice {
 public:
  static constexpr std::uint32_t kSourceFrames = 512;

  // fp_pSource (and fp_pModule, the same source when it is a module) is read
  // by the mixing thread only and must outlive the voice.
  CVoice(EVoiceKind fp_eKind, std::uint32_t fp_uOutRate, ISource* fp_pSource,
         IModuleSource* fp_pModule = nullptr)
      : m_eKind(fp_eKind), m_uOutRate(fp_uOutRate), m_pSource(fp_pSource), m_pModule(fp_pModule) {}

  // {==== Caller's side: under the mixer's lock ===============================

  EVoiceKind Kind() const { return m_eKind; }
  EVoiceState State() const { return m_oParams.state; }
  void SetState(EVoiceState fp_eState);
  void Pause();   // playing -> paused; otherwise nothing
  void Resume();  // paused -> playing; otherwise nothing
  bool Ended() const { return m_bEnded; }
  void SetLoop(bool fp_bLoop) { m_bLoop = fp_bLoop; }
  std::uint64_t PlayedFrames() const { return m_uPlayed; }

  // Starts over at a source's own rate with the given attributes; the frames
  // read ahead are dropped before the next block.
  void Reset(std::uint32_t fp_uOwnRate, float fp_fFreq, float fp_fVolume, float fp_fPan,
             bool fp_bLoop);
  // Back to the source's first frame, or for a module to an order and row;
  // done by the mixing thread before the voice's next block.
  void RequestRewind();
  void RequestPosition(std::uint32_t fp_uOrder, std::uint32_t fp_uRow);
  // A module's own repeat, set the same way.
  void RequestModuleLoop(bool fp_bLoop);

  // Attributes in the library's values (see audio.h): -1 / -101 keep a value,
  // frequency 0 is the own rate, other values are clamped to their range.
  void SetAttributes(int fp_iFreq, int fp_iVolume, int fp_iPan);
  void Slide(int fp_iFreq, int fp_iVolume, int fp_iPan, std::uint32_t fp_uTimeMs);
  void CancelFadeStop();
  void GetAttributes(std::uint32_t* fp_pFreq, std::uint32_t* fp_pVolume, int* fp_pPan) const;
  void Stop();
  // Left level in the low 16 bits, right in the high 16 bits.
  std::uint32_t Level() const { return m_uLevelL | (m_uLevelR << 16); }
  void ClearLevel() { m_uLevelL = m_uLevelR = 0; }
  // Part of the block being mixed: its mixing side is in use.
  bool Mixing() const { return m_bMixing; }

  // }====

  // {==== Mixing thread ======================================================

  // Under the lock: takes the caller's side for the block about to be mixed.
  void BeginBlock();
  // Without the lock: carries out the requests taken by BeginBlock.
  void Prepare();
  // Without the lock: adds fp_uFrames output frames of this voice to fp_pMix,
  // scaled by the global volume fp_fGlobal; fp_pScratch holds 2 * fp_uFrames
  // floats. Only while MixPlaying: a voice whose source ended or whose
  // fade-out finished is stopped for the rest of the block.
  void Mix(float* fp_pMix, std::uint32_t fp_uFrames, float fp_fGlobal, float* fp_pScratch);
  bool MixPlaying() const { return m_oMix.state == EVoiceState::Playing; }
  // Under the lock: merges the block's outcome into the caller's side.
  void EndBlock();

  // }====

  // Bookkeeping of the mixer, under its lock.
  std::uint32_t handle = 0;
  int sampleIndex = -1;  // the sample a playback belongs to
  bool inActiveList = false;
  bool releaseAfterBlock = false;  // a playback that ended while being mixed
  CVoice* nextMixed = nullptr;     // the mixing thread's list for one block

 private:
  // What the caller changed since the block began, by group.
  enum : std::uint8_t {
    kChangedFreq = 1,
    kChangedVolume = 2,
    kChangedPan = 4,
    kChangedState = 8,  // stopped or played: decides over how the block ended
    kChangedPause = 16,
    kChangedSource = 32,
    kChangedAll = 63,
  };
  // Work for the mixing thread before the voice's next block.
  struct SRequest {
    bool flush = false;  // drop the frames read ahead
    bool rewind = false;
    bool position = false;
    std::uint32_t order = 0, row = 0;
    std::int8_t moduleLoop = -1;  // 0 or 1 sets the module's repeat
  };

  std::uint32_t Pull(float* fp_pOut, std::uint32_t fp_uFrames, double fp_dStep);
  bool Refill();
  std::uint32_t ReadSource(float* fp_pOut, std::uint32_t fp_uFrames);

  const EVoiceKind m_eKind;
  const std::uint32_t m_uOutRate;
  ISource* const m_pSource;
  IModuleSource* const m_pModule;

  // Caller's side.
  SVoiceParams m_oParams;
  std::uint32_t m_uOwnRate = 44100;
  bool m_bLoop = false;
  bool m_bEnded = false;  // the source delivered its last frame
  std::uint64_t m_uPlayed = 0;
  std::uint32_t m_uLevelL = 0, m_uLevelR = 0;
  SRequest m_oRequest;
  std::uint8_t m_uChanged = 0;
  bool m_bMixing = false;

  // Mixing side.
  SVoiceParams m_oMix;
  bool m_bMixLoop = false;
  SRequest m_oTaken;
  std::uint64_t m_uBlockPlayed = 0;
  bool m_bBlockEnded = false;
  float m_fPeakL = 0.0f, m_fPeakR = 0.0f;
  // Frames read ahead from the source; m_uIndex is the frame at the current
  // position, m_dFrac the position between it and the next one.
  float m_aSource[kSourceFrames * 2] = {};
  std::uint32_t m_uCount = 0;
  std::uint32_t m_uIndex = 0;
  double m_dFrac = 0.0;
  bool m_bSourceEof = false;
};

}  // namespace audio
