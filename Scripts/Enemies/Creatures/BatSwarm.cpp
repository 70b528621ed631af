// The bat swarm: up to 15 bats drawn as placements of one instancer on the
// swarm object, each a position and a speed in the swarm's arrays. Its
// set-up, messages, generation, the bat list and the killed count kept
// under its owner key. The flight and the attack are in BatSwarmFlight.cpp.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfactory.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIinterp.h"
#include "BatSwarmPrivate.h"

namespace
{
// Most bats one run of st_BatSwarm_Generate may add, so a full swarm appears over several runs
// rather than in one.
constexpr int32_t Batch = 3;
constexpr int32_t MsgStart = 110;
constexpr int32_t MsgLeave = 111;
constexpr int32_t HasInitialMatrix = 0x10000;

bool Is(const AI_tdst_Message& m, AI_tdst_MessageKind kind)
{
    return m.i_Type == kind.i_Type && m.i_Id == kind.i_Id;
}

// The swarm's centre of generation: the initial position of the swarm
// itself, or the zone object's position.
MATH_tdst_Vector GenerationCentre(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* zone)
{
    MATH_tdst_Vector c{};
    if (zone == self)
        AI_OBJGetInitialPos(self, &c);
    else
        c = BRD_st_Pos(zone);
    return c;
}

int32_t Generate(OBJ_tdst_GameObject* swarm, int32_t batch, bool ceiling)
{
    BRD_ENTER(swarm, 0);
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(BS_OBJ("mo_GenZone"));
    const int32_t generated = BS_INT("mi_Generated");
    // What is still wanted, cut to the batch. With a size of 8 and 6 already generated, 2 are left
    // and a batch of 3 becomes 2. At zero or below there is nothing to do.
    int32_t k = Swarm_i_Size(v) - generated;
    k = k < batch ? k : batch;
    if (k <= 0)
        return 0;
    if (!zone)
        return k;
    const MATH_tdst_Vector c = GenerationCentre(self, zone);
    const float radius = AI_COLGetBVRadius(zone);
    for (int32_t i = generated; i < generated + k && i < int32_t(Swarm_C_MaxBats); i++)
    {
        MATH_tdst_Vector p{};
        if (!BRD_b_GenerationPoint(self, c, ceiling, ceiling ? 0.3f : 0.1f, ceiling ? radius : 1.0f, &p))
            continue;
        BS_VEC("mv_BatPos", uint32_t(i)) = p;
        fn_PlaceBat(self, i, &p);
    }
    return k;
}

// Only reports. The caller carries on whatever the test gave, so a check that must stop the work
// needs its own return, as the initial matrix has in Start.
void Report(bool fine, const char* text, OBJ_tdst_GameObject* self)
{
    if (!fine)
        BRD_Report(text, self);
}

// Every bat goes with its burst of effects; the swarm is gone.
void Reset(OBJ_tdst_GameObject* self, char* v)
{
    while (Swarm_u_Count(v) > 0)
    {
        // The effects come before the removal, because fn_RemoveBat moves the next bat into slot 0
        // and the position of this one is then lost. Each pass lowers the count by one, which ends
        // the loop.
        Swarm_KillEffects(BS_VEC("mv_BatPos", 0));
        fn_RemoveBat(self, 0, 1);
    }
    AI_SNDPlay(self, SOUND_C_GroupEffects, Birds_C_SoundSwarmIdle);
    BS_INT("mb_Awake") = 0;
    BS_INT("mi_SwarmMode") = Swarm_C_Gone;
    for (int32_t track : {1, 2, 3})
        AI_AITrackStop(track);
}

// Starts the swarm; false when the messages wait for the next frame.
bool Start(OBJ_tdst_GameObject* self, char* v)
{
    if (BS_INT("mi_SwarmMode") == Swarm_C_Present)
        BRD_Report("BatSwarm started while present", self);
    // A swarm without its initial matrix is not started at all, unlike the two flag checks below,
    // which only report.
    if (!AI_OBJTestIdentityFlags(self, HasInitialMatrix))
    {
        BRD_Report("BatSwarm without an initial matrix", self);
        return false;
    }
    Report(AI_OBJTestExtFlagsA(self, 4096), "BatSwarm without extended flag 4096", self);
    Report(AI_OBJTestExtFlagsA(self, 32), "BatSwarm without extended flag 32", self);
    // The pool is what the swarm has for its whole life, and the kills are taken from it. With a
    // pool of 20 and 17 killed, 3 are left and the start is refused; with 16 killed, 4 are left
    // and it goes on.
    const int32_t left = BS_INT("mi_PoolSize") - BS_INT("mi_Killed");
    if (left <= 3)
        return false;
    if (BS_INT("mi_SwarmMode") == Swarm_C_Leaving && Swarm_u_Count(v) > 0)
        AI_AITrackSet(3, AI_pst_FunctionOfKey(Birds_C_Key_st_BatSwarm_Attack));
    BS_INT("mi_SwarmMode") = Swarm_C_Present;
    const int32_t most = Swarm_i_Max(v);
    // The smaller of the bats left and the most allowed: 8 left with a maximum of 12 gives 8, and
    // 14 left gives 12. The instancer's count and the generation both work from this size, so it
    // is set before them.
    BS_INT("mi_SwarmSize") = left < most ? left : most;
    AI_MDFInstancerSetCount(self, BS_INT("mi_SwarmSize"));
    fn_SwarmStartBats(self, 1);
    // Track 1 first runs the generation, which then hands the same track over to BatSwarm_Wake.
    AI_AITrackSet(1, AI_pst_FunctionOfKey(Birds_C_Key_st_BatSwarm_Generate));
    return true;
}
} // namespace

// Holds the data's maximum between 0 and the array capacity, so sizes taken from it can't run past
// the arrays.
int32_t Swarm_i_Max(char* v)
{
    return int32_t(BRD_Clamp(float(BS_INT("mi_SwarmMax")), 0.0f, float(Swarm_C_MaxBats)));
}

// The number of bats the generation aims for, clamped in the same way. Both Generate and
// st_BatSwarm_Generate must use it, so that they agree on when the swarm is full.
int32_t Swarm_i_Size(char* v)
{
    return int32_t(BRD_Clamp(float(BS_INT("mi_SwarmSize")), 0.0f, float(Swarm_C_MaxBats)));
}

// The live bats, which fill slots 0 to count - 1. The lower clamp matters because the result is
// unsigned: a count of -1 would otherwise turn into a huge loop bound.
uint32_t Swarm_u_Count(char* v)
{
    return uint32_t(BRD_Clamp(float(BS_INT("mi_BatCount")), 0.0f, float(Swarm_C_MaxBats)));
}

// Moves each of the three shared effect objects to the point and has it emit one element there,
// along the world axes. An effect whose reference is null is passed over.
void Swarm_KillEffects(const MATH_tdst_Vector& at)
{
    MATH_tdst_Vector p = at, x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    for (BRD_tde_Ref ref : {BRD_C_RefKillEffectA, BRD_C_RefKillEffectB, BRD_C_RefKillEffectC})
        if (OBJ_tdst_GameObject* effect = BRD_pst_Ref(ref))
        {
            AI_OBJSetPos(effect, &p);
            AI_OBJGeneratorAddElement(effect, &p, &x, &y, &z, nullptr);
        }
}

// Returns how many bats to add to mi_Generated. It does not change mi_Generated itself; the caller
// must add the result, or the next call starts from the same index.
int32_t fn_GenerateSwarmOnCeiling(OBJ_tdst_GameObject* swarm, int32_t batch)
{
    return Generate(swarm, batch, true);
}

int32_t fn_GenerateSwarmFree(OBJ_tdst_GameObject* swarm, int32_t batch)
{
    return Generate(swarm, batch, false);
}

// Turns on one placement of the instancer, sets it upright along the world axes and counts the
// bat. It doesn't store the position in mv_BatPos; Generate does that before calling.
void fn_PlaceBat(OBJ_tdst_GameObject* swarm, int32_t index, const MATH_tdst_Vector* position)
{
    BRD_ENTER(swarm, );
    if (index < 0 || index >= int32_t(Swarm_C_MaxBats))
        return;
    MATH_tdst_Vector p = *position, x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    AI_MDFInstancerSetEnabled(self, index, 1);
    AI_MDFInstancerSetPlacement(self, index, &p, &x, &y, &z);
    fn_AddBat(self, 1);
}

// Counts one more bat and returns 1, or returns 0 with the arrays full. The new bat's index is the
// old count: with 4 bats it is 4, and that becomes the leader index when keepLeader is 0.
int32_t fn_AddBat(OBJ_tdst_GameObject* swarm, int32_t keepLeader)
{
    BRD_ENTER(swarm, 0);
    const int32_t n = BS_INT("mi_BatCount");
    if (n < 0 || n >= int32_t(Swarm_C_MaxBats))
        return 0;
    if (!keepLeader)
        BS_INT("mi_LeaderIndex") = n;
    BS_INT("mi_BatCount") = n + 1;
    return 1;
}

// Closes the gap so that the live bats stay packed from slot 0. Removing index 1 of 5 turns off
// placement 4, moves 2, 3 and 4 down by one and leaves a count of 4. Indices above the removed one
// change, so a caller must not go on using them. An index outside the live bats does nothing.
void fn_RemoveBat(OBJ_tdst_GameObject* swarm, int32_t index, int32_t killed)
{
    BRD_ENTER(swarm, );
    const uint32_t n = Swarm_u_Count(v);
    if (index < 0 || uint32_t(index) >= n)
        return;
    AI_MDFInstancerSetEnabled(self, int32_t(n - 1), 0);
    for (uint32_t i = uint32_t(index); i + 1 < n; i++)
    {
        BS_VEC("mv_BatPos", i) = BS_VEC("mv_BatPos", i + 1);
        BS_VEC("mv_BatSpeed", i) = BS_VEC("mv_BatSpeed", i + 1);
        // The variant chosen in BatSwarm_Wake moves along with its bat, so a bat doesn't change
        // its look when another one goes.
        AI_MDFInstancerSetSubObject(self, int32_t(i), AI_MDFInstancerGetSubObject(self, int32_t(i + 1)));
    }
    BS_INT("mi_BatCount") = int32_t(n - 1);
    BS_INT("mi_Generated") -= 1;
    // Only kills use up the pool that Start draws on. Bats that fly off pass 0 here and can come
    // back at a later start.
    if (killed)
        BS_INT("mi_Killed") += 1;
}

// Steers from the stored position of the bat and writes the new speed both through the pointer and
// as the result. An index outside the arrays gives the speed back unchanged.
MATH_tdst_Vector fn_SteerBat(OBJ_tdst_GameObject* swarm, const MATH_tdst_Vector* target, MATH_tdst_Vector* speed,
                             int32_t index)
{
    BRD_ENTER(swarm, *speed);
    if (index < 0 || index >= int32_t(Swarm_C_MaxBats))
        return *speed;
    return *speed =
               BRD_st_SteerTo(BS_VEC("mv_BatPos", uint32_t(index)), *target, *speed, BS_FLOAT("mf_SteerGain"),
                              BS_FLOAT("mf_SteerSpeedMax"), BS_FLOAT("mf_BrakeDistance"), BS_FLOAT("mf_SteerSpeedMin"));
}

// The same steering on a copy, so the caller's velocity stays as it was until the result is
// assigned.
MATH_tdst_Vector fn_SwarmBlend(OBJ_tdst_GameObject* swarm, const MATH_tdst_Vector* target,
                               const MATH_tdst_Vector* velocity, int32_t index)
{
    MATH_tdst_Vector speed = *velocity;
    return fn_SteerBat(swarm, target, &speed, index);
}

// Adds up the vectors from each near neighbour to this bat. The limit is a squared distance: at 9,
// a bat 2 away counts (4 < 9) and adds a vector of length 2, while one exactly 3 away does not.
MATH_tdst_Vector fn_GetBatSeparation(OBJ_tdst_GameObject* swarm, int32_t index, float radiusSquared)
{
    MATH_tdst_Vector sum = {0, 0, 0};
    BRD_ENTER(swarm, sum);
    const uint32_t n = Swarm_u_Count(v);
    if (index < 0 || uint32_t(index) >= n)
        return sum;
    const MATH_tdst_Vector at = BS_VEC("mv_BatPos", uint32_t(index));
    for (uint32_t i = 0; i < n; i++)
    {
        const MATH_tdst_Vector away = BRD_Sub(at, BS_VEC("mv_BatPos", i));
        if (i != uint32_t(index) && BRD_Dot(away, away) < radiusSquared)
            sum = BRD_Add(sum, away);
    }
    return sum;
}

// Shows or hides the sub-objects by their inactive state, hidden state and two status bits
// together. Empty entries are skipped, and st_BatSwarm_Init must fill mo_SubObjects first.
void fn_ShowSubObjects(OBJ_tdst_GameObject* swarm, int32_t show)
{
    BRD_ENTER(swarm, );
    constexpr int32_t Shown = 0x8000000 | 0x10000000;
    for (uint32_t i = 0; i < Swarm_C_SubObjects; i++)
        if (OBJ_tdst_GameObject* o = AI_ActorCodeToObject(BS_OBJ("mo_SubObjects", i)))
        {
            AI_OBJSetInactive(o, !show);
            AI_OBJSetHidden(o, !show);
            AI_OBJSetStatusFlags(o, show ? Shown : 0, show ? 0 : Shown);
        }
}

// Takes over the stored killed count. With key -1, no record attached or a record without an
// integer, mi_Killed keeps the value it had.
void fn_LoadKilledCount(OBJ_tdst_GameObject* swarm)
{
    BRD_ENTER(swarm, );
    const int32_t key = BS_INT("mk_OwnerKey");
    if (key == -1)
        return;
    AI_FACTAttachOrCreate(self, uint32_t(key));
    if (guard.pst_Instance->pst_FactoryData && AI_FACTTestFlags(self, AI_C_Factory_Integer))
        BS_INT("mi_Killed") = AI_FACTGetInteger(self);
}

void fn_SaveKilledCount(OBJ_tdst_GameObject* swarm)
{
    BRD_ENTER(swarm, );
    const int32_t key = BS_INT("mk_OwnerKey");
    if (key == -1)
        return;
    AI_FACTAttachOrCreate(self, uint32_t(key));
    // Every record slot taken: nothing to write into.
    if (guard.pst_Instance->pst_FactoryData)
        AI_FACTSetInteger(self, BS_INT("mi_Killed"));
}

// Empties the lists without touching the killed count or the swarm size. The second argument is
// not used.
void fn_SwarmStartBats(OBJ_tdst_GameObject* swarm, int32_t)
{
    BRD_ENTER(swarm, );
    // The bats are made anew from the first placement.
    for (uint32_t i = 0; i < Swarm_C_MaxBats; i++)
        BS_VEC("mv_BatSpeed", i) = {0, 0, 0};
    BS_INT("mi_BatCount") = 0;
    BS_INT("mi_Generated") = 0;
    BS_INT("mi_UpdateIndex") = 0;
    BS_INT("mi_LeaderIndex") = -1;
}

int32_t st_BatSwarm_Init()
{
    BRD_SELF();
    Report(AI_OBJTestIdentityFlags(self, HasInitialMatrix), "BatSwarm without an initial matrix", self);
    for (int32_t flag : {256, 4096, 32})
        Report(AI_OBJTestExtFlagsA(self, flag), "BatSwarm without an extended flag", self);
    Report(BS_INT("mk_OwnerKey") != -1, "BatSwarm without an owner key", self);
    // The arrays hold 15 bats whatever the data asks.
    BS_INT("mi_SwarmMax") = Swarm_i_Max(v);
    AI_OBJSetStatusFlags(self, 0x10000000, 0);
    BS_FLOAT("mf_FlightGain") = 1.0f;
    BS_INT("mi_SwarmMode") = Swarm_C_Gone;
    // Squared once here because BatSwarm_Wake compares it with a squared distance: 10 becomes 100.
    // A second run on the same value would square it again.
    BS_FLOAT("mf_WakeDistance") *= BS_FLOAT("mf_WakeDistance");
    // Must come before the first start, which subtracts mi_Killed from the pool.
    fn_LoadKilledCount(self);
    AI_MSGAddMessageBox(self);
    AI_AISetExecOrder(self, 30);
    for (uint32_t i = 0; i < Swarm_C_SubObjects; i++)
        BS_OBJ("mo_SubObjects", i) = AI_MDFInstancerGetObject(self, int32_t(i));
    // Nothing is drawn until Start sets the count to the swarm's size.
    AI_MDFInstancerSetCount(self, 0);
    fn_ShowSubObjects(self, 1);
    return AI_C_Code_CompiledEnd;
}

int32_t BatSwarm_ProcessMessages()
{
    BRD_SELF();
    // Works through the whole queue in one call, in order, unless a start is refused.
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (Is(m, C_Msg_SaveState))
            fn_SaveKilledCount(self);
        else if (Is(m, Swarm_C_Msg_Reset) && m.i_Param == Swarm_C_ResetParam && Swarm_u_Count(v) > 0)
            Reset(self, v);
        else if (m.i_Type == MsgStart || Is(m, Swarm_C_Msg_Start))
        {
            // The start message has already been popped; those behind it stay queued for the next
            // call.
            if (!Start(self, v))
                return AI_C_Code_CompiledEnd;
        }
        else if ((m.i_Type == MsgLeave || Is(m, Swarm_C_Msg_Leave)) && BS_INT("mi_SwarmMode") == Swarm_C_Present)
        {
            BS_INT("mi_SwarmMode") = Swarm_C_Leaving;
            BS_FLOAT("mf_SeparationRadius") = 1.0f;
            BS_FLOAT("mf_SpeedMin") = 3.0f;
            BS_FLOAT("mf_SpeedMax") = 10.0f;
            // Generation or waking and the attack end here. Track 2 is left alone, because
            // BatSwarm_Fly steers the leaving bats and removes them.
            AI_AITrackStop(1);
            AI_AITrackStop(3);
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_BatSwarm_Generate()
{
    BRD_SELF();
    // Runs again until the size is reached: 8 bats come as 3, 3 and 2, and the run that completes
    // them goes straight on below.
    if (BS_INT("mi_Generated") < Swarm_i_Size(v))
    {
        if (BS_INT("mi_GenMode") == 0)
            BS_INT("mi_Generated") += fn_GenerateSwarmOnCeiling(self, Batch);
        else if (BS_INT("mi_GenMode") == 1)
            BS_INT("mi_Generated") += fn_GenerateSwarmFree(self, Batch);
        if (BS_INT("mi_Generated") < Swarm_i_Size(v))
            return AI_C_Code_CompiledEnd;
    }
    // Three of the animated sub-objects start out of step.
    const float frames[] = {0.0f, 5.0f, 10.0f};
    // Sub-objects 1 to 3 are the variants BatSwarm_Wake hands out; they get frames 0, 5 and 10.
    for (uint32_t i = 1; i <= 3; i++)
        if (OBJ_tdst_GameObject* o = AI_ActorCodeToObject(BS_OBJ("mo_SubObjects", i)))
            AI_ACTSetPlayerFrame(o, 0, frames[i - 1], 0);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Birds_C_Key_BatSwarm_Wake));
    return AI_C_Code_CompiledEnd;
}

// Sounds only while the swarm is not awake; BatSwarm_Wake sets mb_Awake, and Gone and Reset clear
// it.
int32_t BatSwarm_IdleSound()
{
    BRD_SELF();
    if (!BS_INT("mb_Awake"))
        AI_SNDPlayForced(self, SOUND_C_GroupEffects, Birds_C_SoundSwarmIdle);
    return AI_C_Code_CompiledEnd;
}
