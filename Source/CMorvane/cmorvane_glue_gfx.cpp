// Script API, graphics functions: the scene, the quad template, textures,
// techniques and bitmap fonts.
static constexpr int kM2DFileID = 147;

#include "cmorvane_scr_api.h"

// {==== Scene ================================================================

int glue_M2D_GFX_SceneBegin(lua_State* fp_pL) {
  // Takes no arguments, so the lambda captures nothing and there is no argument check; returning 0
  // gives the script no results.
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [] {
    SCR_GlueEngine()->GFX_SceneBegin();
    return 0;
  });
}

int glue_M2D_GFX_SceneEnd(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [] {
    SCR_GlueEngine()->GFX_SceneEnd();
    return 0;
  });
}

int glue_M2D_GFX_SceneClearScreen(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    // The check runs before any conversion and before the engine call. Positions 1 to 3 are then
    // read as floats and passed in that order.
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_SceneClearScreen"));
    SCR_GlueEngine()->GFX_SceneClearScreen(SCR_GlueToFloat(fp_pL, 1), SCR_GlueToFloat(fp_pL, 2),
                                           SCR_GlueToFloat(fp_pL, 3));
    return 0;
  });
}

int glue_M2D_GFX_SceneRender(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [] {
    SCR_GlueEngine()->GFX_SceneRender();
    return 0;
  });
}

int glue_M2D_GFX_ScenePresent(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [] {
    SCR_GlueEngine()->GFX_ScenePresent();
    return 0;
  });
}

// Four required arguments, each converted to an integer, passed in stack order from position 1 to
// 4.
int glue_M2D_GFX_SceneSetViewport(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_SceneSetViewport"));
    SCR_GlueEngine()->GFX_SceneSetViewport(SCR_GlueToInt(fp_pL, 1), SCR_GlueToInt(fp_pL, 2),
                                           SCR_GlueToInt(fp_pL, 3), SCR_GlueToInt(fp_pL, 4));
    return 0;
  });
}

int glue_M2D_GFX_SceneMakeScreenshot(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [] {
    SCR_GlueEngine()->GFX_SceneMakeScreenshot();
    return 0;
  });
}

// Two required floats from positions 1 and 2. No value is returned to the script.
int glue_M2D_GFX_SceneSetGamma(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_SceneSetGamma"));
    SCR_GlueEngine()->GFX_SceneSetGamma(SCR_GlueToFloat(fp_pL, 1), SCR_GlueToFloat(fp_pL, 2));
    return 0;
  });
}

// }====

// {==== Quad template ========================================================

int glue_M2D_GFX_VQuadSetPos(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_VQuadSetPos"));
    // Position 5 is optional. A call with four numbers, such as (10, 20, 64, 32), sends z = 0.5
    // along with those four floats.
    const float tmp_fZ = SCR_GlueHasOptArg(fp_pL, 5) ? SCR_GlueToFloat(fp_pL, 5) : 0.5f;
    SCR_GlueEngine()->GFX_VQuadSetPos(SCR_GlueToFloat(fp_pL, 1), SCR_GlueToFloat(fp_pL, 2),
                                      SCR_GlueToFloat(fp_pL, 3), SCR_GlueToFloat(fp_pL, 4), tmp_fZ);
    return 0;
  });
}

int glue_M2D_GFX_VQuadSetPosByVertex(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_VQuadSetPosByVertex"));
    // Position 1 is read as an integer and positions 2 and 3 as floats. An absent position 4 gives
    // z = 0.5, the same default as GFX_VQuadSetPos.
    const float tmp_fZ = SCR_GlueHasOptArg(fp_pL, 4) ? SCR_GlueToFloat(fp_pL, 4) : 0.5f;
    SCR_GlueEngine()->GFX_VQuadSetPosByVertex(SCR_GlueToInt(fp_pL, 1), SCR_GlueToFloat(fp_pL, 2),
                                              SCR_GlueToFloat(fp_pL, 3), tmp_fZ);
    return 0;
  });
}

int glue_M2D_GFX_VQuadRotate(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_VQuadRotate"));
    // All three floats are required; nothing here has a default.
    SCR_GlueEngine()->GFX_VQuadRotate(SCR_GlueToFloat(fp_pL, 1), SCR_GlueToFloat(fp_pL, 2),
                                      SCR_GlueToFloat(fp_pL, 3));
    return 0;
  });
}

int glue_M2D_GFX_VQuadScale(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_VQuadScale"));
    SCR_GlueEngine()->GFX_VQuadScale(SCR_GlueToFloat(fp_pL, 1), SCR_GlueToFloat(fp_pL, 2),
                                     SCR_GlueToFloat(fp_pL, 3));
    return 0;
  });
}

int glue_M2D_GFX_VQuadMove(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_VQuadMove"));
    // The third value is optional. A two-argument call such as (5, -3) passes 5, -3 and 0.0.
    const float tmp_fDZ = SCR_GlueHasOptArg(fp_pL, 3) ? SCR_GlueToFloat(fp_pL, 3) : 0.0f;
    SCR_GlueEngine()->GFX_VQuadMove(SCR_GlueToFloat(fp_pL, 1), SCR_GlueToFloat(fp_pL, 2), tmp_fDZ);
    return 0;
  });
}

int glue_M2D_GFX_VQuadSetTexCoords(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_VQuadSetTexCoords"));
    // One integer followed by four floats, positions 1 to 5, none optional.
    SCR_GlueEngine()->GFX_VQuadSetTexCoords(SCR_GlueToInt(fp_pL, 1), SCR_GlueToFloat(fp_pL, 2),
                                            SCR_GlueToFloat(fp_pL, 3), SCR_GlueToFloat(fp_pL, 4),
                                            SCR_GlueToFloat(fp_pL, 5));
    return 0;
  });
}

int glue_M2D_GFX_VQuadSetColor(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_VQuadSetColor"));
    // Without position 4, alpha is 1.0. For example, (1, 0, 0) sends 1, 0, 0, 1.0.
    const float tmp_fAlpha = SCR_GlueHasOptArg(fp_pL, 4) ? SCR_GlueToFloat(fp_pL, 4) : 1.0f;
    SCR_GlueEngine()->GFX_VQuadSetColor(SCR_GlueToFloat(fp_pL, 1), SCR_GlueToFloat(fp_pL, 2),
                                        SCR_GlueToFloat(fp_pL, 3), tmp_fAlpha);
    return 0;
  });
}

int glue_M2D_GFX_VQuadSetColorByVertex(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_VQuadSetColorByVertex"));
    // Position 1 is an integer and positions 2 to 4 are floats. When position 5 is absent, alpha
    // is 0.0, so a four-value call passes 0.0 as its last value.
    const float tmp_fAlpha = SCR_GlueHasOptArg(fp_pL, 5) ? SCR_GlueToFloat(fp_pL, 5) : 0.0f;
    SCR_GlueEngine()->GFX_VQuadSetColorByVertex(SCR_GlueToInt(fp_pL, 1), SCR_GlueToFloat(fp_pL, 2),
                                                SCR_GlueToFloat(fp_pL, 3),
                                                SCR_GlueToFloat(fp_pL, 4), tmp_fAlpha);
    return 0;
  });
}

// }====

// {==== Textures, techniques, fonts ==========================================

int glue_M2D_GFX_TexUnloadByID(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_TexUnloadByID"));
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    // A string goes to the overload that clears the string's smart-ID mapping and looks the ID up.
    // Anything else is converted to an integer ID, and that overload resets the integer through
    // CSmartID::ResetIID. An unknown ID only logs "Failed." A texture still set on any of the
    // eight stages makes GFX_TexFree throw, and the texture stays loaded.
    if (SCR_GlueIsString(fp_pL, 1))
      tmp_pEngine->GFX_TexUnloadByID(SCR_GlueToString(fp_pL, 1));
    else
      tmp_pEngine->GFX_TexUnloadByID(SCR_GlueToInt(fp_pL, 1));
    return 0;
  });
}

int glue_M2D_GFX_TexSet(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_TexSet"));
    // Stage defaults to 0. CheckStage throws for any value outside 0 to 7 before anything else
    // happens.
    const int tmp_iStage = SCR_GlueHasOptArg(fp_pL, 2) ? SCR_GlueToInt(fp_pL, 2) : 0;
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    // The string overload resolves the ID with FindItem, and an unknown string becomes -1. Both
    // paths end in the integer overload. There, an ID equal to the one cached for that stage
    // returns at once, skipping the batch flush and the device call.
    if (SCR_GlueIsString(fp_pL, 1))
      tmp_pEngine->GFX_TexSet(SCR_GlueToString(fp_pL, 1), tmp_iStage);
    else
      tmp_pEngine->GFX_TexSet(SCR_GlueToInt(fp_pL, 1), tmp_iStage);
    return 0;
  });
}

int glue_M2D_GFX_TexSetNoTexture(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_TexSetNoTexture"));
    // The stage is the only argument and defaults to 0. The engine flushes the batch, clears the
    // device slot and sets the stage's cache to -1, so the next GFX_TexSet on that stage with a
    // valid ID reaches the device.
    const int tmp_iStage = SCR_GlueHasOptArg(fp_pL, 1) ? SCR_GlueToInt(fp_pL, 1) : 0;
    SCR_GlueEngine()->GFX_TexSetNoTexture(tmp_iStage);
    return 0;
  });
}

int glue_M2D_GFX_TechApply(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_TechApply"));
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    // Dispatch on type, as for textures: a string goes to the string-ID overload, anything else to
    // the integer one.
    if (SCR_GlueIsString(fp_pL, 1))
      tmp_pEngine->GFX_TechApply(SCR_GlueToString(fp_pL, 1));
    else
      tmp_pEngine->GFX_TechApply(SCR_GlueToInt(fp_pL, 1));
    return 0;
  });
}

int glue_M2D_GFX_FontSet(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_FontSet"));
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    // The same string-or-integer dispatch as GFX_TechApply.
    if (SCR_GlueIsString(fp_pL, 1))
      tmp_pEngine->GFX_FontSet(SCR_GlueToString(fp_pL, 1));
    else
      tmp_pEngine->GFX_FontSet(SCR_GlueToInt(fp_pL, 1));
    return 0;
  });
}

int glue_M2D_GFX_FontDrawText(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_GFX_FontDrawText"));
    // Six required arguments in fixed order: a string, two floats, two integers and a float.
    SCR_GlueEngine()->GFX_FontDrawText(SCR_GlueToString(fp_pL, 1), SCR_GlueToFloat(fp_pL, 2),
                                       SCR_GlueToFloat(fp_pL, 3), SCR_GlueToInt(fp_pL, 4),
                                       SCR_GlueToInt(fp_pL, 5), SCR_GlueToFloat(fp_pL, 6));
    return 0;
  });
}

// }====
