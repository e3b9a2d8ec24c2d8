// Script API, input functions: keyboard keys and the text-entry buffer, mouse
// buttons, motion, wheel and cursor.
static constexpr int kM2DFileID = 148;

#include <cstdint>

#include "cmorvane_scr_api.h"

// {==== Keyboard =============================================================

int glue_M2D_INP_KeyboardGetAnyPressedKey(lua_State* fp_pL) {
  // Needs no arguments. The engine's result is pushed as a Lua number, and returning 1 tells Lua
  // one value is on the stack.
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    lua_pushnumber(fp_pL, SCR_GlueEngine()->INP_KeyboardGetAnyPressedKey());
    return 1;
  });
}

int glue_M2D_INP_KeyboardIsKeyPressed(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_INP_KeyboardIsKeyPressed"));
    // The key is read from position 1 as an integer, and the C++ result reaches the script as a
    // Lua boolean.
    lua_pushboolean(fp_pL, SCR_GlueEngine()->INP_KeyboardIsKeyPressed(SCR_GlueToInt(fp_pL, 1)));
    return 1;
  });
}

int glue_M2D_INP_KeyboardIsKeyClicked(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_INP_KeyboardIsKeyClicked"));
    lua_pushboolean(fp_pL, SCR_GlueEngine()->INP_KeyboardIsKeyClicked(SCR_GlueToInt(fp_pL, 1)));
    return 1;
  });
}

int glue_M2D_INP_KeyboardSetTextBufferStatus(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_INP_KeyboardSetTextBufferStatus"));
    // Position 1 is converted to a boolean and passed on as the text buffer's status.
    SCR_GlueEngine()->INP_KeyboardSetTextBufferStatus(SCR_GlueToBool(fp_pL, 1));
    return 0;
  });
}

int glue_M2D_INP_KeyboardSetTextInBuffer(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_INP_KeyboardSetTextInBuffer"));
    // The string at position 1 is handed to the engine as the new buffer text.
    SCR_GlueEngine()->INP_KeyboardSetTextInBuffer(SCR_GlueToString(fp_pL, 1));
    return 0;
  });
}

int glue_M2D_INP_KeyboardGetTextInBuffer(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    // The reference points at the engine's own string. lua_pushlstring copies data() with the
    // explicit size, so bytes after an embedded zero also reach the script, and nothing of the
    // engine's string outlives the call.
    const std::string& tmp_rText = SCR_GlueEngine()->INP_KeyboardGetTextInBuffer();
    lua_pushlstring(fp_pL, tmp_rText.data(), tmp_rText.size());
    return 1;
  });
}

// Worked cast: -1 becomes 4294967295 and 300 stays 300. The argument check runs before the
// conversion.
int glue_M2D_INP_KeyboardSetTextBufferSize(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_INP_KeyboardSetTextBufferSize"));
    // The size is unsigned: the integer is taken bit for bit, so -1 is the
    // largest size there is, a buffer without limit.
    SCR_GlueEngine()->INP_KeyboardSetTextBufferSize(
        static_cast<std::uint32_t>(SCR_GlueToInt(fp_pL, 1)));
    return 0;
  });
}

// }====

// {==== Mouse ================================================================

int glue_M2D_INP_MouseGetAnyPressedKey(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    // The mouse counterpart of the keyboard getter: no arguments, one number pushed.
    lua_pushnumber(fp_pL, SCR_GlueEngine()->INP_MouseGetAnyPressedKey());
    return 1;
  });
}

int glue_M2D_INP_MouseIsKeyPressed(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_INP_MouseIsKeyPressed"));
    // The button comes from position 1 as an integer and the result is pushed as a boolean, as
    // with the keyboard.
    lua_pushboolean(fp_pL, SCR_GlueEngine()->INP_MouseIsKeyPressed(SCR_GlueToInt(fp_pL, 1)));
    return 1;
  });
}

int glue_M2D_INP_MouseIsKeyClicked(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_INP_MouseIsKeyClicked"));
    lua_pushboolean(fp_pL, SCR_GlueEngine()->INP_MouseIsKeyClicked(SCR_GlueToInt(fp_pL, 1)));
    return 1;
  });
}

// Each of the three motion getters, X, Y and wheel, takes no arguments and pushes a single number.
int glue_M2D_INP_MouseGetDeltaX(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    lua_pushnumber(fp_pL, SCR_GlueEngine()->INP_MouseGetDeltaX());
    return 1;
  });
}

int glue_M2D_INP_MouseGetDeltaY(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    lua_pushnumber(fp_pL, SCR_GlueEngine()->INP_MouseGetDeltaY());
    return 1;
  });
}

int glue_M2D_INP_MouseGetWheelDelta(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    lua_pushnumber(fp_pL, SCR_GlueEngine()->INP_MouseGetWheelDelta());
    return 1;
  });
}

int glue_M2D_INP_MouseGetCursorPos(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    // Both start at 0, so the pushed values are 0 unless the engine call writes them.
    std::int32_t tmp_iX = 0;
    std::int32_t tmp_iY = 0;
    SCR_GlueEngine()->INP_MouseGetCursorPos(&tmp_iX, &tmp_iY);
    // X is pushed before Y, so the script receives x first and y second. The 2 returned counts
    // both values.
    lua_pushnumber(fp_pL, tmp_iX);
    lua_pushnumber(fp_pL, tmp_iY);
    return 2;
  });
}

int glue_M2D_INP_MouseGetCursorStatus(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    // No arguments; the cursor status reaches the script as a boolean.
    lua_pushboolean(fp_pL, SCR_GlueEngine()->INP_MouseGetCursorStatus());
    return 1;
  });
}

// }====
