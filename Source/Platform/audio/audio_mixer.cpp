// The mixer's handle tables, the operations on channels, and the fill
// function the outputs call. A handle holds its kind in the top 4 bits, a
// 12-bit generation (so a freed handle stays dead when its slot is reused)
// and the slot index in the low 16 bits; no live handle is 0.
//
// Filling a block: under the lock, the playing voices are linked into a list
// and each copies its parameters (BeginBlock); without the lock, each carries
// out the rewinds asked of it, then the list is decoded and mixed; under the
// lock again, each voice merges the outcome (EndBlock) and stopped voices
// leave the active list. Calls in between see the voices as they were before
// the block and change them for the next one. Nothing a block reads goes
// away while it is mixed: a playback that stops keeps its slot until the
// block ends, and a stream, module or sample freed meanwhile is kept in
// m_vRetired and destroyed by the output's thread after the block.
#include "Platform/audio/audio_mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

#include "Platform/audio/audio.h"

namespace audio {

namespace {

constexpr std::uint32_t kKindSample = 1;
constexpr std::uint32_t kKindPlayback = 2;
constexpr std::uint32_t kKindStream = 3;
constexpr std::uint32_t kKindMusic = 4;
constexpr std::size_t kMaxSlots = 0x10000;
// Playback slots made when a sample is added: its playbacks at once, up to
// this many. More are made when first needed.
constexpr std::size_t kReservedPlaybacks = 8;

std::uint32_t MakeHandle(std::uint32_t fp_uKind, std::size_t fp_uIndex, std::uint16_t fp_uGen) {
  return fp_uKind << 28 | (fp_uGen & 0xFFFu) << 16 | static_cast<std::uint32_t>(fp_uIndex);
}
std::uint32_t HandleKind(std::uint32_t fp_h) {
  return fp_h >> 28;
}
std::uint32_t HandleIndex(std::uint32_t fp_h) {
  return fp_h & 0xFFFFu;
}
std::uint32_t HandleGen(std::uint32_t fp_h) {
  return (fp_h >> 16) & 0xFFFu;
}
bool GenMatches(std::uint32_t fp_h, std::uint16_t fp_uGen) {
  return HandleGen(fp_h) == (fp_uGen & 0xFFFu);
}

std::uint32_t StateValue(EVoiceState fp_eState) {
  switch (fp_eState) {
    case EVoiceState::Playing: return BASS_ACTIVE_PLAYING;
    case EVoiceState::Paused: return BASS_ACTIVE_PAUSED;
    case EVoiceState::Stopped: break;
  }
  return BASS_ACTIVE_STOPPED;
}

int KeepOrClamp(int fp_iValue, int fp_iOld) {
  return fp_iValue == -1 ? fp_iOld : std::clamp(fp_iValue, 0, 100);
}

}  // namespace

// {==== Lock ================================================================

void CMixerLock::lock() {
  // About 30 us of spinning: far more than any hold, far less than a sleep
  // and a wake-up cost when the machine is busy.
  constexpr auto kSpin = std::chrono::microseconds(30);
  if (m_mtx.try_lock()) return;
  const auto tmp_tUntil = std::chrono::steady_clock::now() + kSpin;
  for (unsigned i = 1;; ++i) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
    if (m_mtx.try_lock()) return;
    if (i % 16 == 0 && std::chrono::steady_clock::now() > tmp_tUntil) break;
  }
  m_mtx.lock();
}

// }====

CMixer::CMixer(std::uint32_t fp_uRate) : m_uRate(fp_uRate) {
  m_vActive.reserve(256);
  m_vPlaybacks.reserve(64);
  m_vFreePlaybacks.reserve(64);
}

CMixer::~CMixer() = default;

// {==== Lookup ===============================================================

CMixer::SSampleSlot* CMixer::FindSample(std::uint32_t fp_hSample) {
  if (HandleKind(fp_hSample) != kKindSample) return nullptr;
  const std::uint32_t tmp_uIndex = HandleIndex(fp_hSample);
  if (tmp_uIndex >= m_vSamples.size()) return nullptr;
  SSampleSlot& tmp_oSlot = m_vSamples[tmp_uIndex];
  if (!tmp_oSlot.data || !GenMatches(fp_hSample, tmp_oSlot.gen)) return nullptr;
  return &tmp_oSlot;
}

CMixer::SChannelSlot* CMixer::FindChannel(std::uint32_t fp_hHandle) {
  std::vector<SChannelSlot>* tmp_pTable = nullptr;
  if (HandleKind(fp_hHandle) == kKindStream) tmp_pTable = &m_vStreams;
  if (HandleKind(fp_hHandle) == kKindMusic) tmp_pTable = &m_vMusics;
  if (tmp_pTable == nullptr) return nullptr;
  const std::uint32_t tmp_uIndex = HandleIndex(fp_hHandle);
  if (tmp_uIndex >= tmp_pTable->size()) return nullptr;
  SChannelSlot& tmp_oSlot = (*tmp_pTable)[tmp_uIndex];
  if (!tmp_oSlot.voice || !GenMatches(fp_hHandle, tmp_oSlot.gen)) return nullptr;
  return &tmp_oSlot;
}

CVoice* CMixer::FindPlayback(std::uint32_t fp_hChannel) {
  if (HandleKind(fp_hChannel) != kKindPlayback) return nullptr;
  const std::uint32_t tmp_uIndex = HandleIndex(fp_hChannel);
  if (tmp_uIndex >= m_vPlaybacks.size()) return nullptr;
  SPlaybackSlot& tmp_oSlot = *m_vPlaybacks[tmp_uIndex];
  if (!tmp_oSlot.used || !GenMatches(fp_hChannel, tmp_oSlot.gen)) return nullptr;
  return tmp_oSlot.voice.get();
}

// Runs fp_fn on each voice the handle stands for: one channel, or every
// running playback of a sample. The active list must not change inside.
template <class F>
int CMixer::ForEachVoice(std::uint32_t fp_hHandle, F&& fp_fn) {
  if (HandleKind(fp_hHandle) == kKindSample) {
    if (FindSample(fp_hHandle) == nullptr) return BASS_ERROR_HANDLE;
    const int tmp_iSample = static_cast<int>(HandleIndex(fp_hHandle));
    for (CVoice* tmp_pVoice : m_vActive)
      if (tmp_pVoice->Kind() == EVoiceKind::Sample && tmp_pVoice->sampleIndex == tmp_iSample)
        fp_fn(*tmp_pVoice);
    return BASS_OK;
  }
  if (CVoice* tmp_pVoice = FindPlayback(fp_hHandle)) {
    fp_fn(*tmp_pVoice);
    return BASS_OK;
  }
  if (SChannelSlot* tmp_pSlot = FindChannel(fp_hHandle)) {
    fp_fn(*tmp_pSlot->voice);
    return BASS_OK;
  }
  return BASS_ERROR_HANDLE;
}

// }====

// {==== Active list ==========================================================

void CMixer::Activate(CVoice* fp_pVoice) {
  if (fp_pVoice->inActiveList) return;
  m_vActive.push_back(fp_pVoice);
  fp_pVoice->inActiveList = true;
}

void CMixer::RemoveActive(std::size_t fp_uIndex) {
  CVoice* tmp_pVoice = m_vActive[fp_uIndex];
  m_vActive[fp_uIndex] = m_vActive.back();
  m_vActive.pop_back();
  tmp_pVoice->inActiveList = false;
  if (tmp_pVoice->Kind() == EVoiceKind::Sample) {
    // The playback is over: its handle dies at once. Its slot waits for
    // reuse, once the block being mixed (if any) no longer reads it.
    SPlaybackSlot& tmp_oSlot = *m_vPlaybacks[HandleIndex(tmp_pVoice->handle)];
    tmp_oSlot.used = false;
    ++tmp_oSlot.gen;
    tmp_pVoice->sampleIndex = -1;
    if (tmp_pVoice->Mixing())
      tmp_pVoice->releaseAfterBlock = true;
    else
      ReleasePlayback(tmp_pVoice);
  }
}

void CMixer::ReleasePlayback(CVoice* fp_pVoice) {
  // The free list has room for every slot, so this never allocates.
  const std::uint32_t tmp_uIndex = HandleIndex(fp_pVoice->handle);
  m_vPlaybacks[tmp_uIndex]->source.Attach(nullptr, 0);
  m_vFreePlaybacks.push_back(tmp_uIndex);
}

void CMixer::Settle() {
  for (std::size_t i = 0; i < m_vActive.size();) {
    if (m_vActive[i]->State() == EVoiceState::Stopped)
      RemoveActive(i);
    else
      ++i;
  }
}

void CMixer::StopSampleVoices(int fp_iSample) {
  for (CVoice* tmp_pVoice : m_vActive)
    if (tmp_pVoice->Kind() == EVoiceKind::Sample && tmp_pVoice->sampleIndex == fp_iSample)
      tmp_pVoice->Stop();
  Settle();
}

int CMixer::AcquirePlayback() {
  if (!m_vFreePlaybacks.empty()) {
    const std::uint32_t tmp_uIndex = m_vFreePlaybacks.back();
    m_vFreePlaybacks.pop_back();
    return static_cast<int>(tmp_uIndex);
  }
  if (m_vPlaybacks.size() >= kMaxSlots) return -1;
  return static_cast<int>(NewPlaybackSlot());
}

std::uint32_t CMixer::NewPlaybackSlot() {
  auto tmp_pSlot = std::make_unique<SPlaybackSlot>();
  tmp_pSlot->voice = std::make_unique<CVoice>(EVoiceKind::Sample, m_uRate, &tmp_pSlot->source);
  m_vFreePlaybacks.reserve(m_vPlaybacks.size() + 1);
  m_vActive.reserve(m_vPlaybacks.size() + m_vStreams.size() + m_vMusics.size() + 1);
  m_vPlaybacks.push_back(std::move(tmp_pSlot));
  return static_cast<std::uint32_t>(m_vPlaybacks.size() - 1);
}

void CMixer::ReservePlaybacks(std::size_t fp_uCount) {
  // Each goes below the slots already free (the list has room for every
  // slot), so they are taken in the order they would have been made on demand.
  while (m_vPlaybacks.size() < fp_uCount && m_vPlaybacks.size() < kMaxSlots)
    m_vFreePlaybacks.insert(m_vFreePlaybacks.begin(), NewPlaybackSlot());
}

// }====

// {==== Samples ==============================================================

int CMixer::AddSample(std::unique_ptr<CSampleData> fp_pData, std::uint32_t* fp_pHandle) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  std::size_t tmp_uIndex = 0;
  while (tmp_uIndex < m_vSamples.size() && m_vSamples[tmp_uIndex].data) ++tmp_uIndex;
  if (tmp_uIndex == m_vSamples.size() && tmp_uIndex >= kMaxSlots) return BASS_ERROR_MEM;
  // The slots for the sample's playbacks at once are made now, not by the
  // first frames that play it: a game plays its sounds from its frames, which
  // must not allocate.
  const std::size_t tmp_uReserved =
      m_uReservedPlaybacks + std::min<std::size_t>(fp_pData->maxPlaybacks, kReservedPlaybacks);
  ReservePlaybacks(tmp_uReserved);
  if (tmp_uIndex == m_vSamples.size()) m_vSamples.emplace_back();
  m_uReservedPlaybacks = tmp_uReserved;
  SSampleSlot& tmp_oSlot = m_vSamples[tmp_uIndex];
  tmp_oSlot.data = std::move(fp_pData);
  *fp_pHandle = MakeHandle(kKindSample, tmp_uIndex, tmp_oSlot.gen);
  return BASS_OK;
}

int CMixer::PlaySample(std::uint32_t fp_hSample, std::uint32_t fp_uStart, int fp_iFreq,
                       int fp_iVolume, int fp_iPan, bool fp_bLoop, std::uint32_t* fp_pChannel) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  SSampleSlot* tmp_pSlot = FindSample(fp_hSample);
  if (tmp_pSlot == nullptr) return BASS_ERROR_HANDLE;
  const CSampleData& tmp_oData = *tmp_pSlot->data;
  if (fp_uStart >= tmp_oData.frameCount) return BASS_ERROR_POSITION;
  const int tmp_iSample = static_cast<int>(HandleIndex(fp_hSample));

  // At the maximum, the override cuts off the playback that has played
  // longest; without it the new playback is refused.
  std::uint32_t tmp_uRunning = 0;
  CVoice* tmp_pLongest = nullptr;
  for (CVoice* tmp_pVoice : m_vActive) {
    if (tmp_pVoice->Kind() != EVoiceKind::Sample || tmp_pVoice->sampleIndex != tmp_iSample)
      continue;
    ++tmp_uRunning;
    if (tmp_pLongest == nullptr || tmp_pVoice->PlayedFrames() > tmp_pLongest->PlayedFrames())
      tmp_pLongest = tmp_pVoice;
  }
  if (tmp_uRunning >= tmp_oData.maxPlaybacks) {
    if (!tmp_oData.override) return BASS_ERROR_NOCHAN;
    tmp_pLongest->Stop();
    Settle();
  }

  int tmp_iPlayback = -1;
  try {
    tmp_iPlayback = AcquirePlayback();
  } catch (const std::bad_alloc&) {
    return BASS_ERROR_MEM;
  }
  if (tmp_iPlayback < 0) return BASS_ERROR_NOCHAN;
  SPlaybackSlot& tmp_oPlayback = *m_vPlaybacks[static_cast<std::size_t>(tmp_iPlayback)];
  tmp_oPlayback.used = true;
  // A free slot is read by no block, so its source can be set from here.
  tmp_oPlayback.source.Attach(&tmp_oData, fp_uStart);
  CVoice& tmp_oVoice = *tmp_oPlayback.voice;
  tmp_oVoice.Reset(tmp_oData.rate, static_cast<float>(tmp_oData.rate), 100.0f, 0.0f, fp_bLoop != 0);
  tmp_oVoice.SetAttributes(fp_iFreq, fp_iVolume, fp_iPan);
  tmp_oVoice.sampleIndex = tmp_iSample;
  tmp_oVoice.handle =
      MakeHandle(kKindPlayback, static_cast<std::size_t>(tmp_iPlayback), tmp_oPlayback.gen);
  tmp_oVoice.SetState(EVoiceState::Playing);
  Activate(&tmp_oVoice);
  *fp_pChannel = tmp_oVoice.handle;
  return BASS_OK;
}

int CMixer::StopSample(std::uint32_t fp_hSample) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  if (FindSample(fp_hSample) == nullptr) return BASS_ERROR_HANDLE;
  StopSampleVoices(static_cast<int>(HandleIndex(fp_hSample)));
  return BASS_OK;
}

int CMixer::FreeSample(std::uint32_t fp_hSample) {
  std::unique_ptr<CSampleData> tmp_pData;  // freed on return, outside the lock
  {
    std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
    SSampleSlot* tmp_pSlot = FindSample(fp_hSample);
    if (tmp_pSlot == nullptr) return BASS_ERROR_HANDLE;
    // Playbacks in the block being mixed still read the frames.
    const bool tmp_bKeep = m_bBlockOpen;
    if (tmp_bKeep) {
      try {
        m_vRetired.emplace_back();
      } catch (const std::bad_alloc&) {
        return BASS_ERROR_MEM;
      }
    }
    StopSampleVoices(static_cast<int>(HandleIndex(fp_hSample)));
    m_uReservedPlaybacks -= std::min<std::size_t>(tmp_pSlot->data->maxPlaybacks, kReservedPlaybacks);
    if (tmp_bKeep)
      m_vRetired.back().sample = std::move(tmp_pSlot->data);
    else
      tmp_pData = std::move(tmp_pSlot->data);
    ++tmp_pSlot->gen;
  }
  return BASS_OK;
}

// }====

// {==== Streams and modules ==================================================

namespace {

// Puts a new channel in the first free slot of a table; returns its index or
// -1 when the table is full.
template <class TSlot>
int PlaceChannel(std::vector<TSlot>& fp_vTable, TSlot&& fp_oNew) {
  std::size_t tmp_uIndex = 0;
  while (tmp_uIndex < fp_vTable.size() && fp_vTable[tmp_uIndex].voice) ++tmp_uIndex;
  if (tmp_uIndex == fp_vTable.size()) {
    if (tmp_uIndex >= kMaxSlots) return -1;
    fp_vTable.emplace_back();
  }
  const std::uint16_t tmp_uGen = fp_vTable[tmp_uIndex].gen;
  fp_vTable[tmp_uIndex] = std::move(fp_oNew);
  fp_vTable[tmp_uIndex].gen = tmp_uGen;
  return static_cast<int>(tmp_uIndex);
}

}  // namespace

int CMixer::AddStream(std::unique_ptr<ISource> fp_pSource, std::uint32_t fp_uRate,
                      std::uint32_t* fp_pHandle) {
  SChannelSlot tmp_oNew;
  tmp_oNew.voice = std::make_unique<CVoice>(EVoiceKind::Stream, m_uRate, fp_pSource.get());
  tmp_oNew.voice->Reset(fp_uRate, static_cast<float>(fp_uRate), 100.0f, 0.0f, false);
  tmp_oNew.source = std::move(fp_pSource);
  tmp_oNew.ownRate = fp_uRate;
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  const int tmp_iIndex = PlaceChannel(m_vStreams, std::move(tmp_oNew));
  if (tmp_iIndex < 0) return BASS_ERROR_MEM;
  SChannelSlot& tmp_oSlot = m_vStreams[static_cast<std::size_t>(tmp_iIndex)];
  tmp_oSlot.voice->handle =
      MakeHandle(kKindStream, static_cast<std::size_t>(tmp_iIndex), tmp_oSlot.gen);
  *fp_pHandle = tmp_oSlot.voice->handle;
  return BASS_OK;
}

int CMixer::PlayStream(std::uint32_t fp_hStream, bool fp_bFlush, bool fp_bLoop) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  SChannelSlot* tmp_pSlot =
      HandleKind(fp_hStream) == kKindStream ? FindChannel(fp_hStream) : nullptr;
  if (tmp_pSlot == nullptr) return BASS_ERROR_HANDLE;
  CVoice& tmp_oVoice = *tmp_pSlot->voice;
  // A stream that ran to its end starts over even without a flush. The
  // output's thread rewinds it before its next block, so this call never
  // waits for the decoder.
  if (fp_bFlush || tmp_oVoice.Ended()) {
    if (!tmp_pSlot->source->CanRewind()) return BASS_ERROR_POSITION;
    tmp_oVoice.RequestRewind();
  }
  tmp_oVoice.CancelFadeStop();
  tmp_oVoice.SetLoop(fp_bLoop);
  tmp_oVoice.SetState(EVoiceState::Playing);
  Activate(&tmp_oVoice);
  return BASS_OK;
}

int CMixer::AddMusic(std::unique_ptr<IModuleSource> fp_pSource, std::uint32_t* fp_pHandle) {
  SChannelSlot tmp_oNew;
  tmp_oNew.voice =
      std::make_unique<CVoice>(EVoiceKind::Music, m_uRate, fp_pSource.get(), fp_pSource.get());
  // A module is rendered at the output's rate: that is its own rate. It
  // repeats itself when looping, so the channel never loops the source.
  tmp_oNew.voice->Reset(m_uRate, static_cast<float>(m_uRate), 100.0f, 0.0f, false);
  tmp_oNew.module = fp_pSource.get();
  tmp_oNew.source = std::move(fp_pSource);
  tmp_oNew.ownRate = m_uRate;
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  const int tmp_iIndex = PlaceChannel(m_vMusics, std::move(tmp_oNew));
  if (tmp_iIndex < 0) return BASS_ERROR_MEM;
  SChannelSlot& tmp_oSlot = m_vMusics[static_cast<std::size_t>(tmp_iIndex)];
  tmp_oSlot.voice->handle =
      MakeHandle(kKindMusic, static_cast<std::size_t>(tmp_iIndex), tmp_oSlot.gen);
  *fp_pHandle = tmp_oSlot.voice->handle;
  return BASS_OK;
}

int CMixer::PlayMusic(std::uint32_t fp_hMusic, std::uint32_t fp_uPos, int fp_iLoop,
                      bool fp_bReset) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  SChannelSlot* tmp_pSlot = HandleKind(fp_hMusic) == kKindMusic ? FindChannel(fp_hMusic) : nullptr;
  if (tmp_pSlot == nullptr) return BASS_ERROR_HANDLE;
  CVoice& tmp_oVoice = *tmp_pSlot->voice;
  // The output's thread moves the player before the module's next block.
  if (fp_uPos != BASS_MUSIC_POS_CURRENT) {
    if ((fp_uPos & 0xFFFFu) >= tmp_pSlot->module->Orders()) return BASS_ERROR_POSITION;
    tmp_oVoice.RequestPosition(fp_uPos & 0xFFFFu, fp_uPos >> 16);
  } else if (tmp_oVoice.Ended()) {
    tmp_oVoice.RequestPosition(0, 0);
  }
  (void)fp_bReset;  // setting a position already resets the player's state
  if (fp_iLoop >= 0) tmp_oVoice.RequestModuleLoop(fp_iLoop != 0);
  tmp_oVoice.CancelFadeStop();
  tmp_oVoice.SetState(EVoiceState::Playing);
  Activate(&tmp_oVoice);
  return BASS_OK;
}

int CMixer::FreeChannel(std::uint32_t fp_hHandle, bool fp_bMusic) {
  std::unique_ptr<ISource> tmp_pSource;
  std::unique_ptr<CVoice> tmp_pVoice;
  {
    std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
    const std::uint32_t tmp_uKind = fp_bMusic ? kKindMusic : kKindStream;
    SChannelSlot* tmp_pSlot =
        HandleKind(fp_hHandle) == tmp_uKind ? FindChannel(fp_hHandle) : nullptr;
    if (tmp_pSlot == nullptr) return BASS_ERROR_HANDLE;
    // A channel in the block being mixed may be decoding right now: the
    // output's thread destroys it after the block.
    const bool tmp_bMixing = tmp_pSlot->voice->Mixing();
    if (tmp_bMixing) {
      try {
        m_vRetired.emplace_back();
      } catch (const std::bad_alloc&) {
        return BASS_ERROR_MEM;
      }
    }
    tmp_pSlot->voice->Stop();
    Settle();
    if (tmp_bMixing) {
      m_vRetired.back().source = std::move(tmp_pSlot->source);
      m_vRetired.back().voice = std::move(tmp_pSlot->voice);
    } else {
      // Destroyed outside the lock: closing a decoder can take a while.
      tmp_pSource = std::move(tmp_pSlot->source);
      tmp_pVoice = std::move(tmp_pSlot->voice);
    }
    tmp_pSlot->module = nullptr;
    ++tmp_pSlot->gen;
  }
  return BASS_OK;
}

// }====

// {==== Channels =============================================================

int CMixer::Stop(std::uint32_t fp_hHandle) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  const int tmp_iResult = ForEachVoice(fp_hHandle, [](CVoice& v) { v.Stop(); });
  Settle();
  return tmp_iResult;
}

int CMixer::Pause(std::uint32_t fp_hHandle) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  return ForEachVoice(fp_hHandle, [](CVoice& v) { v.Pause(); });
}

int CMixer::Resume(std::uint32_t fp_hHandle) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  return ForEachVoice(fp_hHandle, [](CVoice& v) { v.Resume(); });
}

int CMixer::SetAttributes(std::uint32_t fp_hHandle, int fp_iFreq, int fp_iVolume, int fp_iPan) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  return ForEachVoice(fp_hHandle,
                      [&](CVoice& v) { v.SetAttributes(fp_iFreq, fp_iVolume, fp_iPan); });
}

int CMixer::GetAttributes(std::uint32_t fp_hHandle, std::uint32_t* fp_pFreq,
                          std::uint32_t* fp_pVolume, int* fp_pPan) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  if (HandleKind(fp_hHandle) == kKindSample) {
    // A sample's own attributes are what a playback starts with by default.
    SSampleSlot* tmp_pSlot = FindSample(fp_hHandle);
    if (tmp_pSlot == nullptr) return BASS_ERROR_HANDLE;
    if (fp_pFreq != nullptr) *fp_pFreq = tmp_pSlot->data->rate;
    if (fp_pVolume != nullptr) *fp_pVolume = 100;
    if (fp_pPan != nullptr) *fp_pPan = 0;
    return BASS_OK;
  }
  return ForEachVoice(fp_hHandle,
                      [&](CVoice& v) { v.GetAttributes(fp_pFreq, fp_pVolume, fp_pPan); });
}

int CMixer::Slide(std::uint32_t fp_hHandle, int fp_iFreq, int fp_iVolume, int fp_iPan,
                  std::uint32_t fp_uTimeMs) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  const int tmp_iResult = ForEachVoice(
      fp_hHandle, [&](CVoice& v) { v.Slide(fp_iFreq, fp_iVolume, fp_iPan, fp_uTimeMs); });
  Settle();  // a fade-out over 0 ms stops at once
  return tmp_iResult;
}

int CMixer::IsActive(std::uint32_t fp_hHandle, std::uint32_t* fp_pState) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  // For a sample: playing when one playback plays, paused when all are.
  std::uint32_t tmp_uState = BASS_ACTIVE_STOPPED;
  const int tmp_iResult = ForEachVoice(fp_hHandle, [&](CVoice& v) {
    const std::uint32_t tmp_uThis = StateValue(v.State());
    if (tmp_uThis == BASS_ACTIVE_PLAYING || tmp_uState == BASS_ACTIVE_STOPPED)
      tmp_uState = tmp_uThis;
  });
  *fp_pState = tmp_uState;
  return tmp_iResult;
}

int CMixer::GetLevel(std::uint32_t fp_hHandle, std::uint32_t* fp_pLevel) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  bool tmp_bPlaying = false;
  std::uint32_t tmp_uLeft = 0, tmp_uRight = 0;
  const int tmp_iResult = ForEachVoice(fp_hHandle, [&](CVoice& v) {
    if (v.State() != EVoiceState::Playing) return;
    tmp_bPlaying = true;
    tmp_uLeft = std::max(tmp_uLeft, v.Level() & 0xFFFFu);
    tmp_uRight = std::max(tmp_uRight, v.Level() >> 16);
  });
  if (tmp_iResult != BASS_OK) return tmp_iResult;
  if (!tmp_bPlaying) return BASS_ERROR_NOPLAY;
  *fp_pLevel = tmp_uLeft | tmp_uRight << 16;
  return BASS_OK;
}

void CMixer::StopAll() {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  for (CVoice* tmp_pVoice : m_vActive) tmp_pVoice->Stop();
  Settle();
}

void CMixer::SetGlobalVolumes(int fp_iMusic, int fp_iSample, int fp_iStream) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  m_iVolMusic = KeepOrClamp(fp_iMusic, m_iVolMusic);
  m_iVolSample = KeepOrClamp(fp_iSample, m_iVolSample);
  m_iVolStream = KeepOrClamp(fp_iStream, m_iVolStream);
}

void CMixer::GetGlobalVolumes(int* fp_pMusic, int* fp_pSample, int* fp_pStream) {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  if (fp_pMusic != nullptr) *fp_pMusic = m_iVolMusic;
  if (fp_pSample != nullptr) *fp_pSample = m_iVolSample;
  if (fp_pStream != nullptr) *fp_pStream = m_iVolStream;
}

float CMixer::GlobalGain(EVoiceKind fp_eKind) const {
  switch (fp_eKind) {
    case EVoiceKind::Sample: return static_cast<float>(m_iVolSample) / 100.0f;
    case EVoiceKind::Stream: return static_cast<float>(m_iVolStream) / 100.0f;
    case EVoiceKind::Music: break;
  }
  return static_cast<float>(m_iVolMusic) / 100.0f;
}

// }====

// {==== Filling ==============================================================

CVoice* CMixer::BeginBlock() {
  std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
  CVoice* tmp_pFirst = nullptr;
  CVoice** tmp_ppNext = &tmp_pFirst;
  for (CVoice* tmp_pVoice : m_vActive) {
    if (tmp_pVoice->State() != EVoiceState::Playing) {
      tmp_pVoice->ClearLevel();  // a paused channel has no level
      continue;
    }
    tmp_pVoice->BeginBlock();
    *tmp_ppNext = tmp_pVoice;
    tmp_ppNext = &tmp_pVoice->nextMixed;
  }
  *tmp_ppNext = nullptr;
  for (const EVoiceKind tmp_eKind : {EVoiceKind::Sample, EVoiceKind::Stream, EVoiceKind::Music})
    m_aGain[static_cast<int>(tmp_eKind)] = GlobalGain(tmp_eKind);
  m_bBlockOpen = true;
  return tmp_pFirst;
}

void CMixer::EndBlock(CVoice* fp_pList) {
  {
    std::lock_guard<CMixerLock> tmp_oLock(m_mtx);
    for (CVoice* tmp_pVoice = fp_pList; tmp_pVoice != nullptr; tmp_pVoice = tmp_pVoice->nextMixed)
      tmp_pVoice->EndBlock();
    for (CVoice* tmp_pVoice = fp_pList; tmp_pVoice != nullptr; tmp_pVoice = tmp_pVoice->nextMixed) {
      if (!tmp_pVoice->releaseAfterBlock) continue;
      tmp_pVoice->releaseAfterBlock = false;
      ReleasePlayback(tmp_pVoice);
    }
    Settle();  // voices that ended in this block
    m_bBlockOpen = false;
    std::swap(m_vRetired, m_vRetiredDone);
  }
  m_vRetiredDone.clear();  // what was freed during the block, destroyed outside the lock
}

void CMixer::Fill(float* fp_pOut, std::uint32_t fp_uFrames) {
  const auto tmp_tStart = std::chrono::steady_clock::now();
  std::memset(fp_pOut, 0, sizeof(float) * 2 * static_cast<std::size_t>(fp_uFrames));
  CVoice* const tmp_pList = BeginBlock();
  // No lock from here to EndBlock: seeking, decoding, rendering and mixing
  // touch only the mixing side of the voices in the list.
  for (CVoice* tmp_pVoice = tmp_pList; tmp_pVoice != nullptr; tmp_pVoice = tmp_pVoice->nextMixed)
    tmp_pVoice->Prepare();
  for (std::uint32_t tmp_uDone = 0; tmp_uDone < fp_uFrames;) {
    const std::uint32_t tmp_uN = std::min(kChunkFrames, fp_uFrames - tmp_uDone);
    for (CVoice* tmp_pVoice = tmp_pList; tmp_pVoice != nullptr;
         tmp_pVoice = tmp_pVoice->nextMixed) {
      if (tmp_pVoice->MixPlaying())
        tmp_pVoice->Mix(fp_pOut + 2 * static_cast<std::size_t>(tmp_uDone), tmp_uN,
                        m_aGain[static_cast<int>(tmp_pVoice->Kind())], m_aScratch);
    }
    tmp_uDone += tmp_uN;
  }
  EndBlock(tmp_pList);
  m_uBlocks.fetch_add(1, std::memory_order_release);
  for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(fp_uFrames); ++i)
    fp_pOut[i] = std::clamp(fp_pOut[i], -1.0f, 1.0f);

  const auto tmp_iNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now() - tmp_tStart)
                              .count();
  m_uCpuNanos += static_cast<std::uint64_t>(tmp_iNanos);
  m_uCpuFrames += fp_uFrames;
  if (m_uCpuFrames >= m_uRate / 2) {
    const double tmp_dAudioNanos = static_cast<double>(m_uCpuFrames) * 1e9 / m_uRate;
    m_fCpu.store(static_cast<float>(static_cast<double>(m_uCpuNanos) / tmp_dAudioNanos * 100.0),
                 std::memory_order_relaxed);
    m_uCpuNanos = 0;
    m_uCpuFrames = 0;
  }
}

void CMixer::FillS16(std::int16_t* fp_pOut, std::uint32_t fp_uFrames) {
  for (std::uint32_t tmp_uDone = 0; tmp_uDone < fp_uFrames;) {
    const std::uint32_t tmp_uN = std::min(kChunkFrames, fp_uFrames - tmp_uDone);
    Fill(m_aS16Mix, tmp_uN);
    for (std::uint32_t i = 0; i < 2 * tmp_uN; ++i)
      fp_pOut[2 * tmp_uDone + i] = static_cast<std::int16_t>(std::lround(m_aS16Mix[i] * 32767.0f));
    tmp_uDone += tmp_uN;
  }
}

// }====

}  // namespace audio
