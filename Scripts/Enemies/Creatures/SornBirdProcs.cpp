// The bird procedures other scripts call (its state, its group, its forced
// death) and its registration states. The bird is the flying creature of
// model 0x33000908: these work on its one table and end in its states.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIinterp.h"
#include "CombatManager.h"
#include "CreaturesBirdsPrivate.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "SornFlyerPrivate.h"
#include "SornManNeighbours.h"
#include "SpawnGroupVars.h"

namespace
{
constexpr int32_t AttackerKind = 1;

// The bird's group object: the group that placed it, else the one that
// owns it.
OBJ_tdst_GameObject* GroupOf(char* v)
{
    OBJ_tdst_GameObject* g = AI_ActorCodeToObject(FL_OBJ("mo_PlaceGroup"));
    return g ? g : AI_ActorCodeToObject(FL_OBJ("mo_OwnerGroup"));
}
} // namespace

int32_t fn_SornBirdGetState(OBJ_tdst_GameObject* bird)
{
    FL_ENTER(bird, 0);
    return FL_INT("mi_Status");
}

int32_t fn_bSornBirdIsFighting(OBJ_tdst_GameObject* bird)
{
    OBJ_tdst_GameObject* group = nullptr;
    {
        FL_ENTER(bird, 0);
        group = GroupOf(v);
        if (!group || !BRD_b_HasModel(group, Birds_C_SornBirdGroupModel))
            return 0;
    }
    // The group's answer: the bird is among those it sent into the fight.
    SCR_tdst_ProcGuard g(group);
    char* gv = g.Vars();
    if (!gv)
        return 0;
    for (uint32_t i = 0; i < SpawnGroup_C_MaxMembers; i++)
        if (AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(gv, SpawnGroupVar("mo_SentMembers"), i)) ==
            AI_ActorCodeToObject(bird))
            return 1;
    return 0;
}

// The combat dispatch's name for the release from the owning group.
void fn_SornBirdLeaveGroup(OBJ_tdst_GameObject* bird)
{
    fn_SornFlyerRelease(bird);
}

// Killed by its group's spawner: only a bird that came from a group goes
// down for good; the rewind history is cut first when asked.
void fn_SornBirdDie(OBJ_tdst_GameObject* bird, int32_t i_CutRewind)
{
    if (i_CutRewind)
        fn_CutRewindHistory(BRD_pst_Ref(BRD_C_RefRewindManager), 2.0f);
    {
        FL_ENTER(bird, );
        if (!FL_INT("mb_KnockDownDies"))
            return;
    }
    fn_SornFlyerKnockDown(bird, 1);
}

void fn_SornBirdDetachGroup(OBJ_tdst_GameObject* bird)
{
    OBJ_tdst_GameObject* owner = nullptr;
    {
        FL_ENTER(bird, );
        owner = AI_ActorCodeToObject(FL_OBJ("mo_OwnerGroup"));
    }
    if (owner)
        fn_ClearGroupSpawner(owner);
}

void fn_SornBirdForgetObject(OBJ_tdst_GameObject* bird, OBJ_tdst_GameObject* object)
{
    FL_ENTER(bird, );
    object = AI_ActorCodeToObject(object);
    for (Ptr32<OBJ_tdst_GameObject>* link : {&FL_OBJ("mo_OwnerGroup"), &FL_OBJ("mo_PlaceGroup")})
        if (object && AI_ActorCodeToObject(*link) == object)
            *link = nullptr;
}

int32_t st_SornFlyer_Register()
{
    FL_STATE();
    if (FL_INT("mb_CombatRegister") &&
        !fn_RegisterCombatActor(BRD_pst_Ref(BRD_C_RefCombatManager), self, AttackerKind))
        SM_Report("SornBird refused as an attacker", self);
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornFlyer_Unregister()
{
    FL_STATE();
    fn_UnregisterCombatActor(BRD_pst_Ref(BRD_C_RefCombatManager), AttackerKind, self);
    fn_RemoveActor(BRD_pst_Ref(BRD_C_RefActorManager), self, 1);
    FL_INT("mi_Mode") = SornFlyer_C_ModeDown;
    fn_SornFlyerRelease(self);
    return AI_C_Code_CompiledEnd;
}
