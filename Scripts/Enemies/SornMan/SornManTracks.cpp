// The SornMan's message track, which reads its box every frame, and the
// order wait on track 2. Messages that must wait for the next frame are
// sent back to the actor after the box is empty.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_msg.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "CameraProcs.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "SornManActs.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <cmath>

namespace
{
// Turns the actor's messages into actions. st_SornMan_Messages empties the box one message at a
// time, Handle sorts them by type, and Command and Cinematic sort further by id. A message that
// cannot be acted on yet goes into Deferred and is sent back once the loop is over. When an order
// message leaves the actor without a current order, st_SornMan_OrderWait goes on track 2 and keeps
// the actor still until an order can be taken or the ground has been missing too long. A cinematic
// start by id 10 relies on the state an earlier id 9 stored.
constexpr uint32_t Deferrals = 4;
constexpr int32_t CameraShakeType = 115;
constexpr int32_t CinematicType = 7;
constexpr int32_t PokeType = 111;
constexpr int32_t StruckCategoryNoShake = 70;

// Lives for one run of the message track. Slots from count upward hold nothing meaningful, so
// readers must stop at count.
struct Deferred
{
    AI_tdst_Message msg[Deferrals];
    uint32_t count = 0;

    // A deferral beyond the list is refused and reported, never written.
    void Add(OBJ_tdst_GameObject* self, const AI_tdst_Message& m)
    {
        if (count >= Deferrals)
        {
            SM_Report("AI Error: too many deferred messages in one frame", self);
            return;
        }
        msg[count++] = m;
    }
};

void WeaponGlow(OBJ_tdst_GameObject* self, char* v, int32_t bone, int32_t mode)
{
    // The message names a bone, not a channel. The search stops at the first match, and a bone
    // that no channel uses is passed on as -1.
    int32_t channel = -1;
    for (uint32_t c = 0; c < 3 && channel < 0; c++)
        if (SM_INT("mi_WeaponBones", c) == bone)
            channel = static_cast<int32_t>(c);
    fn_SetWeaponGlowMode(self, channel, mode);
}

// A blow on something of category 70 suppresses one camera shake. fn_ProcessWeaponHit records the
// category; the first shake message after it finds the 70, sets it to 0 and is dropped, and the
// next one plays unless another such blow came between. The five entries are cleaned together, so
// two entries of 70 still cost a single shake.
void CameraShake(char* v, const AI_tdst_Message& m)
{
    bool swallowed = false;
    for (uint32_t i = 0; i < 5; i++)
    {
        int32_t& category = SM_INT("mi_StruckCategories", i);
        if (category == StruckCategoryNoShake)
        {
            category = 0;
            swallowed = true;
        }
    }
    if (swallowed)
        return;
    if (OBJ_tdst_GameObject* camera = SM_pst_Ref(SM_C_RefCameraManager))
        fn_StartCameraShake(camera, m.st_VectorA.x, m.st_VectorA.y, m.st_VectorA.z,
                            static_cast<int32_t>(m.st_VectorB.x), m.st_VectorB.y, m.st_VectorB.z);
}

void Cinematic(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    const MATH_tdst_Vector zero = {0, 0, 0};
    switch (m.i_Id)
    {
    case 2:
    {
        MATH_tdst_Vector force = zero, speed = zero;
        // A sender that is no cinematic actor gets the short form. The full form is skipped while
        // one is already running, so a repeated message does not start it twice.
        if (!fnb_IsCinematicActor(AI_ActorCodeToObject(m.pst_Sender), self))
            fn_StartShortCinematic(self);
        else if (!SM_INT("mb_InCinematic"))
            fn_StartCinematic(self);
        AI_DYNSetForce(self, &force);
        AI_DYNSetSpeed(self, &speed);
        // Id 3 passes the same masks with the two arguments swapped, here and for the zones below,
        // so the end reverses what the start did. Change both cases together.
        AI_DYNChangeFlags(self, 0, 0x40000004);
        AI_COLActivateZones(self, 0, -1);
        break;
    }
    case 3:
    {
        // With a cinematic action set, the cinematic is not ended here. The stance is locked
        // instead, and the lock lasts until st_SornMan_Messages clears it at the start of its next
        // run.
        if (SM_INT("mi_CinematicAction") != -1 && SM_INT("mb_InCinematic") == 1)
            SM_INT("mb_StanceLocked") = 1;
        else
            fn_EndCinematic(self);
        if (SM_INT("mi_Presence") != 2)
            fn_ReturnToFight(self);
        MATH_tdst_Vector force = {0, 0, -25.0f}, speed = zero;
        AI_DYNChangeFlags(self, 0x40000004, 0);
        AI_COLActivateZones(self, -1, 0);
        AI_DYNSetForce(self, &force);
        AI_DYNSetSpeed(self, &speed);
        break;
    }
    case 9:
        fn_SetupCinematic(self, &m);
        break;
    case 10:
        // Id 9 has to be handled before id 10, since fn_SetupCinematic sets this flag. A second
        // start during a running cinematic does nothing.
        if (SM_INT("mb_CinematicSet") == 1)
        {
            if (!SM_INT("mb_InCinematic"))
                fn_StartCinematic(self);
        }
        else
            SM_Report("AI Error: cinematic start without set-up", self);
        break;
    default:
        break;
    }
}

void Command(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m, Deferred& deferred)
{
    switch (m.i_Id)
    {
    case 213:
        // Hits on and off in one frame: the off waits for the next frame.
        if (const int32_t off = AI_MSGFindMessage(self, 2, 214); off >= 0)
            deferred.Add(self, *AI_MSGGetMessage(self, off));
        // Objects left in the history would be passed over by fn_CheckWeaponZoneHits, so a new
        // strike begins with it cleared.
        fn_ClearStrikeHistory(self);
        fn_ArmWeaponHits(self);
        break;
    case 214:
        // A 213 still in the box will arm the weapons later in this run, and the off sent back is
        // handled in the next.
        if (AI_MSGFindMessage(self, 2, 213) >= 0)
        {
            deferred.Add(self, m);
            break;
        }
        fn_ClearStrikeHistory(self);
        fn_DisarmWeaponHits(self);
        break;
    case 224:
    case 225:
        WeaponGlow(self, v, m.i_Param, m.i_Id == 224 ? 1 : 2);
        break;
    case 236:
    case 551:
        SM_OBJ("mo_Spawner") = m.pst_Object;
        break;
    case 527:
        // The group freeze (fn_OnGroupFreeze) is the spawner suspend.
        fn_OnSpawnerSuspend(self, m.i_Param);
        break;
    case 528:
        // The group release (fn_OnGroupRelease) is the spawner release.
        fn_OnSpawnerRelease(self, m.i_Param);
        break;
    case 550:
        // The spawner's set-up (fn_ApplySpawnSetup), sent once to each copy
        // it makes: the copy joins the registries then.
        fn_OnSpawned(self, &m);
        SornMan_Register();
        // Its spot is the cell it goes back to.
        SM_VEC("mv_InitCell") = SM_st_Pos(self);
        break;
    case 552:
    {
        const float ratio = SM_FLOAT("mf_MaxAnimRatio");
        // Written as "not above 0" so that a NaN fails too. A bad ratio stops here because it is
        // the divisor below; a bad value is reported and still used. A value of 0.5 with a ratio
        // of 2 gives a blend of 0.25.
        if (!(m.f_ValueA > 0.0f) || !(ratio > 0.0f))
        {
            SM_Report("AI Error: sight blend value or ratio not above 0", self);
            if (!(ratio > 0.0f))
                break;
        }
        fn_SetSightBlend(self, m.f_ValueA / ratio);
        break;
    }
    case 556:
    {
        // The life points arrive as a float and are rounded, so 99.6 becomes 100. Current and
        // maximum life get the same number, and a 0 is reported but stored all the same.
        const int32_t life = static_cast<int32_t>(std::nearbyint(m.f_ValueA));
        if (life == 0)
            SM_Report("AI Error: life points of 0 given", self);
        SM_INT("mi_LifePoints") = SM_INT("mi_MaxLifePoints") = life;
        break;
    }
    default:
        break;
    }
}

void Handle(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m, Deferred& deferred)
{
    switch (m.i_Type)
    {
    case PokeType:
        SM_INT("mb_Poked") = 1;
        break;
    case 2:
        Command(self, v, m, deferred);
        break;
    case SornMan_C_HurtType:
        fn_SornManHurt(self, &m);
        break;
    case CinematicType:
        Cinematic(self, v, m);
        break;
    case CameraShakeType:
        CameraShake(v, m);
        break;
    case SornMan_C_OrderType:
        fn_StoreOrder(self, &m);
        fn_SelectOrder(self, 0, 1);
        // The order is stored and selected first; the wait goes on track 2 just when that left no
        // current order, replacing what ran there.
        if (!fn_bHasCurrentOrder(self))
            AI_AITrackSet(2, AI_pst_FunctionOfKey(SornMan_C_Key_st_SornMan_OrderWait));
        break;
    case 9345:
        // The special request (fn_StoreSpecialRequest) is the move point.
        if (m.i_Id == 6235)
            fn_SetMovePoint(self, &m);
        break;
    default:
        break;
    }
}
} // namespace

// The hurt procedure under the name the message track knows it by.
int32_t fn_SornManHurt(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message)
{
    return fn_ProcessHurtMessage(sornMan, message);
}

// Copies the set-up out of the message, which must not be null, so the later start message needs
// to carry none of it. The intro number travels in a float component and is rounded back to an
// integer.
void fn_SetupCinematic(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message)
{
    SM_ENTER(sornMan, );
    SM_INT("mb_CinematicSet") = 1;
    SM_FLOAT("mf_CinematicStartTime") = message->f_ValueA;
    SM_INT("mi_CinematicAction") = message->i_Param;
    SM_FLOAT("mf_CinematicFrequency") = message->f_ValueB;
    SM_VEC("mv_CinematicPos") = message->st_VectorB;
    SM_INT("mi_CinematicIntro") = static_cast<int32_t>(std::nearbyint(message->st_VectorA.x));
}

int32_t st_SornMan_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (SM_INT("mb_StanceLocked"))
        SM_INT("mb_StanceLocked") = 0;
    Deferred deferred;
    // The count is read again on each pass, so a message that a handler sends to this actor is
    // handled in the same run.
    while (AI_MSGGetCount(self) > 0)
    {
        // Tested before each message because a handler may make the actor dormant. The rest of the
        // box is then thrown away, and messages already deferred in this run are not sent back.
        if (SM_INT("mb_Dormant") == 1)
        {
            AI_MSGClearBox(self);
            return AI_C_Code_CompiledEnd;
        }
        const AI_tdst_Message m = *AI_MSGPop(self);
        Handle(self, v, m, deferred);
    }
    // Sending inside the loop would put the message back into the box being emptied, and it would
    // be handled in this run after all.
    for (uint32_t i = 0; i < deferred.count; i++)
        AI_MSGSend(self, &deferred.msg[i]);
    AI_tdst_Function* deactivated = AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_DeathState);
    if (!SM_INT("mb_StateDone") && !AI_AITrackIs(2, deactivated) && !AI_AITrackGet(3))
        SM_Report("AI Error: no behaviour while not done", self);
    return AI_C_Code_CompiledEnd;
}

// Stops the actor on each run, then checks the ground before the hold, so a pending hold cannot
// put off the fall. An order is taken when the hold is over and bit 2 of the status flags is set.
int32_t st_SornMan_OrderWait()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    MATH_tdst_Vector zero = {0, 0, 0};
    AI_DYNSetSpeed(self, &zero);
    if (AI_TIMEIsElapsed(SM_FLOAT("mf_GroundTime"), 7.0f))
    {
        fn_FallOutOfFight(self);
        return AI_C_Code_CompiledEnd;
    }
    float& hold = SM_FLOAT("mf_OrderHoldTime");
    // The hold is a point in time, not a length: at 12.5 it blocks while the clock shows 12.0 and
    // lets go at 12.5.
    if (hold > SM_f_Now())
        return AI_C_Code_CompiledEnd;
    hold = 0.0f;
    if (SM_INT("mi_StatusFlags") & 2)
        fn_TakeOrder(self);
    return AI_C_Code_CompiledEnd;
}

// Seven seconds without ground: the rewind cannot reach back into the
// fall, the actor dissolves away when it can teleport, else staggers, and
// leaves the fight.
void fn_FallOutOfFight(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    fn_CutRewindHistory(SM_pst_Ref(SM_C_RefRewindManager), 0.3f);
    if (SM_FLOAT("mf_TeleportDelay") > 0.0f)
    {
        fn_SetCombatAction(self, 95);
        fn_StartDissolveDeath(self);
        fn_StartAbsorbedDeath(self);
    }
    else
        fn_SetCombatAction(self, 87);
    // Both branches end here, after the combat action has been chosen.
    fn_Deactivate(self, 0);
}
