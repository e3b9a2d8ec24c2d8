// The GUI script API: six functions that create and find elements, set and
// read their parameters, send them commands and choose the tip. Elements and
// parameters are given by integer ID (a number, truncated) or string ID.
static constexpr int kM2DFileID = 345;

#include "m2dgui_glue.h"

#include "cmorvane_scr_glue.h"
#include "m2dgui_cmorvanegui.h"

namespace {

// Returns the current GUI manager and asserts that one exists, so every glue function below works
// on that manager.
CMorvaneGUI* RequireGUI() {
  M2D_CHECKPOINT;
  CMorvaneGUI* tmp_pGUI = GetGUI();
  ZIZAssert(tmp_pGUI);
  return tmp_pGUI;
}

// This is the type check for the two functions that have no argument format and so skip
// SCR_GlueCheckArgs. An absent position reports LUA_TNONE, so a missing element or parameter
// argument fails here just as a nil or a table would.
bool IsNumberOrString(lua_State* fp_pL, int fp_iPos) {
  M2D_CHECKPOINT;
  const int tmp_iType = lua_type(fp_pL, fp_iPos);
  return tmp_iType == LUA_TNUMBER || tmp_iType == LUA_TSTRING;
}

}  // namespace

// The type of the third argument picks the overload: a string names the parent by string ID, and
// anything else is read as an integer ID. The new element's integer ID goes back to Lua as a
// number.
int glue_M2DGUI_AddNewElement(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    // Checks the arguments against the table entry before any element is created.
    SCR_GlueCheckArgs(fp_pL, M2DGUI_ScriptAPI("M2DGUI_AddNewElement"));
    CMorvaneGUI* tmp_pGUI = RequireGUI();
    const char* tmp_pszClass = SCR_GlueToString(fp_pL, 1);
    const char* tmp_pszID = SCR_GlueToString(fp_pL, 2);
    std::int32_t tmp_iNew;
    if (SCR_GlueIsString(fp_pL, 3))
      tmp_iNew = tmp_pGUI->AddNewElement(tmp_pszClass, tmp_pszID, SCR_GlueToString(fp_pL, 3));
    else
      tmp_iNew = tmp_pGUI->AddNewElement(tmp_pszClass, tmp_pszID, SCR_GlueToInt(fp_pL, 3));
    lua_pushnumber(fp_pL, static_cast<lua_Number>(tmp_iNew));
    return 1;
  });
}

int glue_M2DGUI_GetElementID(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, M2DGUI_ScriptAPI("M2DGUI_GetElementID"));
    // The result is -1 when no element has that string ID.
    const std::int32_t tmp_iID = RequireGUI()->GetElementID(SCR_GlueToString(fp_pL, 1));
    lua_pushnumber(fp_pL, static_cast<lua_Number>(tmp_iID));
    return 1;
  });
}

int glue_M2DGUI_SetElementParam(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    // For a numeric value, the argument count picks the type: 3 gives a float, 4 a point and 6 a
    // rectangle. 5 or more than 6 is rejected. For example, ("btn", "coords", 10, 20, 100, 30)
    // counts 6 and sets the rectangle {10, 20, 100, 30}.
    const int tmp_iCount = lua_gettop(fp_pL);
    bool tmp_bValid = IsNumberOrString(fp_pL, 1) && IsNumberOrString(fp_pL, 2);
    CGUIValue tmp_Value;
    if (tmp_bValid) {
      // Only the type of the third argument is inspected. A boolean or a string value takes that
      // one argument, whatever follows it.
      switch (lua_type(fp_pL, 3)) {
        case LUA_TBOOLEAN:
          tmp_Value.SetBool(SCR_GlueToBool(fp_pL, 3));
          break;
        case LUA_TSTRING:
          tmp_Value.SetString(SCR_GlueToString(fp_pL, 3));
          break;
        case LUA_TNUMBER:
          if (tmp_iCount == 3) {
            tmp_Value.SetFloat(SCR_GlueToFloat(fp_pL, 3));
          } else if (tmp_iCount == 4) {
            tmp_Value.SetPoint(GUIPOINT{SCR_GlueToFloat(fp_pL, 3), SCR_GlueToFloat(fp_pL, 4)});
          } else if (tmp_iCount == 6) {
            tmp_Value.SetRect(GUIRECT{SCR_GlueToFloat(fp_pL, 3), SCR_GlueToFloat(fp_pL, 4),
                                      SCR_GlueToFloat(fp_pL, 5), SCR_GlueToFloat(fp_pL, 6)});
          } else {
            tmp_bValid = false;
          }
          break;
        default:
          tmp_bValid = false;
      }
    }
    // One message covers all of these: a bad type for the element or the parameter, a wrong count
    // of numbers, and a value of an unsupported type such as nil or a table.
    if (!tmp_bValid)
      M2D_THROW(EHS_TYPE_GAME, 0,
                "Error in glue function glue_M2DGUI_SetElementParam: invalid combination of "
                "arguments!");

    CMorvaneGUI* tmp_pGUI = RequireGUI();
    // Each of the element and the parameter may be a string ID or a number, which is truncated to
    // an integer ID. The four combinations go to four overloads.
    const bool tmp_bElementByName = SCR_GlueIsString(fp_pL, 1);
    const bool tmp_bParamByName = SCR_GlueIsString(fp_pL, 2);
    if (tmp_bElementByName && tmp_bParamByName)
      tmp_pGUI->SetElementParam(SCR_GlueToString(fp_pL, 1), SCR_GlueToString(fp_pL, 2), tmp_Value);
    else if (tmp_bElementByName)
      tmp_pGUI->SetElementParam(SCR_GlueToString(fp_pL, 1), SCR_GlueToInt(fp_pL, 2), tmp_Value);
    else if (tmp_bParamByName)
      tmp_pGUI->SetElementParam(SCR_GlueToInt(fp_pL, 1), SCR_GlueToString(fp_pL, 2), tmp_Value);
    else
      tmp_pGUI->SetElementParam(SCR_GlueToInt(fp_pL, 1), SCR_GlueToInt(fp_pL, 2), tmp_Value);
    // Setting a parameter returns no Lua results.
    return 0;
  });
}

int glue_M2DGUI_GetElementParam(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    // Without a format, only the first two arguments are checked. Any further arguments are
    // ignored.
    if (!IsNumberOrString(fp_pL, 1) || !IsNumberOrString(fp_pL, 2))
      M2D_THROW(EHS_TYPE_GAME, 0,
                "Error in glue function glue_M2DGUI_GetElementParam: invalid combination of "
                "arguments!");
    CMorvaneGUI* tmp_pGUI = RequireGUI();
    const bool tmp_bElementByName = SCR_GlueIsString(fp_pL, 1);
    const bool tmp_bParamByName = SCR_GlueIsString(fp_pL, 2);
    CGUIValue tmp_Value;
    if (tmp_bElementByName && tmp_bParamByName)
      tmp_Value = tmp_pGUI->GetElementParam(SCR_GlueToString(fp_pL, 1), SCR_GlueToString(fp_pL, 2));
    else if (tmp_bElementByName)
      tmp_Value = tmp_pGUI->GetElementParam(SCR_GlueToString(fp_pL, 1), SCR_GlueToInt(fp_pL, 2));
    else if (tmp_bParamByName)
      tmp_Value = tmp_pGUI->GetElementParam(SCR_GlueToInt(fp_pL, 1), SCR_GlueToString(fp_pL, 2));
    else
      tmp_Value = tmp_pGUI->GetElementParam(SCR_GlueToInt(fp_pL, 1), SCR_GlueToInt(fp_pL, 2));

    // The value's type sets the result count: one for a float, a boolean or a string, two for a
    // point (x, y) and four for a rectangle (x, y, width, height). Action and enumeration values
    // reach the default branch and raise an error.
    switch (tmp_Value.GetType()) {
      case GUIVALUE_FLOAT:
        lua_pushnumber(fp_pL, static_cast<lua_Number>(tmp_Value.floatValue));
        return 1;
      case GUIVALUE_BOOL:
        lua_pushboolean(fp_pL, tmp_Value.boolValue ? 1 : 0);
        return 1;
      case GUIVALUE_STRING:
        lua_pushstring(fp_pL, tmp_Value.stringValue.c_str());
        return 1;
      case GUIVALUE_POINT:
        lua_pushnumber(fp_pL, static_cast<lua_Number>(tmp_Value.pointValue.x));
        lua_pushnumber(fp_pL, static_cast<lua_Number>(tmp_Value.pointValue.y));
        return 2;
      case GUIVALUE_RECT:
        lua_pushnumber(fp_pL, static_cast<lua_Number>(tmp_Value.rectValue.x));
        lua_pushnumber(fp_pL, static_cast<lua_Number>(tmp_Value.rectValue.y));
        lua_pushnumber(fp_pL, static_cast<lua_Number>(tmp_Value.rectValue.width));
        lua_pushnumber(fp_pL, static_cast<lua_Number>(tmp_Value.rectValue.height));
        return 4;
      default:
        M2D_THROW(EHS_TYPE_GAME, 0,
                  "Error in glue function glue_M2DGUI_GetElementParam: invalid value type!");
    }
  });
}

int glue_M2DGUI_ExecuteElementCommand(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, M2DGUI_ScriptAPI("M2DGUI_ExecuteElementCommand"));
    CMorvaneGUI* tmp_pGUI = RequireGUI();
    // The command is truncated to an integer.
    const std::int32_t tmp_iCommand = SCR_GlueToInt(fp_pL, 2);
    // When no delay is given, the delay is 0.
    const float tmp_fDelay = SCR_GlueHasOptArg(fp_pL, 3) ? SCR_GlueToFloat(fp_pL, 3) : 0.0f;
    if (SCR_GlueIsString(fp_pL, 1))
      tmp_pGUI->ExecuteElementCommand(SCR_GlueToString(fp_pL, 1), tmp_iCommand, tmp_fDelay);
    else
      tmp_pGUI->ExecuteElementCommand(SCR_GlueToInt(fp_pL, 1), tmp_iCommand, tmp_fDelay);
    return 0;
  });
}

int glue_M2DGUI_SetCurTip(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, M2DGUI_ScriptAPI("M2DGUI_SetCurTip"));
    CMorvaneGUI* tmp_pGUI = RequireGUI();
    // The tip element may be named by string ID or by integer ID.
    if (SCR_GlueIsString(fp_pL, 1))
      tmp_pGUI->SetCurTip(SCR_GlueToString(fp_pL, 1));
    else
      tmp_pGUI->SetCurTip(SCR_GlueToInt(fp_pL, 1));
    return 0;
  });
}
