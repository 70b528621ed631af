// The SornKomodo's start, messages, hurt and end: it is spawned onto a
// column node by its Spawner, takes hits, falls when its life runs out and
// tells its owner when it is gone.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "CombatManager.h"
#include "CreaturesKomodoKeys.h"
#include "EnemyModels.h"
#include "KomodoPrivate.h"
#include "CreaturesKomodoProcs.h"
#include "Spawner.h"

namespace
{
// fn_SornKomodoGetStateFlags answers 64 for this phase.
constexpr int32_t PhaseGone = 9;
constexpr float VanishAfter = 4444.0f;
constexpr float RemoveAfter = 16.0f;

// Takes the sender as owner, to be told later when the creature is gone, and the message's object
// as the starting node. A missing node or a failed attach is only reported; the idle state starts
// all the same.
void SpawnOrder(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    KO_OBJ("mo_Owner") = m.pst_Sender;
    KO_OBJ("mo_Node") = m.pst_Object;
    if (!m.pst_Object)
        CRK_Report("SornKomodo : Current node is NULL", self);
    // Marks the node as taken by this creature. Komodo_ReleaseNode makes the same call with 0 to
    // free it.
    if (KO_INT("mk_ColumnNetwork"))
        fn_SetColumnOccupant(KO_OBJ("mo_ColumnManager"), CRK_pst_Network(KO_INT("mk_ColumnNetwork")), KO_OBJ("mo_Node"),
                             1, self);
    KO_INT("mi_KomodoPhase") = 0;
    fn_DetectClimbKind(self);
    int32_t ok = 0;
    fn_AttachToClimb(self, &ok);
    if (!ok)
        CRK_Report("SornKomodo : Spawn point is not on a column or ladder.", self);
    AI_ACTSetAction(self, KO_INT("mi_IdleAction"));
    AI_AITrackSet(2, CRK_Routine(CreaturesKomodo_C_Key_st_SornKomodo_Idle));
}

// The owner counts the creature gone.
void TellOwner(OBJ_tdst_GameObject* self, char* v)
{
    MATH_tdst_Vector zero = {0, 0, 0};
    // An owner that no longer resolves to an object is passed over without a message.
    if (OBJ_tdst_GameObject* owner = AI_ActorCodeToObject(KO_OBJ("mo_Owner")))
        AI_MSGSendFull(owner, Spawner_C_Msg_ChildGone.i_Type, self, nullptr, &zero, &zero, 0.0f, 0.0f,
                       Spawner_C_Msg_ChildGone.i_Id, 0);
}

// Hidden, switched off and gone from play; the removal follows.
void Leave(OBJ_tdst_GameObject* self, char* v)
{
    AI_OBJSetHidden(self, 1);
    CRK_AllZonesAndCobsOff(self);
    AI_DYNChangeFlags(self, 0, 4);
    // The landing time is reused as the moment of leaving, and st_SornKomodo_Dead counts its wait
    // from it.
    KO_FLOAT("mf_LandTime") = CRK_f_Now();
}
} // namespace

// Has to run while mo_Node still names the node the creature holds. Without a column network there
// is nothing to free.
void Komodo_ReleaseNode(OBJ_tdst_GameObject* self, char* v)
{
    if (KO_INT("mk_ColumnNetwork"))
        fn_SetColumnOccupant(KO_OBJ("mo_ColumnManager"), CRK_pst_Network(KO_INT("mk_ColumnNetwork")), KO_OBJ("mo_Node"),
                             0, self);
}

// Turns the creature from climbing to falling: it frees its node, plays the given item of the fall
// action, switches its zones over and gives itself a downward force.
void Komodo_Fall(OBJ_tdst_GameObject* self, char* v, int32_t item)
{
    // The phase tells the state that called this to stop at once, so that
    // nothing in the same frame hands the track elsewhere.
    KO_INT("mi_KomodoPhase") = Komodo_C_PhaseFall;
    Komodo_ReleaseNode(self, v);
    AI_ACTSetActionEx(self, 31, static_cast<uint16_t>(item), 16, 6);
    AI_COLActivateZones(self, 1, 4);
    AI_COLChangeActiveCobs(self, 0, -1);
    AI_DYNChangeFlags(self, 4, 0);
    MATH_tdst_Vector down = {0, 0, -25};
    AI_DYNSetForce(self, &down);
    AI_AITrackCurChange(CRK_Routine(CreaturesKomodo_C_Key_st_SornKomodo_Fall));
}

int32_t SornKomodo_Start()
{
    CRK_CURRENT();
    AI_AISetExecOrder(self, 127);
    AI_MSGAddMessageBox(self);
    AI_COLSetZoneValue(self, 2, 2);
    // The strike zone starts switched off; message 213 switches it on and 214 off again.
    AI_COLActivateZones(self, 0, Komodo_C_StrikeZone);
    AI_COLSetZoneFlags(self, AI_COLGetZoneFlags(self) | 2 | 8);
    AI_COLChangeActiveCobs(self, 0, -1);
    AI_OBJSetTypeBits(self, 2, 0);
    KO_OBJ("mo_StrikeTarget") = AI_ACTGetBone(self, 1);
    KO_INT("mi_KomodoPhase") = 0;
    KO_FLOAT("mf_IdleStart") = CRK_f_Now();
    KO_FLOAT("mf_IdleDuration") = 1.0f;
    KO_INT("mi_KomodoFlags") |= Komodo_C_FlagRope;
    AI_ACTSetAction(self, 0);
    return AI_C_Code_CompiledEnd;
}

// Takes the waiting messages out of the box first and handles them in order from a local array.
int32_t st_SornKomodo_Messages()
{
    CRK_CURRENT();
    AI_tdst_Message waiting[AI_C_MessageBoxSize];
    const int32_t n = CRK_i_TakeMessages(self, waiting, AI_C_MessageBoxSize);
    for (int32_t i = 0; i < n; i++)
    {
        const AI_tdst_Message& m = waiting[i];
        if (m.i_Type == 1)
        {
            // The hit is only noted here and takes effect in fn_ApplyPendingDamage. The value is
            // stored, not added, so of two hits of 20 and 5 noted before that call, 5 counts.
            KO_INT("mi_KomodoFlags") |= Komodo_C_FlagDamage;
            KO_FLOAT("mf_PendingDamage") = m.f_ValueA;
        }
        else if (m.i_Type == 2 && m.i_Id == 213)
            AI_COLActivateZones(self, Komodo_C_StrikeZone, 0);
        else if (m.i_Type == 2 && m.i_Id == 214)
            AI_COLActivateZones(self, 0, Komodo_C_StrikeZone);
        else if (m.i_Type == 2 && m.i_Id == 550)
            SpawnOrder(self, v, m);
    }
    return AI_C_Code_CompiledEnd;
}

// Applies the noted hit, if there is one: the creature either plays its hurt action or falls once
// its life is 0 or less. A life of 10 and a hit of 10 make it fall.
void fn_ApplyPendingDamage(OBJ_tdst_GameObject* komodo)
{
    CRK_ENTER(komodo, );
    if (!(KO_INT("mi_KomodoFlags") & Komodo_C_FlagDamage))
        return;
    // A hit cuts off a strike under way, which might otherwise leave the zone on if its switch-off
    // message does not come.
    AI_COLActivateZones(self, 0, Komodo_C_StrikeZone);
    // Cleared so that the same hit is not taken off again on the next call.
    KO_INT("mi_KomodoFlags") &= ~Komodo_C_FlagDamage;
    KO_FLOAT("mf_KomodoLife") -= KO_FLOAT("mf_PendingDamage");
    if (KO_FLOAT("mf_KomodoLife") <= 0.0f)
    {
        // The item depends on the facing before the fall, so it is read before mi_Facing is set to
        // 1 below.
        const int32_t item = KO_INT("mi_Facing") == 1 ? 13 : 12;
        KO_VEC("mv_ClimbPos") = KO_VEC("mv_Pos");
        KO_INT("mi_Facing") = 1;
        Komodo_Fall(self, v, item);
    }
    else
        AI_ACTSetAction(self, KO_INT("mi_HurtAction") | Komodo_C_Bit31);
}

// Refreshes the stored position and sight before the messages are handled. st_SornKomodo_Messages
// takes no argument and works on the current object, so komodo has to be that object.
void fn_KomodoFrame(OBJ_tdst_GameObject* komodo)
{
    CRK_ENTER(komodo, );
    KO_VEC("mv_Pos") = CRK_st_Pos(self);
    KO_VEC("mv_Facing") = CRK_st_Sight(self);
    st_SornKomodo_Messages();
}

int32_t SornKomodo_Frame()
{
    fn_KomodoFrame(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornKomodo_Tick()
{
    return SornKomodo_Frame();
}

int32_t st_SornKomodo_Report()
{
    CRK_Report("SornKomodo : idle", AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

// Waits for the main animation to end, then tells the owner and takes the creature off both
// managers' lists before hiding it. The destruction is left to st_SornKomodo_Dead.
int32_t st_SornKomodo_Finished()
{
    CRK_CURRENT();
    if (!AI_ANIIsMainPlayerDone(self))
        return AI_C_Code_CompiledEnd;
    TellOwner(self, v);
    fn_RemoveActor(CRK_pst_Ref(CRK_C_RefActorManager), self, 1);
    fn_UnregisterCombatActor(CRK_pst_Ref(CRK_C_RefCombatManager), 1, self);
    Leave(self, v);
    KO_INT("mi_KomodoPhase") = PhaseGone;
    AI_AITrackCurChange(CRK_Routine(CreaturesKomodo_C_Key_st_SornKomodo_Dead));
    return AI_C_Code_CompiledEnd;
}

// Takes away a creature once 4444.0 has passed since mf_LandTime. Leave then stamps that time
// anew, so the 16.0 of the next state starts from the vanishing.
int32_t st_SornKomodo_Vanish()
{
    CRK_CURRENT();
    if (CRK_f_Now() - KO_FLOAT("mf_LandTime") < VanishAfter)
        return AI_C_Code_CompiledEnd;
    TellOwner(self, v);
    Leave(self, v);
    AI_AITrackCurChange(CRK_Routine(CreaturesKomodo_C_Key_st_SornKomodo_Dead));
    return AI_C_Code_CompiledEnd;
}

// Keeps the hidden object for 16.0 after Leave and then destroys it.
int32_t st_SornKomodo_Dead()
{
    CRK_CURRENT();
    if (CRK_f_Now() - KO_FLOAT("mf_LandTime") < RemoveAfter)
        return AI_C_Code_CompiledEnd;
    return AI_OBJDestroy(self);
}

// Translates the phase into a flag for callers. Phase 7 gives 128 when the late climb-back flag is
// set and 2 otherwise; phases without a case give 0.
int32_t fn_SornKomodoGetStateFlags(OBJ_tdst_GameObject* sornKomodo)
{
    CRK_ENTER(sornKomodo, 0);
    switch (KO_INT("mi_KomodoPhase"))
    {
    case 7:
        return KO_INT("mi_KomodoFlags") & Komodo_C_FlagClimbBackLate ? 128 : 2;
    case 8:
        return 4;
    case 9:
        return 64;
    default:
        return 0;
    }
}
