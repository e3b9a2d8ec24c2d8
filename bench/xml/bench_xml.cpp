// The engine's XML reader on a large GUI document: the shipped screens'
// elements (main.gui and dialogs.gui, comments and all) repeated with their
// IDs made unique until the document holds some megabytes, under one root.
// Each iteration loads the text from memory (the carriage-return filter and
// the copy) and parses it into the tree, as the GUI's data loading does.
// Goal: at least 200 MB/s.
//
// Output: Google Benchmark's table, then RESULT lines (see bench/run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cmorvane_utils_xml.h"

namespace {

constexpr std::size_t kTargetBytes = 8u << 20;

std::string ReadAll(const std::string& fp_strPath) {
  std::ifstream tmp_File(fp_strPath, std::ios::binary);
  std::stringstream tmp_ss;
  tmp_ss << tmp_File.rdbuf();
  return tmp_ss.str();
}

// What lies inside the root element of a shipped GUI file.
std::string Body(const std::string& fp_strFile) {
  const std::string tmp_str = ReadAll(std::string(M2D_ASSETS_DIR) + "/" + fp_strFile);
  const std::size_t tmp_uOpen = tmp_str.find("<desktop>");
  const std::size_t tmp_uClose = tmp_str.rfind("</desktop>");
  if (tmp_uOpen == std::string::npos || tmp_uClose == std::string::npos || tmp_uClose < tmp_uOpen) return {};
  return tmp_str.substr(tmp_uOpen + 9, tmp_uClose - tmp_uOpen - 9);
}

// Copy fp_iCopy of the elements: every id="X" becomes id="Cn_X".
std::string Renamed(const std::string& fp_strBody, int fp_iCopy) {
  const std::string tmp_strPrefix = "id=\"C" + std::to_string(fp_iCopy) + "_";
  std::string tmp_str;
  tmp_str.reserve(fp_strBody.size() + 64);
  std::size_t tmp_uFrom = 0;
  for (std::size_t tmp_uAt; (tmp_uAt = fp_strBody.find(" id=\"", tmp_uFrom)) != std::string::npos;) {
    tmp_str.append(fp_strBody, tmp_uFrom, tmp_uAt + 1 - tmp_uFrom).append(tmp_strPrefix);
    tmp_uFrom = tmp_uAt + 5;
  }
  return tmp_str.append(fp_strBody, tmp_uFrom, std::string::npos);
}

const std::string& Document() {
  static const std::string s_str = [] {
    const std::string tmp_strBody = Body("main.gui") + Body("dialogs.gui");
    std::string tmp_str = "<?xml version=\"1.0\"?>\n<desktop>\n";
    if (tmp_strBody.empty()) return std::string();
    for (int c = 0; tmp_str.size() < kTargetBytes; ++c) tmp_str += Renamed(tmp_strBody, c);
    return tmp_str + "</desktop>\n";
  }();
  return s_str;
}

int CountNodes(const CXMLNode* fp_pNode) {
  int tmp_iCount = 1;
  for (int i = 0; i < fp_pNode->GetChildCount(); ++i) tmp_iCount += CountNodes(fp_pNode->GetChild(i));
  return tmp_iCount;
}

double g_dMBPerSecond = 0.0;
double g_dParseMBPerSecond = 0.0;

// Load and parse: what a GUI file costs the reader.
void BM_XmlLoadAndParse(benchmark::State& fp_rState) {
  const std::string& tmp_strDoc = Document();
  if (tmp_strDoc.empty()) {
    fp_rState.SkipWithError("the shipped GUI files were not found");
    return;
  }
  double tmp_dSeconds = 0.0;
  int tmp_iNodes = 0;
  for (auto _ : fp_rState) {
    const auto tmp_t0 = std::chrono::steady_clock::now();
    CXMLDocument tmp_Doc;
    tmp_Doc.LoadFromBuffer(tmp_strDoc.data(), static_cast<int>(tmp_strDoc.size()), false);
    tmp_Doc.Parse();
    tmp_dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - tmp_t0).count();
    fp_rState.PauseTiming();
    tmp_iNodes = CountNodes(tmp_Doc.GetRoot());
    fp_rState.ResumeTiming();
  }
  // Google Benchmark's own time includes the tree's teardown (the document
  // dies inside the loop); the RESULT figure is the reading alone, load and
  // parse, timed around those two calls.
  const double tmp_dBytes = static_cast<double>(tmp_strDoc.size()) * static_cast<double>(fp_rState.iterations());
  fp_rState.SetBytesProcessed(static_cast<std::int64_t>(tmp_dBytes));
  fp_rState.counters["nodes"] = tmp_iNodes;
  fp_rState.counters["doc_MB"] = static_cast<double>(tmp_strDoc.size()) / 1e6;
  g_dMBPerSecond = tmp_dSeconds > 0.0 ? tmp_dBytes / tmp_dSeconds / 1e6 : 0.0;
}
BENCHMARK(BM_XmlLoadAndParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The parse alone, the text already loaded; the tree is cleared outside the
// timed part.
void BM_XmlParseOnly(benchmark::State& fp_rState) {
  const std::string& tmp_strDoc = Document();
  if (tmp_strDoc.empty()) {
    fp_rState.SkipWithError("the shipped GUI files were not found");
    return;
  }
  CXMLDocument tmp_Doc;
  tmp_Doc.LoadFromBuffer(tmp_strDoc.data(), static_cast<int>(tmp_strDoc.size()), false);
  double tmp_dSeconds = 0.0;
  for (auto _ : fp_rState) {
    const auto tmp_t0 = std::chrono::steady_clock::now();
    tmp_Doc.Parse();
    tmp_dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - tmp_t0).count();
    fp_rState.PauseTiming();
    tmp_Doc.GetRoot()->Clear();
    fp_rState.ResumeTiming();
  }
  const double tmp_dBytes = static_cast<double>(tmp_strDoc.size()) * static_cast<double>(fp_rState.iterations());
  fp_rState.SetBytesProcessed(static_cast<std::int64_t>(tmp_dBytes));
  g_dParseMBPerSecond = tmp_dSeconds > 0.0 ? tmp_dBytes / tmp_dSeconds / 1e6 : 0.0;
}
BENCHMARK(BM_XmlParseOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_dMBPerSecond > 0.0)
    std::printf("RESULT\tXML reader, GUI document of %.1f MB (load and parse)\t%.0f\tMB/s\t>= 200\t%s\n",
                static_cast<double>(Document().size()) / 1e6, g_dMBPerSecond, g_dMBPerSecond >= 200.0 ? "yes" : "no");
  if (g_dParseMBPerSecond > 0.0)
    std::printf("RESULT\tXML reader, parse alone\t%.0f\tMB/s\t-\t-\n", g_dParseMBPerSecond);
  return 0;
}
