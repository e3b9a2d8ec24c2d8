// The exception class, its type names, the fault translation table and the
// crash record written to "ehslog.txt".
#include "cmorvane_ehs.h"

#include "Platform/os/os.h"

// Each M2D_CHECKPOINT writes the calling file's ID and line here. The variables are volatile so
// every store really happens, and a fault handler or the crash record reads the most recent pair.
volatile std::int32_t g_iEHSCheckpointFile = 0;
volatile std::int32_t g_iEHSCheckpointLine = 0;

CEHSException::CEHSException(int fp_iType, std::int32_t fp_iCode, std::string fp_strDescription,
                             std::string fp_strFile, int fp_iLine)
    : type(fp_iType),
      code(fp_iCode),
      description(std::move(fp_strDescription)),
      file(std::move(fp_strFile)),
      line(fp_iLine) {}

// Maps an EHS_TYPE_* value to the name printed in the crash record and the fatal report. Any value
// outside 0..6, for example 7, gives "Undefined type!".
const char* EHS_GetTypeName(int fp_iType) {
  switch (fp_iType) {
    case EHS_TYPE_UNKNOWN: return "Unknown.";
    case EHS_TYPE_GENERAL: return "General.";
    case EHS_TYPE_GAME: return "Game.";
    case EHS_TYPE_WIN32: return "Win32.";
    case EHS_TYPE_LUA: return "Lua.";
    case EHS_TYPE_LUAGLUE: return "Lua glue function.";
    case EHS_TYPE_INSCRIPT: return "In-script.";
    default: return "Undefined type!";
  }
}

const char* CEHSException::GetTypeName() const { return EHS_GetTypeName(type); }

// The checkpoint is read when the record is written, not when the exception was thrown. Passing
// false selects the ordinary local-time call instead of the safe one.
void CEHSException::WriteCrashRecord() const {
  const TEHSReport tmp_Report{type, code, description.c_str(), file.c_str(), line,
                              GetCheckpointFile(), GetCheckpointLine()};
  EHS_AppendCrashRecord(tmp_Report, false);
}

namespace {

struct TFaultName {
  std::uint32_t code;
  const char* description;
};

// Only the codes listed here become CEHSException. TranslateFault returns for any other code, and
// FaultLastResort records such a code as an exception of unknown type.
const TFaultName kFaultTable[] = {
    {0x80000002u, "Data type misalingment."},
    {0x80000003u, "Breakpoint."},
    {0x80000004u,
     "A trace trap or other single-instruction mechanism signaled that one instruction has been "
     "executed."},
    {0xC0000005u, "Access violation."},
    {0xC0000006u, "Page error."},
    {0xC000001Du, "Illegal instruction."},
    {0xC0000025u, "Noncontinuable exception ignored."},
    {0xC0000026u, "Invalid disposition."},
    {0xC000008Cu, "Array bounds exceeded."},
    {0xC000008Du, "Denormal operand (float)."},
    {0xC000008Eu, "Divide by zero (float)."},
    {0xC000008Fu, "Inexact result (float)."},
    {0xC0000090u, "Invalid operation (float)."},
    {0xC0000091u, "Overflow (float)."},
    {0xC0000092u, "Stack overflow or underflow (float)."},
    {0xC0000093u, "Underflow (float)."},
    {0xC0000094u, "Divide by zero (int)."},
    {0xC0000095u, "Overflow (int)."},
    {0xC0000096u,
     "The thread tried to execute an instruction whose operation is not allowed in the current "
     "machine mode."},
    {0xC00000FDu, "Stack overflow."},
};

// Adapts the platform's callback signature, which takes an os::FaultInfo pointer, to
// TranslateFault's untyped pointer.
void TranslatorThunk(std::uint32_t fp_uCode, const os::FaultInfo* fp_pInfo) {
  TranslateFault(fp_uCode, fp_pInfo);
}

}  // namespace

// Linear search that returns the first matching entry, or null for an unlisted code.
const char* EHS_FaultDescription(std::uint32_t fp_uCode) {
  for (const TFaultName& tmp_rEntry : kFaultTable)
    if (tmp_rEntry.code == fp_uCode) return tmp_rEntry.description;
  return nullptr;
}

void TranslateFault(std::uint32_t fp_uCode, const void* /*fp_pInfo*/) {
  const char* tmp_pszDescription = EHS_FaultDescription(fp_uCode);
  if (tmp_pszDescription != nullptr) {
    throw CEHSException(EHS_TYPE_WIN32, static_cast<std::int32_t>(fp_uCode), tmp_pszDescription,
                        "", 0);
  }
}

// The translator is installed first, then the terminate handler and the last resort for faults.
void InstallFaultTranslator() {
  os::SetFaultTranslator(&TranslatorThunk);
  EHS_InstallLastResort();
}
