// Services shared by the villain's routines: references, vectors, the log.
#include "AIcompiled.h"
#include "AIinterp.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AIobject.h"
#include "AItime.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "SCRresolve.h"
#include "VillainPrivate.h"

#include <cmath>

namespace
{
// The rows follow the order of VL_tde_Ref, because VL_pst_Ref indexes the table with the enum
// value; a new reference needs its row and its enumerator at the same place, ahead of
// VL_C_RefCount.
SCR_tdst_ObjectRef g_VillainRefs[VL_C_RefCount] = {
    {Villain_C_CombatManagerKey},
    {Villain_C_ActorManagerKey},
    {Villain_C_RewindManagerKey},
};
} // namespace

// Reads the globals of the running context, so build it while the state's own object is current;
// test it as a bool before using either pointer.
VL_tdst_State::VL_tdst_State() : self(AI_gpst_CurrentGameObject), vars(SCR_pc_Vars(AI_gpst_CurrentInstance)) {}

OBJ_tdst_GameObject* VL_pst_Ref(VL_tde_Ref ref)
{
    static uint32_t resolvedAt = ~0u;
    // One stamp covers the whole table: when the world-load counter moves, all rows are looked up
    // again, so pointers from before a load are not handed out. Between loads the stored result is
    // returned as it is, even a null one.
    if (resolvedAt != AI_gul_WorldLoadCounter)
    {
        for (SCR_tdst_ObjectRef& r : g_VillainRefs)
            r.pst_Object = SCR_pst_ObjectOfKey(r.ul_Key);
        resolvedAt = AI_gul_WorldLoadCounter;
    }
    return g_VillainRefs[ref].pst_Object;
}

OBJ_tdst_GameObject* VL_pst_Key(uint32_t key)
{
    return SCR_pst_ObjectOfKey(key);
}

bool VL_b_HasModel(OBJ_tdst_GameObject* object, uint32_t modelKey)
{
    object = AI_ActorCodeToObject(object);
    AI_tdst_Model* model = SCR_pst_ModelOfKey(modelKey);
    return object && model && AI_AIHasModel(object, model);
}

char* VL_pc_Vars(OBJ_tdst_GameObject* object)
{
    return SCR_pc_Vars(AI_ActorCodeToInstance(object));
}

bool VL_b_Same(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b)
{
    a = AI_ActorCodeToObject(a);
    // The left side is tested first, so two objects that both resolve to null do not count as the
    // same.
    return a && a == AI_ActorCodeToObject(b);
}

float VL_f_Now()
{
    return AI_TIMEGetTime();
}

float VL_f_FrameTime()
{
    return AI_TIMEGetObjectFrameTime();
}

MATH_tdst_Vector VL_st_Pos(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector p{};
    // Without an object the zero vector comes back, which a caller cannot tell from a position at
    // the origin.
    if (OBJ_tdst_GameObject* o = AI_ActorCodeToObject(object))
        AI_OBJGetPos(o, &p);
    return p;
}

MATH_tdst_Vector VL_st_Sight(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector s{};
    if (OBJ_tdst_GameObject* o = AI_ActorCodeToObject(object))
        AI_OBJGetSight(o, &s);
    return s;
}

MATH_tdst_Vector VL_st_Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

MATH_tdst_Vector VL_st_Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

MATH_tdst_Vector VL_st_Scale(const MATH_tdst_Vector& a, float f)
{
    return {a.x * f, a.y * f, a.z * f};
}

float VL_f_Length(const MATH_tdst_Vector& a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

MATH_tdst_Vector VL_st_Rescaled(const MATH_tdst_Vector& a, float length)
{
    const float l = VL_f_Length(a);
    // The test keeps a zero vector from dividing by zero. For example (3, 0, 4) has length 5, so a
    // wanted length of 10 scales it by 2 to (6, 0, 8).
    return l > 0.0f ? VL_st_Scale(a, length / l) : MATH_tdst_Vector{};
}

bool VL_b_IsZero(const MATH_tdst_Vector& a)
{
    return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f;
}

bool VL_b_Equal(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    // Exact comparison without tolerance: it suits values that were copied, not ones reached by
    // separate arithmetic.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

float VL_f_Flat2(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    float d = 0.0f;
    fn_GetFlatDistance2(self, &d, &a, &b);
    return d;
}

void VL_Report(const char* text, OBJ_tdst_GameObject* about)
{
    EmptyRoutine("%s %p", text, static_cast<void*>(about));
}

bool VL_b_Done(OBJ_tdst_GameObject* object)
{
    return AI_ANIIsMainPlayerDone(object) != 0;
}

void VL_SetTrack(int32_t track, uint32_t key)
{
    AI_AITrackSet(track, AI_pst_FunctionOfKey(key));
}

void VL_CutRewindUnlessPower(float seconds)
{
    if (!fn_bIsHeroPowerActive(VL_pst_Ref(VL_C_RefCombatManager)))
        fn_CutRewindHistory(VL_pst_Ref(VL_C_RefRewindManager), seconds);
}

void VL_Trails(OBJ_tdst_GameObject* weapon, int32_t on)
{
    if (!weapon)
        return;
    // Trails 0 and 1 are switched together with the same value.
    AI_MDFEnableTrails(weapon, 0, on);
    AI_MDFEnableTrails(weapon, 1, on);
}
