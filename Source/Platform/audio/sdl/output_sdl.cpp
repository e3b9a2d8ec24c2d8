// The SDL2 output: an audio device whose callback is a thin shim around the
// mixer's fill function. SDL converts our stereo float to whatever the
// device takes, so the mixer always runs at the rate it was asked for.
//
// A device can go away while the game runs (unplugged, its server gone, a
// disk driver whose file is full). SDL then marks it stopped and posts
// SDL_AUDIODEVICEREMOVED; we notice either, stop mixing on SDL's thread and
// hand the mixing over to a silent output, so time goes on for the channels
// exactly as on a machine without a sound card: slides finish, sounds end,
// activity states stay true, and starting and pausing keep working.
#include <SDL.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "Platform/audio/audio.h"
#include "Platform/audio/audio_output.h"

namespace audio {

namespace {

class CSdlOutput final : public IOutput {
 public:
  CSdlOutput(FillFn fp_fnFill, void* fp_pUser) : m_fnFill(fp_fnFill), m_pUser(fp_pUser) {}
  ~CSdlOutput() override {
    {
      // Closing stops the device as a loss would: nothing is to take over.
      std::lock_guard<std::mutex> tmp_oLock(m_mtx);
      m_bWanted = false;
    }
    if (m_bWatching) SDL_DelEventWatch(&CSdlOutput::EventWatch, this);
    if (m_uDevice != 0) SDL_CloseAudioDevice(m_uDevice);  // waits for a running callback
    if (m_bSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_pFallback.reset();  // stops mixing before the mixer can go
  }

  int Open(int fp_iDevice, std::uint32_t fp_uRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return BASS_ERROR_DRIVER;
    m_bSubsystem = true;
    const char* tmp_pszName = nullptr;
    if (fp_iDevice >= 0) {
      if (fp_iDevice >= SDL_GetNumAudioDevices(0)) return BASS_ERROR_DEVICE;
      tmp_pszName = SDL_GetAudioDeviceName(fp_iDevice, 0);
      if (tmp_pszName == nullptr) return BASS_ERROR_DEVICE;
    }
    // Made now, idle until needed: taking over from SDL's own thread must
    // not allocate or start a thread.
    m_pFallback = CreateSilentOutput(fp_uRate, m_fnFill, m_pUser);
    SDL_AudioSpec tmp_oWant{};
    tmp_oWant.freq = static_cast<int>(fp_uRate);
    tmp_oWant.format = AUDIO_F32SYS;
    tmp_oWant.channels = 2;
    tmp_oWant.samples = 512;
    tmp_oWant.callback = &CSdlOutput::Callback;
    tmp_oWant.userdata = this;
    SDL_AudioSpec tmp_oHave{};
    // Watched from before the device exists: its thread may post the event
    // while it is being opened, and SDL's list of watchers has no lock
    // unless an event loop runs.
    SDL_AddEventWatch(&CSdlOutput::EventWatch, this);
    m_bWatching = true;
    m_uDevice = SDL_OpenAudioDevice(tmp_pszName, 0, &tmp_oWant, &tmp_oHave, 0);
    return m_uDevice == 0 ? BASS_ERROR_DRIVER : BASS_OK;
  }

  bool Start() override {
    {
      std::lock_guard<std::mutex> tmp_oLock(m_mtx);
      m_bWanted = true;
      if (m_bLost) return m_pFallback->Start();
    }
    // Never under m_mtx: SDL's lock comes first wherever both are taken.
    SDL_PauseAudioDevice(m_uDevice, 0);
    if (SDL_GetAudioDeviceStatus(m_uDevice) != SDL_AUDIO_PLAYING) TakeOver();
    return true;
  }
  void Pause() override {
    {
      std::lock_guard<std::mutex> tmp_oLock(m_mtx);
      m_bWanted = false;
      if (m_bLost) {
        m_pFallback->Pause();
        return;
      }
    }
    SDL_PauseAudioDevice(m_uDevice, 1);
  }

 private:
  // The device is gone: from now on the silent output mixes. SDL's lock
  // (recursive, so the callback may hold it already) keeps a block that SDL's
  // thread is mixing from overlapping the first one of the silent output.
  void TakeOver() {
    SDL_LockAudioDevice(m_uDevice);
    {
      std::lock_guard<std::mutex> tmp_oLock(m_mtx);
      if (!m_bLost) {
        m_bLost = true;
        m_bLostFlag.store(true, std::memory_order_release);
        if (m_bWanted) m_pFallback->Start();
      }
    }
    SDL_UnlockAudioDevice(m_uDevice);
  }

  static void Callback(void* fp_pUser, Uint8* fp_pStream, int fp_iBytes) {
    auto* tmp_pThis = static_cast<CSdlOutput*>(fp_pUser);
    // SDL keeps calling a lost device's callback and drops what it gets.
    if (!tmp_pThis->m_bLostFlag.load(std::memory_order_acquire) &&
        SDL_GetAudioDeviceStatus(tmp_pThis->m_uDevice) == SDL_AUDIO_STOPPED)
      tmp_pThis->TakeOver();
    if (tmp_pThis->m_bLostFlag.load(std::memory_order_acquire)) {
      std::memset(fp_pStream, 0, static_cast<std::size_t>(fp_iBytes));
      return;
    }
    const auto tmp_uFrames = static_cast<std::uint32_t>(fp_iBytes) / (2 * sizeof(float));
    tmp_pThis->m_fnFill(tmp_pThis->m_pUser, reinterpret_cast<float*>(fp_pStream), tmp_uFrames);
  }

  // Runs on the thread that posts the event, with or without an event loop.
  static int EventWatch(void* fp_pUser, SDL_Event* fp_pEvent) {
    auto* tmp_pThis = static_cast<CSdlOutput*>(fp_pUser);
    if (fp_pEvent->type == SDL_AUDIODEVICEREMOVED && fp_pEvent->adevice.iscapture == 0 &&
        fp_pEvent->adevice.which != 0 && fp_pEvent->adevice.which == tmp_pThis->m_uDevice)
      tmp_pThis->TakeOver();
    return 1;
  }

  FillFn m_fnFill;
  void* m_pUser;
  // Set once the device is open; SDL calls back only after Start.
  std::atomic<SDL_AudioDeviceID> m_uDevice{0};
  bool m_bSubsystem = false;
  bool m_bWatching = false;
  std::unique_ptr<IOutput> m_pFallback;
  std::mutex m_mtx;
  bool m_bWanted = false;                // started by the caller; under m_mtx
  bool m_bLost = false;                  // under m_mtx
  std::atomic<bool> m_bLostFlag{false};  // the same, read by the callback without the lock
};

}  // namespace

std::unique_ptr<IOutput> CreateSdlOutput(int fp_iDevice, std::uint32_t fp_uRate, FillFn fp_fnFill,
                                         void* fp_pUser, int* fp_pError) {
  auto tmp_pOutput = std::make_unique<CSdlOutput>(fp_fnFill, fp_pUser);
  *fp_pError = tmp_pOutput->Open(fp_iDevice, fp_uRate);
  if (*fp_pError != BASS_OK) return nullptr;
  return tmp_pOutput;
}

}  // namespace audio
