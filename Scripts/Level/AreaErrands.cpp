// The errand steps of the area scripts.
#include "AreaErrands.h"

#include "AIfunctions_ai.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_msg.h"
#include "AIstruct.h"
#include "CompanionProcs.h"
#include "IOManager.h"
#include "SCRresolve.h"

OBJ_tdst_GameObject* LEV_pst_Keyed(int32_t key)
{
    OBJ_tdst_GameObject* it = nullptr;
    if (OBJ_tdst_GameObject* manager = SCR_pst_ObjectOfKey(IO_C_ManagerKey))
        fn_FindKeyedObject(manager, &it, key);
    return it;
}

bool LEV_b_HeroMovingAlong(OBJ_tdst_GameObject* hero, float x, float y, float z)
{
    MATH_tdst_Vector speed{};
    if (hero)
        AI_DYNGetSpeed(hero, &speed);
    MATH_tdst_Vector axis{};
    AI_AIMakeVector(x, y, z, &axis);
    return speed.x * axis.x + speed.y * axis.y + speed.z * axis.z > 0.0f;
}

void LEV_LeadCompanion(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target)
{
    fn_CancelAllInteractions(companion, 0);
    fn_GoToInteractionObject(companion, target);
}

void LEV_CompanionFollows(OBJ_tdst_GameObject* companion)
{
    fn_CancelAllInteractions(companion, 0);
    fn_FollowHero(companion);
}

void LEV_Notify(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* target, int32_t type)
{
    if (!target)
        return;
    AI_tdst_Message m{};
    m.pst_Sender = self;
    m.pst_Object = self;
    m.i_Type = type;
    AI_MSGSend(target, &m);
}
