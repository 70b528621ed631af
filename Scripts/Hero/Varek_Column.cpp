// The hero on a column (class 9): holding it with his body 0.55 in front of
// its axis he climbs and slides in half-unit steps (1093), steps off at the
// bottom or onto the top (1095), and takes an attack stance on it (1094).
// He leaves by jumping off or across, dropping, or taking a ledge beside.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "HeroClimb.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t GroundReport = 0x40;
constexpr uint32_t GripSound = 0xf00300d7;
constexpr uint32_t SlideSound = 0xf00300d6;
// Marks an empty sound slot. StartSlideSound plays only when it finds this value, so whatever ends
// the sound must put it back or the next slide stays silent.
constexpr int32_t NoSound = -2;
constexpr float BodyReach = 0.55f;
constexpr float ClimbStep = 0.5f;
constexpr int32_t SectorUp = 1, SectorDown = 2, SectorLeft = 3, SectorRight = 4;

enum Ref : uint32_t
{
    RayTest,
    Friction,
};
SCR_tdst_ObjectRef g_Refs[] = {{Hero_C_RayTestObject}, {0x2e004f22}};
uint32_t g_ul_Stamp = 0;
AI_tdst_Function* g_Self = nullptr;
AI_tdst_Function* g_Attack = nullptr;
AI_tdst_Function* g_Air = nullptr;
AI_tdst_Function* g_Hang = nullptr;
AI_tdst_Function* g_JumpAcross = nullptr;

void Resolve()
{
    if (!Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
        return;
    g_Self = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Column);
    g_Attack = AI_pst_FunctionOfKey(Hero_C_Key_Varek_ColumnAttack);
    g_Air = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Jump);
    g_Hang = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang);
    g_JumpAcross = AI_pst_FunctionOfKey(Hero_C_Key_Varek_ColumnJumpAcross);
}

// One frame's view of the hero on his column, built anew on each call. hero and v stay first
// because the routines fill them by position; column, origin, up and h keep their defaults until
// Measure succeeds.
struct Column
{
    OBJ_tdst_GameObject* hero;
    char* v;
    OBJ_tdst_GameObject* column = nullptr;
    MATH_tdst_Vector origin = Zero, up = Up;
    float h = 0.0f;
    int32_t& I(const SCR_tdst_Var& var) const { return Hero_Ref<int32_t>(v, var); }
    float& F(const SCR_tdst_Var& var) const { return Hero_Ref<float>(v, var); }
    int32_t Pad() const { return I(HeroVar("mi_PadRow")); }
    bool Item(int32_t flag) const { return AI_ACTTestCurrentItemFlags(hero, flag) != 0; }
    float Ratio() const { return F(HeroVar("mf_StickRatio")); }
    bool Sector(int32_t sector) const { return fn_bIsStickInCameraSector(hero, sector) != 0; }
    float Top() const { return F(HeroVar("mf_ColumnHeight")); }
    int32_t Recorded() const { return I(HeroVar("mi_RecordedAction")); }
    // The action of the current hand: items flagged 0x40 or 0x80; 0 for neither.
    int32_t ByHand(int32_t left, int32_t right) const { return Item(0x40) ? left : Item(0x80) ? right : 0; }
};

void Grip(OBJ_tdst_GameObject* hero)
{
    AI_SNDPlay(hero, static_cast<SoundGroup>(2), static_cast<SoundEventEditorId>(GripSound));
}

void StartSlideSound(const Column& c)
{
    int32_t& slide = c.I(HeroVar("mi_SlideSound"));
    if (slide == NoSound)
        slide = static_cast<int32_t>(
            AI_SNDPlayAndTrack(c.hero, static_cast<SoundGroup>(2), static_cast<SoundEventEditorId>(SlideSound)));
}

// An action of 0, which ByHand gives when the item shows neither hand, leaves the current action
// playing.
void Act(const Column& c, int32_t action)
{
    if (action)
        AI_ACTSetAction(c.hero, action);
}

void NoAnchor(OBJ_tdst_GameObject* hero)
{
    fn_SetCameraAnchor(hero, &Zero);
}

bool RayTestHits(OBJ_tdst_GameObject* hero, MATH_tdst_Vector origin, MATH_tdst_Vector ray)
{
    return AI_COLRayCastVectorEx(g_Refs[RayTest].pst_Object, &origin, &ray, -1, 0, 0, 1, AI_COLGetZoneFlags(hero),
                                 hero) != nullptr;
}

bool SphereTouches(OBJ_tdst_GameObject* hero, MATH_tdst_Vector centre, float radius)
{
    uint32_t objects[1] = {};
    return AI_COLCollectObjectsNearColMaps(hero, objects, &centre, radius, -1, 0, 0, 2, 1) > 0;
}

// Takes the point 0.55 ahead of him, which lies on the axis while he holds on, and uses its
// distance from the column's origin as the height h. Being a length, h is never negative. With
// nothing grabbed it returns false and leaves origin, up and h at their defaults.
bool Measure(Column& c)
{
    c.column = Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(c.v, HeroVar("mo_GrabbedObject"));
    if (!c.column)
        return false;
    AI_OBJGetPos(c.column, &c.origin);
    AI_OBJGetUp(c.column, &c.up);
    const MATH_tdst_Vector hands = Add(Edge_st_Position(c.hero), Scaled(Edge_st_Sight(c.hero), BodyReach));
    c.h = Length(Sub(hands, c.origin));
    return true;
}

// Heights on the column go in steps of 0.5; after a slide (298, 299) or
// from below the step, the grip is one step lower.
float SnappedHeight(const Column& c)
{
    float h = AI_MATHRoundTo(c.h, ClimbStep);
    const int32_t previous = c.I(HeroVar("mi_PrevRecordedAction"));
    // The reasons share one subtraction, so at most one step comes off. If 1.3 rounds to 1.5 the
    // grip goes to 1.0, after a slide as well; 1.2 rounds to 1.0 and stays there, but right after
    // a slide it becomes 0.5.
    if (previous == 298 || previous == 299 || c.h < h)
        h -= ClimbStep;
    return h;
}

void PullToStep(const Column& c)
{
    const MATH_tdst_Vector sight = Edge_st_Sight(c.hero);
    // The reverse of Measure: from the axis at the snapped height, 0.55 back against his sight.
    const MATH_tdst_Vector target = Sub(Add(c.origin, Scaled(c.up, SnappedHeight(c))), Scaled(sight, BodyReach));
    const MATH_tdst_Vector pos = Edge_st_Position(c.hero);
    // Each frame covers a share of the way left: a fifth at a frame of 0.02, all of it from 0.1
    // upward. Without the limit of 1 a long frame would carry him past the target.
    const float t = std::min(1.0f, 10.0f * AI_TIMEGetObjectFrameTime());
    const MATH_tdst_Vector moved = Add(pos, Scaled(Sub(target, pos), t));
    AI_OBJSetPos(c.hero, &moved);
}

// Decides the kind of column once per grab. 0 means undecided, and the stored 1 or 2 prevents
// further ray casts, so a new grab has to start from 0. Slide throws particles only for kind 2.
void FirstContact(const Column& c)
{
    int32_t& kind = c.I(HeroVar("mi_ClimbSubMode"));
    if (kind != 0)
        return;
    const MATH_tdst_Vector from = Add(Edge_st_Position(c.hero), Up);
    MATH_tdst_Vector toward = Sub(c.origin, from);
    toward.z = 0.0f;
    // The ray is level and 0.5 longer than the way to the axis, so it ends beyond the axis and not
    // on it.
    toward = Scaled(Unit(toward), Length(toward) + 0.5f);
    kind = 1;
    if (RayTestHits(c.hero, from, toward))
    {
        const int32_t material = AI_COLGetReportMaterialId(c.hero, 0xffff);
        if (material >= 30 && material <= 32)
            kind = 2;
    }
}

// Passes track 2 to the attack routine. mi_AttackHold at 1 counts there as a first request, so a
// strike follows without a second press. The stance is refused in action 310 and at a height of
// 0.4 or less.
bool AttackStance(const Column& c)
{
    if (c.Recorded() == 310 || c.h <= 0.4f || !fn_iIsActionHeld(c.hero, c.Pad(), 2))
        return false;
    c.I(HeroVar("mi_SwordInHand")) = 1;
    c.I(HeroVar("mi_AttackHold")) = 1;
    c.I(HeroVar("mi_StickMoved")) = 0;
    Grip(c.hero);
    AI_ACTSetAction(c.hero, c.Item(0x40) ? 313 : 314);
    c.I(HeroVar("mi_State")) = 1094;
    AI_AITrackSet(2, g_Attack);
    return true;
}

void JumpOff(const Column& c)
{
    Grip(c.hero);
    const MATH_tdst_Vector sight = Edge_st_Sight(c.hero);
    const MATH_tdst_Vector back = Sub(Edge_st_Position(c.hero), Scaled(sight, 0.01f));
    AI_OBJSetPos(c.hero, &back);
    // The hand is read before the new action starts, because the item flags belong to the action
    // still playing; it picks both the kick side and the jump.
    const bool left = c.Item(0x40);
    c.I(HeroVar("mi_WallKickSide")) = left ? 0 : 1;
    NoAnchor(c.hero);
    fn_StartActionWithState(c.hero, g_Air, left ? 218 : 217, 4, 1043);
    Hero_Ref<MATH_tdst_Vector>(c.v, HeroVar("mv_FallStartPosition")) = back;
    c.F(HeroVar("mf_FallStartHeight")) = back.z;
    c.I(HeroVar("mi_FallFromLedge")) = 0;
    Hero_Detach(c.hero);
    Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(c.v, HeroVar("mo_RopeObject")) = nullptr;
    Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(c.v, HeroVar("mo_GrabbedObject")) = nullptr;
    AI_COLActivateZones(c.hero, 0x13, 0);
    AI_COLChangeZoneFlags(c.hero, 0, 8);
    // On a leaning column he leans with it, so he is set upright with a level sight for the
    // flight.
    const MATH_tdst_Vector flat = Hero_st_Flat(sight);
    AI_OBJSetSightAndUp(c.hero, &flat, &Up);
}

// Needs more than 2.9 of column above the grip, a grip above 0.4 and the stick past 0.9 to one
// side. On a column of 6 that allows heights between 0.4 and 3.1. The state stays as it is; only
// the routine on track 2 changes.
bool JumpAcross(const Column& c)
{
    if (c.Top() - c.h <= 2.9f || c.Recorded() == 310 || c.h <= 0.4f || c.Ratio() <= 0.9f ||
        !(c.Sector(SectorLeft) || c.Sector(SectorRight)))
        return false;
    const bool toRight = Hero_Ref<MATH_tdst_Vector>(c.v, HeroVar("mv_Stick")).x > 0.0f;
    // Stick right makes side -1 and puts both spheres at local x 0.5; stick left puts them at
    // -0.5.
    const float side = toRight ? -1.0f : 1.0f;
    // The body must find room on the way round the column.
    const int32_t cobs = AI_COLGetActiveCobs(c.hero);
    // His active cobs are off during the two sphere tests. They are given back before the result
    // is judged, so a refused jump leaves them as they were too.
    AI_COLChangeActiveCobs(c.hero, 0, cobs);
    MATH_tdst_Vector near, far;
    const MATH_tdst_Vector a = {side * -0.5f, -0.4f, 0.9f}, b = {side * -0.5f, -0.7f, 0.9f};
    AI_MATHPointLocalToWorld(c.hero, &a, &near);
    AI_MATHPointLocalToWorld(c.hero, &b, &far);
    const bool free = !SphereTouches(c.hero, near, 0.9f) && !SphereTouches(c.hero, far, 0.9f);
    AI_COLChangeActiveCobs(c.hero, cobs, 0);
    if (!free)
        return false;
    Grip(c.hero);
    AI_ACTSetAction(c.hero, toRight ? 308 : 309);
    AI_AITrackSet(2, g_JumpAcross);
    return true;
}

// Looks for a ledge beside the column and sends him to it. His action and state are not touched
// until a ledge of a known kind is found, so OnColumn can go on with its other choices after a
// false.
bool SidewaysHang(const Column& c)
{
    if (!fn_bIsStickInCameraSectorSince(c.hero, 0.0f, SectorLeft) &&
        !fn_bIsStickInCameraSectorSince(c.hero, 0.0f, SectorRight))
        return false;
    const float s = AI_MATHSignF(Hero_Ref<MATH_tdst_Vector>(c.v, HeroVar("mv_Stick")).x);
    // With the stick to the right s is 1 and the corners span x from 1 to 1.7 and z from 0.7 to
    // 2.8; to the left x is mirrored.
    MATH_tdst_Vector corner = {s, -1.0f, 0.7f}, other = {s + 0.7f * s, -1.0f, 2.8f};
    AI_COLLineEvtFindInBox(c.hero, 0, &corner, &other);
    const MATH_tdst_Vector sight = Edge_st_Sight(c.hero);
    MATH_tdst_Vector pos = Edge_st_Position(c.hero);
    int32_t best = -1;
    float bestDistance = 0.0f;
    MATH_tdst_Vector bestPoint = Zero;
    for (int32_t i = 0; i < AI_COLLineEvtGetCount(c.hero, 0); i++)
    {
        // Only grabbable edges whose direction runs against his sight count. Of these the nearest
        // wins, and at equal distance the first one found.
        if (!(AI_COLLineEvtGetFlags(c.hero, 0, i) & Edge_C_Grabbable) || Dot(Edge_st_Direction(c.hero, 0, i), sight) >= 0.0f)
            continue;
        MATH_tdst_Vector p;
        AI_COLLineEvtGetNearestPointTo(c.hero, 0, i, &pos, &p);
        const float d = Length(Sub(p, pos));
        if (best < 0 || d < bestDistance)
            best = i, bestDistance = d, bestPoint = p;
    }
    if (best < 0)
        return false;
    const int32_t flags = AI_COLLineEvtGetFlags(c.hero, 0, best);
    int32_t action;
    // An edge with bits of both groups is taken as hang type 1, since that group is tested first;
    // one with neither is refused.
    if (flags & 0x2003)
        fn_SetHangType(c.hero, 1), action = 320;
    else if (flags & 0x3c00c)
        fn_SetHangType(c.hero, 2), action = 321;
    else
        return false;
    Grip(c.hero);
    Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(c.v, HeroVar("mo_GrabbedObject")) = nullptr;
    AI_COLChangeZoneFlags(c.hero, 0x20, 8);
    AI_COLActivateZones(c.hero, 0x13, 0);
    NoAnchor(c.hero);
    MATH_tdst_Vector offset;
    AI_MATHVecLocalToWorld(c.hero, &Hero_Ref<MATH_tdst_Vector>(c.v, HeroVar("mv_HandOffset")), &offset);
    // The hand offset, turned into world space, is taken off the edge point, so that his hands and
    // not his origin arrive at the edge.
    const MATH_tdst_Vector target = Sub(bestPoint, offset);
    fn_SetNbBhv_OrientToObjectTransitions(c.hero, 1);
    fn_TransitionToBhv_OrientToObject(c.hero, 0, &target, &sight, &Up, 0.4f, action, 0, g_Hang, -2);
    fn_StartBhv_OrientToObject(c.hero, 1, 1);
    const MATH_tdst_Vector shift = {0, 0.3f, 0};
    fn_StartZoneBlend(c.hero, &shift, 0.5f);
    c.I(HeroVar("mi_BehaviourClass")) = 7;
    c.I(HeroVar("mi_State")) = 1073;
    return true;
}

// Climbing up stops under a ceiling within 2.5 or under the companion.
bool StoppedAbove(const Column& c, bool& blocked)
{
    const MATH_tdst_Vector pos = Edge_st_Position(c.hero);
    // The ray reaches 3.5 up the column. A hit closer than 2.5 stops him; one farther away only
    // sets blocked, which makes OnColumn choose 287 or 286 over 289 or 288.
    MATH_tdst_Vector origin = pos, ray = Scaled(c.up, 3.5f);
    if (AI_COLRayCastVector(c.hero, &origin, &ray, -1, 0, 0, 1))
    {
        MATH_tdst_Vector hit;
        AI_COLGetRayHitPoint(c.hero, &hit);
        if (Length(Sub(hit, pos)) < 2.5f)
            return true;
        blocked = true;
    }
    if (OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1))
    {
        MATH_tdst_Vector at;
        AI_OBJGetPos(companion, &at);
        const float above = at.z - pos.z;
        // The companion stops him only when higher by less than 3.5 and less than 0.8 away on the
        // level.
        if (above > 0.0f && above < 3.5f && std::hypot(at.x - pos.x, at.y - pos.y) < 0.8f)
            return true;
    }
    return false;
}

// Tried within 2.1 of the top with the stick up. A sphere of 0.5, centred 2.5 above and one sight
// length ahead of him, must be empty. Then a ray from 2.5 above and 0.5 ahead must hit within 2
// downward, so the floor lies between 0.5 and 2.5 above his position.
bool ClimbOntoTop(const Column& c)
{
    if (c.h <= c.Top() - 2.1f || !c.Sector(SectorUp))
        return false;
    const MATH_tdst_Vector sight = Edge_st_Sight(c.hero);
    const MATH_tdst_Vector ahead = Add(Edge_st_Position(c.hero), sight);
    if (SphereTouches(c.hero, Add(ahead, {0, 0, 2.5f}), 0.5f))
        return false;
    const MATH_tdst_Vector from = Add(Add(Edge_st_Position(c.hero), {0, 0, 2.5f}), Scaled(sight, 0.5f));
    if (!RayTestHits(c.hero, from, {0, 0, -2.0f}))
        return false;
    AI_ACTSetActionEx(c.hero, 294, static_cast<uint16_t>(c.Item(0x40) ? 292 : 293), 16, 0);
    c.I(HeroVar("mi_State")) = 1095;
    NoAnchor(c.hero);
    return true;
}

// While an item of either hand plays, 300 is entered through 298 or 299 and the sound starts.
// Later frames, with no hand flagged, keep 300 going and add at most one particle every 0.1,
// placed 1.0 above the grip.
void Slide(const Column& c)
{
    if (c.Item(0x40) || c.Item(0x80))
    {
        AI_ACTSetActionEx(c.hero, 300, static_cast<uint16_t>(c.Item(0x40) ? 298 : 299), 16, 4);
        StartSlideSound(c);
        return;
    }
    AI_ACTSetAction(c.hero, 300);
    float& last = c.F(HeroVar("mt_ColumnParticle"));
    const float now = AI_TIMEGetTime();
    if (c.I(HeroVar("mi_ClimbSubMode")) == 2 && now - last >= 0.1f && g_Refs[Friction].pst_Object)
    {
        last = now;
        MATH_tdst_Vector at = Add(c.origin, Scaled(c.up, c.h + 1.0f));
        AI_OBJGeneratorAddElement(g_Refs[Friction].pst_Object, &at, nullptr, nullptr, nullptr, nullptr);
    }
}

// The tests stand in order of precedence, and one that acts ends the frame. Attack goes before
// jumping off, that before dropping, and all three before the jump across, so moving a test
// changes which input wins.
void OnColumn(Column& c)
{
    const MATH_tdst_Vector sight = Edge_st_Sight(c.hero);
    AI_OBJSetUpAndSight(c.hero, &sight, &c.up);
    AI_COLActivateZones(c.hero, 0x11, 0x02);
    FirstContact(c);
    const MATH_tdst_Vector anchor = Add(c.origin, Scaled(c.up, c.h));
    fn_SetCameraAnchor(c.hero, &anchor);
    const int32_t recorded = c.Recorded();
    if (recorded != 295 && recorded != 296 && recorded != 297)
    {
        if (AttackStance(c))
            return;
        if (fn_bWasActionPressedWithin(c.hero, c.Pad(), 0, 0.15f))
            return JumpOff(c);
        if (fn_bIsActionJustPressed(c.hero, c.Pad(), 1))
            return fn_ReleaseFromColumn(c.hero, -2);
        if (JumpAcross(c))
            return;
    }
    // The rate grows from the stick's 0.25 to its full push, but not below 3: a ratio of 1 gives
    // 15, 0.625 gives 7.5, and 0.4 or less gives 3.
    if (c.Item(0x10))
        AI_ACTSetPlayerFrequency(c.hero, 0, std::max(3.0f, (c.Ratio() - 0.25f) / 0.75f * 15.0f));
    const int32_t current = AI_ACTGetCurrentAction(c.hero);
    if ((current == 301 || current == 302) && AI_ACTGetCurrentItem(c.hero) == 0)
        PullToStep(c);
    // An item flagged 1 plays to its end before the climbing choices below; the attack, the jumps
    // and the drop above can still cut it short.
    if (c.Item(1) && !AI_ANIIsMainPlayerDone(c.hero))
        return;
    if (c.Item(8))
        fn_SnapHeightToGrabbedObject(c.hero);
    if (current == 295)
    {
        // The turn round the column ends facing the other way.
        AI_COLActivateZones(c.hero, 0x13, 0);
        const MATH_tdst_Vector back = Scaled(sight, -1.0f);
        AI_OBJSetUpAndSight(c.hero, &back, &c.up);
        if (c.Sector(SectorDown) && c.Ratio() > 0.9f)
        {
            AI_ACTSetAction(c.hero, 300);
            StartSlideSound(c);
        }
        else
            AI_ACTSetAction(c.hero, 296);
        return;
    }
    // The ray starts 1 above his position and runs 2.5 down the column, so it finds ground up to
    // 1.5 below him.
    const bool ground = RayTestHits(c.hero, Add(Edge_st_Position(c.hero), Up), Scaled(c.up, -2.5f));
    if (AI_COLHasReport(c.hero, GroundReport))
    {
        NoAnchor(c.hero);
        Grip(c.hero);
        AI_ACTSetAction(c.hero, 307);
        c.I(HeroVar("mi_State")) = 1095;
        return;
    }
    // Comes before the 0.25 threshold below, so even a slight pull down slides. With no ground in
    // reach he must be above 0.9, which keeps him from sliding off the lower end of a column that
    // hangs free.
    if ((ground || c.h > 0.9f) && c.Ratio() > 0.0f && c.Sector(SectorDown))
        return Slide(c);
    if (c.Item(0x10))
    {
        const uint16_t from = AI_ACTGetPlayerFrequency(c.hero, 0) < 3.0f ? 302 : 301;
        AI_ACTSetActionEx(c.hero, 285, from, 16, 4);
        Grip(c.hero);
        return;
    }
    if (c.Ratio() <= 0.25f)
        return Act(c, c.ByHand(284, 285));
    if (SidewaysHang(c))
        return;
    bool blocked = false;
    if (c.Sector(SectorUp) && StoppedAbove(c, blocked))
        return Act(c, c.ByHand(284, 285));
    if (ClimbOntoTop(c))
        return;
    if (c.Sector(SectorDown) && ground)
    {
        Act(c, c.ByHand(303, 304));
        c.I(HeroVar("mi_State")) = 1095;
        NoAnchor(c.hero);
        return;
    }
    if (!c.Sector(SectorUp))
        return;
    // A column whose top he cannot climb onto ends his climb there: he holds
    // on rather than climbing on up into the air.
    if (c.h + ClimbStep > c.Top())
        return Act(c, c.ByHand(284, 285));
    int32_t& steps = c.I(HeroVar("mi_ColumnSteps"));
    steps = c.Item(8) ? steps + 1 : 0;
    // On a column of 6, 289 and 288 need a height below 2.9, and from there on 287 and 286 are
    // used. ClimbOntoTop is tried above 3.9, and above 5.5 he only holds on.
    if (blocked || c.Ratio() <= 0.9f || c.h >= c.Top() - 3.1f)
        Act(c, c.ByHand(287, 286));
    else
        Act(c, c.ByHand(289, 288));
}

// Straightens him bit by bit: each frame mixes 0.9 of his up with 0.1 of the world's and brings it
// back to unit length, so a lean fades instead of snapping. Movement takes over when the action
// ends.
void SteppingOff(const Column& c)
{
    Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(c.v, HeroVar("mo_GrabbedObject")) = nullptr;
    MATH_tdst_Vector up, sight;
    AI_OBJGetUp(c.hero, &up);
    AI_OBJGetSight(c.hero, &sight);
    up = Unit(Add(Scaled(up, 0.9f), Scaled(Up, 0.1f)));
    AI_OBJSetUpAndSight(c.hero, &sight, &up);
    // The climb onto the top, 294, need not play out: with the stick past 0.25 and ground under
    // him he goes straight on into movement.
    const bool early = c.Recorded() == 294 && c.Ratio() > 0.25f && AI_COLHasReport(c.hero, GroundReport);
    if (!early && !AI_ANIIsMainPlayerDone(c.hero))
        return;
    AI_COLChangeZoneFlags(c.hero, 0, 8);
    AI_COLActivateZones(c.hero, 0x13, 0);
    fn_TransitionToMovement(c.hero, early ? -1 : 0, -2, 0, 0);
    fn_SetReferenceBlendMode(c.hero, 1, 10.0f, 0.0f);
}
} // namespace

// 1095 is handled without Measure, because SteppingOff clears the grabbed object and Measure would
// fail from then on. Any other state than 1093 and 1095 does nothing here.
int32_t Varek_Column()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    Column c{hero, v};
    const int32_t state = c.I(HeroVar("mi_State"));
    if (state == 1095)
        SteppingOff(c);
    else if (state == 1093 && Measure(c))
        OnColumn(c);
    return 1000;
}

// Runs on track 2 from AttackStance until he goes back to holding the column. He is still drawn to
// the step while he stands or strikes.
int32_t Varek_ColumnAttack()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    Column c{hero, v};
    if (Measure(c))
        PullToStep(c);
    if (fn_bIsHeroSectorEnteredWithin(hero, 0.01f, 5))
        c.I(HeroVar("mi_StickMoved")) = 1;
    const bool done = AI_ANIIsMainPlayerDone(hero) != 0;
    if (!done && c.Item(1))
        return 1000;
    // A strike needs either the request AttackStance left or a press within the last 0.2. The
    // request is cleared when the strike starts, so it serves for one strike only.
    int32_t& request = c.I(HeroVar("mi_AttackHold"));
    if (!request && !fn_bWasActionPressedWithin(hero, c.Pad(), 2, 0.2f))
    {
        if (fn_bWasActionPressedWithin(hero, c.Pad(), 1, 0.2f) || fn_bWasActionPressedWithin(hero, c.Pad(), 0, 0.1f))
        {
            // Back to holding the column, the sword away.
            fn_SetWeaponActivation(hero, 0, 0);
            request = 0;
            c.I(HeroVar("mi_SwordInHand")) = 0;
            AI_ACTSetAction(hero, 285);
            AI_ACTSetSecondaryAction(hero, 319);
            // State and routine have to change together: Varek_Column acts on 1093 but would leave
            // him hanging idle in 1094.
            c.I(HeroVar("mi_State")) = 1093;
            AI_AITrackSet(2, g_Self);
        }
        else if (done)
            AI_ACTSetAction(hero, 315);
        return 1000;
    }
    request = 0;
    fn_ResetAttackChain(hero);
    c.I(HeroVar("mi_ChainCount")) = 0;
    const int32_t attack = c.Sector(SectorUp) ? 316 : c.Sector(SectorDown) ? 317 : 318;
    // The top bit is added in unsigned arithmetic because 0x80000000 does not fit an int32_t.
    AI_ACTSetAction(hero, static_cast<int32_t>(static_cast<uint32_t>(attack) | 0x80000000u));
    fn_PlayExpression(hero, 1, 0.5f);
    return 1000;
}
