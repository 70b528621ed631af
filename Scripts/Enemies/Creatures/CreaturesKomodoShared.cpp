// Small services of the griffin, carrier, komodo and animator routines.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CreaturesKomodo.h"
#include "SCRresolve.h"
#include "AIobject.h"

namespace
{
// Gives the creature routines a thin layer over the engine calls: cached manager references, time,
// position and sight with defaults, and message draining. This table holds the keys; CRK_pst_Ref
// turns them into object pointers once per world load, so a caller should ask it again and not
// keep a pointer across a load. The rows are indexed by CRK_tde_Ref, so their order must match it.
SCR_tdst_ObjectRef g_Refs[CRK_C_RefCount] = {{Combat_C_ManagerKey}, {Actor_C_ManagerKey}};
} // namespace

OBJ_tdst_GameObject* CRK_pst_Ref(CRK_tde_Ref ref)
{
    // All ones stands for not yet resolved, so the first call fills the table at any lower counter
    // value.
    static uint32_t resolvedAt = ~0u;
    if (resolvedAt != AI_gul_WorldLoadCounter)
    {
        for (SCR_tdst_ObjectRef& r : g_Refs)
            r.pst_Object = SCR_pst_ObjectOfKey(r.ul_Key);
        resolvedAt = AI_gul_WorldLoadCounter;
    }
    return ref < CRK_C_RefCount ? g_Refs[ref].pst_Object : nullptr;
}

float CRK_f_Now()
{
    return AI_TIMEGetTime();
}

float CRK_f_FrameTime()
{
    return AI_TIMEGetObjectFrameTime();
}

MATH_tdst_Vector CRK_st_Pos(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector p = {0, 0, 0};
    if ((object = AI_ActorCodeToObject(object)))
        AI_OBJGetPos(object, &p);
    return p;
}

MATH_tdst_Vector CRK_st_Sight(OBJ_tdst_GameObject* object)
{
    // An object that does not resolve still yields a unit direction here, where CRK_st_Pos yields
    // the origin.
    MATH_tdst_Vector s = {0, -1, 0};
    if ((object = AI_ActorCodeToObject(object)))
        AI_OBJGetSight(object, &s);
    return s;
}

void CRK_Report(const char* text, OBJ_tdst_GameObject* about)
{
    EmptyRoutine("%s %p", text, static_cast<void*>(about));
}

AI_tdst_Function* CRK_Routine(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

WOR_tdst_Network* CRK_pst_Network(int32_t word)
{
    return word ? host::FromAddr32<WOR_tdst_Network>(static_cast<uint32_t>(word)) : nullptr;
}

bool CRK_b_ItemHolds(OBJ_tdst_GameObject* object, int32_t flag)
{
    return AI_ACTTestCurrentItemFlags(object, flag) && !AI_ANIIsMainPlayerDone(object);
}

void CRK_AllZonesAndCobsOff(OBJ_tdst_GameObject* object)
{
    AI_COLActivateZones(object, 0, -1);
    AI_COLChangeActiveCobs(object, 0, -1);
}

int32_t CRK_i_TakeMessages(OBJ_tdst_GameObject* self, AI_tdst_Message* out, int32_t room)
{
    int32_t n = 0;
    // Messages are copied out before the box is cleared. With room for 4 and 6 waiting, the last
    // two are dropped.
    for (; n < AI_MSGGetCount(self) && n < room; n++)
        out[n] = *AI_MSGGetMessage(self, n);
    AI_MSGClearBox(self);
    return n;
}
