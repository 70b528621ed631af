// Script instances and event tracks come from data that the later issue
// reads: none exists until then.
#include "AIobject.h"
#include "Events/EVEtracks.h"

OBJ_tdst_GameObject* AI_gapst_MainActors[2] = {nullptr, nullptr};

// No script object list exists until the script runtime does.
void AI_RemoveFromObjectList(OBJ_tdst_GameObject*) {}

void EVE_CreateObjectListTracks(OBJ_tdst_GameObject*) {}
void EVE_FreeObjectListTracks(OBJ_tdst_GameObject*) {}
void EVE_CopyObjectListTracks(OBJ_tdst_GameObject*, const OBJ_tdst_GameObject*) {}
void EVE_SetObjectExtraMatrix(OBJ_tdst_GameObject*, const MATH_tdst_Matrix*) {}

uint32_t* EVE_NewObjectListTracks(OBJ_tdst_GameObject*)
{
    return nullptr;
}
uint32_t EVE_ul_CallbackLoadListTracks(uint32_t)
{
    return 0;
}
void EVE_InitObjectListTracks(OBJ_tdst_GameObject*, int32_t) {}
void EVE_ResetListTracks(OBJ_tdst_GameObject*) {}

// The script clock keeps only its global time factor until the runtime exists.
#include "AItime.h"
#include "PCClock.h"

namespace
{
float s_f_GlobalTimeFactor = 1.0f;
}
float AI_TIMEGetGlobalFactor()
{
    return s_f_GlobalTimeFactor;
}
void AI_TIMESetGlobalFactor(float factor)
{
    s_f_GlobalTimeFactor = factor;
}

// Without the script runtime no filter is set up: every object passes.
int32_t AI_OBJTestFlagSet(const OBJ_tdst_GameObject*, uint32_t, uint32_t, uint32_t)
{
    return 1;
}

// Message boxes come with the script messages: until then nothing listens.
#include "AImsg.h"
void AI_MSGSendTypeIdParam(OBJ_tdst_GameObject*, int32_t, int32_t, int32_t) {}

// Zones come with the built-ins: no object belongs to one before.
#include "AImain.h"

void AI_UpdateObjectZone(OBJ_tdst_GameObject*) {}
void EVE_MainCall(WOR_tdst_World*) {}

// The object built-ins keep no per-frame state before they exist.
void AI_ClearObjectFrameState() {}

// Until the script clock exists its time is the game time of the PC clock.
float AI_TIMEGetTime()
{
    const PCClock& c = g_PCClock;
    const int64_t end = c.m_i_PauseNesting > 0 && c.m_ll_PauseStart >= 0 ? c.m_ll_PauseStart : c.m_ll_TotalMicroseconds;
    const int64_t game = c.m_ll_GameTimeOffset + (end - c.m_ll_GameTimeBase);
    return game < 0 ? 0.0f : static_cast<float>(static_cast<double>(game) * 1e-6);
}

// The script clock's pause is the game clock's until the built-ins exist.
#include "AIbuiltins.h"
#include "PCClock.h"

int32_t AI_TIMEPause()
{
    return PCClock_PauseGameTime();
}
int32_t AI_TIMEResume()
{
    return PCClock_ResumeGameTime();
}

// No built-in holds a current object or reads the epsilon yet; disabling
// world objects for a pause comes with the world built-ins.
float AI_gf_MathEpsilon = 0.0001f;
void AI_WORDisableObjects(int32_t, uint32_t) {}
void AI_WOREnableObjects(int32_t, uint32_t) {}
void AI_OBJResetCurrent() {}
