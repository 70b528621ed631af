// The SornMan's numbers for blocking and attacking: the hit-history word
// that recognises the hero's blow sequences, the block and attack
// accumulators, the zone parameters by the side of the target it stands
// on, its formation place, the smoothed samples of the target and the
// damage step of a hit.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <algorithm>
#include <cmath>

namespace
{
// The mean in Shift multiplies by 0.2, which is one fifth, so the two have to change together.
constexpr uint32_t Samples = 5;

OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

// The word after a blow of the kind: the first rule that matches.
uint32_t NextHistory(uint32_t w, uint32_t kind)
{
    // Bits are only added while a sequence grows, and a blow that fits no rule answers 0 and so
    // wipes the history. From 0, kind 0x20000000 gives 0xa0000000, then kind 1 gives 0xa0080000
    // and again 0xa0090000; a third kind 1 finds no rule and gives 0.
    auto has = [&](uint32_t bits) { return (w & bits) != 0; };
    if (has(0x80000) && kind == 1 && !has(0x10000))
        return w | 0x10000;
    if (has(0x20000000))
    {
        if (kind == 1 && !has(0x80000))
            return w | 0x80000;
        if (kind == 2 && !has(0x40000))
            return w | 0x40000;
    }
    // An opening blow drops all earlier bits and starts over. Repeated while its own bit is set,
    // this one falls through to 0.
    if (kind == 0x20000000 && !has(0x20000000))
        return 0xa0000000;
    if (has(0x8000000))
    {
        if (kind == 1 && !has(0x1000000))
            return w | 0x1000000;
        if (kind == 2 && !has(0x800000))
            return w | 0x800000;
    }
    // Has to come before the 0x40000000 rules: from 0xc4000000 a blow of kind 1 must give
    // 0xc4200000, whereas the rule below would add 0x8000000 instead.
    if (has(0x4000000) && kind == 1 && !has(0x200000))
        return w | 0x200000;
    if (has(0x40000000))
    {
        if (kind == 1 && !has(0x8000000))
            return w | 0x8000000;
        if (kind == 3 && !has(0x4000000))
            return w | 0x4000000;
    }
    // This opening has no test of its own bit, so repeating it starts the sequence anew, where the
    // other three openings wipe the word.
    if (kind == 0x40000000)
        return 0xc0000000;
    if (has(0x2000))
    {
        if (kind == 1 && !has(0x400))
            return w | 0x400;
        if (kind == 2 && !has(0x200))
            return w | 0x200;
    }
    // Before the 0x10000000 rules for the same reason: with 0x1000 set, a blow of kind 1 goes on
    // with 0x80 and does not turn to 0x2000.
    if (has(0x1000) && kind == 1 && !has(0x80))
        return w | 0x80;
    if (has(0x10000000))
    {
        // Reached with 0x2000 set only when the follow-up rules above did not match. Kind 1 three
        // times from 0x90000000 gives 0x90002000, 0x90002400 and then 0.
        if (kind == 1)
            return has(0x2000) ? 0 : w | 0x2000;
        if (kind == 3)
            return has(0x1000) ? 0 : w | 0x1000;
    }
    if (kind == 0x10000000)
        return has(0x10000000) ? 0 : 0x90000000;
    if (kind == 32)
        return has(32) ? 0 : 0x80000020;
    return 0;
}

void LoadZone(char* v, int32_t zone)
{
    // The block bonus counts only if the behaviour bit is 512 at the moment the zone is loaded. A
    // later change of behaviour does not alter it until the next load.
    const bool blocking = SM_INT("mi_BehaviorBit") == 512;
    switch (zone)
    {
    case 1:
        SM_FLOAT("mf_ZoneDamageFactor") = SM_FLOAT("mf_FrontDamageFactor");
        SM_FLOAT("mf_ZoneAttackRate") = SM_FLOAT("mf_FrontAttackRate");
        SM_FLOAT("mf_ZoneBlockBonus") = blocking ? SM_FLOAT("mf_FrontBlockBonus") : 0.0f;
        break;
    case 2:
        SM_FLOAT("mf_ZoneDamageFactor") = SM_FLOAT("mf_SideDamageFactor");
        SM_FLOAT("mf_ZoneAttackRate") = SM_FLOAT("mf_SideAttackRate");
        SM_FLOAT("mf_ZoneBlockBonus") = blocking ? SM_FLOAT("mf_SideBlockBonus") : 0.0f;
        break;
    // Zone 3, the back, is the remaining value that SM_i_UpdateRelativeZone passes.
    default:
        SM_FLOAT("mf_ZoneDamageFactor") = SM_FLOAT("mf_BackDamageFactor");
        SM_FLOAT("mf_ZoneAttackRate") = SM_FLOAT("mf_BackAttackRate");
        SM_FLOAT("mf_ZoneBlockBonus") = blocking ? SM_FLOAT("mf_BackBlockBonus") : 0.0f;
        break;
    }
}

// Shifts a five-sample set and appends; answers the mean.
MATH_tdst_Vector Shift(char* v, const SCR_tdst_Var& set, const MATH_tdst_Vector& sample)
{
    // The sum starts with the new sample, and the loop adds the four kept ones as they move down;
    // the oldest, at index 0, is overwritten. With 1, 2, 3, 4, 5 and a new 6, the set becomes 2 to
    // 6 and the mean is 4.
    MATH_tdst_Vector sum = sample;
    // A null run means the set cannot be reached as one array, and each element is then looked up
    // singly with the same result.
    MATH_tdst_Vector* run = SM_pRun<MATH_tdst_Vector>(v, set, Samples);
    const bool inPlace = run != nullptr;
    for (uint32_t i = 0; i + 1 < Samples; i++)
    {
        MATH_tdst_Vector& e = inPlace ? run[i] : SM_Ref<MATH_tdst_Vector>(v, set, i);
        e = inPlace ? run[i + 1] : SM_Ref<MATH_tdst_Vector>(v, set, i + 1);
        sum = SM_st_Add(sum, e);
    }
    (inPlace ? run[Samples - 1] : SM_Ref<MATH_tdst_Vector>(v, set, Samples - 1)) = sample;
    return SM_st_Scale(sum, 0.2f);
}

// With all five entries alike, the next mean starts from this sample and holds nothing of what
// came before.
void Fill(char* v, const SCR_tdst_Var& set, const MATH_tdst_Vector& sample)
{
    for (uint32_t i = 0; i < Samples; i++)
        SM_Ref<MATH_tdst_Vector>(v, set, i) = sample;
}
} // namespace

// Replaces the hurt procedure's placeholder.
void fn_UpdateHitHistory(OBJ_tdst_GameObject* sornMan, int32_t kind)
{
    SM_ENTER(sornMan, );
    // Stamped on each blow, even one that wipes the word, so the three seconds in
    // SM_ExpireHitHistory run from the latest blow.
    SM_FLOAT("mf_LastHitTime") = SM_f_Now();
    int32_t& w = SM_INT("mi_HitHistory");
    // The rules work on an unsigned word because the openings set the top bit, which is the sign
    // bit of the stored integer.
    w = static_cast<int32_t>(NextHistory(static_cast<uint32_t>(w), static_cast<uint32_t>(kind)));
}

int32_t fn_bHasHitHistory(OBJ_tdst_GameObject* sornMan, int32_t mask)
{
    // The hurt procedure's history test under its other name.
    return fn_bHistoryHas(sornMan, mask);
}

void SM_ExpireHitHistory([[maybe_unused]] OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    // The history outlives a call only with a target and a blow less than three seconds old;
    // without a target it is cleared at once.
    if (target && SM_f_Now() - SM_FLOAT("mf_LastHitTime") < 3.0f)
    {
        const uint32_t w = static_cast<uint32_t>(SM_INT("mi_HitHistory"));
        // One exception ends it early: 0x40000000 is set without 0x8000000, as in 0xc0000000, and
        // the target has report 64. With 0xc8000000 the report is not asked.
        const bool bOpenUnstarted = (w & 0x40000000) && !(w & 0x8000000);
        if (!(bOpenUnstarted && AI_COLHasReport(target, 64)))
            return;
    }
    // The time is renewed with the clearing, so with a target the next clearing by age is again
    // three seconds away.
    SM_FLOAT("mf_LastHitTime") = SM_f_Now();
    SM_INT("mi_HitHistory") = 0;
    SM_INT("mi_HitSeriesCount") = 0;
}

void fn_ExpireHitHistory(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_ExpireHitHistory(self, v);
}

// A chain of tests in which the first that applies decides, so their order is the priority. Only
// when none applies does the counter at the end decide, and between two checks the former answer
// stands.
void SM_UpdateBlockDecision(OBJ_tdst_GameObject* self, char* v)
{
    int32_t& now = SM_INT("mb_BlockNow");
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    // Comes before all the refusals, so it forces a block even with a block base of 0 or while an
    // attack is running.
    if (fn_bHasGroupLeft(self))
    {
        now = 1;
        return;
    }
    // The companion is tested for null first; otherwise a missing companion would equal a missing
    // target and refuse the block.
    if ((companion && SM_pst_Target(v) == companion) || SM_INT("mi_SubState") != 0 || fn_bIsHeroSlowMotion(Manager()) ||
        fn_bIsHeroPowerActive(Manager()) || SM_FLOAT("mf_BlockBase") == 0.0f)
    {
        now = 0;
        return;
    }
    if (SM_INT("mi_RulesAIFlags") & 0x20000)
    {
        now = 1;
        return;
    }
    if (AI_AITrackIs(3, AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_AttackState)))
    {
        now = 0;
        return;
    }
    if (AI_ACTTestNextItemFlags(self, 0x8000))
    {
        now = 1;
        return;
    }
    // While the no-block time runs, the answer is no and the streak and counter below are not
    // reached, so the counter does not grow.
    if (fn_bHasTimeFactors(self) || !AI_TIMEIsElapsed(SM_FLOAT("mf_NoBlockTime"), SM_FLOAT("mf_NoBlockDuration")))
    {
        now = 0;
        return;
    }
    SM_FLOAT("mf_NoBlockTime") = 0.0f;
    // A running streak keeps the block up without touching the counter.
    if (!AI_TIMEIsElapsed(SM_FLOAT("mf_BlockStreakTime"), SM_FLOAT("mf_BlockStreakDuration")))
    {
        now = 1;
        return;
    }
    // Too early for a new check: mb_BlockNow is left as the last one set it.
    if (!AI_TIMEIsElapsed(SM_FLOAT("mf_BlockCheckTime"), SM_FLOAT("mf_BlockInterval")))
        return;
    float& counter = SM_FLOAT("mf_BlockCounter");
    // The wrap comes before the addition and keeps the remainder, so the rate acts as a percentage
    // spread evenly over the checks. A rate of 40 gives 40, 80, 120, 60, 100: two blocks in five
    // checks, with no random draw.
    if (counter >= 100.0f)
        counter = std::fmod(counter, 100.0f);
    fn_AddBlockRate(self);
    // The counter is a reference to the stored value, so it already holds what fn_AddBlockRate
    // added.
    now = counter >= 100.0f;
    SM_FLOAT("mf_BlockCheckTime") = SM_f_Now();
}

void fn_UpdateBlockDecision(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateBlockDecision(self, v);
}

void fn_AddBlockRate(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_FLOAT("mf_BlockCounter") += SM_FLOAT("mf_BlockRate");
}

void SM_ComputeBlockRate([[maybe_unused]] OBJ_tdst_GameObject* self, char* v)
{
    // Held at 0 from below, so a negative zone bonus can stop the blocks but not run the counter
    // backwards: base 20 with bonus -30 gives 0.
    SM_FLOAT("mf_BlockRate") = std::max(0.0f, SM_FLOAT("mf_BlockBase") + SM_FLOAT("mf_ZoneBlockBonus"));
}

void fn_ComputeBlockRate(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_ComputeBlockRate(self, v);
}

void fn_RewindBlockCheck(OBJ_tdst_GameObject* sornMan)
{
    // The hurt procedure's block roll expiry under its other name.
    fn_ExpireBlockRoll(sornMan);
}

void SM_UpdateAttackReady(OBJ_tdst_GameObject* self, char* v)
{
    int32_t& ready = SM_INT("mb_AttackReady");
    // Only formation slot 0 may become ready, so both -1, no slot, and the other slots are
    // refused. The fight decision must be the state on track 2, and a block streak must have run
    // out.
    if (SM_INT("mb_AttackTiming") == 0 || !SM_pst_Target(v) || SM_INT("mi_SubState") != 0 ||
        SM_INT("mi_LayoutIndex") != 0 || !AI_AITrackIs(2, AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_Fight)) ||
        !AI_TIMEIsElapsed(SM_FLOAT("mf_BlockStreakTime"), SM_FLOAT("mf_BlockStreakDuration")))
    {
        ready = 0;
        return;
    }
    // Between two checks the earlier answer stands, but the refusals above are tested on each call
    // and take effect at once.
    if (!AI_TIMEIsElapsed(SM_FLOAT("mf_AttackCheckTime"), SM_FLOAT("mf_AttackCheckInterval")))
        return;
    float& counter = SM_FLOAT("mf_AttackCounter");
    // Wrapped like the block counter, but reaching 100 triggers nothing here; the counter only
    // shortens the delay, which grows again after a wrap.
    if (counter >= 100.0f)
        counter = std::fmod(counter, 100.0f);
    fn_AddAttackRate(self);
    const float share = fn_fGetEngagementShare(Manager(), SM_OBJ("mo_Target"), SM_INT("mi_TargetCategory"));
    // A greater engagement share and a fuller counter both shorten the wait, down to 0 at the
    // least. With a delay of 4, a share of 0.25 and a counter of 50, it is 4 * 0.75 - 1 = 2.
    const float delay = std::max(0.0f, SM_FLOAT("mf_AttackDelay") * (1.0f - share) - counter / 50.0f);
    ready = AI_TIMEIsElapsed(SM_FLOAT("mf_AttackStartTime"), delay) ? 1 : 0;
    SM_FLOAT("mf_AttackCheckTime") = SM_f_Now();
}

void fn_UpdateAttackReady(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateAttackReady(self, v);
}

void fn_AddAttackRate(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_FLOAT("mf_AttackCounter") += SM_FLOAT("mf_AttackRate");
}

void SM_ComputeAttackRate([[maybe_unused]] OBJ_tdst_GameObject* self, char* v)
{
    // The zone's part may be negative; the limit keeps the counter from falling, which would
    // lengthen the attack delay.
    SM_FLOAT("mf_AttackRate") = std::max(0.0f, SM_FLOAT("mf_AttackRateBase") + SM_FLOAT("mf_ZoneAttackRate"));
}

void fn_ComputeAttackRate(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_ComputeAttackRate(self, v);
}

int32_t SM_i_UpdateRelativeZone(OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* a,
                                const MATH_tdst_Vector* b)
{
    // For flat unit vectors these are the cosine and sine of the angle between them, and 0.707107
    // is the cosine of 45 degrees. With a = (1, 0), b = (0.8, 0.6) gives zone 1, b = (0, 1) zone 2
    // and b = (-1, 0) zone 3.
    const float d = SM_f_Dot(*a, *b);
    const float c = SM_st_Cross(*a, *b).z;
    const bool centred = -0.785398f <= c && c <= 0.785398f;
    int32_t zone = 0;
    // The limits overlap, so the order settles them: a dot product of exactly 0.707107 goes to
    // zone 1, and exactly -0.707107 to zone 2.
    if (d >= 0.707107f && centred)
        zone = 1;
    else if (-0.707107f <= d && d <= 0.707107f)
        zone = 2;
    else if (d < -0.707107f && centred)
        zone = 3;
    // An answer of 0 means either no zone or no change, and nothing is reloaded. The new zone is
    // not stored here: mi_RelativeZone is left to the caller, and until it is written each call
    // loads the zone again.
    if (zone == 0 || zone == SM_INT("mi_RelativeZone"))
        return 0;
    // The zone's values have to be loaded first, because both rates are computed from them.
    LoadZone(v, zone);
    SM_ComputeBlockRate(self, v);
    SM_ComputeAttackRate(self, v);
    return zone;
}

int32_t fn_iUpdateRelativeZone(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    SM_ENTER(sornMan, 0);
    return SM_i_UpdateRelativeZone(self, v, a, b);
}

bool fn_FindFormationSlot(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* actor,
                          int32_t mask, SornMan_tdst_Slot* out)
{
    // The request leaves its result with the manager and the calls below fetch it, so no other
    // request may come in between.
    fn_RequestSlot(manager, target, actor, mask);
    out->i_Index = fn_iGetSlotResultLayout(manager);
    // Without a slot only the index is written; the other fields keep what the caller put there.
    if (out->i_Index == -1)
        return false;
    // The place is the midpoint of the two vectors: (4, 0, 0) and (6, 2, 0) give (5, 1, 0).
    out->st_Pos = SM_st_Scale(SM_st_Add(fn_GetSlotCentre(manager), fn_GetSlotOffset(manager)), 0.5f);
    out->f_Sector = fn_fGetSlotResultA(manager);
    out->f_Depth = fn_fGetSlotResultB(manager);
    out->f_AngleOffset = fn_fGetSlotResultC(manager);
    return true;
}

void SM_UpdateLayoutPosition(OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    if (!target)
        return;
    SornMan_tdst_Slot slot{};
    const bool found = fn_FindFormationSlot(Manager(), target, SM_OBJ("mo_Self"), 63, &slot);
    // Stored even when no slot was found: -1 is what the attack test and the fight decision read
    // as having none.
    SM_INT("mi_LayoutIndex") = slot.i_Index;
    const MATH_tdst_Vector pos = SM_VEC("mv_Position");
    if (!found)
    {
        // In effect the actor's own position. The tiny shift along mv_FromTarget keeps the place
        // from being the zero vector at the origin, which fn_GetBestTargetPosition reads as no
        // place. Sector, depth and bands keep their former values.
        SM_VEC("mv_LayoutPos") = SM_st_Add(pos, SM_st_Scale(SM_VEC("mv_FromTarget"), 0.0001f));
        return;
    }
    SM_VEC("mv_LayoutPos") = slot.st_Pos;
    SM_FLOAT("mf_LayoutSector") = slot.f_Sector;
    // Depth is counted from the middle, so a slot depth of 0.3 becomes -0.2.
    const float depth = slot.f_Depth - 0.5f;
    SM_FLOAT("mf_LayoutDepth") = depth;
    // The size is the distance still to go to the slot; the sign only tells on which side of the
    // middle depth the slot lies.
    SM_FLOAT("mf_LayoutDistance") = (depth < 0.0f ? -1.0f : 1.0f) * SM_f_Length(SM_st_Sub(pos, slot.st_Pos));
    SM_FLOAT("mf_LayoutAngleOffset") = slot.f_AngleOffset;
    // Must follow the storing of sector and depth, which it reads back from the variables.
    fn_ComputeLayoutBands(self);
    if (SM_INT("mb_DebugTrace"))
        EmptyRoutine("SornMan layout %d at %.2f %.2f %.2f", slot.i_Index, pos.x, pos.y, pos.z + 0.25f);
}

void fn_UpdateLayoutPosition(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateLayoutPosition(self, v);
}

// The engagement kept up while the actor has a target: its place around
// the target asked again, so that a slot freed or turned by the ring
// reaches it.
void SM_UpdateEngagement(OBJ_tdst_GameObject* self, char* v)
{
    if (SM_pst_Target(v))
        SM_UpdateLayoutPosition(self, v);
}

void fn_UpdateEngagement(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateEngagement(self, v);
}

void fn_ComputeLayoutBands(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    const float depth = std::fabs(SM_FLOAT("mf_LayoutDepth"));
    float& depthBand = SM_FLOAT("mf_DepthBand");
    // Each depth is raised to the upper limit of its band: 0.1 gives 0.2, 0.25 gives 0.35 and 1
    // gives 9999. From 9999 on it is -1.
    depthBand = depth < 0.2f ? 0.2f : depth < 0.35f ? 0.35f : depth < 9999.0f ? 9999.0f : -1.0f;
    float& sectorBand = SM_FLOAT("mf_SectorBand");
    // Stays -1, no band, unless a case below sets it. The depth band must already be known, since
    // the two inner cases depend on it.
    sectorBand = -1.0f;
    const float s = std::fabs(SM_FLOAT("mf_LayoutSector"));
    if (s < 0.2f)
    {
        // The equality test is exact because the band was assigned from the same literal. Without
        // a draw of 1 a small sector gets no band at all, not the next wider one.
        if (depthBand == 0.2f && AI_MATHRandomInt(0, 1) == 1)
            sectorBand = 0.2f;
    }
    else if (s < 0.35f)
    {
        // At depth band 0.2 the sector band is certain, at 0.35 it needs a draw of 1, and at 9999
        // it is not given. Sector 0.3 with depth 0.1 thus gives 0.35 without a draw.
        if ((depthBand == 0.35f && AI_MATHRandomInt(0, 1) == 1) || depthBand == 0.2f)
            sectorBand = 0.35f;
    }
    else if (s < 9999.0f)
        sectorBand = 9999.0f;
}

void fn_ResetTargetVelocitySamples(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* velocity)
{
    SM_ENTER(sornMan, );
    // Samples and mean are set together, so a reader gets the new velocity at once instead of
    // after five samples.
    Fill(v, SornMan_Var("mv_TargetVelocitySamples"), *velocity);
    SM_VEC("mv_SmoothedTargetVelocity") = *velocity;
}

void SM_AddTargetVelocitySample([[maybe_unused]] OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* velocity)
{
    SM_VEC("mv_SmoothedTargetVelocity") = Shift(v, SornMan_Var("mv_TargetVelocitySamples"), *velocity);
}

void fn_AddTargetVelocitySample(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* velocity)
{
    SM_ENTER(sornMan, );
    SM_AddTargetVelocitySample(self, v, velocity);
}

MATH_tdst_Vector fn_GetSmoothedTargetVelocity(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, (MATH_tdst_Vector{0, 0, 0}));
    return SM_VEC("mv_SmoothedTargetVelocity");
}

void fn_ResetTargetDeltaSamples(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* delta)
{
    SM_ENTER(sornMan, );
    Fill(v, SornMan_Var("mv_TargetDeltaSamples"), *delta);
    SM_VEC("mv_SmoothedTargetDelta") = *delta;
    // The distance is kept beside the mean and has to be renewed wherever the mean is written.
    SM_FLOAT("mf_SmoothedTargetDistance") = SM_f_Length(*delta);
}

void SM_AddTargetDeltaSample([[maybe_unused]] OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* delta)
{
    // Height is dropped, so once five samples have passed through after a reset the smoothed
    // distance is purely horizontal.
    const MATH_tdst_Vector flat = {delta->x, delta->y, 0.0f};
    const MATH_tdst_Vector mean = Shift(v, SornMan_Var("mv_TargetDeltaSamples"), flat);
    SM_VEC("mv_SmoothedTargetDelta") = mean;
    // This is the length of the mean, not the mean of the lengths, so deltas in opposite
    // directions cancel out. Four samples of (2, 0, 0) and one of (7, 0, 0) give 3.
    SM_FLOAT("mf_SmoothedTargetDistance") = SM_f_Length(mean);
}

void fn_AddTargetDeltaSample(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* delta)
{
    SM_ENTER(sornMan, );
    SM_AddTargetDeltaSample(self, v, delta);
}

void fn_ApplyHitDamage(OBJ_tdst_GameObject* sornMan)
{
    // The hurt procedure's armour step is this damage step under another
    // name.
    fn_UpdateArmour(sornMan);
}

void fn_ClearHitDamage(OBJ_tdst_GameObject* sornMan)
{
    fn_ClearHurtReaction(sornMan);
}

// The target-data update keeps the zone it is in when nothing changed.
int32_t SM_i_UpdateTargetSide(OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* targetSight,
                              const MATH_tdst_Vector* fromTarget)
{
    const int32_t zone = SM_i_UpdateRelativeZone(self, v, targetSight, fromTarget);
    // Turns the 0 for no change into the zone in force, so a caller can store the answer straight
    // into mi_RelativeZone.
    return zone != 0 ? zone : SM_INT("mi_RelativeZone");
}

int32_t fn_iUpdateTargetSide(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* targetSight,
                             const MATH_tdst_Vector* fromTarget)
{
    SM_ENTER(sornMan, 0);
    return SM_i_UpdateTargetSide(self, v, targetSight, fromTarget);
}
