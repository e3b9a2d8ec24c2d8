// The resource catalogue built from one descriptor of N entries (all naming
// the same small file), headless in a temporary folder. Reported per run and
// as entries a second: a linear catalogue keeps the same rate at every size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/os/os_backend.h"
#include "cmorvane.h"

namespace {

namespace fs = std::filesystem;

class CCatalogueFolder {
 public:
  explicit CCatalogueFolder(int fp_iEntries) {
    oldCwd = fs::current_path();
    char tmp_szDir[] = "/tmp/m2d_bench_res_XXXXXX";
    dir = ::mkdtemp(tmp_szDir);
    fs::current_path(dir);
    fs::create_directories("DATA");
    std::ofstream("DATA/v.dat") << "<xmldata/>\n";
    std::string tmp_strPack = "<respack>\n";
    for (int i = 0; i < fp_iEntries; ++i) {
      tmp_strPack += "  <res id=\"XML_ENTRY_" + std::to_string(i) +
                     "\" typeid=\"XMLDATA\" filename=\"v.dat\" tag=\"" + std::to_string(1 + i % 8) + "\"/>\n";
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

void BM_Catalogue(benchmark::State& fp_rState) {
  const int tmp_iEntries = static_cast<int>(fp_rState.range(0));
  ::setenv("M2D_HEADLESS", "1", 1);
  os::SelectBackendForTests(os::Backend::Headless);
  CCatalogueFolder tmp_Folder(tmp_iEntries);
  for (auto _ : fp_rState) {
    CMorvane tmp_Engine;
    tmp_Engine.Start("Catalogue benchmark", "1");
    tmp_Engine.RES_Init();
    if (tmp_Engine.RES_GetManager()->GetCount() != tmp_iEntries) {
      fp_rState.SkipWithError("not every entry was catalogued");
      break;
    }
    benchmark::DoNotOptimize(tmp_Engine.RES_GetManager()->FindItem("XML_ENTRY_0"));
  }
  fp_rState.SetItemsProcessed(fp_rState.iterations() * tmp_iEntries);
}
BENCHMARK(BM_Catalogue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
