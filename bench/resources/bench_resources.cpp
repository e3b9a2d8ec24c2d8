// The resource catalogue built from one descriptor of N entries, headless in
// a temporary folder: all entries naming one small file, or each its own
// file. Only RES_Init is timed (the engine's start and shut-down are not
// part of the catalogue). Reported per run and as entries a second: a linear
// catalogue keeps the same rate at every size. Loading one tag group of a
// large catalogue is timed beside it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "Platform/os/os_backend.h"
#include "cmorvane.h"

namespace {

namespace fs = std::filesystem;

class CCatalogueFolder {
 public:
  CCatalogueFolder(int fp_iEntries, bool fp_bOwnFiles, const char* fp_pszType = "XMLDATA") {
    oldCwd = fs::current_path();
    char tmp_szDir[] = "/tmp/m2d_bench_res_XXXXXX";
    dir = ::mkdtemp(tmp_szDir);
    fs::current_path(dir);
    fs::create_directories("DATA/f");
    std::ofstream("DATA/v.dat") << "<xmldata/>\n";
    std::string tmp_strPack = "<respack>\n";
    for (int i = 0; i < fp_iEntries; ++i) {
      std::string tmp_strFile = "v.dat";
      if (fp_bOwnFiles) {
        tmp_strFile = "f/v" + std::to_string(i) + ".dat";
        std::FILE* tmp_pFile = std::fopen(("DATA/" + tmp_strFile).c_str(), "wb");
        std::fputs("<xmldata/>\n", tmp_pFile);
        std::fclose(tmp_pFile);
      }
      tmp_strPack += "  <res id=\"XML_ENTRY_" + std::to_string(i) + "\" typeid=\"" + fp_pszType + "\" filename=\"" +
                     tmp_strFile + "\" tag=\"" + std::to_string(1 + i % 8) + "\"/>\n";
    }
    tmp_strPack += "</respack>\n";
    std::ofstream("DATA/res.xml") << tmp_strPack;
  }
  ~CCatalogueFolder() {
    fs::current_path(oldCwd);
    std::error_code tmp_Error;
    fs::remove_all(dir, tmp_Error);
  }

 private:
  fs::path oldCwd;
  fs::path dir;
};

// Mean milliseconds of one catalogue, by entries and by kind of folder, for
// the RESULT lines printed at the end.
std::map<std::pair<bool, int>, double> g_mCatalogueMs;

void Catalogue(benchmark::State& fp_rState, bool fp_bOwnFiles) {
  const int tmp_iEntries = static_cast<int>(fp_rState.range(0));
  double tmp_dSeconds = 0.0;
  ::setenv("M2D_HEADLESS", "1", 1);
  os::SelectBackendForTests(os::Backend::Headless);
  CCatalogueFolder tmp_Folder(tmp_iEntries, fp_bOwnFiles);
  for (auto _ : fp_rState) {
    CMorvane tmp_Engine;
    tmp_Engine.Start("Catalogue benchmark", "1");
    const auto tmp_Begin = std::chrono::steady_clock::now();
    tmp_Engine.RES_Init();
    const double tmp_dRun = std::chrono::duration<double>(std::chrono::steady_clock::now() - tmp_Begin).count();
    fp_rState.SetIterationTime(tmp_dRun);
    tmp_dSeconds += tmp_dRun;
    if (tmp_Engine.RES_GetManager()->GetCount() != tmp_iEntries) {
      fp_rState.SkipWithError("not every entry was catalogued");
      break;
    }
    benchmark::DoNotOptimize(tmp_Engine.RES_GetManager()->FindItem("XML_ENTRY_0"));
  }
  fp_rState.SetItemsProcessed(fp_rState.iterations() * tmp_iEntries);
  if (fp_rState.iterations() > 0)
    g_mCatalogueMs[{fp_bOwnFiles, tmp_iEntries}] = 1e3 * tmp_dSeconds / static_cast<double>(fp_rState.iterations());
}

void BM_Catalogue(benchmark::State& fp_rState) { Catalogue(fp_rState, false); }
void BM_CatalogueOwnFiles(benchmark::State& fp_rState) { Catalogue(fp_rState, true); }
BENCHMARK(BM_Catalogue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CatalogueOwnFiles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();

void NoLoad(const char*, int, int, const char*, int, int, int, int) {}

// One tag group (an eighth) of a large catalogue, loaded: the walk visits
// that group's resources, not the whole catalogue.
void BM_LoadOneTag(benchmark::State& fp_rState) {
  const int tmp_iEntries = static_cast<int>(fp_rState.range(0));
  ::setenv("M2D_HEADLESS", "1", 1);
  os::SelectBackendForTests(os::Backend::Headless);
  CCatalogueFolder tmp_Folder(tmp_iEntries, false, "BENCHREC");
  CMorvane tmp_Engine;
  tmp_Engine.Start("Catalogue benchmark", "1");
  tmp_Engine.RES_Init();
  tmp_Engine.RegisterLoadResEx(&NoLoad, "BENCHREC");
  for (auto _ : fp_rState) tmp_Engine.LoadResources(3);
  fp_rState.SetItemsProcessed(fp_rState.iterations() * tmp_iEntries / 8);
}
BENCHMARK(BM_LoadOneTag)->Arg(8000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [tmp_Key, tmp_dMs] : g_mCatalogueMs) {
    const auto& [tmp_bOwnFiles, tmp_iEntries] = tmp_Key;
    const bool tmp_bGoal = !tmp_bOwnFiles && tmp_iEntries == 100000;
    std::printf("RESULT\tresource catalogue, %d entries%s\t%.1f\tms\t%s\t%s\n", tmp_iEntries,
                tmp_bOwnFiles ? ", one file each" : "", tmp_dMs, tmp_bGoal ? "< 100" : "-",
                tmp_bGoal ? (tmp_dMs < 100.0 ? "yes" : "no") : "-");
  }
  return 0;
}
