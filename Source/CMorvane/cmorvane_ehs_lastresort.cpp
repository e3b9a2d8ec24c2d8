// The crash record, the fatal-error report and the log's footer written
// without the heap, and the last resort that uses them when a failure cannot
// reach the top-level handler (terminate, a fault inside the fault handler,
// a fault handler stuck on the allocator's lock).
#include <atomic>
#include <cstring>
#include <exception>

#include "cmorvane_ehs.h"
#include "mrv_window.h"
#include "Platform/os/os.h"

namespace {

const char* const kUnknownType = "EXCEPTION OF UNKNOWN TYPE!";
const char* const kSeparator1 = "|---------------------------------------------------|";
const char* const kSeparator3 = "|:::::::::::::::::::::::::::::::::::::::::::::::::::|";
const char* const kSevere = " !!!: ";

// Appends to one file through a stack buffer: one open, the writes, one
// close. Safe in a signal handler and with a broken heap.
class CSafeTextFile {
 public:
  explicit CSafeTextFile(const char* fp_pszPath) : file(os::SafeOpenForAppend(fp_pszPath)) {}
  ~CSafeTextFile() {
    Flush();
    os::SafeClose(file);
  }
  CSafeTextFile(const CSafeTextFile&) = delete;
  CSafeTextFile& operator=(const CSafeTextFile&) = delete;

  CSafeTextFile& Text(const char* fp_pszText) {
    if (fp_pszText == nullptr) return *this;
    for (; *fp_pszText != '\0'; ++fp_pszText) Char(*fp_pszText);
    return *this;
  }
  // Plain signed decimal, no padding.
  CSafeTextFile& Number(long long fp_iValue) {
    char tmp_aDigits[24];
    int tmp_iCount = 0;
    unsigned long long tmp_uValue = fp_iValue < 0 ? 0ull - static_cast<unsigned long long>(fp_iValue)
                                                  : static_cast<unsigned long long>(fp_iValue);
    do {
      tmp_aDigits[tmp_iCount++] = static_cast<char>('0' + tmp_uValue % 10);
      tmp_uValue /= 10;
    } while (tmp_uValue != 0);
    if (fp_iValue < 0) Char('-');
    while (tmp_iCount > 0) Char(tmp_aDigits[--tmp_iCount]);
    return *this;
  }
  CSafeTextFile& EndLine() {
    Char('\n');
    return *this;
  }
  CSafeTextFile& Line(const char* fp_pszText) { return Text(fp_pszText).EndLine(); }
  CSafeTextFile& Severe(const char* fp_pszText) { return Text(kSevere).Text(fp_pszText); }

 private:
  void Char(char fp_c) {
    if (used == sizeof(buffer)) Flush();
    buffer[used++] = fp_c;
  }
  void Flush() {
    os::SafeWrite(file, buffer, used);
    used = 0;
  }

  const int file;
  char buffer[512];
  std::size_t used = 0;
};

std::atomic<long> s_iLastResortThread{0};

void FaultLastResort(std::uint32_t fp_uCode) {
  const char* tmp_pszDescription = EHS_FaultDescription(fp_uCode);
  if (tmp_pszDescription != nullptr) {
    EHS_LastResort(EHS_TYPE_WIN32, static_cast<std::int32_t>(fp_uCode), tmp_pszDescription, "", 0);
  }
  EHS_LastResort(EHS_TYPE_UNKNOWN, static_cast<std::int32_t>(fp_uCode), kUnknownType, "", 0);
}

// An exception that left a noexcept function (a destructor, say), one that
// found no handler at all, or a direct call of std::terminate. The exception
// being terminated on is still the current one, so a rethrow inside a try
// block tells its type without allocating.
[[noreturn]] void TerminateHandler() {
  static std::atomic<bool> s_bEntered{false};
  if (s_bEntered.exchange(true) || std::current_exception() == nullptr)
    EHS_LastResort(EHS_TYPE_UNKNOWN, 0, kUnknownType, "", 0);
  try {
    throw;
  } catch (const CEHSException& e) {
    EHS_LastResort(e.type, e.code, e.description.c_str(), e.file.c_str(), e.line);
  } catch (const os::UnknownFault& f) {
    EHS_LastResort(EHS_TYPE_UNKNOWN, static_cast<std::int32_t>(f.code), kUnknownType, "", 0);
  } catch (const char* s) {
    EHS_LastResort(EHS_TYPE_UNKNOWN, 0, s, "", 0);
  } catch (const std::exception& e) {
    EHS_LastResort(EHS_TYPE_UNKNOWN, 0, e.what(), "", 0);
  } catch (...) {
    EHS_LastResort(EHS_TYPE_UNKNOWN, 0, kUnknownType, "", 0);
  }
}

}  // namespace

void EHS_AppendCrashRecord(const TEHSReport& fp_rReport, bool fp_bSafeTime) {
  os::SYSTEMTIME tmp_Time{};
  if (fp_bSafeTime) {
    os::SafeLocalTime(&tmp_Time);
  } else {
    os::GetLocalTime(&tmp_Time);
  }
  CSafeTextFile tmp_File("ehslog.txt");
  tmp_File.EndLine().EndLine().EndLine();
  tmp_File.Text("Date: ").Number(tmp_Time.wDay).Text(".").Number(tmp_Time.wMonth).Text(".");
  tmp_File.Number(tmp_Time.wYear).EndLine();
  tmp_File.Text("Time: ").Number(tmp_Time.wHour).Text(":").Number(tmp_Time.wMinute).EndLine();
  tmp_File.Text("Exception type: ").Line(EHS_GetTypeName(fp_rReport.type));
  tmp_File.Text("Exception code: ").Number(fp_rReport.code).EndLine();
  tmp_File.Text("Exception desc: ").Line(fp_rReport.description);
  tmp_File.Text("File: ").Line(fp_rReport.file);
  tmp_File.Text("Line: ").Number(fp_rReport.line).EndLine();
  tmp_File.Line("Last checkpoint:");
  tmp_File.Text("   FileID: ").Number(fp_rReport.checkpointFile).EndLine();
  tmp_File.Text("   Line:   ").Number(fp_rReport.checkpointLine).EndLine();
}

void EHS_AppendFatalReport(const TEHSReport& fp_rReport, const char* fp_pszScriptFunction) {
  CSafeTextFile tmp_File("gamelog.txt");
  tmp_File.EndLine().EndLine().Line(kSeparator3);
  tmp_File.Severe("Fatal error!").EndLine();
  tmp_File.Severe("Error type: ").Line(EHS_GetTypeName(fp_rReport.type));
  tmp_File.Severe("Error code: ").Number(fp_rReport.code).EndLine();
  tmp_File.Severe("Error desc: ").Line(fp_rReport.description);
  tmp_File.Severe("Error location: ").EndLine();
  if (fp_rReport.type != EHS_TYPE_WIN32) {
    tmp_File.Severe("   File: ").Line(fp_rReport.file);
    tmp_File.Severe("   Line: ").Number(fp_rReport.line).EndLine();
  } else {
    tmp_File.Severe("   FileID: ").Number(fp_rReport.checkpointFile).EndLine();
    tmp_File.Severe("   Line: ").Number(fp_rReport.checkpointLine).EndLine();
  }
  tmp_File.Severe("Last called Lua function name: ").Line(fp_pszScriptFunction);
  tmp_File.Line(kSeparator3).EndLine().EndLine();
}

void EHS_AppendLogFooter() {
  CSafeTextFile tmp_File("gamelog.txt");
  tmp_File.EndLine().Line(kSeparator1).Line(kSeparator1).Line("--==: End of log.");
  tmp_File.Line(kSeparator1).Line(kSeparator1).EndLine();
}

void EHS_LastResort(int fp_iType, std::int32_t fp_iCode, const char* fp_pszDescription,
                    const char* fp_pszFile, int fp_iLine) {
  // Read before anything below enters a function of its own.
  const std::int32_t tmp_iCheckpointFile = GetCheckpointFile();
  const std::int32_t tmp_iCheckpointLine = GetCheckpointLine();
  os::SafeStopFaultWatchdog();
  const long tmp_iThread = os::SafeThreadId();
  long tmp_iOwner = 0;
  if (!s_iLastResortThread.compare_exchange_strong(tmp_iOwner, tmp_iThread)) {
    // A fault while this thread writes the record: nothing more can be done.
    if (tmp_iOwner == tmp_iThread) os::SafeExit(1);
    // Another thread is writing it and ends the process.
    os::SafeWaitForever();
  }
  const TEHSReport tmp_Report{fp_iType,
                              fp_iCode,
                              fp_pszDescription != nullptr ? fp_pszDescription : "",
                              fp_pszFile != nullptr ? fp_pszFile : "",
                              fp_iLine,
                              tmp_iCheckpointFile,
                              tmp_iCheckpointLine};
  EHS_AppendCrashRecord(tmp_Report, true);
  EHS_AppendFatalReport(tmp_Report, GetCurrentScriptFunction());
  EHS_AppendLogFooter();
  os::SafeExit(1);
}

void EHS_InstallLastResort() {
  std::set_terminate(&TerminateHandler);
  os::SetFaultLastResort(&FaultLastResort);
}
