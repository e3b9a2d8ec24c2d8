// The script API reference, made from the registration tables of the engine
// (kM2DEngineScriptAPI) and the GUI (kM2DGUIScriptAPI): a Markdown block
// between two marker lines, printed by "m2dcheck --api" and kept in
// docs/script-api.md.
#pragma once

#include <string>

namespace m2dcheck {

// The first and last lines of the block.
inline constexpr const char* kAPIBeginMarker =
    "<!-- script-api: begin. Made by m2dcheck from the registration tables; do not edit. -->";
inline constexpr const char* kAPIEndMarker = "<!-- script-api: end -->";

// The whole block, both marker lines included, each line ending in "\n".
std::string ScriptAPIMarkdown();

// Replaces the block in fp_strFile (from its begin marker line to its end
// marker line) with ScriptAPIMarkdown(), keeping the rest of the file. False
// with *fp_pError set when the file cannot be read, lacks the markers or
// cannot be written; *fp_pbChanged tells whether the text changed.
bool UpdateScriptAPIFile(const std::string& fp_strFile, bool* fp_pbChanged, std::string* fp_pError);

}  // namespace m2dcheck
