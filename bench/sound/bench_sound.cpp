// What the mix costs: 16 looping sample voices and one looping module at
// 44100 Hz stereo, started through the engine's sound subsystem. Rendered by
// the manual output (time per second of audio) and played through a real SDL
// device (the library's own CPU figure and the process's CPU time over wall
// time). The goal is under 2 % of one core.
//
// Output: Google Benchmark's table, then RESULT lines (see bench/run).
//
// What the engine waits for: with an OGG stream playing too, the engine's
// per-frame sound calls (activity queries, attribute sets, levels) are timed
// one by one while SDL's device mixes on its own thread. Decoding must never
// make them wait; the goal is a worst case under 50 us.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/audio/audio.h"
#include "Platform/audio/audio_manual.h"
#include "Platform/os/os_backend.h"
#include "audio_test_data.h"
#include "cmorvane.h"
#include "cmorvane_sfx_classes.h"
#include "mrv_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVoices = 16;

void Write(const std::string& fp_strPath, const std::string& fp_strBytes) {
  std::ofstream tmp_File(fp_strPath, std::ios::binary | std::ios::trunc);
  tmp_File.write(fp_strBytes.data(), static_cast<std::streamsize>(fp_strBytes.size()));
}

// fp_pszPrefix, the number, fp_pszSuffix (appended piece by piece: g++ 12
// warns wrongly about overlapping copies in "literal" + std::string).
std::string Numbered(const char* fp_pszPrefix, int fp_iNumber, const char* fp_pszSuffix) {
  std::string tmp_str(fp_pszPrefix);
  tmp_str.append(std::to_string(fp_iNumber)).append(fp_pszSuffix);
  return tmp_str;
}

// An engine in a temporary folder with 16 sounds and one module playing.
class CScene {
 public:
  explicit CScene(int fp_iDevice) {
    oldCwd = fs::current_path();
    char tmp_szDir[] = "/tmp/m2d_bench_sound_XXXXXX";
    dir = ::mkdtemp(tmp_szDir);
    fs::current_path(dir);
    fs::create_directories("DATA");
    std::string tmp_strXml = "<respack>\n";
    for (int i = 0; i < kVoices; ++i) {
      const std::string tmp_strFile = Numbered("s", i, ".wav");
      Write("DATA/" + tmp_strFile,
            audiotest::Wav(audiotest::Sine(220.0f + 37.0f * static_cast<float>(i), audiotest::kRate,
                                           1.0f, 0.05f, 1),
                           1, audiotest::kRate));
      tmp_strXml.append(Numbered("<r id=\"SND_", i, "\" typeid=\"SOUND\" filename=\""))
          .append(tmp_strFile)
          .append("\" tag=\"1\"/>\n");
    }
    Write("DATA/tune.mod", audiotest::Mod(false));
    tmp_strXml += "<r id=\"MUS_TUNE\" typeid=\"MUSIC\" filename=\"tune.mod\" tag=\"1\"/>\n";
    // Loaded here, played only by the benchmarks that ask for it.
    Write("DATA/stream.ogg",
          audiotest::EncodeSound(audiotest::Sine(330.0f, audiotest::kRate, 4.0f, 0.05f, 2), 2,
                                 audiotest::kRate, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    tmp_strXml +=
        "<r id=\"SND_STREAM\" typeid=\"SOUND\" filename=\"stream.ogg\" tag=\"1\" data1=\"1\"/>\n";
    Write("DATA/res.xml", tmp_strXml + "</respack>\n");

    os::SelectBackendForTests(os::Backend::Headless);
    engine = std::make_unique<CMorvane>();
    engine->Start("Sound bench", "1");
    CreateGameWindow(&engine->hWnd, 800, 600, 1);
    static int s_iDevice = 0;  // the sound subsystem only asks whether a device exists
    engine->pD3DDevice = reinterpret_cast<gfx::IDirect3DDevice8*>(&s_iDevice);
    engine->RES_Init();
    engine->sfxOutputDevice = fp_iDevice;
    engine->SFX_Init(44100);
    engine->pD3DDevice = nullptr;
    engine->LoadResources(1);
    for (int i = 0; i < kVoices; ++i)
      engine->SFX_SoundPlay(engine->SFX_SoundGetIID(Numbered("SND_", i, "").c_str()), 1, -1, -1,
                            -101);
    engine->SFX_MusicPlay("MUS_TUNE", 1, 0);
    engine->SFX_Update();
  }
  ~CScene() {
    const os::HWND tmp_hWnd = engine->hWnd;
    engine.reset();
    DestroyGameWindow(tmp_hWnd);
    fs::current_path(oldCwd);
    std::error_code tmp_Error;
    fs::remove_all(dir, tmp_Error);
  }
  CScene(const CScene&) = delete;
  CScene& operator=(const CScene&) = delete;

  std::unique_ptr<CMorvane> engine;

 private:
  fs::path oldCwd;
  std::string dir;
};

// The headline figures, for the RESULT lines; negative when not measured.
double g_dDeviceCpuPct = -1.0;
double g_dMixCorePct = -1.0;
double g_dCallsWorstOnCoreUs = -1.0;
double g_dControlWorstOnCoreUs = -1.0;

double CpuSeconds(clockid_t fp_iClock) {
  timespec tmp_ts{};
  clock_gettime(fp_iClock, &tmp_ts);
  return static_cast<double>(tmp_ts.tv_sec) + static_cast<double>(tmp_ts.tv_nsec) * 1e-9;
}
double ProcessCpuSeconds() {
  return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}
double ThreadCpuSeconds() {
  return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// One second of the mix per iteration, rendered on this thread: the CPU time
// per iteration is the share of one core the mix needs.
void BM_MixOneSecond(benchmark::State& state) {
  CScene tmp_Scene(audio::kAudioDeviceManual);
  std::vector<float> tmp_vOut(2 * audiotest::kRate);
  const double tmp_dCpu0 = ThreadCpuSeconds();
  for (auto _ : state) {
    audio::AudioManual_Render(tmp_vOut.data(), audiotest::kRate);
    benchmark::DoNotOptimize(tmp_vOut.data());
  }
  // CPU seconds spent per second of audio, in percent of one core.
  state.counters["core_pct"] =
      100.0 * (ThreadCpuSeconds() - tmp_dCpu0) / static_cast<double>(state.iterations());
  g_dMixCorePct = state.counters["core_pct"];
  state.counters["bass_cpu_pct"] = tmp_Scene.engine->SFX_GetCPU();
  state.counters["voices"] = kVoices + 1;
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMillisecond);

// Two seconds of playback through SDL's output while this thread sleeps: the
// library's CPU figure and the process's CPU time over the wall time.
void BM_SdlDeviceTwoSeconds(benchmark::State& state) {
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  CScene tmp_Scene(audio::BASS_DEVICE_DEFAULT);
  if (tmp_Scene.engine->noSoundDevice == 1) {
    state.SkipWithError("no audio device opened");
    return;
  }
  double tmp_dCpu = 0.0, tmp_dWall = 0.0;
  float tmp_fBass = 0.0f;
  for (auto _ : state) {
    const double tmp_dCpu0 = ProcessCpuSeconds();
    const auto tmp_t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double tmp_dElapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tmp_t0).count();
    tmp_dCpu += ProcessCpuSeconds() - tmp_dCpu0;
    tmp_dWall += tmp_dElapsed;
    tmp_fBass = tmp_Scene.engine->SFX_GetCPU();
    state.SetIterationTime(tmp_dElapsed);
  }
  state.counters["process_cpu_pct"] = tmp_dWall > 0.0 ? 100.0 * tmp_dCpu / tmp_dWall : 0.0;
  g_dDeviceCpuPct = state.counters["process_cpu_pct"];
  state.counters["bass_cpu_pct"] = tmp_fBass;
  state.counters["all_playing"] =
      tmp_Scene.engine->SFX_MusicGetStatus() == audio::BASS_ACTIVE_PLAYING ? 1 : 0;
}
BENCHMARK(BM_SdlDeviceTwoSeconds)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The engine's sound calls of a frame, each timed on its own, while SDL's
// device plays the 16 samples, the module and an OGG stream: 3000 frames, one
// every state.range(0) microseconds (16667: 60 Hz; 1000: a tighter loop), or
// with 0, frames back to back for 3 seconds (the calls then meet every block
// the device mixes). Around each call (outside the timed part) the thread's
// context switches are read: a voluntary one means the call slept, waiting
// for something (the mixer's lock, a file); an involuntary one means the
// system gave the core to another thread meanwhile, which no code of ours
// can prevent. Besides the worst of all calls, the figures give the worst of
// those that kept their core, and how many calls waited or were preempted.
// In a virtual machine the host can also take the core away unseen; to tell
// such pauses apart, every call is paired with a control: a loop of dependent
// arithmetic about as long as a call, touching no memory and nothing of the
// sound, timed just before the call on even frames and just after it on odd
// ones, so both meet the frame's wake-up as often (figures prefixed
// control_). No code running in these frames can do better than the
// control's worst.
class CCallTimes {
 public:
  void Add(double fp_dMicros, bool fp_bWaited, bool fp_bPreempted) {
    const auto tmp_uStep = static_cast<std::size_t>(fp_dMicros / kStep);
    ++m_vCount[std::min(tmp_uStep, kSteps - 1)];
    ++m_uCalls;
    m_dWorst = std::max(m_dWorst, fp_dMicros);
    if (!fp_bPreempted) m_dWorstOnCore = std::max(m_dWorstOnCore, fp_dMicros);
    m_uWaited += fp_bWaited ? 1 : 0;
    m_uPreempted += fp_bPreempted ? 1 : 0;
    m_uOver50 += fp_dMicros > 50.0 ? 1 : 0;
  }
  // The upper end of the step holding the given share of the calls.
  double At(double fp_dShare) const {
    const auto tmp_uRank = static_cast<std::uint64_t>(fp_dShare * static_cast<double>(m_uCalls));
    std::uint64_t tmp_uSeen = 0;
    for (std::size_t i = 0; i < kSteps; ++i) {
      tmp_uSeen += m_vCount[i];
      if (tmp_uSeen > tmp_uRank) return std::min(static_cast<double>(i + 1) * kStep, m_dWorst);
    }
    return m_dWorst;
  }
  void Report(benchmark::State& fp_rState, const std::string& fp_strPrefix) const {
    fp_rState.counters[fp_strPrefix + "worst_us"] = m_dWorst;
    fp_rState.counters[fp_strPrefix + "p50_us"] = At(0.5);
    fp_rState.counters[fp_strPrefix + "p99_us"] = At(0.99);
    fp_rState.counters[fp_strPrefix + "p999_us"] = At(0.999);
    fp_rState.counters[fp_strPrefix + "worst_on_core_us"] = m_dWorstOnCore;
    fp_rState.counters[fp_strPrefix + "over_50us"] = static_cast<double>(m_uOver50);
    fp_rState.counters[fp_strPrefix + "waited"] = static_cast<double>(m_uWaited);
    fp_rState.counters[fp_strPrefix + "preempted"] = static_cast<double>(m_uPreempted);
    fp_rState.counters[fp_strPrefix + "calls"] = static_cast<double>(m_uCalls);
  }

 private:
  static constexpr double kStep = 0.1;  // us
  static constexpr std::size_t kSteps = 10000;
  std::vector<std::uint64_t> m_vCount = std::vector<std::uint64_t>(kSteps);
  std::uint64_t m_uCalls = 0, m_uWaited = 0, m_uPreempted = 0, m_uOver50 = 0;
  double m_dWorst = 0.0, m_dWorstOnCore = 0.0;
};

void BM_EngineCallsWhileSdlPlays(benchmark::State& state) {
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  CScene tmp_Scene(audio::BASS_DEVICE_DEFAULT);
  CMorvane& tmp_rEngine = *tmp_Scene.engine;
  if (tmp_rEngine.noSoundDevice == 1) {
    state.SkipWithError("no audio device opened");
    return;
  }
  const int tmp_iStream = tmp_rEngine.SFX_SoundGetIID("SND_STREAM");
  tmp_rEngine.SFX_SoundPlay(tmp_iStream, 1, -1, -1, -101);
  int tmp_aSamples[kVoices];
  for (int i = 0; i < kVoices; ++i)
    tmp_aSamples[i] = tmp_rEngine.SFX_SoundGetIID(Numbered("SND_", i, "").c_str());
  M2DMusic* tmp_pMusic = tmp_rEngine.musicManager->GetItem(tmp_rEngine.currentMusic);
  if (tmp_pMusic == nullptr) {
    state.SkipWithError("the music does not play");
    return;
  }

  const auto tmp_tPace = std::chrono::microseconds(state.range(0));
  const auto tmp_tUnpaced = std::chrono::seconds(3);
  CCallTimes tmp_oTimes, tmp_oControl;
  double tmp_dSink = 0.0;
  for (auto _ : state) {
    const auto tmp_tStart = std::chrono::steady_clock::now();
    auto tmp_tNext = tmp_tStart;
    for (int f = 0;; ++f) {
      if (tmp_tPace.count() != 0 ? f == 3000
                                 : std::chrono::steady_clock::now() - tmp_tStart > tmp_tUnpaced)
        break;
      const int tmp_iVolume = 60 + f % 40;
      const auto tmp_fnTimeInto = [&](CCallTimes& fp_rTimes, auto&& fp_fnCall) {
        rusage tmp_oBefore{}, tmp_oAfter{};
        getrusage(RUSAGE_THREAD, &tmp_oBefore);
        const auto tmp_t0 = std::chrono::steady_clock::now();
        fp_fnCall();
        const auto tmp_t1 = std::chrono::steady_clock::now();
        getrusage(RUSAGE_THREAD, &tmp_oAfter);
        fp_rTimes.Add(std::chrono::duration<double, std::micro>(tmp_t1 - tmp_t0).count(),
                      tmp_oAfter.ru_nvcsw != tmp_oBefore.ru_nvcsw,
                      tmp_oAfter.ru_nivcsw != tmp_oBefore.ru_nivcsw);
      };
      const auto tmp_fnControl = [&] {
        tmp_fnTimeInto(tmp_oControl, [&] {
          double tmp_d = static_cast<double>(f);
          for (int i = 0; i < 1000; ++i) tmp_d = tmp_d * 0.999999 + 1.0;
          benchmark::DoNotOptimize(tmp_d);
          tmp_dSink += tmp_d;
        });
      };
      const auto tmp_fnTime = [&](auto&& fp_fnCall) {
        if (f % 2 == 0) tmp_fnControl();
        tmp_fnTimeInto(tmp_oTimes, fp_fnCall);
        if (f % 2 == 1) tmp_fnControl();
      };
      tmp_fnTime([&] { tmp_rEngine.SFX_Update(); });  // asks the music's state twice
      tmp_fnTime([&] { tmp_dSink += tmp_rEngine.SFX_SoundGetStatus(tmp_iStream); });
      tmp_fnTime([&] { tmp_dSink += tmp_rEngine.SFX_MusicGetStatus(); });
      tmp_fnTime([&] { tmp_dSink += tmp_pMusic->GetLevelLeft(); });
      tmp_fnTime([&] { tmp_rEngine.SFX_SoundSetAttributes(tmp_iStream, -1, tmp_iVolume, -101); });
      tmp_fnTime([&] {
        tmp_rEngine.SFX_SoundSetAttributes(tmp_aSamples[f % kVoices], -1, tmp_iVolume, -101);
      });
      if (tmp_tPace.count() == 0) continue;
      tmp_tNext += tmp_tPace;
      std::this_thread::sleep_until(tmp_tNext);
    }
  }
  benchmark::DoNotOptimize(tmp_dSink);
  tmp_oTimes.Report(state, "");
  tmp_oControl.Report(state, "control_");
  if (state.range(0) == 16667) {
    g_dCallsWorstOnCoreUs = state.counters["worst_on_core_us"];
    g_dControlWorstOnCoreUs = state.counters["control_worst_on_core_us"];
  }
  state.counters["all_playing"] =
      tmp_rEngine.SFX_SoundGetStatus(tmp_iStream) == audio::BASS_ACTIVE_PLAYING &&
              tmp_rEngine.SFX_MusicGetStatus() == audio::BASS_ACTIVE_PLAYING
          ? 1
          : 0;
  state.counters["bass_cpu_pct"] = tmp_rEngine.SFX_GetCPU();
}
BENCHMARK(BM_EngineCallsWhileSdlPlays)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(16667)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_dDeviceCpuPct >= 0.0)
    std::printf("RESULT\tmixer, 16 voices + module, process CPU (SDL dummy driver)\t%.2f\t%% of a core\t< 2\t%s\n",
                g_dDeviceCpuPct, g_dDeviceCpuPct < 2.0 ? "yes" : "no");
  if (g_dMixCorePct >= 0.0)
    std::printf("RESULT\tmixer, 16 voices + module, mixing alone\t%.2f\t%% of a core\t-\t-\n", g_dMixCorePct);
  if (g_dCallsWorstOnCoreUs >= 0.0)
    std::printf("RESULT\tengine sound call while the device mixes, worst on core (60 Hz)\t%.1f\tus\t< 50\t%s\n",
                g_dCallsWorstOnCoreUs, g_dCallsWorstOnCoreUs < 50.0 ? "yes" : "no");
  if (g_dControlWorstOnCoreUs >= 0.0)
    std::printf("RESULT\tthe same frames, an arithmetic loop as long as a call, worst on core (60 Hz)\t%.1f\tus\t-\t-\n",
                g_dControlWorstOnCoreUs);
  return 0;
}
