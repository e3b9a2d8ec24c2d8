// The output's thread decodes without the mixer's lock: while a stream's
// source is stuck in its read, every call returns at once, and what the
// calls did to that very stream (attributes, a rewind, a stop, freeing it) is
// carried out correctly once the read returns. The output's thread here is a
// thread of the test rendering through the manual output.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "audio_fixture.h"

using namespace audio;
using namespace audiotest;

namespace {

using Clock = std::chrono::steady_clock;

// A call made while the source is stuck must come back well within this.
constexpr auto kPrompt = std::chrono::milliseconds(50);
// A stuck read gives up after this, so a mixer that waits on the decoding
// fails the tests instead of hanging them.
constexpr auto kStuckAtMost = std::chrono::seconds(1);

// Shared by a test and its source, which the mixer owns and may destroy on
// the output's thread.
struct SGate {
  std::mutex mtx;
  std::condition_variable cv;
  bool blockNext = false;  // the next read sticks until the gate opens
  bool stuck = false;      // a read is stuck now
  bool open = false;
  bool destroyed = false;
  bool destroyedWhileReading = false;
};

// An endless stream whose frame n has the value Value(n) on both sides.
class CGatedSource final : public ISource {
 public:
  explicit CGatedSource(std::shared_ptr<SGate> fp_pGate) : m_pGate(std::move(fp_pGate)) {}
  ~CGatedSource() override {
    std::lock_guard<std::mutex> tmp_oLock(m_pGate->mtx);
    m_pGate->destroyed = true;
    m_pGate->destroyedWhileReading = m_bReading;
  }
  static float Value(std::uint32_t fp_uFrame) {
    return static_cast<float>(fp_uFrame % 4096) / 8192.0f;
  }

  std::uint32_t Read(float* fp_pOut, std::uint32_t fp_uFrames) override {
    {
      std::unique_lock<std::mutex> tmp_oLock(m_pGate->mtx);
      m_bReading = true;
      if (m_pGate->blockNext) {
        m_pGate->blockNext = false;
        m_pGate->stuck = true;
        m_pGate->cv.notify_all();
        m_pGate->cv.wait_for(tmp_oLock, kStuckAtMost, [&] { return m_pGate->open; });
        m_pGate->stuck = false;
      }
    }
    for (std::uint32_t i = 0; i < fp_uFrames; ++i)
      fp_pOut[2 * i] = fp_pOut[2 * i + 1] = Value(m_uPos + i);
    m_uPos += fp_uFrames;
    std::lock_guard<std::mutex> tmp_oLock(m_pGate->mtx);
    m_bReading = false;
    return fp_uFrames;
  }
  bool Rewind() override {
    m_uPos = 0;
    return true;
  }

 private:
  std::shared_ptr<SGate> m_pGate;
  std::uint32_t m_uPos = 0;
  bool m_bReading = false;  // under the gate's lock
};

class MixingThreadTest : public AudioTest {
 protected:
  void TearDown() override {
    Release();
    AudioTest::TearDown();
  }

  HSTREAM GatedStream() {
    gate = std::make_shared<SGate>();
    return AudioManual_StreamCreate(std::make_unique<CGatedSource>(gate), kRate);
  }
  // Renders fp_uFrames on a thread of its own, whose next read of the gated
  // source sticks; returns once it does.
  void RenderStuck(std::uint32_t fp_uFrames) {
    {
      std::lock_guard<std::mutex> tmp_oLock(gate->mtx);
      gate->blockNext = true;
      gate->open = false;
    }
    m_oRender = std::thread([this, fp_uFrames] { m_vStuckBlock = Render(fp_uFrames); });
    std::unique_lock<std::mutex> tmp_oLock(gate->mtx);
    ASSERT_TRUE(gate->cv.wait_for(tmp_oLock, std::chrono::seconds(5), [&] { return gate->stuck; }))
        << "the stream was never read";
  }
  bool Stuck() {
    std::lock_guard<std::mutex> tmp_oLock(gate->mtx);
    return gate->stuck;
  }
  // Lets the read go on and waits for the block to be mixed.
  void Release() {
    if (!m_oRender.joinable()) return;
    {
      std::lock_guard<std::mutex> tmp_oLock(gate->mtx);
      gate->open = true;
    }
    gate->cv.notify_all();
    m_oRender.join();
  }
  // Runs fp_fnCall and checks it comes back promptly and succeeds.
  static void Prompt(const char* fp_pszWhat, const std::function<bool()>& fp_fnCall) {
    const auto tmp_t0 = Clock::now();
    const bool tmp_bOk = fp_fnCall();
    const auto tmp_tTook = Clock::now() - tmp_t0;
    EXPECT_TRUE(tmp_bOk) << fp_pszWhat << ": error " << BASS_ErrorGetCode();
    EXPECT_LT(tmp_tTook, kPrompt)
        << fp_pszWhat << " took "
        << std::chrono::duration_cast<std::chrono::milliseconds>(tmp_tTook).count() << " ms";
  }

  std::shared_ptr<SGate> gate;

 private:
  std::thread m_oRender;
  std::vector<float> m_vStuckBlock;
};

}  // namespace

TEST_F(MixingThreadTest, CallsReturnAtOnceWhileAStreamDecodesAndTheirChangesLast) {
  const HSTREAM tmp_hStream = GatedStream();
  ASSERT_NE(tmp_hStream, 0u) << BASS_ErrorGetCode();
  const HSAMPLE tmp_hSample = Sample(Wav(Sine(441, kRate, 0.5f, 0.5f, 1), 1, kRate));
  const HMUSIC tmp_hMusic = Music(Mod(false));
  ASSERT_NE(tmp_hSample, 0u);
  ASSERT_NE(tmp_hMusic, 0u);
  ASSERT_TRUE(BASS_StreamPlay(tmp_hStream, 1, 0));
  ASSERT_NE(BASS_SamplePlayEx(tmp_hSample, 0, -1, -1, -101, 1), 0u);
  ASSERT_TRUE(BASS_MusicPlayEx(tmp_hMusic, 0, BASS_PLAY_LOOP, 1));
  Render(1024);
  // A volume slide of 4410 frames runs through the stuck block.
  ASSERT_TRUE(BASS_ChannelSlideAttributes(tmp_hStream, -1, 0, -101, 100));

  ASSERT_NO_FATAL_FAILURE(RenderStuck(1024));
  const struct {
    const char* what;
    std::function<bool()> call;
  } kCalls[] = {
      {"state of the stream",
       [&] { return BASS_ChannelIsActive(tmp_hStream) == BASS_ACTIVE_PLAYING; }},
      {"state of the module",
       [&] { return BASS_ChannelIsActive(tmp_hMusic) == BASS_ACTIVE_PLAYING; }},
      {"state of the sample",
       [&] { return BASS_ChannelIsActive(tmp_hSample) == BASS_ACTIVE_PLAYING; }},
      {"level of the module",
       [&] { return BASS_ChannelGetLevel(tmp_hMusic) != BASS_LEVEL_FAILED; }},
      {"pan of the stream",
       [&] { return BASS_ChannelSetAttributes(tmp_hStream, -1, -1, -100) != 0; }},
      {"attributes of the stream",
       [&] {
         int tmp_iPan = 0;
         return BASS_ChannelGetAttributes(tmp_hStream, nullptr, nullptr, &tmp_iPan) != 0 &&
                tmp_iPan == -100;
       }},
      {"slide of the module",
       [&] { return BASS_ChannelSlideAttributes(tmp_hMusic, -1, 50, -101, 10) != 0; }},
      {"module moved", [&] { return BASS_MusicPlayEx(tmp_hMusic, 0, -1, 1) != 0; }},
      {"another playback", [&] { return BASS_SamplePlayEx(tmp_hSample, 0, -1, 30, -101, 0) != 0; }},
      {"pause and resume the stream",
       [&] { return BASS_ChannelPause(tmp_hStream) != 0 && BASS_ChannelResume(tmp_hStream) != 0; }},
      {"global volumes", [&] { return BASS_SetGlobalVolumes(100, 100, 100) != 0; }},
      {"cpu", [&] { return BASS_GetCPU() >= 0.0f; }},
  };
  for (const auto& c : kCalls) Prompt(c.what, c.call);
  EXPECT_TRUE(Stuck()) << "the calls did not overlap the decoding";
  Release();

  // The block's outcome does not undo what was changed meanwhile: the pan
  // stays, and the volume slide moved on by the block's 1024 frames.
  DWORD tmp_uVolume = 0;
  int tmp_iPan = 0;
  ASSERT_TRUE(BASS_ChannelGetAttributes(tmp_hStream, nullptr, &tmp_uVolume, &tmp_iPan));
  EXPECT_EQ(tmp_iPan, -100);
  EXPECT_NEAR(double(tmp_uVolume), 100.0 * (1.0 - 1024.0 / 4410.0), 1.0);
  Render(882);
  DWORD tmp_uMusicVolume = 0;
  ASSERT_TRUE(BASS_ChannelGetAttributes(tmp_hMusic, nullptr, &tmp_uMusicVolume, nullptr));
  EXPECT_EQ(tmp_uMusicVolume, 50u);
  EXPECT_EQ(BASS_ChannelIsActive(tmp_hStream), BASS_ACTIVE_PLAYING);
  const DWORD tmp_uLevel = BASS_ChannelGetLevel(tmp_hStream);
  EXPECT_GT(tmp_uLevel & 0xFFFFu, 0u);
  EXPECT_EQ(tmp_uLevel >> 16, 0u);  // panned hard left
}

// A stream rewound, stopped, freed, or paused in the block where its
// fade-out ends, while its source is stuck: the call returns at once, and
// once the read returns the stream is where the call put it; a freed source
// is destroyed only after its read, and the frames of a sample freed
// meanwhile outlive the block that mixes them (ASan watches).
TEST_F(MixingThreadTest, RewindStopFreeAndPauseOfAStreamBeingDecodedTakeEffectAfterTheRead) {
  enum class EOp { Rewind, Stop, Free, PauseAsFadeEnds };
  for (const EOp tmp_eOp : {EOp::Rewind, EOp::Stop, EOp::Free, EOp::PauseAsFadeEnds}) {
    SCOPED_TRACE(static_cast<int>(tmp_eOp));
    const HSTREAM tmp_hStream = GatedStream();
    ASSERT_NE(tmp_hStream, 0u);
    ASSERT_TRUE(BASS_StreamPlay(tmp_hStream, 1, 0));
    Render(3000);
    // 441 frames: over within the stuck block.
    if (tmp_eOp == EOp::PauseAsFadeEnds) {
      ASSERT_TRUE(BASS_ChannelSlideAttributes(tmp_hStream, -1, BASS_VOLUME_FADESTOP, -101, 10));
    }
    // A playback mixed after the stream in the same block, of a sample freed
    // while the block is stuck.
    const HSAMPLE tmp_hSample = Sample(Wav(Sine(441, kRate, 0.5f, 0.5f, 1), 1, kRate));
    const HCHANNEL tmp_hChannel = BASS_SamplePlayEx(tmp_hSample, 0, -1, -1, -101, 1);
    ASSERT_NE(tmp_hChannel, 0u);

    ASSERT_NO_FATAL_FAILURE(RenderStuck(1024));
    switch (tmp_eOp) {
      case EOp::Rewind:
        Prompt("rewind", [&] { return BASS_StreamPlay(tmp_hStream, 1, 0) != 0; });
        break;
      case EOp::Stop:
        Prompt("stop", [&] { return BASS_ChannelStop(tmp_hStream) != 0; });
        EXPECT_EQ(BASS_ChannelIsActive(tmp_hStream), BASS_ACTIVE_STOPPED);
        break;
      case EOp::Free:
        Prompt("free", [&] {
          BASS_StreamFree(tmp_hStream);
          return BASS_ErrorGetCode() == BASS_OK;
        });
        EXPECT_EQ(BASS_ChannelIsActive(tmp_hStream), BASS_ACTIVE_STOPPED);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        break;
      case EOp::PauseAsFadeEnds:
        Prompt("pause", [&] { return BASS_ChannelPause(tmp_hStream) != 0; });
        EXPECT_EQ(BASS_ChannelIsActive(tmp_hStream), BASS_ACTIVE_PAUSED);
        break;
    }
    Prompt("free the sample", [&] {
      BASS_SampleFree(tmp_hSample);
      return BASS_ErrorGetCode() == BASS_OK;
    });
    EXPECT_EQ(BASS_ChannelIsActive(tmp_hChannel), BASS_ACTIVE_STOPPED);
    EXPECT_TRUE(Stuck()) << "the calls did not overlap the decoding";
    {
      std::lock_guard<std::mutex> tmp_oLock(gate->mtx);
      EXPECT_FALSE(gate->destroyed);
    }
    Release();

    const auto tmp_vNext = Render(256);
    switch (tmp_eOp) {
      case EOp::Rewind:
        // The next block starts from the first frame.
        EXPECT_EQ(BASS_ChannelIsActive(tmp_hStream), BASS_ACTIVE_PLAYING);
        for (std::uint32_t i : {0u, 1u, 100u, 255u})
          EXPECT_FLOAT_EQ(tmp_vNext[2 * i], CGatedSource::Value(i)) << "frame " << i;
        BASS_StreamFree(tmp_hStream);
        break;
      case EOp::Stop:
        EXPECT_EQ(BASS_ChannelIsActive(tmp_hStream), BASS_ACTIVE_STOPPED);
        EXPECT_EQ(Peak(tmp_vNext, 0), 0.0f);
        BASS_StreamFree(tmp_hStream);
        break;
      case EOp::Free: EXPECT_EQ(Peak(tmp_vNext, 0), 0.0f); break;
      case EOp::PauseAsFadeEnds: {
        // The fade-out stopped it before the pause could: stopped, nothing
        // to resume, back at the volume from before the fade.
        EXPECT_EQ(BASS_ChannelIsActive(tmp_hStream), BASS_ACTIVE_STOPPED);
        EXPECT_TRUE(BASS_ChannelResume(tmp_hStream));
        EXPECT_EQ(Peak(Render(256), 0), 0.0f);
        DWORD tmp_uVolume = 0;
        ASSERT_TRUE(BASS_ChannelGetAttributes(tmp_hStream, nullptr, &tmp_uVolume, nullptr));
        EXPECT_EQ(tmp_uVolume, 100u);
        BASS_StreamFree(tmp_hStream);
        break;
      }
    }
    std::lock_guard<std::mutex> tmp_oLock(gate->mtx);
    EXPECT_TRUE(gate->destroyed);
    EXPECT_FALSE(gate->destroyedWhileReading);
  }
}
