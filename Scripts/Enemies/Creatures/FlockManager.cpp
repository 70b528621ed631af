// The flock manager: up to 25 bats copied from a template, hung under the
// ceiling or floating round a zone, woken by the hero, swarming round him
// and hurting him while most are close, scattered by his sword and
// dissolved when few are left.
//
// The members are flock bats: the manager reaches their start flag, phase,
// flags and flock tuning through the bat's own variables.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIinterp.h"
#include "CreaturesBirdsPrivate.h"

namespace
{
// A switch-on message starts the work on FlockTrack and a switch-off message stops it. On that
// track generating leads to watching, watching to swarming.
constexpr int32_t MsgOn = 110;
constexpr int32_t MsgOff = 111;
constexpr int32_t FlockTrack = 2;
constexpr int32_t Batch = 3;
constexpr int32_t SwordZoneBit = 8;

// The flock size, never past the member list.
int32_t Size(char* v)
{
    // The stored size is limited on each read, so a negative size counts as 0 and one above the
    // limit as the limit.
    return int32_t(BRD_Clamp(float(FM_INT("mi_FlockSize")), 0.0f, float(Flock_C_MaxMembers)));
}

// Gives the stored count held within 0 and the list length, so loops over mo_Members stay inside
// the list even when mi_MemberCount is out of range.
uint32_t Count(char* v)
{
    const int32_t n = FM_INT("mi_MemberCount");
    return n < 0 ? 0u : n > int32_t(Flock_C_MaxMembers) ? Flock_C_MaxMembers : uint32_t(n);
}

// Compares resolved objects, so the caller has to pass a bat that already went through
// AI_ActorCodeToObject. Gives -1 for a bat that is not in the flock.
int32_t IndexOf(char* v, OBJ_tdst_GameObject* bat)
{
    for (uint32_t i = 0; i < Count(v); i++)
        if (AI_ActorCodeToObject(FM_OBJ("mo_Members", i)) == bat)
            return int32_t(i);
    return -1;
}

// A member's variables by the bat's names; null without an instance.
char* MemberVars(OBJ_tdst_GameObject* member)
{
    return BRD_pc_Vars(member);
}

// Writes the three flock values straight into each member's own variables. Members without an
// instance are skipped and keep what they had.
void Tune(char* v, float radius, float speedMin, float speedMax)
{
    for (uint32_t i = 0; i < Count(v); i++)
        if (char* mv = MemberVars(FM_OBJ("mo_Members", i)))
        {
            BRD_Ref<float>(mv, FlockBat_Var("mf_FlockRadius")) = radius;
            BRD_Ref<float>(mv, FlockBat_Var("mf_FlockSpeedMin")) = speedMin;
            BRD_Ref<float>(mv, FlockBat_Var("mf_FlockSpeedMax")) = speedMax;
        }
}

// Opens the scattering spell: the flags are replaced, not added to, and the flock gets a wide
// radius and high speeds. st_FlockManager_Swarm ends the spell 5.0 after mf_ScatterTime and
// tightens the flock again.
void Scatter(char* v)
{
    FM_FLOAT("mf_ScatterTime") = BRD_f_Now();
    FM_INT("mi_SwarmFlags") = Flock_C_Scattering;
    Tune(v, 3.0f, 3.0f, 10.0f);
}

void RandomSight(OBJ_tdst_GameObject* bat)
{
    MATH_tdst_Vector sight = {AI_MATHRandomFloat(-1.0f, 1.0f), AI_MATHRandomFloat(-1.0f, 1.0f), 0.0f};
    // Both random parts can come out as zero, and a zero vector has no direction to normalise, so
    // that case looks along +y.
    sight = BRD_b_IsZero(sight) ? MATH_tdst_Vector{0, 1, 0} : BRD_Normalised(sight);
    AI_OBJSetSightAndUp(bat, &sight, &BRD_C_Up);
}

// In mode 1 the bat is ordered to take off, with the network's first node, or null when there is
// no network. In other modes it is ordered to hang.
void SendOff(OBJ_tdst_GameObject* flock, char* v, OBJ_tdst_GameObject* bat)
{
    WOR_tdst_Network* net = FM_NET("mk_Network");
    if (FM_INT("mi_GenMode") == 1)
        BRD_Send(bat, FlockBat_C_Msg_Order, flock, net ? AI_NETGetFirstNode(net) : nullptr, 0.0f,
                 FlockBat_C_OrderTakeOff);
    else
        BRD_Send(bat, FlockBat_C_Msg_Order, flock, nullptr, 0.0f, FlockBat_C_OrderHang);
}

// Works through the next slots, at most batch of them, and returns how many it took, not how many
// bats it made. The state adds the result to mi_Generated. With a size of 25, 24 generated and a
// batch of 3 it takes 1.
int32_t Generate(OBJ_tdst_GameObject* flock, int32_t batch, bool ceiling)
{
    BRD_ENTER(flock, 0);
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(FM_OBJ("mo_GenZone"));
    const int32_t generated = FM_INT("mi_Generated");
    int32_t k = Size(v) - generated;
    k = k < batch ? k : batch;
    // Without a zone the slots still count as taken, so mi_Generated reaches the flock size and
    // the state moves on with no bats made.
    if (!zone || k <= 0)
        return k > 0 ? k : 0;
    const float radius = AI_COLGetBVRadius(zone);
    for (int32_t i = generated; i < generated + k; i++)
    {
        MATH_tdst_Vector p{};
        const float low = ceiling ? 0.3f : 0.1f, high = ceiling ? radius : 1.0f;
        // A slot for which no point is found is passed over but stays counted in k, so the flock
        // can end up smaller than its set size.
        if (!BRD_b_GenerationPoint(zone, BRD_st_Pos(zone), ceiling, low, high, &p))
            continue;
        // mi_Generated is not limited when it is read, so the slot is checked against both ends of
        // the list. A slot can already hold a bat, because fn_FlockAddMember lengthens the list
        // without raising mi_Generated. Such a bat is relaunched instead of a new one being
        // copied.
        OBJ_tdst_GameObject* held = i >= 0 && i < int32_t(Flock_C_MaxMembers)
                                        ? AI_ActorCodeToObject(FM_OBJ("mo_Members", uint32_t(i)))
                                        : nullptr;
        if (held)
            fn_FlockRelaunchMember(self, held, &p);
        else
            fn_FlockSpawnMember(self, &p);
    }
    return k;
}
} // namespace

// Appends the bat and returns 1. A null bat, a full list or a bat already listed gives 0 and
// changes nothing. With noLeader at 0 the newcomer becomes leader, in place of an earlier one.
int32_t fn_FlockAddMember(OBJ_tdst_GameObject* flock, OBJ_tdst_GameObject* bat, int32_t noLeader)
{
    BRD_ENTER(flock, 0);
    bat = AI_ActorCodeToObject(bat);
    const uint32_t n = Count(v);
    if (!bat || n >= Flock_C_MaxMembers || IndexOf(v, bat) >= 0)
        return 0;
    FM_OBJ("mo_Members", n) = bat;
    if (!noLeader)
        FM_INT("mi_LeaderIndex") = int32_t(n);
    FM_INT("mi_MemberCount") = int32_t(n + 1);
    return 1;
}

// Takes the bat out and closes the gap, keeping the others in order. The result is 0.0 whether or
// not the bat was found.
float fn_FlockRemoveMember(OBJ_tdst_GameObject* flock, OBJ_tdst_GameObject* bat)
{
    BRD_ENTER(flock, 0.0f);
    const int32_t at = IndexOf(v, AI_ActorCodeToObject(bat));
    if (at < 0)
        return 0.0f;
    const uint32_t n = Count(v);
    // Removing slot 1 of 4 moves slot 2 to 1 and slot 3 to 2, then slot 3 is cleared and the count
    // becomes 3.
    for (uint32_t i = uint32_t(at); i + 1 < n; i++)
        FM_OBJ("mo_Members", i) = FM_OBJ("mo_Members", i + 1).Get();
    FM_OBJ("mo_Members", n - 1) = nullptr;
    FM_INT("mi_MemberCount") = int32_t(n - 1);
    // Lowering this too makes room for a replacement when a bat is lost while the flock is still
    // being generated.
    FM_INT("mi_Generated") -= 1;
    // The leader stays the same bat.
    int32_t& leader = FM_INT("mi_LeaderIndex");
    // Removing the leader leaves the flock without one. With the leader at 4 and slot 2 removed,
    // its index becomes 3.
    if (leader == at)
        leader = -1;
    else if (leader > at)
        leader -= 1;
    return 0.0f;
}

// Adds up the vectors from nearby members to this bat, unweighted. maxSqDist is a squared
// distance: with 4.0, a member 1 away adds a vector of length 1, while one 3 away (9.0) is
// ignored. A bat outside the flock gets zero.
MATH_tdst_Vector fn_GetFlockSeparation(OBJ_tdst_GameObject* flock, OBJ_tdst_GameObject* bat, float maxSqDist)
{
    MATH_tdst_Vector sum = {0, 0, 0};
    BRD_ENTER(flock, sum);
    bat = AI_ActorCodeToObject(bat);
    if (IndexOf(v, bat) < 0)
        return sum;
    const MATH_tdst_Vector at = BRD_st_Pos(bat);
    for (uint32_t i = 0; i < Count(v); i++)
    {
        OBJ_tdst_GameObject* m = AI_ActorCodeToObject(FM_OBJ("mo_Members", i));
        if (!m || m == bat)
            continue;
        const MATH_tdst_Vector away = BRD_Sub(at, BRD_st_Pos(m));
        if (BRD_Dot(away, away) < maxSqDist)
            sum = BRD_Add(sum, away);
    }
    return sum;
}

// Orders the members to leave and empties the list, so that a later switch-on generates from slot
// 0 again.
void fn_FlockDismiss(OBJ_tdst_GameObject* flock)
{
    BRD_ENTER(flock, );
    const float value = FM_INT("mi_GenMode") == 1 ? 1.0f : 0.0f;
    for (uint32_t i = 0; i < Flock_C_MaxMembers; i++)
    {
        // All slots are cleared, but only those within the count get the order. The count may
        // therefore be zeroed only after the loop.
        if (OBJ_tdst_GameObject* m = AI_ActorCodeToObject(FM_OBJ("mo_Members", i)); m && i < Count(v))
            BRD_Send(m, FlockBat_C_Msg_Order, self, nullptr, value, FlockBat_C_OrderDismiss);
        FM_OBJ("mo_Members", i) = nullptr;
    }
    FM_INT("mi_MemberCount") = 0;
    FM_INT("mi_Generated") = 0;
    FM_INT("mi_LeaderIndex") = -1;
}

// Copies the template at pos, enters the copy in the list and sends it off. Returns null when the
// template is missing or the copy fails.
OBJ_tdst_GameObject* fn_FlockSpawnMember(OBJ_tdst_GameObject* flock, const MATH_tdst_Vector* pos)
{
    BRD_ENTER(flock, nullptr);
    OBJ_tdst_GameObject* source = BRD_pst_Ref(BRD_C_RefFlockTemplate);
    MATH_tdst_Vector at = *pos;
    OBJ_tdst_GameObject* bat = source ? AI_OBJCreateCopy(source, &at, self) : nullptr;
    if (!bat)
        return nullptr;
    RandomSight(bat);
    // Leadership goes to a new bat only while the post is vacant, so with mb_FirstIsLeader set a
    // leader lost during generation is replaced by the next bat spawned.
    const bool lead = FM_INT("mb_FirstIsLeader") && FM_INT("mi_LeaderIndex") == -1;
    fn_FlockAddMember(self, bat, lead ? 0 : 1);
    SendOff(self, v, bat);
    return bat;
}

// Gives null when there is no leader or when the stored index lies outside the current count.
OBJ_tdst_GameObject* fn_GetFlockLeader(OBJ_tdst_GameObject* flock)
{
    BRD_ENTER(flock, nullptr);
    const int32_t i = FM_INT("mi_LeaderIndex");
    return i >= 0 && uint32_t(i) < Count(v) ? AI_ActorCodeToObject(FM_OBJ("mo_Members", uint32_t(i))) : nullptr;
}

void fn_FlockRelaunchMember(OBJ_tdst_GameObject* flock, OBJ_tdst_GameObject* bat, const MATH_tdst_Vector* pos)
{
    BRD_ENTER(flock, );
    if (!(bat = AI_ActorCodeToObject(bat)))
        return;
    char* bv = MemberVars(bat);
    // Only a bat in its gone phase is moved to the new point. One still in play stays where it is
    // and just gets a new sight and a new order.
    if (bv && BRD_Ref<int32_t>(bv, FlockBat_Var("mi_Phase")) == FlockBat_C_PhaseGone)
        AI_OBJSetPos(bat, pos);
    RandomSight(bat);
    SendOff(self, v, bat);
}

int32_t fn_GenerateOnCeiling(OBJ_tdst_GameObject* flock, int32_t batch)
{
    return Generate(flock, batch, true);
}

int32_t fn_GenerateFree(OBJ_tdst_GameObject* flock, int32_t batch)
{
    return Generate(flock, batch, false);
}

int32_t st_FlockManager_Init()
{
    BRD_SELF();
    if (FM_INT("mi_FlockSize") > int32_t(Flock_C_MaxMembers))
    {
        // Only the upper limit is corrected here; Size() deals with a negative value.
        BRD_Report("FlockManager : flock size above 25", self);
        FM_INT("mi_FlockSize") = int32_t(Flock_C_MaxMembers);
    }
    // Starting switched off lets the first switch-on message through, since the message state
    // ignores one while mb_Off is 0.
    FM_INT("mb_Off") = 1;
    // Squared in place because FlockManager_Watch compares it with a squared distance: 10 becomes
    // 100. Running this twice on the same value would square it again.
    FM_FLOAT("mf_WakeDistance") *= FM_FLOAT("mf_WakeDistance");
    AI_MSGAddMessageBox(self);
    AI_AISetExecOrder(self, 30);
    return AI_C_Code_CompiledEnd;
}

int32_t st_FlockManager_Messages()
{
    BRD_SELF();
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // mb_Off guards both directions, so a repeated switch-on does not restart generation and a
        // repeated switch-off does not dismiss twice.
        if (m.i_Type == MsgOn && FM_INT("mb_Off"))
        {
            FM_INT("mb_Off") = 0;
            AI_AITrackSet(FlockTrack, AI_pst_FunctionOfKey(Birds_C_Key_st_FlockManager_Generate));
        }
        else if (m.i_Type == MsgOff && !FM_INT("mb_Off"))
        {
            FM_INT("mb_Off") = 1;
            fn_FlockDismiss(self);
            AI_AITrackStop(FlockTrack);
        }
    }
    return AI_C_Code_CompiledEnd;
}

// Spreads the generating over several runs of the state. A flock of 25 takes eight batches of 3
// and one of 1, and the run after that passes to FlockManager_Watch.
int32_t st_FlockManager_Generate()
{
    BRD_SELF();
    if (FM_INT("mi_Generated") >= Size(v))
        return AI_AITrackCurChangeNow(AI_pst_FunctionOfKey(Birds_C_Key_FlockManager_Watch));
    if (FM_INT("mi_GenMode") == 0)
        FM_INT("mi_Generated") += fn_GenerateOnCeiling(self, Batch);
    else if (FM_INT("mi_GenMode") == 1)
        FM_INT("mi_Generated") += fn_GenerateFree(self, Batch);
    return AI_C_Code_CompiledEnd;
}

int32_t FlockManager_Watch()
{
    BRD_SELF();
    // Both sides are squared distances; mf_WakeDistance was squared in st_FlockManager_Init.
    if (BRD_Dist2(BRD_st_Pos(BRD_pst_Ref(BRD_C_RefHero)), BRD_st_Pos(self)) >= FM_FLOAT("mf_WakeDistance"))
        return AI_C_Code_CompiledEnd;
    for (uint32_t i = 0; i < Count(v); i++)
        if (char* mv = MemberVars(FM_OBJ("mo_Members", i)))
            BRD_Ref<int32_t>(mv, FlockBat_Var("mb_Woken")) = 1;
    // The swarm opens in its scattering spell, so the woken bats have 5.0 before they close in.
    // Tune is not called here, so until then they keep their own flock values.
    FM_FLOAT("mf_ScatterTime") = BRD_f_Now();
    FM_INT("mi_SwarmFlags") = Flock_C_Scattering;
    return AI_AITrackCurChangeNow(AI_pst_FunctionOfKey(Birds_C_Key_st_FlockManager_Swarm));
}

int32_t st_FlockManager_Swarm()
{
    BRD_SELF();
    const uint32_t n = Count(v);
    // With a size of 25 the limit is 6.25, so the flock breaks up at 6 members.
    if (float(n) < 0.25f * float(Size(v)))
    {
        // Set here as well, so that a later switch-on message can start the flock afresh.
        FM_INT("mb_Off") = 1;
        fn_FlockDismiss(self);
        return AI_AITrackCurStop();
    }
    const float now = BRD_f_Now();
    // While scattering, the state returns before the hurting and the sword test, so the sword
    // cannot prolong the spell.
    if (FM_INT("mi_SwarmFlags") & Flock_C_Scattering)
    {
        if (now - FM_FLOAT("mf_ScatterTime") >= 5.0f)
        {
            FM_FLOAT("mf_ScatterTime") = now;
            FM_INT("mi_SwarmFlags") = Flock_C_Swarming;
            // Starting the hurt timer now keeps the first hurt at least 2.0 away from the end of
            // the spell.
            FM_FLOAT("mf_HurtTime") = now;
            FM_FLOAT("mf_HurtInterval") = 2.0f;
            Tune(v, 0.5f, 2.0f, 7.0f);
        }
        return AI_C_Code_CompiledEnd;
    }
    OBJ_tdst_GameObject* hero = BRD_pst_Ref(BRD_C_RefHero);
    const MATH_tdst_Vector h = BRD_Add(BRD_st_Pos(hero), BRD_C_Up);
    int32_t total = 0, near = 0;
    bool crowded = false;
    for (uint32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* m = AI_ActorCodeToObject(FM_OBJ("mo_Members", i));
        char* mv = MemberVars(m);
        // Slowed bats count neither as near nor in the total, so they do not weigh on the share.
        if (!m || (mv && (BRD_Ref<int32_t>(mv, FlockBat_Var("mi_Flags")) & FlockBat_C_FlagSlowed)))
            continue;
        total++;
        if (BRD_Dist2(BRD_st_Pos(m), h) < 1.5f * 1.5f)
            near++;
        crowded = crowded || float(near) > float(total) * 0.5f;
    }
    // Each run without crowding restarts the timer and restores the long interval, so the hero is
    // hurt only after an unbroken 2.0 of crowding.
    if (!crowded)
    {
        FM_FLOAT("mf_HurtInterval") = 2.0f;
        FM_FLOAT("mf_HurtTime") = now;
    }
    if (now - FM_FLOAT("mf_HurtTime") >= FM_FLOAT("mf_HurtInterval") && n > 0)
    {
        FM_FLOAT("mf_HurtTime") = now;
        // The interval shrinks with each hurt: 2.0, 1.75, 1.5, 1.25, then 1.2 from there on.
        const float shorter = FM_FLOAT("mf_HurtInterval") - 0.25f;
        FM_FLOAT("mf_HurtInterval") = shorter > 1.2f ? shorter : 1.2f;
        // Any member may be the sender, the last one too.
        OBJ_tdst_GameObject* sender = FM_OBJ("mo_Members", uint32_t(AI_MATHRandomInt(0, int32_t(n))));
        // The value sent grows with the bats near him: 8 near give 4.0.
        BRD_Send(hero, Flock_C_Msg_HurtHero, AI_ActorCodeToObject(sender), nullptr, 0.5f * float(near));
    }
    if (OBJ_tdst_GameObject* sword = BRD_pst_HeroObject(BRD_HeroVar("mo_Weapon"));
        sword && (AI_COLGetActiveZones(sword) & SwordZoneBit))
        Scatter(v);
    return AI_C_Code_CompiledEnd;
}

// Turns the leader flag round, since fn_FlockAddMember takes the opposite one: b_Leader 1 is
// passed on as noLeader 0.
int32_t fn_AddFlockMember(OBJ_tdst_GameObject* flock, OBJ_tdst_GameObject* member, int32_t b_Leader)
{
    return fn_FlockAddMember(flock, member, b_Leader ? 0 : 1);
}
