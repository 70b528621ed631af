// The sample's sword targets: the hand objects on the hero's live hand
// bones and the dummy that records the blows it takes.
#include "TrainingTargets.h"

#include "AIfunctions_act.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIobject.h"
#include "ActorManager.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "LevelKeys.h"
#include "PCLog.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
constexpr int32_t HurtType = 1;
constexpr int32_t EnemyList = 1;

char* OwnVars()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    return self ? SCR_pc_Vars(AI_ActorCodeToInstance(self)) : nullptr;
}
} // namespace

// The skeleton's bones are run-time copies that no key names: the hand
// object hangs itself on the hero's bone once he has it.
int32_t TrainingHand_Main()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = OwnVars();
    if (!v || *SCR_pVar<int32_t>(v, TrainingHandVar("mi_Hung")))
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* hero = AI_gapst_MainActors[0];
    OBJ_tdst_GameObject* bone = hero ? AI_ACTGetBone(hero, *SCR_pVar<int32_t>(v, TrainingHandVar("mi_Bone"))) : nullptr;
    if (!bone)
        return AI_C_Code_CompiledEnd;
    // The bone's own axes: the sight is the way back along y.
    static constexpr MATH_tdst_Vector At = {0, 0, 0}, Side = {1, 0, 0}, Sight = {0, -1, 0}, Up = {0, 0, 1};
    AI_OBJSetFather(self, bone);
    AI_OBJSetLocalMatrix(self, &At, &Side, &Sight, &Up);
    *SCR_pVar<int32_t>(v, TrainingHandVar("mi_Hung")) = 1;
    return AI_C_Code_CompiledEnd;
}

// Listed as an attacker and an enemy, so that the fight's searches find
// it; every hurt message is kept and logged with its id and damage.
int32_t TrainingDummy_Main()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = OwnVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Its box: without one the blows' messages never reach it.
    AI_MSGAddMessageBox(self);
    int32_t& registered = *SCR_pVar<int32_t>(v, TrainingDummyVar("mi_Registered"));
    if (!registered)
        if (OBJ_tdst_GameObject* manager = SCR_pst_ObjectOfKey(Combat_C_ManagerKey))
            registered = fn_RegisterCombatActor(manager, self, Combat_C_KindAttacker);
    // Among the enemies the hero's fight searches for its target.
    int32_t& listed = *SCR_pVar<int32_t>(v, TrainingDummyVar("mi_Listed"));
    if (!listed)
        if (OBJ_tdst_GameObject* actors = SCR_pst_ObjectOfKey(Actor_C_ManagerKey))
        {
            fn_AddActor(actors, self, EnemyList);
            listed = 1;
        }
    // In the order they came.
    const int32_t count = AI_MSGGetCount(self);
    for (int32_t i = 0; i < count; i++)
    {
        const AI_tdst_Message* message = AI_MSGGetMessage(self, i);
        if (!message || message->i_Type != HurtType)
            continue;
        const AI_tdst_Message& m = *message;
        int32_t& hurts = *SCR_pVar<int32_t>(v, TrainingDummyVar("mi_Hurts"));
        if (static_cast<uint32_t>(hurts) < TrainingDummy_C_Kept)
        {
            *SCR_pVar<int32_t>(v, TrainingDummyVar("mi_HurtIds"), static_cast<uint32_t>(hurts)) = m.i_Id;
            *SCR_pVar<float>(v, TrainingDummyVar("mf_HurtDamages"), static_cast<uint32_t>(hurts)) = m.f_ValueA;
        }
        hurts++;
        PCLog_Printf("TrainingDummy: hurt id 0x%x damage %g\n", static_cast<unsigned>(m.i_Id),
                     static_cast<double>(m.f_ValueA));
    }
    AI_MSGClearBox(self);
    return AI_C_Code_CompiledEnd;
}
