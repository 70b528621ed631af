// The flock bat's flight: the network flight with its flock, the retreat
// along a recorded path, the free flight round the hero, the approach, the
// hover and the dive, and the steering they share.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "CombatManager.h"
#include "CreaturesBirdsPrivate.h"

namespace
{
// Flies the bat one frame at a time: a state routine chooses mv_Target, and shared steps turn it
// into mv_Speed, bank, sight and wing animation. FlockBat_NetFlight and FlockBat_Retreat end in
// FlyOn, which finishes through Finish; FlockBat_Approach and FlockBat_Hover go through
// SteerAndFace, while FlockBat_Dive computes its own speed. An attack runs from approach to hover
// to dive and back to hover, until the hover's time is up and the bat returns to the network. The
// steering reads mv_Pos and mv_Sight as stored by FlockBat_Tick, so it is only as current as the
// last tick.
constexpr int32_t WallReport = 0x80;
constexpr int32_t HeroFreeze = 21;

float Ft()
{
    return BRD_f_FrameTime();
}

void Become(uint32_t key)
{
    AI_AITrackCurChange(AI_pst_FunctionOfKey(key));
}

bool HeroCrouched(int32_t cls)
{
    // Covers classes 7, 8 and 9. For these fn_GetAttackPoint asks for no slot and keeps the point
    // behind the hero.
    return cls >= 7 && cls <= 9;
}

OBJ_tdst_GameObject* Flock(char* v)
{
    return AI_ActorCodeToObject(FB_OBJ("mo_Flock"));
}

// The steering step and the wings of the bat whose variables are v, for
// the states that already run on it.
void SteerTo(char* v, const MATH_tdst_Vector& target, MATH_tdst_Vector& speed)
{
    speed = BRD_st_SteerTo(FB_VEC("mv_Pos"), target, speed, FB_FLOAT("mf_TimeScale"), FB_FLOAT("mf_SteerSpeedMax"),
                           FB_FLOAT("mf_BrakeDistance"), FB_FLOAT("mf_LeadSpeedMin"));
}

void Wings(OBJ_tdst_GameObject* self, char* v)
{
    // The vertical speed the dynamics carry (the variable keeps a direction).
    MATH_tdst_Vector speed{};
    AI_DYNGetSpeed(self, &speed);
    const float vz = speed.z;
    const bool flock = FB_INT("mb_FlockBird") != 0;
    // A new action is chosen once the current animation has ended, so no clip is cut short.
    if (AI_ANIIsMainPlayerDone(self))
    {
        // A flock bird must sink faster before its action changes: at a vertical speed of -1.5 it
        // stays on action 2, while another bat takes action 3.
        const float fast = flock ? -4.0f : -3.0f, slow = flock ? -2.0f : -1.0f;
        AI_ACTSetAction(self, vz < fast ? 4 : vz < slow ? 3 : 2);
    }
    if (AI_ACTGetCurrentAction(self) != 2)
        return;
    // Maps a vertical speed of -1 to 4 onto 0 to 20 and adds a base. Level flight gives 4, so the
    // rate is 64 for a flock bird and 9 for another bat; a full climb gives 80 and 25.
    const float rate = (BRD_Clamp(vz, -1.0f, 4.0f) + 1.0f) / 5.0f * 20.0f + (flock ? 60.0f : 5.0f);
    float& wing = FB_FLOAT("mf_WingRate");
    // Closes part of the gap each frame: with a frame of 0.02 seconds, a fifth of it.
    wing = AI_MATHLerp(wing, rate, Ft() * 10.0f);
    AI_ACTSetPlayerFrequency(self, 0, wing);
}

void LeaveAndDisappear(OBJ_tdst_GameObject* self, char* v)
{
    // fn_FlockBatDisappear does not strike the bat off its flock, so a flying bat has to leave
    // through here or the flock would still count it as a member.
    if (OBJ_tdst_GameObject* flock = Flock(v))
        fn_FlockRemoveMember(flock, self);
    fn_FlockBatDisappear(self);
}

// The speed goes to the dynamics; the bat banks into its turn and looks
// along its speed, whose variable keeps only its direction afterwards.
void Finish(OBJ_tdst_GameObject* self, char* v)
{
    MATH_tdst_Vector& speed = FB_VEC("mv_Speed");
    // Has to come before AI_OBJSetSightAndUp, since the dynamics and the bank need the full speed.
    // Wings then reads the true vertical speed back from the dynamics.
    AI_DYNSetSpeed(self, &speed);
    FB_FLOAT("mf_Bank") = BRD_f_Bank(FB_FLOAT("mf_Bank"), speed, FB_VEC("mv_PrevSpeed"), 20.0f);
    MATH_tdst_Vector up{};
    AI_MATHVecRotateAxis(&BRD_C_Up, &speed, FB_FLOAT("mf_Bank"), &up);
    // A zero speed gives no direction to look along, so the bat keeps its old orientation.
    if (!BRD_b_IsZero(speed))
        AI_OBJSetSightAndUp(self, &speed, &up);
    Wings(self, v);
}

// A node's point at a random height inside its bounding volume.
void AimAtNode(char* v, OBJ_tdst_GameObject* node)
{
    FB_OBJ("mo_Node") = node;
    MATH_tdst_Vector low{}, high{};
    AI_COLGetBVMin(node, &low);
    AI_COLGetBVMax(node, &high);
    // The height is relative to the node: bounds of -1 and 3 on a node at height 10 give a target
    // between 9 and 13. It is drawn once per arrival, so the target holds still while the bat
    // flies to it.
    FB_FLOAT("mf_NodeHeight") = AI_MATHRandomFloat(low.z, high.z);
    FB_VEC("mv_Target") = BRD_Add(BRD_st_Pos(node), {0, 0, FB_FLOAT("mf_NodeHeight")});
}

bool Arrived(char* v)
{
    // A flock bird has to come within 2 units of the target, another bat within 5. Squared
    // distances are compared, which saves the root.
    const float r = FB_INT("mb_FlockBird") ? 2.0f : 5.0f;
    return BRD_Dist2(FB_VEC("mv_Pos"), FB_VEC("mv_Target")) < r * r;
}

// The network and retreat flights after their arrival step.
int32_t FlyOn(OBJ_tdst_GameObject* self, char* v)
{
    MATH_tdst_Vector& speed = FB_VEC("mv_Speed");
    // A zero vector has no direction to clamp or look along, so this call just seeds a slight
    // upward speed and steering begins with the next.
    if (BRD_b_IsZero(speed))
    {
        speed = {0.0f, 0.0f, 0.1f};
        return AI_C_Code_CompiledEnd;
    }
    FB_VEC("mv_PrevSpeed") = speed;
    OBJ_tdst_GameObject* flock = Flock(v);
    if (!flock)
        BRD_Report("SornBird without its flock manager", self);
    OBJ_tdst_GameObject* leader = flock ? fn_GetFlockLeader(flock) : nullptr;
    // A follower seeks the leader and keeps apart from the others, while the leader seeks the
    // network target. Without a flock the leader is null: the bat then seeks the target itself,
    // but under the follower's speed limits, because leader == self is false.
    if (leader && leader != self)
    {
        const MATH_tdst_Vector sep = BRD_Capped(fn_GetFlockSeparation(flock, self, 1.0f), 0.25f);
        speed = BRD_Add(speed, BRD_Scale(sep, Ft() * 60.0f));
        const MATH_tdst_Vector at = BRD_st_Pos(leader);
        speed = BRD_Add(speed, fn_GetSeekVector(self, &at));
    }
    else
        speed = BRD_Add(speed, fn_GetSeekVector(self, &FB_VEC("mv_Target")));
    speed = leader == self ? BRD_Clamped(speed, FB_FLOAT("mf_LeadSpeedMin"), FB_FLOAT("mf_LeadSpeedMax"))
                           : BRD_Clamped(speed, FB_FLOAT("mf_FollowSpeedMin"), FB_FLOAT("mf_FollowSpeedMax"));
    Finish(self, v);
    return AI_C_Code_CompiledEnd;
}

// Steers to the target with the frame's banking; near it the bat turns to
// the hero.
void SteerAndFace(OBJ_tdst_GameObject* self, char* v, float faceWithin)
{
    MATH_tdst_Vector& speed = FB_VEC("mv_Speed");
    // Saved before steering, because the bank is worked out from the change between the two
    // speeds.
    FB_VEC("mv_PrevSpeed") = speed;
    SteerTo(v, FB_VEC("mv_Target"), speed);
    AI_DYNSetSpeed(self, &speed);
    FB_FLOAT("mf_Bank") = BRD_f_Bank(FB_FLOAT("mf_Bank"), speed, FB_VEC("mv_PrevSpeed"), 20.0f);
    const MATH_tdst_Vector toHero = BRD_Sub(BRD_st_Pos(BRD_pst_Ref(BRD_C_RefHero)), FB_VEC("mv_Pos"));
    // Out of range the bat looks along its speed and banks; within faceWithin it stays upright and
    // turns to the hero. The look goes through a separate vector, so mv_Speed keeps its length
    // here, unlike in Finish.
    const bool near = BRD_Dist2(FB_VEC("mv_Pos"), FB_VEC("mv_Target")) < faceWithin * faceWithin;
    const MATH_tdst_Vector sight =
        near ? BRD_st_BlendSight(FB_VEC("mv_Sight"), toHero, Ft() * 10.0f) : BRD_Normalised(speed);
    const MATH_tdst_Vector up = near ? BRD_C_Up : BRD_st_BankedUp(speed, FB_FLOAT("mf_Bank"));
    if (!BRD_b_IsZero(sight))
        AI_OBJSetSightAndUp(self, &sight, &up);
    Wings(self, v);
}
} // namespace

// The new speed is written through the pointer and also returned. Both pointers are dereferenced,
// so neither may be null.
MATH_tdst_Vector fn_SteerTo(OBJ_tdst_GameObject* bat, const MATH_tdst_Vector* target, MATH_tdst_Vector* speed)
{
    BRD_ENTER(bat, (MATH_tdst_Vector{0, 0, 0}));
    SteerTo(v, *target, *speed);
    return *speed;
}

MATH_tdst_Vector fn_GetSeekVector(OBJ_tdst_GameObject* bat, const MATH_tdst_Vector* position)
{
    BRD_ENTER(bat, (MATH_tdst_Vector{0, 0, 0}));
    // The factor of 60 makes the pull independent of frame rate: at 60 frames a second it is 1 and
    // the change is at most 0.25 per frame, and at 30 it is 2 and at most 0.5. Either way that is
    // 15 units per second each second.
    return BRD_Scale(BRD_Capped(BRD_Sub(*position, FB_VEC("mv_Pos")), 0.25f), Ft() * 60.0f);
}

MATH_tdst_Vector fn_GetAttackPoint(OBJ_tdst_GameObject* bat)
{
    OBJ_tdst_GameObject* hero = BRD_pst_Ref(BRD_C_RefHero);
    const MATH_tdst_Vector h = BRD_st_Pos(hero);
    // The fallback lies 4 units behind the hero. With the hero at the origin looking along 0, -1,
    // 0, it is 0, 4, 0, and the last line raises it to 0, 4, 3.5.
    MATH_tdst_Vector p = BRD_Sub(h, BRD_Scale(BRD_st_Sight(hero), 4.0f));
    OBJ_tdst_GameObject* manager = BRD_pst_Ref(BRD_C_RefCombatManager);
    if (!HeroCrouched(BRD_i_HeroInt(BRD_HeroVar("mi_BehaviourClass"))) && manager && hero)
    {
        // 4 from the hero toward the middle of the slot the manager gives.
        fn_RequestSlot(manager, hero, AI_ActorCodeToObject(bat), 63);
        // A layout of -1 means that no slot was given. In that case, or when the slot's centre
        // coincides with the hero, the fallback point stands.
        if (fn_iGetSlotResultLayout(manager) != -1)
        {
            const MATH_tdst_Vector toward = BRD_Normalised(BRD_Sub(fn_GetSlotCentre(manager), h));
            if (!BRD_b_IsZero(toward))
                p = BRD_Add(h, BRD_Scale(toward, 4.0f));
        }
    }
    return BRD_Add(p, {0, 0, 3.5f});
}

void fn_ResetHitList(OBJ_tdst_GameObject* bat)
{
    BRD_ENTER(bat, );
    // FlockBat_Hover calls this before each dive, so that hits recorded in one dive do not carry
    // over into the next.
    FB_INT("mi_HitCount") = 0;
    for (uint32_t i = 0; i < FlockBat_C_HitSlots; i++)
        FB_OBJ("mo_HitList", i) = nullptr;
}

void fn_UpdateWingAnimation(OBJ_tdst_GameObject* bat)
{
    BRD_ENTER(bat, );
    Wings(self, v);
}

int32_t FlockBat_NetFlight()
{
    BRD_SELF();
    if (Arrived(v))
    {
        FB_INT("mi_Phase") = FlockBat_C_PhaseNet;
        FB_INT("mi_PhaseTag") = FlockBat_C_TagNet;
        // Without a network or a next node the target stays as it is, and the bat goes on seeking
        // the point it has reached.
        if (WOR_tdst_Network* net = FB_NET("mk_Network"))
            if (OBJ_tdst_GameObject* node =
                    AI_NETChooseNextNode(self, net, AI_ActorCodeToObject(FB_OBJ("mo_Node")), 1, 0))
                AimAtNode(v, node);
    }
    return FlyOn(self, v);
}

int32_t FlockBat_Retreat()
{
    BRD_SELF();
    if (Arrived(v))
    {
        FB_INT("mi_Phase") = FlockBat_C_PhaseNet;
        FB_INT("mi_PhaseTag") = FlockBat_C_TagNet;
        // The path is flown backwards. A count of 3 gives nodes 2, 1 and 0 on successive arrivals,
        // and the next arrival makes it -1, where the bat leaves.
        const int32_t left = --FB_INT("mi_PathCount");
        // A count from outside never reaches past the path.
        if (left < 0 || left >= int32_t(FlockBat_C_PathNodes))
        {
            LeaveAndDisappear(self, v);
            return AI_C_Code_CompiledEnd;
        }
        // An empty entry leaves the target alone, so a bat still in range takes the next lower
        // entry on the following call.
        if (OBJ_tdst_GameObject* node = AI_ActorCodeToObject(FB_OBJ("mo_Path", uint32_t(left))))
            AimAtNode(v, node);
    }
    return FlyOn(self, v);
}

int32_t FlockBat_FlockFlight()
{
    BRD_SELF();
    OBJ_tdst_GameObject* hero = BRD_pst_Ref(BRD_C_RefHero);
    // The limit is 20 units, compared squared. The test is spread over frames, so a bat may fly a
    // little farther before it goes.
    if (AI_AIEvery11Frames(self) && BRD_Dist2(FB_VEC("mv_Pos"), BRD_st_Pos(hero)) > 400.0f)
    {
        LeaveAndDisappear(self, v);
        return AI_C_Code_CompiledEnd;
    }
    MATH_tdst_Vector& speed = FB_VEC("mv_Speed");
    FB_VEC("mv_PrevSpeed") = speed;
    MATH_tdst_Vector normal = {0, 0, 0};
    bool touched = false;
    for (int32_t report : {0x40, 0x80, 0x100000})
    {
        MATH_tdst_Vector n{};
        if (AI_COLGetReportMeanNormal(self, report, &n))
        {
            normal = BRD_Add(normal, n);
            touched = true;
        }
    }
    // A touch throws the bat off along the mean normal at half its speed: 8 becomes 4, whatever
    // the direction it came from.
    if (touched)
        speed = BRD_Scale(BRD_Normalised(normal), BRD_Length(speed) * 0.5f);
    MATH_tdst_Vector target{};
    if (FB_INT("mi_Flags") & FlockBat_C_FlagLeaveFlock)
    {
        OBJ_tdst_GameObject* camera = BRD_pst_Ref(BRD_C_RefCameraManager);
        MATH_tdst_Vector offset{};
        // Converted anew on each call, so the exit point moves and turns with the camera. Within 3
        // units of it the bat is removed.
        if (camera)
            AI_MATHVecLocalToWorld(camera, &FB_VEC("mv_Target"), &offset);
        target = BRD_Add(BRD_st_Pos(camera), offset);
        SteerTo(v, target, speed);
        if (BRD_Dist2(FB_VEC("mv_Pos"), target) < 9.0f)
        {
            LeaveAndDisappear(self, v);
            return AI_C_Code_CompiledEnd;
        }
    }
    else
    {
        if (OBJ_tdst_GameObject* flock = Flock(v))
        {
            const float r = FB_FLOAT("mf_FlockRadius");
            const MATH_tdst_Vector sep = BRD_Capped(fn_GetFlockSeparation(flock, self, r * r), 0.25f);
            speed = BRD_Add(speed, BRD_Scale(sep, Ft() * 60.0f));
        }
        MATH_tdst_Vector heroSpeed{};
        if (hero)
            AI_DYNGetSpeed(hero, &heroSpeed);
        // Aims one up vector above where the hero will be in half a second: a hero moving at 6 is
        // led by 3 units.
        target = BRD_Add(BRD_Add(BRD_st_Pos(hero), BRD_Scale(heroSpeed, 0.5f)), BRD_C_Up);
        SteerTo(v, target, speed);
    }
    // While a flagged animation item still plays, the steered speed stays in mv_Speed and does not
    // reach the dynamics or the orientation.
    if (AI_ACTTestCurrentItemFlags(self, 1) && !AI_ANIIsMainPlayerDone(self))
        return AI_C_Code_CompiledEnd;
    // The time scale is applied after the clamp, so a slowed bat can fly below the minimum: a
    // minimum of 4 at scale 0.05 becomes 0.2.
    speed = BRD_Scale(BRD_Clamped(speed, FB_FLOAT("mf_FlockSpeedMin"), FB_FLOAT("mf_FlockSpeedMax")),
                      FB_FLOAT("mf_TimeScale"));
    Finish(self, v);
    return AI_C_Code_CompiledEnd;
}

int32_t FlockBat_Approach()
{
    BRD_SELF();
    FB_VEC("mv_Target") = fn_GetAttackPoint(self);
    if (BRD_Dist2(FB_VEC("mv_Pos"), FB_VEC("mv_Target")) < 4.0f * 4.0f)
    {
        // FlockBat_Dive leaves this time alone, so the 15 to 30 seconds cover the whole stay with
        // its dives, whereas mf_WaitDuration spaces the single dives.
        FB_FLOAT("mf_ArrivalTime") = BRD_f_Now();
        FB_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(3.0f, 6.0f);
        FB_FLOAT("mf_CircleDuration") = AI_MATHRandomFloat(15.0f, 30.0f);
        AI_ACTSetAction(self, 11);
        Become(Birds_C_Key_FlockBat_Hover);
        return AI_C_Code_CompiledEnd;
    }
    SteerAndFace(self, v, 5.0f);
    return AI_C_Code_CompiledEnd;
}

int32_t FlockBat_Hover()
{
    BRD_SELF();
    FB_VEC("mv_Target") = fn_GetAttackPoint(self);
    const float now = BRD_f_Now();
    // Tested before the dive, so a bat whose time is up leaves even when a dive would be possible.
    // mv_Target still holds the attack point, and FlockBat_NetFlight chooses the node after
    // mo_Node once the bat is near that point.
    if (now - FB_FLOAT("mf_ArrivalTime") >= FB_FLOAT("mf_CircleDuration"))
    {
        FB_FLOAT("mf_FlightStart") = now;
        FB_FLOAT("mf_FlightDuration") = AI_MATHRandomFloat(5.0f, 20.0f);
        FB_INT("mi_Phase") = FlockBat_C_PhaseNet;
        FB_INT("mi_PhaseTag") = FlockBat_C_TagNet;
        AI_ACTSetAction(self, 2);
        Become(Birds_C_Key_FlockBat_NetFlight);
        return AI_C_Code_CompiledEnd;
    }
    const MATH_tdst_Vector pos = FB_VEC("mv_Pos"), target = FB_VEC("mv_Target");
    // A dive needs the wait to be over, the bat within 5 units of its attack point and less than 3
    // above or below it, and the hero outside the HeroFreeze class.
    if (now - FB_FLOAT("mf_WaitStart") >= FB_FLOAT("mf_WaitDuration") && BRD_Dist2(pos, target) < 25.0f &&
        std::fabs(pos.z - target.z) < 3.0f && BRD_i_HeroInt(BRD_HeroVar("mi_BehaviourClass")) != HeroFreeze)
    {
        fn_ResetHitList(self);
        // The dive starts from rest, so mf_DiveSpeed, the stored speed and the dynamics are all
        // zeroed before the change.
        FB_VEC("mv_Speed") = {0, 0, 0};
        AI_DYNSetSpeed(self, &FB_VEC("mv_Speed"));
        FB_FLOAT("mf_DiveSpeed") = 0.0f;
        AI_ACTSetAction(self, 12);
        Become(Birds_C_Key_FlockBat_Dive);
        return AI_C_Code_CompiledEnd;
    }
    // The huge range makes the bat count as near the target, so it faces the hero throughout the
    // hover.
    SteerAndFace(self, v, 1e9f);
    return AI_C_Code_CompiledEnd;
}

int32_t FlockBat_Dive()
{
    BRD_SELF();
    OBJ_tdst_GameObject* hero = BRD_pst_Ref(BRD_C_RefHero);
    const MATH_tdst_Vector h = BRD_st_Pos(hero), pos = FB_VEC("mv_Pos");
    const MATH_tdst_Vector d = BRD_Sub(h, pos);
    MATH_tdst_Vector& speed = FB_VEC("mv_Speed");
    float& diveSpeed = FB_FLOAT("mf_DiveSpeed");
    const int32_t action = AI_ACTGetCurrentAction(self);
    // The current action serves as the stage of the dive: 12 gathers speed, 9 strikes, and what
    // remains is the recovery.
    if (action == 12)
    {
        // Speed grows by 20 per second, giving 10 after half a second, and is aimed at the hero's
        // present position on every call.
        diveSpeed += Ft() * 20.0f;
        speed = BRD_Scale(BRD_Normalised(d), diveSpeed);
        // The strike begins within 3 units on the flat and half a unit of a point 0.5 above the
        // hero's position: for a hero at height 2, a bat between 2 and 3.
        const bool inReach = std::fabs(pos.z - (h.z + 0.5f)) <= 0.5f && BRD_Dist2(BRD_Flat(pos), BRD_Flat(h)) <= 9.0f;
        if (inReach)
            AI_ACTSetAction(self, 9);
        else if (AI_COLHasReport(self, WallReport))
            AI_ACTSetAction(self, AI_COLGetReportObject(self, WallReport) == hero ? 9 : 13);
    }
    else if (action == 9)
    {
        // Brakes as hard as the dive accelerated and stops at zero, so the bat never backs away
        // from the hero.
        diveSpeed = diveSpeed - Ft() * 20.0f > 0.0f ? diveSpeed - Ft() * 20.0f : 0.0f;
        speed = BRD_Scale(BRD_Normalised(d), diveSpeed);
        // Weapon contact is tested during item 1 of the strike alone, so the rest of the animation
        // does no harm.
        if (AI_ACTGetCurrentItem(self) == 1)
            fn_CheckForWeaponCollision(self);
        if (AI_ANIIsMainPlayerDone(self))
            AI_ACTSetAction(self, 13);
    }
    else if (AI_ANIIsMainPlayerDone(self))
    {
        // Restarts the spacing between dives, so the next one is at least 2 to 6 seconds away.
        FB_FLOAT("mf_WaitStart") = BRD_f_Now();
        FB_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(2.0f, 6.0f);
        speed = {0, 0, 0};
        AI_DYNSetSpeed(self, &speed);
        AI_ACTSetAction(self, 11);
        Become(Birds_C_Key_FlockBat_Hover);
        return AI_C_Code_CompiledEnd;
    }
    // During the recovery no branch changes the speed until the animation ends, so the last dive
    // velocity is sent again and the bat drifts on.
    AI_DYNSetSpeed(self, &speed);
    // Turns at a rate of 3 against the 10 of SteerAndFace, so a diving bat follows a dodging hero
    // more slowly.
    const MATH_tdst_Vector sight = BRD_st_BlendSight(FB_VEC("mv_Sight"), d, Ft() * 3.0f);
    if (!BRD_b_IsZero(sight))
        AI_OBJSetSightAndUp(self, &sight, &BRD_C_Up);
    return AI_C_Code_CompiledEnd;
}
