// The hero swinging on a rope: the swing starts after the catch, the
// player pushes the rope one of four ways, the swing kicks off walls it
// runs into, the animation follows the rope's phase, and the hero climbs
// on when the player stops holding or jumps off as far as the swing throws.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "HeroRope.h"
#include "SCRbuiltins.h"
#include "SOUNDbinding.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr MATH_tdst_Vector Down = {0, 0, -1};
constexpr int32_t Restart = static_cast<int32_t>(0x80000000u);
constexpr float QuarterPi = 0.785398f;
constexpr float ThreeQuarterPi = 2.356194f;

struct Swing
{
    OBJ_tdst_GameObject* hero;
    char* v;
    OBJ_tdst_GameObject* rope;
    int32_t& Side() const { return HERO_INT(v, "mi_RopeSwingSide"); }
    bool Ended(int32_t action) const
    {
        return AI_ACTGetCurrentAction(hero) == action && AI_ANIIsMainPlayerDone(hero);
    }
};

int32_t Sign(float f)
{
    return f > 0.0f ? 1 : f < 0.0f ? -1 : 0;
}

// The horizontal direction from the rope's top to the hero, or his sight.
MATH_tdst_Vector FromTop(const Swing& s)
{
    OBJ_tdst_GameObject* top = HERO_OBJ(s.v, "mo_HangObject");
    const MATH_tdst_Vector d = top ? Sub(Edge_st_Position(s.hero), Edge_st_Position(top)) : Down;
    return d;
}

// The angle of the rope from the vertical about the hero's side axis:
// positive while he hangs forward of the top (along his sight), negative
// once swung toward his back.
float SwingAngle(const Swing& s)
{
    MATH_tdst_Vector d = FromTop(s);
    const MATH_tdst_Vector side = Cross(Hero_st_Flat(Edge_st_Sight(s.hero)), Up);
    return AI_MATHVecAngleSigned(&Down, &d, &side);
}

void StartSwing(const Swing& s)
{
    AI_ACTSetAction(s.hero, 267);
    const float f = AI_MDFRopeGetMaxAngle(s.rope) / QuarterPi;
    const float reach = fn_fGetRopeReach(s.hero, s.rope);
    // The oscillator keeps its own pace: the amplitude is what it takes.
    AI_MDFRopeInitSwing(s.rope, -1, 0.0f, 0.0f, AI_MATHClamp(0.75f * reach, 0.4f, 0.75f) * f);
    s.Side() = -1;
    HERO_FLOAT(s.v, "mt_RopeEvent") = AI_TIMEGetTime();
}

// Step 4: the jump off; true when the press was taken (refused or jumped).
bool JumpOff(const Swing& s, int32_t direction)
{
    const float back = HERO_FLOAT(s.v, "mt_RopeSwingBack");
    const bool early = direction == -1 && back >= 0.0f && AI_TIMEGetTime() - back < 0.5f;
    if (Hero_b_RopeSwingLocked(s.rope) || !fn_bIsActionJustPressed(s.hero, HERO_INT(s.v, "mi_PadRow"), 0) ||
        !(direction == 1 || early))
        return false;
    if (SwingAngle(s) < 0.0f)
        return true;
    int32_t& sound = HERO_INT(s.v, "mi_RopeSoundHandle");
    if (sound != -2)
        SOUND_StopPlay(sound, 0.0f);
    sound = -2;
    Hero_Detach(s.hero);
    AI_COLChangeZoneFlags(s.hero, 0, 2);
    AI_MDFRopeActivate(s.rope);
    AI_MDFRopeDetachAll(s.rope);
    fn_TransitionToFall(s.hero, 268, 0, 0, -2, 0, 0, 0);
    const float length = Hero_f_RopeJumpLength(Length(FromTop(s)), AI_MDFRopeGetLength(s.rope),
                                               AI_MDFRopeGetSwingAmplitude(s.rope));
    MATH_tdst_Vector target;
    fn_vGetHangPointBelowEdge(s.hero, &target, length);
    // The search answers the zero vector when no edge lies below.
    if (AI_MATHVecIsZero(&target))
        target = Add(Edge_st_Position(s.hero), Scaled(Hero_st_Flat(Edge_st_Sight(s.hero)), length));
    AI_DYNJumpToTarget(s.hero, &target, 1.5f);
    return true;
}

// Step 6: a wall across the swing plane shortens the swing's reach.
void LimitReach(const Swing& s)
{
    AI_MDFRopeSetPushScale(s.rope, 1.0f);
    if (!Hero_b_RopeSwingLocked(s.rope))
        return;
    MATH_tdst_Vector flat = Hero_st_Flat(FromTop(s));
    if (AI_MATHVecIsZero(&flat))
        flat = Edge_st_Sight(s.hero);
    MATH_tdst_Vector ray = Scaled(Cross(Scaled(Up, Hero_f_RopeSide(s.rope)), flat), 3.0f);
    MATH_tdst_Vector from = Edge_st_Position(s.hero);
    if (!AI_COLRayCastVector(s.hero, &from, &ray, -1, 0, 0, 1))
        return;
    MATH_tdst_Vector hit;
    AI_COLGetRayHitPoint(s.hero, &hit);
    const float limit = Hero_f_RopeReachLimit(Length(Sub(hit, from)));
    if (limit < 1.0f)
        AI_MDFRopeSetPushScale(s.rope, limit);
}

// Step 7: the swing runs into a wall ahead and kicks off it.
bool WallKick(const Swing& s)
{
    const float a = SwingAngle(s);
    const int32_t side = s.Side();
    if (!((a > 0.0f && side == 1) || (a < 0.0f && side == -1)))
        return false;
    MATH_tdst_Vector at = Add(Edge_st_Position(s.hero), Scaled(Hero_st_Flat(Edge_st_Sight(s.hero)), 0.2f * side));
    at.z += 0.2f;
    uint32_t objects[10];
    if (AI_COLCollectObjectsNearColMaps(s.hero, objects, &at, 0.5f, 0, 0, 2, 0, 10) <= 0)
        return false;
    AI_MDFRopeSetReversed(s.rope, 1);
    if (a > 0.0f)
        AI_ACTSetActionEx(s.hero, 262 | Restart, 269, 0x50, 15);
    else
        AI_ACTSetActionEx(s.hero, 261 | Restart, 270, 0x50, 15);
    HERO_FLOAT(s.v, "mt_RopeEvent") = AI_TIMEGetTime();
    HERO_INT(s.v, "mi_RopeWallKick") = 1;
    return true;
}

// Step 8: the stick pushes the rope along one of four axes.
bool Push(const Swing& s)
{
    if (HERO_FLOAT(s.v, "mf_StickRatio") <= 0.25f || Hero_b_RopeSwingLocked(s.rope) ||
        std::fabs(HERO_FLOAT(s.v, "mf_StickAngle")) <= QuarterPi)
        return false;
    MATH_tdst_Vector stick = Hero_st_Flat(HERO_VEC(s.v, "mv_Stick"));
    const MATH_tdst_Vector south = {0, -1, 0};
    const float angle = AI_MATHVecAngleSigned(&south, &stick, &Up);
    MATH_tdst_Vector axis = Hero_st_RopePushAxis(angle);
    if (Dot(Hero_st_Flat(Edge_st_Sight(s.hero)), axis) < -0.707107f)
        AI_ACTSetAction(s.hero, 265);
    HERO_VEC(s.v, "mv_ClimbFacing") = axis;
    MATH_tdst_Vector push = Scaled(axis, 2.0f);
    AI_MDFRopePush(s.rope, &push, 0.4f, 0.1f);
    return true;
}

// Step 9: the animation follows the swing's side and phase.
void FollowSwing(const Swing& s, float speed)
{
    bool changed = false;
    if (std::fabs(speed) > 0.2f && Sign(speed) != s.Side())
    {
        s.Side() = Sign(speed);
        AI_ACTSetAction(s.hero, s.Side() == 1 ? 261 : 262);
        changed = true;
    }
    if (!AI_ACTIsMultiChannel(s.hero))
        return;
    const float phase = AI_MDFRopeGetSwingPhase(s.rope);
    AI_ACTResetChannels(s.hero);
    if (phase >= 0.0f)
        AI_ACTSetChannelWeight(s.hero, 1, phase);
    else
        AI_ACTSetChannelWeight(s.hero, 2, -phase);
    AI_ACTSetBlendMode(s.hero, 1);
    if (changed)
        AI_ACTUpdatePoseNow(s.hero);
}
} // namespace

MATH_tdst_Vector Hero_st_RopePushAxis(float angle)
{
    if (std::fabs(angle) <= QuarterPi)
        return {0, -1, 0};
    if (angle > QuarterPi && angle <= ThreeQuarterPi)
        return {-1, 0, 0};
    if (angle < -QuarterPi && angle >= -ThreeQuarterPi)
        return {1, 0, 0};
    return {0, 1, 0};
}

int32_t Varek_RopeSwing()
{
    char* v = Hero_pc_CurrentVars();
    const Swing s{AI_gpst_CurrentGameObject, v, v ? HERO_OBJ(v, "mo_RopeSegmentObject").Get() : nullptr};
    if (!s.hero || !s.rope)
        return 1000;
    const float speed = AI_MDFRopeGetSwingSpeed(s.rope);
    const int32_t direction = Sign(speed);
    float& back = HERO_FLOAT(s.v, "mt_RopeSwingBack");
    if (direction == -1)
    {
        if (back < 0.0f)
            back = AI_TIMEGetTime();
    }
    else
        back = -1.0f;
    AI_COLActivateZones(s.hero, 0, 0x13);
    float& event = HERO_FLOAT(s.v, "mt_RopeEvent");
    int32_t& kick = HERO_INT(s.v, "mi_RopeWallKick");
    if (kick)
    {
        if (AI_TIMEGetTime() - event >= 0.4f)
        {
            AI_MDFRopeSetReversed(s.rope, 0);
            s.Side() = -s.Side();
            event = -1.0f;
            kick = 0;
        }
        return 1000;
    }
    if (AI_ACTTestCurrentItemFlags(s.hero, 1))
    {
        if (s.Ended(266))
            StartSwing(s);
        else if (s.Ended(265) || s.Ended(264))
        {
            const int32_t action = s.Side() == 1 ? 262 : 261;
            AI_ACTSetActionEx(s.hero, action, static_cast<uint16_t>(action), 16, 20);
        }
        return 1000;
    }
    if (JumpOff(s, direction) || !HERO_INT(s.v, "mi_RopeHoldReady"))
        return 1000;
    const float delay = HERO_FLOAT(s.v, "mf_RopeClimbDelay");
    if (!fn_iIsActionHeld(s.hero, HERO_INT(s.v, "mi_PadRow"), 5) && !Hero_b_RopeSwingLocked(s.rope) &&
        AI_TIMEGetTime() - HERO_FLOAT(s.v, "mt_RopeCatch") >= delay)
    {
        AI_MDFRopeActivate(s.rope);
        AI_ACTSetActionEx(s.hero, 253, 253, 16, 15);
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Hero_C_Key_Varek_RopeClimb));
        HERO_INT(s.v, "mi_RopeHoldReady") = 0;
        return 1000;
    }
    LimitReach(s);
    if (WallKick(s) || Push(s))
        return 1000;
    FollowSwing(s, speed);
    return 1000;
}
