// The stand-in foe: registered as an enemy once a spawner hands it its
// set-up, struck by its own scripted hit after a while, and gone on a hit.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "OBJtables.h"
#include "WORstruct.h"
#include "ActorManager.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "Spawner.h"
#include "StandInFoe.h"

namespace
{
constexpr int32_t HitType = 1;
constexpr int32_t EnemyType = 1;

template <class T> T& Var(char* v, const char* name)
{
    return *SCR_pVar<T>(v, SCR_Var(StandInFoe_Vars, name));
}

OBJ_tdst_GameObject* Registry()
{
    static SCR_tdst_ObjectRef refs[] = {{Actor_C_ManagerKey}};
    SCR_b_RefreshObjects(refs);
    return refs[0].pst_Object;
}

OBJ_tdst_GameObject* CombatManager()
{
    static SCR_tdst_ObjectRef refs[] = {{Combat_C_ManagerKey}};
    SCR_b_RefreshObjects(refs);
    return refs[0].pst_Object;
}

bool HeroWithin(OBJ_tdst_GameObject* self, float reach)
{
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (!hero)
        return false;
    MATH_tdst_Vector h{}, p{};
    AI_OBJGetPos(hero, &h);
    AI_OBJGetPos(self, &p);
    const float dx = h.x - p.x, dy = h.y - p.y;
    return dx * dx + dy * dy <= reach * reach;
}
} // namespace

int32_t StandInFoe_Init()
{
    if (AI_gpst_CurrentGameObject)
        AI_MSGAddMessageBox(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t StandInFoe_Main()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == Spawner_C_Msg_Setup.i_Type && m.i_Id == Spawner_C_Msg_Setup.i_Id)
        {
            Var<Ptr32<OBJ_tdst_GameObject>>(v, "mo_Spawner") = m.pst_Sender.Get();
            Var<float>(v, "mf_Appeared") = AI_TIMEGetTime();
            fn_AddActor(Registry(), self, EnemyType);
        }
        else if (m.i_Type == HitType)
        {
            fn_RemoveActor(Registry(), self, EnemyType);
            if (Var<int32_t>(v, "mi_Attacking"))
            {
                Var<int32_t>(v, "mi_Attacking") = 0;
                fn_UnregisterCombatActor(CombatManager(), Combat_C_KindAttacker, self);
                fn_DecreaseEngagedCount(CombatManager(), 1);
            }
            // Told at once: a message would reach the spawner after the
            // copy is gone.
            if (OBJ_tdst_GameObject* spawner = Var<Ptr32<OBJ_tdst_GameObject>>(v, "mo_Spawner"))
                ChildActorKilled(spawner, self);
            // Hidden and switched off rather than freed: a fight (the hero's
            // target) may still hold the copy, and a freed one would leave
            // that reference dangling.
            AI_OBJSetInactive(self, 1);
            if (WOR_tdst_World* world = WOR_gpst_CurrentWorld)
            {
                OBJ_RemoveFromDisplay(self, world);
                OBJ_Deactivate(self, world);
            }
            return AI_C_Code_Halt;
        }
    }
    // With no spawner, it attacks once the hero comes within its reach.
    if (Var<float>(v, "mf_Reach") > 0.0f && Var<float>(v, "mf_Appeared") == 0.0f &&
        HeroWithin(self, Var<float>(v, "mf_Reach")) &&
        fn_RegisterCombatActor(CombatManager(), self, Combat_C_KindAttacker))
    {
        Var<float>(v, "mf_Appeared") = AI_TIMEGetTime();
        Var<int32_t>(v, "mi_Attacking") = 1;
        fn_AddActor(Registry(), self, EnemyType);
        fn_IncreaseEngagedCount(CombatManager(), 1);
    }
    if (Var<float>(v, "mf_Appeared") > 0.0f && !Var<int32_t>(v, "mi_HitSent") &&
        AI_TIMEIsElapsed(Var<float>(v, "mf_Appeared"), Var<float>(v, "mf_HitAfter")))
    {
        Var<int32_t>(v, "mi_HitSent") = 1;
        AI_MSGSendTypeId(self, HitType, 0);
    }
    return AI_C_Code_CompiledEnd;
}
