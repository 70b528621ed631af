// The hero steers the camera only through these requests on the camera
// manager object: two request flags its own scripts consume, a camera mode
// started when the manager is free, and whether the hero's camera offset
// is set.
#include "AIcompiled.h"
#include "AIobject.h"
#include "AIfunctions_ai.h"
#include "CameraBlend.h"
#include "CameraProcs.h"
#include "CameraVars.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRkeys.h"
#include "SCRvars.h"

namespace
{
// The camera manager's variables the hero writes or asks about; their
// places are fixed by the camera manager's model. A requested mode waits
// while mi_ModeRequestPending is set (the camera's scripted-shot flag).
constexpr SCR_tdst_Var Manager_Vars[] = {
    {"mi_HeroOffsetFlag", 304, SCR_C_Int},      {"mi_HeroRequestA", 492, SCR_C_Int},
    {"mi_ModeRequestPending", 500, SCR_C_Int},  {"mi_HeroRequestB", 756, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Manager_Vars));
static_assert(SCR_Var(Manager_Vars, "mi_ModeRequestPending").ul_Offset == Camera_Var("mi_SavedModePending").ul_Offset);

int32_t& ManagerInt(char* v, std::string_view name)
{
    return *SCR_pVar<int32_t>(v, SCR_Var(Manager_Vars, name));
}

// The one camera mode the hero asks for.
constexpr int32_t HeroMode = 10;
constexpr float OffsetBlendTime = 0.1f;
} // namespace

void fn_SetCameraRequestFlag(OBJ_tdst_GameObject* manager, int32_t request)
{
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(manager));
    if (!v)
        return;
    if (request == 0)
        ManagerInt(v, "mi_HeroRequestA") = 1;
    else if (request == 1)
        ManagerInt(v, "mi_HeroRequestB") = 1;
}

// The camera keeps the rule for when a sequence may start and what it
// records; the hero only asks.
void fn_bCanStartCameraMode(OBJ_tdst_GameObject* manager, int32_t* out)
{
    fn_bCanStartScriptedShot(manager, out);
}

void fn_RequestCameraMode(OBJ_tdst_GameObject* manager, int32_t mode)
{
    fn_RequestHoldSequence(manager, mode);
}

void fn_RequestCameraMode10(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    fn_RequestCameraMode(g.pst_Object, HeroMode);
}

void fn_SetCameraOffsetFlag(OBJ_tdst_GameObject* manager, int32_t offsetSet)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g.Vars())
        return;
    int32_t& flag = ManagerInt(g.Vars(), "mi_HeroOffsetFlag");
    if (flag == offsetSet)
        return;
    flag = offsetSet;
    fn_StartCameraBlend(g.pst_Object, OffsetBlendTime);
}
