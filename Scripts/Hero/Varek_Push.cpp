// The hero pushing and pulling a held box or device while the grab button
// is held: the move the stick and the object allow, its actions, sounds and
// rumble, and the pace of the push animation; and the alignment against
// the object's handle line when the push begins.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "AImain.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "IOManager.h"
#include "ObjectsProcs.h"
#include "PulseRequests.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
// Unrelated sets share this enum, so GrabAction, MovePull and MostNear are all 5. The moves from
// MoveRight to MovePull must stay consecutive, because ChangeMove turns them into indexes of its
// action table.
enum : int32_t
{
    GrabAction = 5,
    DeviceKind = 9,
    LooseKind = 14,
    MoveRight = 2,
    MoveLeft = 3,
    MovePush = 4,
    MovePull = 5,
    MoveNone = 6,
    PushClass = 25,
    WallReport = 128,
    SoundGroupEffects = 2,
    HandleLines = 0x100100,
    LineSegment = 1,
    MostNear = 5,
};
constexpr uint32_t EffortSound = 0xf00f0018;
constexpr float StickDead = 0.25f;
constexpr float SidewaysFrom = 0.87265f, SidewaysTo = 2.26889f;
// In radians off straight ahead, a push is under 40 degrees, sideways 50 to 130 and a pull over
// 140. The ten degrees left between them give no move. A device already pulls from 90 degrees.
constexpr float PushBelow = 0.69812f, PullAbove = 2.44342f, DeviceBack = 1.57077f;
constexpr float RumbleDecay = 0.05f;
constexpr float EffortAfter = 0.5f;
constexpr float GripDistance = 0.6f;

// Indexes g_Refs, so the order here must follow the keys in that table.
enum Ref : uint32_t
{
    Pulse,
};
SCR_tdst_ObjectRef g_Refs[] = {{LEV_C_PulseObjectKey}};
uint32_t g_ul_Stamp = 0;


// One frame's view of the push, filled by Varek_PushPull. The helpers take it as const but still
// write the hero's variables through v.
struct Push
{
    OBJ_tdst_GameObject* hero;
    char* v;
    OBJ_tdst_GameObject* held;
    int32_t kind;
    MATH_tdst_Vector at, sight, axis;

    bool Box() const { return kind == IO_C_KindBox; }
    // Nothing collidable within the radius of the point at the side and height.
    bool Near(const MATH_tdst_Vector& side, float along, float up, float radius) const
    {
        MATH_tdst_Vector centre = Add(Add(at, Scaled(side, along)), {0.0f, 0.0f, up});
        uint32_t found[MostNear];
        // True when at least one object is found, which ChooseMove takes as a refusal and Animate
        // as blocked. The contents of found are not read.
        return AI_COLCollectObjectsNearColMaps(hero, found, &centre, radius, -1, 0, 2, 3, MostNear) > 0;
    }
    bool FaceFree(const MATH_tdst_Vector& direction) const
    {
        int32_t free = 0;
        fn_bIsFaceFree(held, &free, &direction);
        return free != 0;
    }
    int32_t Allowed(int32_t wanted) const
    {
        // Starts at MoveNone, so a call that writes no answer leaves the device still.
        int32_t move = MoveNone;
        fn_iGetAllowedMove(held, &move, wanted, MoveNone);
        return move;
    }
    // The move a device allows, a box's own check, or the move as it is.
    int32_t Checked(int32_t move, bool boxAllows) const
    {
        // A device decides by itself and may answer with another move; a box is bound by
        // boxAllows; other kinds, such as LooseKind, move unchecked.
        if (kind == DeviceKind)
            return Allowed(move);
        if (Box() && !boxAllows)
            return MoveNone;
        return move;
    }
    MATH_tdst_Vector Side(int32_t move) const { return move == MoveRight ? axis : Scaled(axis, -1.0f); }
};

int32_t ChooseMove(const Push& p)
{
    if (AI_ACTGetSecondaryAction(p.hero) != -1)
        return MoveNone;
    const float signedAngle = HERO_FLOAT(p.v, "mf_StickAngle2");
    const float a2 = std::fabs(signedAngle);
    const float m = HERO_FLOAT(p.v, "mf_StickMagnitudeCopy");
    if (m <= StickDead)
        return MoveNone;
    // Tested before the sideways range: at 100 degrees a device is pulled, while a box is moved
    // sideways.
    if (p.kind == DeviceKind && a2 > DeviceBack)
        return p.Allowed(MovePull);
    if (a2 > SidewaysFrom && a2 < SidewaysTo)
    {
        const int32_t move = signedAngle > 0.0f ? MoveLeft : MoveRight;
        const MATH_tdst_Vector side = p.Side(move);
        // p.Box() comes first, so the face and collision queries are skipped for the other kinds.
        return p.Checked(move, p.Box() && p.FaceFree(side) && !p.Near(side, 0.1f, 0.7f, 0.48f));
    }
    if (a2 < PushBelow)
        return p.Checked(MovePush, p.Box() && p.FaceFree(p.sight));
    if (a2 > PullAbove)
    {
        const MATH_tdst_Vector back = Scaled(p.sight, -1.0f);
        return p.Checked(MovePull, p.Box() && p.FaceFree(back) && !p.Near(back, 0.1f, 0.7f, 0.48f));
    }
    return MoveNone;
}

void ChangeMove(const Push& p, int32_t move)
{
    // A reference to the stored move. It must keep the old value until the effort test below has
    // compared it, so it is written last.
    int32_t& current = HERO_INT(p.v, "mi_PushMove");
    float& changed = HERO_FLOAT(p.v, "mt_PushMoveChanged");
    HERO_FLOAT(p.v, "mf_WalkPace") = 0.0f;
    if (p.kind != LooseKind && p.held && Hero_pst_FatherIfChild(p.held) != p.hero)
        Hero_SetFather(p.held, p.hero);
    static constexpr int32_t Actions[] = {281, 282, 278, 279};
    // MoveNone has to be split off here: 6 - 2 would index a fifth entry in a table of four.
    // MovePush gives 4 - 2 = 2, action 278.
    if (move == MoveNone)
    {
        fn_StopPushSound(p.hero);
        AI_ACTSetAction(p.hero, 277);
    }
    else
    {
        fn_StartPushSound(p.hero);
        AI_ACTSetAction(p.hero, Actions[move - MoveRight]);
    }
    // Effort is played only when starting from rest, with the last change over half a second old,
    // so tapping the stick does not repeat it. The rumble refills even if the voice queue is busy.
    if (current == MoveNone && AI_TIMEIsElapsed(changed, EffortAfter))
    {
        if (AI_SNDIsVoiceQueueEmpty())
            AI_SNDPlay(p.hero, SoundGroupEffects, EffortSound);
        HERO_FLOAT(p.v, "mf_PushRumble") = 1.0f;
    }
    changed = AI_TIMEGetTime();
    current = move;
}

float Toward(float value, float target, float rate)
{
    // The clamp keeps a long frame from overshooting: a rate of 3.0 * dt passes 1 once dt exceeds
    // a third, and then the value lands on the target.
    return AI_MATHLerp(value, target, std::clamp(rate, 0.0f, 1.0f));
}

void Animate(const Push& p, int32_t move)
{
    const float m = HERO_FLOAT(p.v, "mf_StickMagnitudeCopy");
    float& stance = HERO_FLOAT(p.v, "mf_StanceAnimValue");
    if (m <= StickDead || !AI_ACTIsChannelUsed(p.hero, 1))
    {
        stance = 0.0f;
        return;
    }
    const float length = HERO_FLOAT(p.v, "mf_PushLength");
    float other = length;
    if (p.Box())
        fn_fGetOtherEventLength(p.held, &other, length);
    // Looks further out than ChooseMove does: 0.85 + 0.45 reaches 1.3 to the side against 0.1 +
    // 0.48 = 0.58. A sideways move can therefore still be allowed while its animation already
    // leans into the blocked pose.
    const bool blocked = (move == MoveRight || move == MoveLeft) && p.Near(p.Side(move), 0.85f, 0.5f, 0.45f);
    const float dt = AI_TIMEGetObjectFrameTime();
    float& pace = HERO_FLOAT(p.v, "mf_WalkPace");
    // Without a box, other equals length, and one value cannot be both under 1.1 and over 2.9, so
    // this is true for boxes alone.
    const bool shortPush = length < 1.1f && other > 2.9f;
    if (!shortPush)
    {
        if (blocked)
        {
            pace = Toward(pace, 1.0f, 3.0f * dt);
            stance = Toward(stance, 1.0f, 3.0f * dt);
        }
        else
        {
            // Stretches the stick's 0.25 to 1 over 0 to 1: 0.625 gives 0.5, and a limit of 0.2
            // caps the result at 0.8. The limit must not exceed 1, or std::clamp would get an
            // upper bound below its lower one.
            const float wanted = std::clamp((m - StickDead) / 0.75f, 0.0f, 1.0f - HERO_FLOAT(p.v, "mf_PushPaceLimit"));
            pace = Toward(pace, wanted, 0.7f * dt);
            stance = 0.0f;
        }
    }
    else
        pace = 0.0f;
    AI_ACTResetChannels(p.hero);
    // After the reset one channel gets a weight: 2 with the stance when blocked, otherwise 1 with
    // the pace.
    if (blocked)
        AI_ACTSetChannelWeight(p.hero, 2, stance);
    else
        AI_ACTSetChannelWeight(p.hero, 1, pace);
    AI_ACTSetBlendMode(p.hero, 1);
    float frequency = fn_fGetCoefNormWithBoundary(p.hero, pace, 10.0f, 50.0f);
    if (p.Box() && shortPush)
        frequency = 3.0f;
    else if (blocked)
        frequency = 15.0f;
    AI_ACTSetPlayerFrequency(p.hero, 0, frequency);
}
} // namespace

int32_t Varek_PushPull()
{
    Push p{};
    p.hero = AI_gpst_CurrentGameObject;
    p.v = Hero_pc_CurrentVars();
    if (!p.hero || !p.v)
        return 1000;
    Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp);
    p.held = AI_ActorCodeToObject(HERO_OBJ(p.v, "mo_HangObject"));
    p.kind = HERO_INT(p.v, "mi_UseKind");
    AI_OBJGetPos(p.hero, &p.at);
    AI_OBJGetSight(p.hero, &p.sight);
    AI_OBJGetHorizontal(p.hero, &p.axis);
    HERO_VEC(p.v, "mv_PushPosition") = p.at;
    // Checked before any move is chosen, so a lost grip or a device touching a wall ends the push
    // without another step.
    if (!fn_iIsActionHeld(p.hero, HERO_INT(p.v, "mi_PadIndex"), GrabAction) ||
        (p.kind == DeviceKind && AI_COLHasReport(p.hero, WallReport)))
    {
        fn_ReleaseHeldObject(p.hero);
        return 1000;
    }
    const int32_t move = ChooseMove(p);
    if (move != HERO_INT(p.v, "mi_PushMove"))
        ChangeMove(p, move);
    if (move != MoveNone)
    {
        float& rumble = HERO_FLOAT(p.v, "mf_PushRumble");
        // The request uses the strength from before this frame's decay, 85 at a full rumble of 1.
        // Decay runs only while moving, and also when the pulse object is missing.
        if (OBJ_tdst_GameObject* pulse = g_Refs[Pulse].pst_Object)
            fn_AddVibrationRequest(pulse, 1, 0.1f, rumble * 85.0f, rumble * 85.0f);
        rumble = std::max(rumble - RumbleDecay * AI_TIMEGetObjectFrameTime(), 0.0f);
    }
    Animate(p, move);
    return 1000;
}

int32_t Varek_PushPullAlign()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v || HERO_INT(v, "mi_BehaviourClass") != PushClass ||
        !AI_AITrackIs(2, AI_pst_FunctionOfKey(Hero_C_Key_Varek_PushPull)))
        return 1000;
    MATH_tdst_Vector centre = {0.0f, 0.0f, 0.75f}, at;
    AI_OBJGetPos(hero, &at);
    // The box search fills slot 0, which the nearest-line query then reads, so the query is made
    // only if the search found something.
    const int32_t line = AI_COLLineEvtFindInFrontBox(hero, 0, &centre, 1.0f, 0.5f) > 0
                             ? AI_COLLineEvtFindNearest(hero, 0, &at, LineSegment, HandleLines)
                             : -1;
    if (line < 0)
    {
        EmptyRoutine("Varek_PushPullAlign : no handle line in front of the hero");
        fn_ReleaseHeldObject(hero);
        return 1000;
    }
    MATH_tdst_Vector a, b, d;
    AI_COLLineEvtGetEnd(hero, 0, line, 0, &a);
    AI_COLLineEvtGetEnd(hero, 0, line, 1, &b);
    AI_COLLineEvtGetDirection(hero, 0, line, &d);
    // Places him at the middle of the handle, 0.6 along its direction. With ends (0,0,1) and
    // (2,0,1) and direction (0,-1,0) that is (1,-0.6), and his own height is kept.
    MATH_tdst_Vector to = Add(Scaled(Add(a, b), 0.5f), Scaled(d, GripDistance));
    to.z = at.z;
    AI_OBJSetPos(hero, &to);
    if (OBJ_tdst_GameObject* held = AI_ActorCodeToObject(HERO_OBJ(v, "mo_HangObject")))
    {
        // The hero has already been moved, so the link to the held object is renewed from his
        // aligned place.
        Hero_Detach(held);
        Hero_SetFather(held, hero);
    }
    return 1000;
}
