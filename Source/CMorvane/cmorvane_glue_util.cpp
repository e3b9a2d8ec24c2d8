// Script API, demand functions: the integer ID of a resource, loaded first if
// necessary.
static constexpr int kM2DFileID = 151;

#include "cmorvane_scr_api.h"
#include "cmorvane_utils_demand.h"

// Each wrapper in this group takes string arguments only and pushes exactly one number: the
// integer ID returned by the matching M2DUTIL_Demand function.
int glue_M2DUTIL_DemandTexture(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2DUTIL_DemandTexture"));
    lua_pushnumber(fp_pL, M2DUTIL_DemandTexture(SCR_GlueToString(fp_pL, 1)));
    return 1;
  });
}

int glue_M2DUTIL_DemandTechnique(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2DUTIL_DemandTechnique"));
    // The only demand call with two strings, taken from positions 1 and 2 in that order.
    lua_pushnumber(fp_pL,
                   M2DUTIL_DemandTechnique(SCR_GlueToString(fp_pL, 1), SCR_GlueToString(fp_pL, 2)));
    return 1;
  });
}

int glue_M2DUTIL_DemandFont(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2DUTIL_DemandFont"));
    lua_pushnumber(fp_pL, M2DUTIL_DemandFont(SCR_GlueToString(fp_pL, 1)));
    return 1;
  });
}

int glue_M2DUTIL_DemandSound(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2DUTIL_DemandSound"));
    lua_pushnumber(fp_pL, M2DUTIL_DemandSound(SCR_GlueToString(fp_pL, 1)));
    return 1;
  });
}

int glue_M2DUTIL_DemandMusic(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2DUTIL_DemandMusic"));
    lua_pushnumber(fp_pL, M2DUTIL_DemandMusic(SCR_GlueToString(fp_pL, 1)));
    return 1;
  });
}

// As in every wrapper here, the argument check runs before the string conversion and before the
// demand call.
int glue_M2DUTIL_DemandPlaylist(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2DUTIL_DemandPlaylist"));
    lua_pushnumber(fp_pL, M2DUTIL_DemandPlaylist(SCR_GlueToString(fp_pL, 1)));
    return 1;
  });
}
