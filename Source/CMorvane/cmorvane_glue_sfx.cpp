// Script API, sound functions: global volumes, sounds by string or integer
// ID, the music volume and playlists.
static constexpr int kM2DFileID = 149;

#include "cmorvane_scr_api.h"

namespace {

// A sound argument: a string ID is looked up in the sounds manager (-1 when
// absent, which the playback operations refuse; -2 without sound output,
// which they ignore), a number is the integer ID.
int SoundID(CMorvane* fp_pEngine, lua_State* fp_pL, int fp_iPos) {
  M2D_CHECKPOINT;
  if (SCR_GlueIsString(fp_pL, fp_iPos))
    return fp_pEngine->SFX_SoundGetIID(SCR_GlueToString(fp_pL, fp_iPos));
  return SCR_GlueToInt(fp_pL, fp_iPos);
}

}  // namespace

// Two required integers from positions 1 and 2, passed in that order.
int glue_M2D_SFX_SetGlobalVolumes(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_SFX_SetGlobalVolumes"));
    SCR_GlueEngine()->SFX_SetGlobalVolumes(SCR_GlueToInt(fp_pL, 1), SCR_GlueToInt(fp_pL, 2));
    return 0;
  });
}

int glue_M2D_SFX_SoundUnload(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_SFX_SoundUnload"));
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    // Unload dispatches on the argument's type itself rather than through SoundID. A string
    // therefore goes to the engine's string overload and is never turned into -1 or -2 here.
    if (SCR_GlueIsString(fp_pL, 1))
      tmp_pEngine->SFX_SoundUnload(SCR_GlueToString(fp_pL, 1));
    else
      tmp_pEngine->SFX_SoundUnload(SCR_GlueToInt(fp_pL, 1));
    return 0;
  });
}

int glue_M2D_SFX_SoundPlay(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_SFX_SoundPlay"));
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    const int tmp_iID = SoundID(tmp_pEngine, fp_pL, 1);
    // Position 2 is collapsed to 1 or 0, and positions 3 to 5 are required integers. For example,
    // (id, true, a, b, c) sends the resolved ID, 1, a, b, c.
    tmp_pEngine->SFX_SoundPlay(tmp_iID, SCR_GlueToBool(fp_pL, 2) ? 1 : 0, SCR_GlueToInt(fp_pL, 3),
                               SCR_GlueToInt(fp_pL, 4), SCR_GlueToInt(fp_pL, 5));
    return 0;
  });
}

int glue_M2D_SFX_SoundStop(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_SFX_SoundStop"));
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    // Stop, pause and resume share one shape: the only argument is the sound, resolved through
    // SoundID before the engine call.
    tmp_pEngine->SFX_SoundStop(SoundID(tmp_pEngine, fp_pL, 1));
    return 0;
  });
}

int glue_M2D_SFX_SoundPause(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_SFX_SoundPause"));
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    tmp_pEngine->SFX_SoundPause(SoundID(tmp_pEngine, fp_pL, 1));
    return 0;
  });
}

int glue_M2D_SFX_SoundResume(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_SFX_SoundResume"));
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    tmp_pEngine->SFX_SoundResume(SoundID(tmp_pEngine, fp_pL, 1));
    return 0;
  });
}

int glue_M2D_SFX_SoundSetAttributes(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_SFX_SoundSetAttributes"));
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    const int tmp_iID = SoundID(tmp_pEngine, fp_pL, 1);
    // After the sound, three required integers from positions 2 to 4.
    tmp_pEngine->SFX_SoundSetAttributes(tmp_iID, SCR_GlueToInt(fp_pL, 2), SCR_GlueToInt(fp_pL, 3),
                                        SCR_GlueToInt(fp_pL, 4));
    return 0;
  });
}

int glue_M2D_SFX_SoundSlideAttributes(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_SFX_SoundSlideAttributes"));
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    const int tmp_iID = SoundID(tmp_pEngine, fp_pL, 1);
    // After the sound, four required integers from positions 2 to 5.
    tmp_pEngine->SFX_SoundSlideAttributes(tmp_iID, SCR_GlueToInt(fp_pL, 2), SCR_GlueToInt(fp_pL, 3),
                                          SCR_GlueToInt(fp_pL, 4), SCR_GlueToInt(fp_pL, 5));
    return 0;
  });
}

int glue_M2D_SFX_SoundGetStatus(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_SFX_SoundGetStatus"));
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    const std::uint32_t tmp_uStatus =
        tmp_pEngine->SFX_SoundGetStatus(SoundID(tmp_pEngine, fp_pL, 1));
    // The status is an unsigned 32-bit value. The explicit cast to lua_Number converts it as
    // unsigned, so a status with the top bit set, such as 0x80000000, arrives as 2147483648 rather
    // than as a negative number.
    lua_pushnumber(fp_pL, static_cast<lua_Number>(tmp_uStatus));
    return 1;
  });
}

int glue_M2D_SFX_MusicSetVolume(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_SFX_MusicSetVolume"));
    // Two required integers, passed in stack order.
    SCR_GlueEngine()->SFX_MusicSetVolume(SCR_GlueToInt(fp_pL, 1), SCR_GlueToInt(fp_pL, 2));
    return 0;
  });
}

int glue_M2D_SFX_PlaylistSet(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  return SCR_GlueRun(fp_pL, [fp_pL] {
    SCR_GlueCheckArgs(fp_pL, SCR_EngineAPI("M2D_SFX_PlaylistSet"));
    CMorvane* tmp_pEngine = SCR_GlueEngine();
    // A string goes to the playlist string overload and anything else is converted to an integer
    // ID, without SoundID's lookup.
    if (SCR_GlueIsString(fp_pL, 1))
      tmp_pEngine->SFX_PlaylistSet(SCR_GlueToString(fp_pL, 1));
    else
      tmp_pEngine->SFX_PlaylistSet(SCR_GlueToInt(fp_pL, 1));
    return 0;
  });
}

int glue_M2D_SFX_PlaylistStop(lua_State* fp_pL) {
  M2D_CHECKPOINT;
  // Takes no arguments, so nothing is checked or read from the stack.
  return SCR_GlueRun(fp_pL, [] {
    SCR_GlueEngine()->SFX_PlaylistStop();
    return 0;
  });
}
