// The script API reference in Markdown, one table for the engine's functions
// and one for the GUI's, each row made from a registration entry: the name,
// the arguments (names from the entry, types from its argument format, the
// very format the glue function checks), the results and the summary.
#include "script_api_doc.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cmorvane_scr_api.h"
#include "m2dgui_glue.h"

namespace m2dcheck {

namespace {

// Folds the letter to lower case by setting the ASCII 0x20 bit, so an optional capital and its
// required letter share a type name: 'N' (0x4E) becomes 'n' (0x6E), giving "number". Any other
// letter gives "?".
const char* TypeName(char fp_cKind) {
  switch (fp_cKind | 0x20) {
    case 'n': return "number";
    case 's': return "string";
    case 'b': return "boolean";
    case 'i': return "ID";
    default: return "?";
  }
}

// A capital letter in a format marks an optional argument. CheckEntry requires exactly these
// arguments to carry a "=default".
bool IsOptional(char fp_cKind) {
  return fp_cKind >= 'A' && fp_cKind <= 'Z';
}

// Table cells hold no line breaks and no bare "|".
std::string Cell(const std::string& fp_strText) {
  std::string tmp_strOut;
  for (char c : fp_strText) {
    // A bare "|" would end the Markdown cell early and a newline would end the row, so the first
    // is escaped and the second becomes a space.
    if (c == '|')
      tmp_strOut += "\\|";
    else if (c == '\n')
      tmp_strOut += ' ';
    else
      tmp_strOut += c;
  }
  return tmp_strOut;
}

// Splits only on ", ": "x, y=1" gives "x" and "y=1". An empty string gives no names, which matches
// an empty format.
std::vector<std::string> SplitNames(const char* fp_pszNames) {
  std::vector<std::string> tmp_vNames;
  const std::string tmp_strNames = fp_pszNames;
  size_t tmp_uStart = 0;
  while (!tmp_strNames.empty()) {
    const size_t tmp_uEnd = tmp_strNames.find(", ", tmp_uStart);
    // On the last piece tmp_uEnd is npos, and substr clamps the length, so the piece runs to the
    // end of the string.
    tmp_vNames.push_back(tmp_strNames.substr(tmp_uStart, tmp_uEnd - tmp_uStart));
    if (tmp_uEnd == std::string::npos) break;
    tmp_uStart = tmp_uEnd + 2;
  }
  return tmp_vNames;
}

// "`x`, `y`: number; [`z`: number = 0.5]": runs of required arguments of
// one type share it; an optional one stands alone in brackets with its
// default. Entries without a format have their argument text as it is.
std::string Arguments(const M2DScriptAPIEntry& fp_rEntry) {
  // Entries with no format keep their free-form argument text; the GUI's are listed separately in
  // ScriptAPIMarkdown.
  if (fp_rEntry.format == nullptr) return Cell(fp_rEntry.arguments);
  const std::string tmp_strFormat = fp_rEntry.format;
  const std::vector<std::string> tmp_vNames = SplitNames(fp_rEntry.arguments);
  if (tmp_strFormat.empty()) return "none";
  std::string tmp_strOut;
  // Names are indexed by format position, which stays in range because Table runs CheckEntry
  // first. Example: format "nnN" with "x, y, z=0.5" gives "`x`, `y`: number; [`z`: number = 0.5]".
  for (size_t i = 0; i < tmp_strFormat.size();) {
    if (!tmp_strOut.empty()) tmp_strOut += "; ";
    if (IsOptional(tmp_strFormat[i])) {
      const std::string& tmp_rName = tmp_vNames[i];
      const size_t tmp_uEq = tmp_rName.find('=');
      tmp_strOut += "[`" + tmp_rName.substr(0, tmp_uEq) + "`: " + TypeName(tmp_strFormat[i]);
      if (tmp_uEq != std::string::npos) tmp_strOut += " = " + tmp_rName.substr(tmp_uEq + 1);
      tmp_strOut += "]";
      ++i;
      continue;
    }
    size_t j = i;
    // A run holds only identical required letters. An optional capital never equals the lower-case
    // letter that starts the run, so it always stands alone.
    for (; j < tmp_strFormat.size() && tmp_strFormat[j] == tmp_strFormat[i]; ++j) {
      if (j > i) tmp_strOut += ", ";
      tmp_strOut += "`" + tmp_vNames[j] + "`";
    }
    tmp_strOut += std::string(": ") + TypeName(tmp_strFormat[i]);
    i = j;
  }
  return Cell(tmp_strOut);
}

// The table's argument names must be one per letter of the format, and only
// optional arguments may carry a default.
void CheckEntry(const M2DScriptAPIEntry& fp_rEntry) {
  // Entries without a format check their own arguments, so there is nothing to match here.
  if (fp_rEntry.format == nullptr) return;
  const std::vector<std::string> tmp_vNames = SplitNames(fp_rEntry.arguments);
  const size_t tmp_uLetters = std::strlen(fp_rEntry.format);
  // Throws std::logic_error, which RunAPI catches as std::exception and reports as an inconsistent
  // table, exiting with 1.
  if (tmp_vNames.size() != tmp_uLetters)
    throw std::logic_error(std::string(fp_rEntry.name) + ": " + std::to_string(tmp_vNames.size()) +
                           " argument names for the format \"" + fp_rEntry.format + "\"");
  for (size_t i = 0; i < tmp_uLetters; ++i) {
    const bool tmp_bDefault = tmp_vNames[i].find('=') != std::string::npos;
    // For example, "z=0.5" under the letter 'n' throws "has a default but is required".
    if (tmp_bDefault != IsOptional(fp_rEntry.format[i]))
      throw std::logic_error(
          std::string(fp_rEntry.name) + ": argument " + tmp_vNames[i] +
          (tmp_bDefault ? " has a default but is required" : " is optional but has no default"));
  }
}

void Table(std::ostringstream& fp_rOut, std::span<const M2DScriptAPIEntry> fp_Entries) {
  fp_rOut << "| Function | Arguments | Returns | What it does |\n"
          << "|---|---|---|---|\n";
  for (const M2DScriptAPIEntry& tmp_rEntry : fp_Entries) {
    // Checking before Arguments keeps its name indexing in range. A bad entry throws mid-table, so
    // no reference is produced at all.
    CheckEntry(tmp_rEntry);
    // An empty results string is shown as "none"; results must not be null.
    const std::string tmp_strResults = *tmp_rEntry.results != '\0' ? tmp_rEntry.results : "none";
    fp_rOut << "| `" << tmp_rEntry.name << "` | " << Arguments(tmp_rEntry) << " | "
            << Cell(tmp_strResults) << " | " << Cell(tmp_rEntry.summary) << " |\n";
  }
}

}  // namespace

std::string ScriptAPIMarkdown() {
  std::ostringstream tmp_Out;
  tmp_Out << kAPIBeginMarker << "\n\n"
          << "Argument types: `number`, `string`, `boolean`, and `ID`: a string ID, or an "
             "integer ID given as a number (truncated). An argument in brackets is optional: "
             "it is read only when it is the last one given, otherwise its default is used. "
             "Arguments after the last one listed are ignored. A wrong type stops the script "
             "with the engine error \"Error in glue function: glue_NAME.Invalid argument type. "
             "Index = N\", N being the first wrong position.\n\n";
  tmp_Out << "### Engine (" << std::size(kM2DEngineScriptAPI) << " functions)\n\n";
  Table(tmp_Out, kM2DEngineScriptAPI);
  tmp_Out << "\n### GUI (" << std::size(kM2DGUIScriptAPI) << " functions)\n\n";
  // Joins the names of the formatless GUI entries with " and ". The explanatory sentence is left
  // out when there are none.
  std::string tmp_strOwnChecks;
  for (const M2DScriptAPIEntry& tmp_rEntry : kM2DGUIScriptAPI) {
    if (tmp_rEntry.format != nullptr) continue;
    if (!tmp_strOwnChecks.empty()) tmp_strOwnChecks += " and ";
    tmp_strOwnChecks += std::string("`") + tmp_rEntry.name + "`";
  }
  if (!tmp_strOwnChecks.empty())
    tmp_Out << tmp_strOwnChecks
            << " read their arguments by number and type; a combination they do not take "
               "stops the script with \"Error in glue function glue_NAME: invalid combination "
               "of arguments!\".\n\n";
  Table(tmp_Out, kM2DGUIScriptAPI);
  tmp_Out << "\n" << kAPIEndMarker << "\n";
  return tmp_Out.str();
}

bool UpdateScriptAPIFile(const std::string& fp_strFile, bool* fp_pbChanged,
                         std::string* fp_pError) {
  *fp_pbChanged = false;
  std::ifstream tmp_In(fp_strFile, std::ios::binary);
  if (!tmp_In) {
    *fp_pError = "cannot read " + fp_strFile;
    return false;
  }
  std::ostringstream tmp_Read;
  tmp_Read << tmp_In.rdbuf();
  const std::string tmp_strOld = tmp_Read.str();

  // The markers are whole lines.
  auto tmp_FindLine = [&](const std::string& fp_strLine, size_t fp_uFrom) {
    // Accepts an occurrence only if it is a whole line: it starts the text or follows '\n', and it
    // ends the text or is followed by '\n'.
    for (size_t p = tmp_strOld.find(fp_strLine, fp_uFrom); p != std::string::npos;
         p = tmp_strOld.find(fp_strLine, p + 1)) {
      const bool tmp_bStart = p == 0 || tmp_strOld[p - 1] == '\n';
      const size_t tmp_uEnd = p + fp_strLine.size();
      const bool tmp_bEnd = tmp_uEnd == tmp_strOld.size() || tmp_strOld[tmp_uEnd] == '\n';
      if (tmp_bStart && tmp_bEnd) return p;
    }
    return std::string::npos;
  };
  const size_t tmp_uBegin = tmp_FindLine(kAPIBeginMarker, 0);
  // The search for the end marker starts at the begin marker, so an end marker placed before the
  // begin marker is not accepted.
  const size_t tmp_uEnd =
      tmp_uBegin == std::string::npos ? std::string::npos : tmp_FindLine(kAPIEndMarker, tmp_uBegin);
  if (tmp_uEnd == std::string::npos) {
    *fp_pError = fp_strFile + " holds no line \"" + kAPIBeginMarker + "\" followed by a line \"" +
                 kAPIEndMarker + "\"";
    return false;
  }
  size_t tmp_uAfter = tmp_uEnd + std::strlen(kAPIEndMarker);
  // Skips the end marker's own '\n', because ScriptAPIMarkdown ends with one. If the marker is the
  // file's last line without a newline, the file gains one.
  if (tmp_uAfter < tmp_strOld.size()) ++tmp_uAfter;  // its line end
  const std::string tmp_strNew =
      tmp_strOld.substr(0, tmp_uBegin) + ScriptAPIMarkdown() + tmp_strOld.substr(tmp_uAfter);
  // Identical text leaves the file untouched, and *fp_pbChanged stays false.
  if (tmp_strNew == tmp_strOld) return true;

  std::ofstream tmp_Out(fp_strFile, std::ios::binary | std::ios::trunc);
  tmp_Out << tmp_strNew;
  // Closing first flushes the stream, so the state check also catches a failed flush as a write
  // error.
  tmp_Out.close();
  if (!tmp_Out) {
    *fp_pError = "cannot write " + fp_strFile;
    return false;
  }
  *fp_pbChanged = true;
  return true;
}

}  // namespace m2dcheck
