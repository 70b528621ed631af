// The flyer's steering, its flight along the network, the state changes of
// its flight, and the circling, dive and take-off states.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AItime.h"
#include "SornFlyerPrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
// The longest pull toward a target for one sixtieth of a second; callers scale it by the frame
// time times 60.
constexpr float SeekStep = 0.25f;

// The vector to the target, shortened to the seek step.
MATH_tdst_Vector SeekStepTo(const MATH_tdst_Vector& from, const MATH_tdst_Vector& target)
{
    // A target 10 units away along x gives (0.25,0,0), while one 0.1 away gives the full 0.1. A
    // zero distance skips the division.
    MATH_tdst_Vector d = SM_st_Sub(target, from);
    const float l = SM_f_Length(d);
    if (l > SeekStep)
        d = SM_st_Scale(d, SeekStep / l);
    return d;
}

// The height is relative to the node's own position, not a world height.
MATH_tdst_Vector NodeTarget(OBJ_tdst_GameObject* node, float height)
{
    MATH_tdst_Vector p = SM_st_Pos(node);
    p.z += height;
    return p;
}

void Switch(uint32_t key)
{
    AI_AITrackCurChange(FL_Routine(key));
}

// Reads at most three entries, even if mi_HitCount is higher. With no hero the answer is false.
bool HitTheHero(char* v)
{
    OBJ_tdst_GameObject* hero = SM_pst_Ref(SM_C_RefHero);
    const int32_t count = std::min(FL_INT("mi_HitCount"), 3);
    for (int32_t k = 0; hero && k < count; k++)
        if (FL_OBJ("mo_HitObjects", static_cast<uint32_t>(k)).Get() == hero)
            return true;
    return false;
}

// Undoes the flag that st_SornFlyer_StrikeFront sets near the hero. Both the approach and the
// network flight start with it, so an interrupted strike does not leave the flag on.
void ClearStrikeZone(OBJ_tdst_GameObject* self)
{
    AI_COLChangeZoneFlags(self, 0, 32);
}

// Mode 3, code 302, hits reset, the attack clock started.
void StartStrike(OBJ_tdst_GameObject* self, char* v, int32_t action, uint32_t state)
{
    fn_ResetWeaponHits(self);
    FL_INT("mi_Mode") = SornFlyer_C_ModeAttack;
    // With this code in place, a repulsion uses the attack's action 17 and not the dive's 24.
    FL_INT("mi_StateCode") = SornFlyer_C_CodeAfterDive;
    // st_SornFlyer_Harass counts its 10 seconds from mf_AttackStart.
    FL_FLOAT("mf_WaitStart") = FL_FLOAT("mf_AttackStart") = SM_f_Now();
    AI_ACTSetAction(self, action);
    Switch(state);
}
} // namespace

// Adds a pull toward the target to the caller's speed, then keeps the direction and corrects the
// length: limited by the maximum, braked near the target, or raised to the minimum. The result
// goes both to the speed and to the output.
void fn_SornFlyerSteerTo(OBJ_tdst_GameObject* flyer, MATH_tdst_Vector* out, const MATH_tdst_Vector* target,
                         MATH_tdst_Vector* speed)
{
    *out = {0, 0, 0};
    FL_ENTER(flyer, );
    const MATH_tdst_Vector d = SM_st_Sub(*target, FL_VEC("mv_Pos"));
    const float dist = SM_f_Length(d);
    // Practically at the target there is no direction to steer in: the output stays zero and the
    // caller's speed is left untouched.
    if (dist <= 0.0001f)
        return;
    // The factor is 1 at 60 frames a second with a time factor of 1, and 2 at 30 frames, so the
    // pull per second stays the same.
    const float f = SM_f_FrameTime() * 60.0f * FL_FLOAT("mf_TimeFactor");
    *speed = SM_st_Add(*speed, SM_st_Scale(SeekStepTo(FL_VEC("mv_Pos"), *target), f));
    const float max = FL_FLOAT("mf_SeekSpeedMax");
    // The inner maximum keeps the clamp's range valid if the data holds a negative top speed.
    const float length = std::clamp(SM_f_Length(*speed), 0.0f, std::max(max, 0.0f));
    // A brake distance of 0 from data would divide by zero: no braking then.
    const float brake = FL_FLOAT("mf_SeekBrakeDistance");
    // The cap shrinks in proportion to the distance. With a top speed of 10 and a brake distance
    // of 5, it is 4 at 2 units; beyond 5 units it exceeds the top speed and has no effect.
    const float cap = brake > 0.0f ? dist / brake * max : max;
    float wanted = length;
    // Braking is tested first, so a speed above the cap is cut to it even when that lies under the
    // minimum.
    if (length > cap)
        wanted = cap;
    else if (length < FL_FLOAT("mf_SeekSpeedMin"))
        wanted = FL_FLOAT("mf_SeekSpeedMin");
    const MATH_tdst_Vector unit = SM_st_Normalised(*speed);
    *speed = SM_st_Scale(unit, wanted);
    *out = *speed;
}

// Gives just the pull for this frame, up to 0.25 at 60 frames a second. Adding it to the speed and
// limiting the sum is left to the caller, as in st_SornFlyer_NetFlight.
void fn_SornFlyerSeekVector(OBJ_tdst_GameObject* flyer, MATH_tdst_Vector* out, const MATH_tdst_Vector* target)
{
    *out = {0, 0, 0};
    FL_ENTER(flyer, );
    *out = SM_st_Scale(SeekStepTo(FL_VEC("mv_Pos"), *target), SM_f_FrameTime() * 60.0f);
}

// Picks the flight action by vertical speed as each action ends: below -3 gives 4, from -3 up to
// but not including -1 gives 3, the rest 2. The beat frequency is adjusted for action 2 alone.
void fn_SornFlyerUpdateWingBeat(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    const float vz = FL_VEC("mv_Speed").z;
    if (FL_b_ActionDone(self))
        AI_ACTSetAction(self, vz < -3.0f ? 4 : vz < -1.0f ? 3 : 2);
    if (AI_ACTGetCurrentAction(self) != 2)
        return;
    const float a = std::clamp(vz, -1.0f, 4.0f);
    // Maps the vertical speed to a frequency from 10 to 30: -1 gives 10, 1.5 gives 20 and 4 gives
    // 30.
    const float target = (a + 1.0f) / 5.0f * 20.0f + 10.0f;
    float& f = FL_FLOAT("mf_WingBeatFrequency");
    f = FL_f_Lerp(f, target, SM_f_FrameTime() * 10.0f);
    AI_ACTSetPlayerFrequency(self, 0, f);
}

// The answer is squared and ignores height. The 999 stands for too far, so callers that compare
// against small limits need no separate class test.
void fn_SornFlyerFlatDistance2(OBJ_tdst_GameObject* flyer, float* out, const MATH_tdst_Vector* point)
{
    *out = 999.0f;
    FL_ENTER(flyer, );
    const int32_t c = FL_i_HeroClass();
    if (c != 7 && c != 8 && c != 9 && c != 15)
        return;
    const MATH_tdst_Vector p = SM_st_Pos(self);
    *out = (point->x - p.x) * (point->x - p.x) + (point->y - p.y) * (point->y - p.y);
}

// Flies from node to node until mb_Attack is set, then hands over to the circling.
int32_t st_SornFlyer_NetFlight()
{
    FL_STATE();
    if (FL_INT("mb_Attack"))
    {
        fn_SornFlyerStartCircle(self);
        return AI_C_Code_CompiledEnd;
    }
    // If no next node is found, the target stays where it is, so the search is repeated on each
    // frame spent this close.
    if (SM_f_Length(SM_st_Sub(FL_VEC("mv_Pos"), FL_VEC("mv_FlyTarget"))) < 2.0f)
    {
        FL_INT("mb_NodeReached") = 1;
        FL_INT("mi_Mode") = SornFlyer_C_ModeNetwork;
        FL_INT("mi_StateCode") = SornFlyer_C_CodeFlying;
        OBJ_tdst_GameObject* next = FL_Network(v) ? AI_NETChooseNextNode(self, FL_Network(v), FL_OBJ("mo_NetNode"), 1, -1)
                                                   : nullptr;
        FL_OBJ("mo_NetNode") = next;
        if (next)
        {
            MATH_tdst_Vector lo = {0, 0, 0}, hi = {0, 0, 0};
            AI_COLGetBVMin(next, &lo);
            AI_COLGetBVMax(next, &hi);
            // The random height lies within the node's bounds. With a node at height 10 and bounds
            // from -1 to 2, the target is between 9 and 12.
            FL_FLOAT("mf_NodeHeight") = AI_MATHRandomFloat(lo.z, hi.z);
            FL_VEC("mv_FlyTarget") = NodeTarget(next, FL_FLOAT("mf_NodeHeight"));
        }
    }
    MATH_tdst_Vector& speed = FL_VEC("mv_Speed");
    // A standstill has no direction to face or bank from, so the flyer gets a small upward speed
    // and starts moving on the next frame.
    if (SM_b_IsZero(speed))
    {
        speed = {0, 0, 0.1f};
        return AI_C_Code_CompiledEnd;
    }
    // Must be stored before the pull is added, or the change of direction in this frame would be
    // lost.
    FL_VEC("mv_PrevSpeed") = speed;
    MATH_tdst_Vector seek = {0, 0, 0};
    const MATH_tdst_Vector target = FL_VEC("mv_FlyTarget");
    fn_SornFlyerSeekVector(self, &seek, &target);
    speed = FL_st_ClampLength(SM_st_Add(speed, seek), FL_FLOAT("mf_NetSpeedMin"), FL_FLOAT("mf_NetSpeedMax"));
    AI_DYNSetSpeed(self, &speed);
    const MATH_tdst_Vector up = FL_st_Bank(v, 10.0f, SM_f_FrameTime() * 10.0f, false);
    // The name is a reference, so this normalises mv_Speed itself. It has to follow
    // AI_DYNSetSpeed, which needs the full length; the wing beat below and the next frame work
    // from the unit vector.
    speed = SM_st_Normalised(speed);
    if (!SM_b_IsZero(speed))
        AI_OBJSetSightAndUp(self, &speed, &up);
    fn_SornFlyerUpdateWingBeat(self);
    return AI_C_Code_CompiledEnd;
}

// Without a network it returns before changing anything. No current node is passed, so the choice
// does not continue from the last one, unlike in fn_SornFlyerResumeNetFlight.
void fn_SornFlyerStartNetFlight(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    if (!FL_Network(v))
        return;
    OBJ_tdst_GameObject* node = AI_NETChooseNextNode(self, FL_Network(v), nullptr, 1, -1);
    FL_OBJ("mo_NetNode") = node;
    // The first target is the node's own position; random heights begin with the next node.
    if (node)
        FL_VEC("mv_FlyTarget") = SM_st_Pos(node);
    FL_INT("mb_NodeReached") = 0;
    ClearStrikeZone(self);
    FL_INT("mi_Mode") = SornFlyer_C_ModeNetwork;
    FL_INT("mi_StateCode") = SornFlyer_C_CodeFlying;
    FL_FLOAT("mf_NetStartTime") = FL_FLOAT("mf_WaitStart") = SM_f_Now();
    FL_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(FL_FLOAT("mf_WaitMin"), FL_FLOAT("mf_WaitMax"));
    AI_ACTSetAction(self, 2);
    AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_NetFlight));
}

// The common way back into the attack for the strikes, the missed dive and the struck states.
void fn_SornFlyerStartApproach(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    ClearStrikeZone(self);
    FL_INT("mi_Status") = 0;
    FL_VEC("mv_Speed") = {0, 0, 0};
    MATH_tdst_Vector place = {0, 0, 0};
    // A target is needed right away, because st_SornFlyer_Approach refreshes it just on some
    // frames.
    fn_SornFlyerGetAttackPlace(self, &place);
    FL_VEC("mv_FlyTarget") = place;
    FL_INT("mi_Mode") = SornFlyer_C_ModeAttack;
    FL_INT("mi_StateCode") = SornFlyer_C_CodeApproach;
    FL_FLOAT("mf_StateStart") = SM_f_Now();
    FL_FLOAT("mf_StateDuration") = AI_MATHRandomFloat(1.0f, 3.0f);
    AI_ACTSetAction(self, 11);
    Switch(Creature_C_Key_st_SornFlyer_Approach);
}

// Continues from the last node and leaves through the take-off state, which waits up to half a
// second and sets the mode and state code itself.
void fn_SornFlyerResumeNetFlight(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    if (!FL_Network(v))
        return;
    FL_INT("mb_NodeReached") = 0;
    OBJ_tdst_GameObject* node = AI_NETChooseNextNode(self, FL_Network(v), FL_OBJ("mo_NetNode"), 1, -1);
    FL_OBJ("mo_NetNode") = node;
    if (node)
        FL_VEC("mv_FlyTarget") = SM_st_Pos(node);
    AI_COLActivateZones(self, 1, 0);
    AI_COLActivateZones(self, 1, 0);
    ClearStrikeZone(self);
    FL_FLOAT("mf_NetStartTime") = FL_FLOAT("mf_WaitStart") = SM_f_Now();
    FL_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(0.0f, 0.5f);
    Switch(Creature_C_Key_st_SornFlyer_TakeOff);
}

// Starts with action 11, not 9, so st_SornFlyer_Harass first flies to its place before it strikes.
void fn_SornFlyerStartHarass(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    StartStrike(self, v, 11, Creature_C_Key_st_SornFlyer_Harass);
}

void fn_SornFlyerStartStrikeBack(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    StartStrike(self, v, FL_i_HeroClass() == 9 ? 31 : 9, Creature_C_Key_st_SornFlyer_StrikeBack);
}

void fn_SornFlyerStartStrikeFront(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    StartStrike(self, v, 9, Creature_C_Key_st_SornFlyer_StrikeFront);
}

void fn_SornFlyerStartCircle(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    FL_INT("mi_Mode") = SornFlyer_C_ModeNetwork;
    FL_INT("mi_StateCode") = SornFlyer_C_CodeFlying;
    FL_FLOAT("mf_StateStart") = SM_f_Now();
    FL_FLOAT("mf_StateDuration") = 4.0f;
    Switch(Creature_C_Key_st_SornFlyer_Circle);
}

// Flies toward an attack place recomputed each frame, and passes to the approach once it is within
// 4 units and the current action has ended.
int32_t st_SornFlyer_Circle()
{
    FL_STATE();
    MATH_tdst_Vector place = {0, 0, 0};
    fn_SornFlyerGetAttackPlace(self, &place);
    FL_VEC("mv_FlyTarget") = place;
    const float dist = SM_f_Length(SM_st_Sub(FL_VEC("mv_Pos"), place));
    if (dist < 4.0f && FL_b_ActionDone(self))
    {
        FL_FLOAT("mf_AttackStart") = SM_f_Now();
        FL_FLOAT("mf_StateDuration") = AI_MATHRandomFloat(3.0f, 6.0f);
        AI_ACTSetAction(self, 11);
        Switch(Creature_C_Key_st_SornFlyer_Approach);
        return AI_C_Code_CompiledEnd;
    }
    FL_Steer(self, v);
    MATH_tdst_Vector speed = FL_VEC("mv_Speed");
    AI_DYNSetSpeed(self, &speed);
    const MATH_tdst_Vector up = FL_st_Bank(v, 10.0f, SM_f_FrameTime() * 10.0f, false);
    // Turning to the hero begins at 5 units, before the approach can take over at 4; farther out
    // the flyer looks along its flight.
    if (dist < 5.0f)
        FL_FaceHero(self, v, 10.0f, up);
    else if (!SM_b_IsZero(FL_VEC("mv_Speed")))
        AI_OBJSetSightAndUp(self, &FL_VEC("mv_Speed"), &up);
    fn_SornFlyerUpdateWingBeat(self);
    return AI_C_Code_CompiledEnd;
}

// The order of tests matters: the weapon check may repulse the flyer and change its state, so that
// is tested before a hit or contact can start another one.
int32_t st_SornFlyer_Dive()
{
    FL_STATE();
    int32_t hits = 0;
    fn_CheckForWeaponCollision(self, &hits);
    // A hero who blocked the strike has thrown it back already.
    if (AI_AITrackGet(2) != FL_Routine(Creature_C_Key_st_SornFlyer_Dive))
        return AI_C_Code_CompiledEnd;
    // The hero has zones and no collision map, so he never makes a contact
    // report: the dive has reached him once its strike has hit him.
    if (HitTheHero(v))
    {
        fn_SornFlyerStartHarass(self);
        return AI_C_Code_CompiledEnd;
    }
    // Contact with anything but the hero counts as a miss and plays action 13.
    if (AI_COLHasReport(self, 128))
    {
        if (AI_COLGetReportObject(self, 128) == SM_pst_Ref(SM_C_RefHero))
            fn_SornFlyerStartHarass(self);
        else
        {
            AI_ACTSetAction(self, 13);
            Switch(Creature_C_Key_st_SornFlyer_DiveMissed);
        }
        return AI_C_Code_CompiledEnd;
    }
    // Gains 20 units per second each second from the zero set by the approach, so the speed is 10
    // after half a second. The direction is taken anew each frame, so the dive follows a moving
    // hero.
    FL_FLOAT("mf_DiveSpeed") += SM_f_FrameTime() * 20.0f;
    const MATH_tdst_Vector toHero = SM_st_Normalised(SM_st_Sub(FL_st_HeroPos(), FL_VEC("mv_Pos")));
    MATH_tdst_Vector speed = SM_st_Scale(toHero, FL_FLOAT("mf_DiveSpeed"));
    FL_VEC("mv_Speed") = speed;
    AI_DYNSetSpeed(self, &speed);
    FL_FaceHero(self, v, 3.0f, {0, 0, 1});
    return AI_C_Code_CompiledEnd;
}

// Waits on the clock set by fn_SornFlyerResumeNetFlight; the mode and state code change when the
// wait is over.
int32_t st_SornFlyer_TakeOff()
{
    FL_STATE();
    if (!AI_TIMEIsElapsed(FL_FLOAT("mf_WaitStart"), FL_FLOAT("mf_WaitDuration")))
        return AI_C_Code_CompiledEnd;
    FL_INT("mi_Mode") = SornFlyer_C_ModeNetwork;
    FL_INT("mi_StateCode") = SornFlyer_C_CodeFlying;
    AI_ACTSetAction(self, 2);
    Switch(Creature_C_Key_st_SornFlyer_NetFlight);
    return AI_C_Code_CompiledEnd;
}
