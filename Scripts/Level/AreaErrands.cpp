// The errand steps of the area scripts.
#include "AreaErrands.h"

#include "AIfunctions_dyn.h"
#include "AIfunctions_msg.h"
#include "AIstruct.h"
#include "CompanionProcs.h"
#include "IOManager.h"
#include "SCRresolve.h"
#include "ScriptHelpers.h"

// Wraps engine calls into short steps that keep no state of their own. Answers the engine writes
// through a pointer come back as return values, preset to 0 or null before the call.
bool LEV_b_VarBit(OBJ_tdst_GameObject* self, uint32_t offset, int32_t n)
{
    int32_t out = 0;
    LEV_TestVarBit(self, offset, &out, n);
    return out != 0;
}

void LEV_SetBit(OBJ_tdst_GameObject* self, uint32_t offset, int32_t n, bool set)
{
    LEV_SetVarBit(self, offset, n, set ? 1 : 0);
}

OBJ_tdst_GameObject* LEV_pst_Keyed(int32_t key)
{
    OBJ_tdst_GameObject* it = nullptr;
    if (OBJ_tdst_GameObject* manager = SCR_pst_ObjectOfKey(IO_C_ManagerKey))
        fn_FindKeyedObject(manager, &it, key);
    return it;
}

float LEV_f_HeroSpeedAlong(OBJ_tdst_GameObject* hero, float x, float y, float z)
{
    if (!hero)
        return 0.0f;
    MATH_tdst_Vector speed{};
    AI_DYNGetSpeed(hero, &speed);
    // The axis is not normalised, so its length scales the result: speed (3, 4, 0) along (0, 1, 0)
    // gives 4, along (0, 2, 0) it gives 8.
    return speed.x * x + speed.y * y + speed.z * z;
}

bool LEV_b_HeroMovingAlong(OBJ_tdst_GameObject* hero, float x, float y, float z)
{
    return LEV_f_HeroSpeedAlong(hero, x, y, z) > 0.0f;
}

void LEV_LeadCompanion(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target)
{
    // The old interactions are cancelled first, so that the cancelling cannot hit the one started
    // next.
    fn_CancelAllInteractions(companion, 0);
    fn_GoToInteractionObject(companion, target);
}

void LEV_CompanionFollows(OBJ_tdst_GameObject* companion)
{
    fn_CancelAllInteractions(companion, 0);
    fn_FollowHero(companion);
}

void LEV_Notify(OBJ_tdst_GameObject* sender, OBJ_tdst_GameObject* target, int32_t type)
{
    if (!target)
        return;
    // The braces zero the fields that are not set below.
    AI_tdst_Message m{};
    m.pst_Sender = sender;
    m.pst_Object = sender;
    m.i_Type = type;
    AI_MSGSend(target, &m);
}
