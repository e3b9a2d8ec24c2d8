// The music and the tile click of the shipped data, rendered by the engine's
// mixer: the music plays over a minute before it repeats, loops without a
// gap and never clips; the click is short, audible and clean at both ends.
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/audio/audio.h"
#include "Platform/audio/audio_manual.h"
#include "test_support.h"

namespace {

constexpr std::uint32_t kRate = 44100;

std::string DataFile(const char* fp_pszName) { return std::string(M2D_GAME_DATA_DIR) + "/" + fp_pszName; }

double Rms(const std::vector<float>& fp_vSamples, std::size_t fp_uBegin, std::size_t fp_uEnd) {
  double tmp_dSum = 0.0;
  for (std::size_t i = fp_uBegin; i < fp_uEnd; ++i) tmp_dSum += double(fp_vSamples[i]) * fp_vSamples[i];
  return std::sqrt(tmp_dSum / double(fp_uEnd - fp_uBegin));
}

double Db(double fp_dLevel) { return 20.0 * std::log10(std::max(fp_dLevel, 1e-9)); }

class GameAssetsTest : public m2dtest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(audio::BASS_Init(audio::kAudioDeviceManual, kRate, 0, nullptr));
    ASSERT_TRUE(audio::BASS_Start());
  }
  void TearDown() override {
    audio::BASS_Free();
    TempDirTest::TearDown();
  }
  // fp_dSeconds of the mix, interleaved stereo.
  std::vector<float> Render(double fp_dSeconds) {
    std::vector<float> tmp_v(static_cast<std::size_t>(fp_dSeconds * kRate) * 2);
    EXPECT_TRUE(audio::AudioManual_Render(tmp_v.data(), static_cast<std::uint32_t>(tmp_v.size() / 2)));
    return tmp_v;
  }
};

}  // namespace

TEST_F(GameAssetsTest, MusicRunsOverAMinuteAndLoopsWithoutAGapOrClipping) {
  // The length of one pass, as the module player computes it.
  const std::string tmp_strBytes = m2dtest::ReadFile(DataFile("music.xm"));
  ASSERT_FALSE(tmp_strBytes.empty());
  openmpt_module* tmp_pModule = openmpt_module_create_from_memory2(
      tmp_strBytes.data(), tmp_strBytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr);
  ASSERT_NE(tmp_pModule, nullptr);
  const double tmp_dLength = openmpt_module_get_duration_seconds(tmp_pModule);
  openmpt_module_destroy(tmp_pModule);
  EXPECT_GE(tmp_dLength, 60.0);
  EXPECT_LE(tmp_dLength, 180.0);

  // The game plays it looped: past the end it must go straight on.
  const audio::HMUSIC tmp_hMusic =
      audio::BASS_MusicLoad(0, DataFile("music.xm").c_str(), 0, 0, 0);
  ASSERT_NE(tmp_hMusic, 0u);
  ASSERT_TRUE(audio::BASS_MusicPlayEx(tmp_hMusic, 0, audio::BASS_PLAY_LOOP, 1));
  const std::vector<float> tmp_vMix = Render(tmp_dLength + 8.0);
  float tmp_fPeak = 0.0f;
  for (float s : tmp_vMix) tmp_fPeak = std::max(tmp_fPeak, std::fabs(s));
  EXPECT_LT(Db(tmp_fPeak), -1.0) << "the music clips or nearly does";
  EXPECT_GT(Db(tmp_fPeak), -12.0) << "the music is far too quiet";
  const double tmp_dWhole = Db(Rms(tmp_vMix, 0, tmp_vMix.size()));
  EXPECT_GT(tmp_dWhole, -30.0);
  EXPECT_LT(tmp_dWhole, -14.0) << "too loud to hear the clicks over it";
  // No quiet hole anywhere, the seconds around the loop point included.
  const std::size_t tmp_uHalfSecond = kRate;  // half a second of stereo samples
  for (std::size_t i = 0; i + tmp_uHalfSecond <= tmp_vMix.size(); i += tmp_uHalfSecond)
    ASSERT_GT(Db(Rms(tmp_vMix, i, i + tmp_uHalfSecond)), -45.0)
        << "silence at " << double(i) / 2.0 / kRate << " s";
}

TEST_F(GameAssetsTest, TileClickIsShortAudibleAndStartsAndEndsInSilence) {
  const audio::HSAMPLE tmp_hSample =
      audio::BASS_SampleLoad(0, DataFile("piecemove.wav").c_str(), 0, 0, 4, 0);
  ASSERT_NE(tmp_hSample, 0u);
  ASSERT_NE(audio::BASS_SamplePlayEx(tmp_hSample, 0, -1, 100, 0, 0), 0u);
  const std::vector<float> tmp_vMix = Render(0.2);
  std::size_t tmp_uFirst = tmp_vMix.size(), tmp_uLast = 0;
  float tmp_fPeak = 0.0f;
  for (std::size_t i = 0; i < tmp_vMix.size(); ++i) {
    const float a = std::fabs(tmp_vMix[i]);
    tmp_fPeak = std::max(tmp_fPeak, a);
    if (a > 1e-4f) tmp_uFirst = std::min(tmp_uFirst, i), tmp_uLast = i;
  }
  ASSERT_LT(tmp_uFirst, tmp_uLast);
  const double tmp_dLength = double(tmp_uLast - tmp_uFirst) / 2.0 / kRate;
  EXPECT_GE(tmp_dLength, 0.03);
  EXPECT_LE(tmp_dLength, 0.09);
  EXPECT_LT(Db(tmp_fPeak), -3.0);
  EXPECT_GT(Db(tmp_fPeak), -12.0);
  // A soft attack: the first millisecond stays well below the peak.
  float tmp_fOnset = 0.0f;
  for (std::size_t i = tmp_uFirst; i < tmp_uFirst + 2 * kRate / 1000; ++i)
    tmp_fOnset = std::max(tmp_fOnset, std::fabs(tmp_vMix[i]));
  EXPECT_LT(tmp_fOnset, 0.5f * tmp_fPeak);
}
