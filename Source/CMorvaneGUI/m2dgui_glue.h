// The GUI script API: the six Lua globals the GUI manager registers, in
// registration order, with their glue functions, argument formats and the
// text of the API reference (the same table serves all three, as the
// engine's does in cmorvane_scr_api.h).
#pragma once

#include "cmorvane_scr_types.h"

struct lua_State;

int glue_M2DGUI_AddNewElement(lua_State* fp_pL);
int glue_M2DGUI_GetElementID(lua_State* fp_pL);
int glue_M2DGUI_SetElementParam(lua_State* fp_pL);
int glue_M2DGUI_GetElementParam(lua_State* fp_pL);
int glue_M2DGUI_ExecuteElementCommand(lua_State* fp_pL);
int glue_M2DGUI_SetCurTip(lua_State* fp_pL);

// Elements and parameters are named by string ID or by integer ID (a number,
// truncated). The two functions without a format read their arguments by
// their count and types and have error messages of their own.
inline constexpr M2DScriptAPIEntry kM2DGUIScriptAPI[] = {
    {"M2DGUI_AddNewElement", &glue_M2DGUI_AddNewElement, "ssi", "class, id, parent",
     "number: the element's integer ID",
     "Creates an element of the class (\"button\", \"label\", ...) under the parent element."},
    {"M2DGUI_GetElementID", &glue_M2DGUI_GetElementID, "s", "id", "number: integer ID or -1",
     "The element's integer ID, -1 when there is none."},
    {"M2DGUI_SetElementParam", &glue_M2DGUI_SetElementParam, nullptr,
     "element (ID), param (ID), then the value: a boolean, a string, or 1, 2 or 4 numbers", "",
     "Sets a parameter: one number for a float, two for a point, four for a rectangle or a "
     "colour; a string for an action parameter binds the Lua function of that name."},
    {"M2DGUI_GetElementParam", &glue_M2DGUI_GetElementParam, nullptr, "element (ID), param (ID)",
     "the value: a boolean, a string, or 1, 2 or 4 numbers",
     "Reads a parameter; actions and enumerations cannot be read."},
    {"M2DGUI_ExecuteElementCommand", &glue_M2DGUI_ExecuteElementCommand, "inN",
     "element, command, delay=0", "",
     "Sends a command (1 show, 2 hide, 3 enable, 4 disable, ...) to the element, after delay "
     "seconds."},
    {"M2DGUI_SetCurTip", &glue_M2DGUI_SetCurTip, "i", "tip", "",
     "Makes the element the tip of this frame: it is drawn once the tip delay has passed."},
};

// The entry of one of the GUI's script functions (for its glue function's
// argument check).
consteval const M2DScriptAPIEntry& M2DGUI_ScriptAPI(std::string_view fp_Name) {
  return SCR_APIEntryOf(kM2DGUIScriptAPI, fp_Name);
}
