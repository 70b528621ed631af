// The hero hanging by his hands from an edge (class 7): hanging (1073),
// climbing up (1071) and dropping (1072). The hands follow the edge as it
// moves, the hero shimmies along it and round its corners, and leaves by
// climbing up, letting go, kicking off backwards, attacking, holding a
// swinging edge or grabbing a column.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "ObjectVars.h"
#include "SCRresolve.h"
#include "SOUNDbinding.h"
#include "SwingPole.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t Climbing = 1071;
constexpr int32_t Dropping = 1072;
constexpr int32_t Hanging = 1073;
constexpr int32_t KnockedFlag = 0x40000000;
constexpr int32_t WallReport = 0x80;
constexpr int32_t GroundReport = 0x40;
constexpr float Pi = 3.141593f;
// Stick ratios up to this count as centred. ShimmySpeed rescales what lies above it, so 0.25 gives
// 0, 0.625 gives 0.5 and 1.0 gives 1.
constexpr float StickDeadZone = 0.25f;
// In radians, about 30 degrees: the steepest slope of a joined edge that EdgeEnd still accepts as
// a way on.
constexpr float SharpJoint = 0.52369905f;
// Horizontal distance from the hero's origin to the corner within which EdgeEnd measures the bend.
// It is larger than the 0.52 at which he stops or turns, so ShimmySpeed has room to slow him
// first.
constexpr float JointReach = 1.2f;

// Indices into g_Refs, so the two must keep the same order. EdgeEnd reaches the corner markers as
// Corner0 plus 0 to 3: the held edge's ends first, then the joined edge's.
enum Ref : uint32_t
{
    HandMarker,
    Corner0,
};
SCR_tdst_ObjectRef g_Refs[] = {{Edge_C_GrabMarker},    {Edge_C_CornerMarker0}, {Edge_C_CornerMarker1},
                               {Edge_C_CornerMarker2}, {Edge_C_CornerMarker3}};
uint32_t g_ul_Stamp = 0;
AI_tdst_Model* g_SwingPole = nullptr;
AI_tdst_Function* g_Self = nullptr;
AI_tdst_Function* g_Swing = nullptr;
AI_tdst_Function* g_Air = nullptr;
AI_tdst_Function* g_HangAttack = nullptr;
AI_tdst_Function* g_Beam = nullptr;

// Repeats the keyed lookups when Hero_b_RefreshRefs returns true and otherwise keeps the earlier
// pointers. Varek_Hang calls it before anything reads g_Refs or the function pointers.
void Resolve()
{
    if (!Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
        return;
    g_SwingPole = SCR_pst_ModelOfKey(IO_C_SwingPoleModel);
    g_Self = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang);
    g_Swing = AI_pst_FunctionOfKey(Hero_C_Key_Varek_HangSwing);
    g_Air = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Jump);
    g_HangAttack = AI_pst_FunctionOfKey(Hero_C_Key_Varek_HangAttack);
    g_Beam = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Beam);
}

// Working data for one call of Varek_Hang. Whatever must last until the next frame lives in the
// hero's variables behind v; edge, kind, e and h start empty on each call and are filled by
// TrackEdge.
struct Hang
{
    OBJ_tdst_GameObject* hero;
    char* v;
    // Index into the line events of channel 0, so it means nothing once another search refills
    // them. It stays -1 on frames where TrackEdge is skipped.
    int32_t edge = -1;
    // Flag word of the held edge. Some tests look at single bits, others compare the whole word,
    // as with 4096, and such a comparison fails as soon as a second bit is set.
    int32_t kind = 0;
    // e points out of the wall towards the hero, h is the point on the edge's line where the hands
    // belong, and worldOffset runs from the hero's origin to his hands in world axes.
    MATH_tdst_Vector e = Zero, h = Zero, worldOffset = Zero;
    // cornerMove stands for the actions 126, 127, 155 and 156 and blocks climbing and attacking;
    // late reopens tracking and the exits near the end of actions 372 and 132.
    bool cornerMove = false, late = false;
    // These accessors return references into the hero's variables, so assigning to the result
    // changes the stored state at once.
    int32_t& I(const SCR_tdst_Var& var, uint32_t i = 0) const { return Hero_Ref<int32_t>(v, var, i); }
    float& F(const SCR_tdst_Var& var, uint32_t i = 0) const { return Hero_Ref<float>(v, var, i); }
    MATH_tdst_Vector& V(const SCR_tdst_Var& var, uint32_t i = 0) const { return Hero_Ref<MATH_tdst_Vector>(v, var, i); }
    // Columns count from 1, so Column(1) reads element 0 and a 0 would wrap the unsigned index.
    // Here 1 is hanging still, 2 and 3 the shimmy to either side, 4 the climb, 5 the refused
    // climb, 8 and 10 the corner turns, 12 the attack.
    int32_t Column(int32_t column) const { return I(HeroVar("mi_HangActions"), static_cast<uint32_t>(column - 1)); }
    int32_t Pad() const { return I(HeroVar("mi_PadRow")); }
    bool Item(int32_t flag) const { return AI_ACTTestCurrentItemFlags(hero, flag) != 0; }
};

float Frame()
{
    return AI_TIMEGetObjectFrameTime();
}

// Relies on worldOffset, which is computed once per call with the facing the hero had at that
// moment.
MATH_tdst_Vector HandPoint(const Hang& s)
{
    return Add(Edge_st_Position(s.hero), s.worldOffset);
}

void Place(uint32_t ref, const MATH_tdst_Vector& at)
{
    Edge_PlaceMarker(g_Refs[ref].pst_Object, at);
}

void ZoneBlendToZero(OBJ_tdst_GameObject* hero, float time)
{
    fn_StartZoneBlend(hero, &Zero, time);
}

// The stick's direction along the wall, kept while it turns less than 10 degrees in the camera frame.
void HangingDirection(const Hang& s)
{
    float& direction = s.F(HeroVar("mf_HangingDirection"));
    float& stored = s.F(HeroVar("mf_StoredCameraAngle"));
    if (s.F(HeroVar("mf_StickRatio")) <= StickDeadZone)
    {
        direction = 0.0f;
        // Lies outside the range of angles, so the test against -900 below takes the next push of
        // the stick as a new direction.
        stored = -1000.0f;
        return;
    }
    const float camera = fn_fGetStickAngleToHero(s.hero, 0);
    // Shifts the angle by 190 degrees before the modulo so that both ends of the half-turn range
    // meet. 179 degrees becomes 9 and -179 becomes 11, two degrees apart instead of 358.
    auto wrap = [](float a) { return AI_MATHModFloat(a + Pi + 0.174533f, 6.283185f); };
    if (stored < -900.0f || !AI_MATHNearlyEqual(wrap(stored), wrap(camera), 0.174533f))
    {
        // One angle is compared and another is kept: mf_StickAngle is sampled at this moment and
        // then held until the compared angle has moved far enough or the stick is centred.
        stored = camera;
        direction = s.F(HeroVar("mf_StickAngle"));
    }
}

// Follows the edge under the hands; false when the hands lost it.
bool TrackEdge(Hang& s)
{
    MATH_tdst_Vector hand = HandPoint(s);
    s.edge = AI_COLLineEvtGetCount(s.hero, 0) > 0
                 ? AI_COLLineEvtFindNearest(s.hero, 0, &hand, Edge_C_Segment, Edge_C_Grabbable)
                 : -1;
    if (s.edge < 0)
        return false;
    // While he hangs still, being the nearest edge is not enough: a grabbable segment must also
    // pass within 0.2 of the hands, or the hold is lost.
    if (AI_ACTGetCurrentAction(s.hero) == s.Column(1))
    {
        uint32_t indices[5];
        MATH_tdst_Vector points[5];
        if (AI_COLLineEvtIntersectSphere(s.hero, 0, &hand, 0.2f, Edge_C_Segment, Edge_C_Grabbable, indices,
                                         reinterpret_cast<uint32_t*>(points), 5) <= 0)
            return false;
    }
    MATH_tdst_Vector near;
    AI_COLLineEvtGetNearestPointTo(s.hero, 0, s.edge, &hand, &near);
    // On an owner with extended flag 32 the 0.2 limit holds in whatever action he is, not just
    // when hanging still.
    OBJ_tdst_GameObject* owner = AI_COLLineEvtGetObject(s.hero, 0, s.edge);
    if (owner && AI_OBJTestExtFlagsA(owner, 32) && Length(Sub(hand, near)) > 0.2f)
        return false;
    s.kind = AI_COLLineEvtGetFlags(s.hero, 0, s.edge);
    s.I(HeroVar("mi_LedgeKind")) = s.kind;
    s.e = Edge_st_Direction(s.hero, 0, s.edge);
    const MATH_tdst_Vector sight = Edge_st_Sight(s.hero);
    // A reversible edge can be held from both sides, so its direction is flipped to face the hero.
    // The code below takes the opposite of e as the way he looks.
    if ((s.kind & Edge_C_Reversible) && Dot(s.e, sight) > 0.0f)
        s.e = Scaled(s.e, -1.0f);
    const MATH_tdst_Vector e0 = Edge_st_End(s.hero, 0, s.edge, 0), e1 = Edge_st_End(s.hero, 0, s.edge, 1);
    MATH_tdst_Vector onFace;
    // Two projections find the hold. The first moves the hand along e into the upright plane of
    // the edge, the second moves it vertically onto the edge's line. With e0 (0,0,2), e1 (4,0,3),
    // e (0,1,0) and the hand at (2,0.1,2.2), onFace is (2,0,2.2), the normal is (-1,0,4) and h is
    // (2,0,2.5), the height halfway along the slope.
    AI_MATHProjectOnPlaneAlong(&hand, &e0, &s.e, &s.e, &onFace);
    MATH_tdst_Vector& normal = s.V(HeroVar("mv_EdgePlaneNormal"));
    normal = Cross(Sub(e1, e0), s.e);
    AI_MATHProjectOnPlaneAlong(&onFace, &e0, &normal, &Up, &s.h);
    Place(HandMarker, Sub(s.h, s.worldOffset));
    SOUND_SetObjectSoundParam(s.hero, AI_COLLineEvtGetData(s.hero, 0, s.edge));
    if (s.Item(8))
    {
        // During these items just the height follows the edge; the horizontal position and the
        // facing stay as they are.
        MATH_tdst_Vector pos = Edge_st_Position(s.hero);
        pos.z = s.h.z - s.worldOffset.z;
        AI_OBJSetPos(s.hero, &pos);
    }
    else if (AI_ACTGetCurrentAction(s.hero) != s.Column(1))
    {
        // The origin is placed so that the hands land on h, while the facing eases towards the
        // wall: at 60 frames a second, about a sixth of the way each frame. In Column(1) neither
        // is touched.
        const MATH_tdst_Vector pos = Sub(s.h, s.worldOffset), back = Scaled(s.e, -1.0f);
        AI_OBJSetPos(s.hero, &pos);
        MATH_tdst_Vector turned;
        AI_MATHVecLerp(&sight, &back, 10.0f * Frame(), &turned);
        AI_OBJSetUpAndSight(s.hero, &turned, &Up);
    }
    // The ground probe starts half a unit above the hold and, unless the kind has one of the
    // 0x480400 bits, a quarter unit forward, beyond the edge as he sees it.
    MATH_tdst_Vector ground = s.h;
    ground.z += 0.5f;
    if (!(s.kind & 0x480400))
        ground = Add(ground, Scaled(Edge_st_Sight(s.hero), 0.25f));
    fn_ProbeGroundMaterial(s.hero, &ground, 0);
    if (s.kind & 0x442403)
    {
        const MATH_tdst_Vector pos = Edge_st_Position(s.hero), back = Scaled(s.e, -1.0f);
        fn_ProbeWallMaterial(s.hero, &pos, &back, 0);
    }
    return true;
}

// Answers a climb request and returns true when the request used up the frame, even if it was
// refused. False comes back just for an edge of kind exactly 4096 with enough room, and Decide
// then goes on to its attack test.
bool Climb(const Hang& s)
{
    // A wall-backed edge may pass on the space behind it alone; if that fails, or the edge has no
    // such flag, there must be room to stand at h.
    const bool room = ((s.kind & Edge_C_WallBacked) && fn_bIsSpaceBehind(s.hero, &s.h, &s.e)) ||
                      fn_bIsRoomToStand(s.hero, &s.h);
    if (!room)
    {
        if (!s.Item(8))
            AI_ACTSetAction(s.hero, s.Column(5));
        return true;
    }
    // Must come before the climb test below, which does not look at this bit. mt_HangTime starts
    // the one-second wait that Varek_Hang applies in the Dropping state.
    if (s.kind & 0x40000)
    {
        s.F(HeroVar("mt_HangTime")) = AI_TIMEGetTime();
        s.I(HeroVar("mi_State")) = Dropping;
        AI_ACTSetActionEx(s.hero, 59, 147, 16, 6);
        ZoneBlendToZero(s.hero, 0.15f);
        fn_SetHandPlacementMode(s.hero, 0, 10.0f);
        return true;
    }
    if (!(s.kind & 0x426000))
    {
        if (s.kind == 4096)
            return false;
        ZoneBlendToZero(s.hero, 0.5f);
        AI_ACTSetAction(s.hero, s.Column(4));
        s.I(HeroVar("mi_State")) = Climbing;
        return true;
    }
    // Kinds with one of the 0x426000 bits are refused with the same action as a lack of room, and
    // the hero stays in the hanging state.
    if (!s.Item(8))
        AI_ACTSetAction(s.hero, s.Column(5));
    return true;
}

// Hands the hero to g_Swing in state 1074. The pump request is set at once and the three swing
// values are cleared, so nothing from an earlier swing carries over. grabbed may be null.
void StartSwingHold(const Hang& s, int32_t action, OBJ_tdst_GameObject* grabbed)
{
    fn_SetHandPlacementMode(s.hero, 0, 10.0f);
    fn_StartActionWithState(s.hero, g_Swing, action, 7, 1074);
    Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(s.v, HeroVar("mo_GrabbedObject")) = grabbed;
    s.I(HeroVar("mi_PumpRequest")) = 1;
    for (uint32_t i = 0; i < 3; i++)
        s.F(HeroVar("mf_SwingVars"), i) = 0.0f;
}

// The exits of a hanging frame; true when one was taken.
bool Decide(Hang& s)
{
    const int32_t pad = s.Pad();
    const int32_t current = AI_ACTGetCurrentAction(s.hero);
    if ((current == 353 || (!s.Item(0x18) && s.kind == 4096)) && fn_iIsActionHeld(s.hero, pad, 5))
    {
        fn_PlayReaction(s.hero, 2, 0, 2.0f);
        fn_PlayExpression(s.hero, 0, 0.5f);
        // edge is -1 when tracking was skipped, so the owner is looked up only for a valid index.
        // It is passed on as the grabbed object only if it has extended flag 16.
        OBJ_tdst_GameObject* owner = s.edge >= 0 ? AI_COLLineEvtGetObject(s.hero, 0, s.edge) : nullptr;
        StartSwingHold(s, 349, owner && AI_OBJTestExtFlagsA(owner, 16) ? owner : nullptr);
        s.I(HeroVar("mi_StickMoved")) = 1;
        s.F(HeroVar("mf_WalkBlend")) = 0.0f;
        return true;
    }
    if (AI_COLHasReport(s.hero, WallReport))
    {
        // For a hero riding a carrier that pushes him into something else: contact with the
        // carrier itself does not count, and the carrier must really be moving.
        OBJ_tdst_GameObject* father = Hero_pst_FatherIfChild(s.hero);
        if (father && AI_OBJTestExtFlagsA(father, 1) && father != AI_COLGetReportObject(s.hero, WallReport))
        {
            const MATH_tdst_Vector moved =
                Sub(s.V(HeroVar("mv_CarrierPosition")), s.V(HeroVar("mv_PrevCarrierPosition")));
            // Scaling by the frame time turns this into a speed of 0.1 units a second, about
            // 0.0017 units in a frame at 60 frames a second. Vertical movement is ignored.
            if (std::hypot(moved.x, moved.y) > 0.1f * Frame())
            {
                fn_LetGoOfLedge(s.hero, -2);
                return true;
            }
        }
    }
    // Holding the button is enough on other edges, but on kind 4096 it takes a fresh press, so a
    // button still held does not drop him.
    if ((fn_iIsActionHeld(s.hero, pad, 1) && s.kind != 4096) || fn_bIsActionJustPressed(s.hero, pad, 1))
    {
        fn_LetGoOfLedge(s.hero, -2);
        return true;
    }
    if (fn_iIsActionHeld(s.hero, pad, 0) && !s.cornerMove)
    {
        // More than 120 degrees off straight ahead means the stick is pulled away from the wall:
        // the request is then for a kick-off and Climb is not tried.
        if (std::fabs(s.F(HeroVar("mf_SmoothStickAngle"))) > 2.094396f)
        {
            if (s.Item(8))
                return true;
            // Depends on the action table, since Column(1) must be 123, and on a press within the
            // last 0.2 seconds. Otherwise the code falls through to the attack test.
            if (s.Column(1) == 123 && fn_bWasActionPressedWithin(s.hero, pad, 0, 0.2f))
            {
                AI_DYNChangeFlags(s.hero, 0, KnockedFlag);
                const MATH_tdst_Vector sight = Edge_st_Sight(s.hero);
                // Moves him slightly off the wall before the jump starts; the fall's start
                // position and height are then recorded from this moved point.
                const MATH_tdst_Vector back = Sub(Edge_st_Position(s.hero), Scaled(sight, 0.01f));
                AI_OBJSetPos(s.hero, &back);
                const MATH_tdst_Vector flat = Hero_st_Flat(sight);
                AI_OBJSetUpAndSight(s.hero, &flat, &Up);
                s.I(HeroVar("mi_WallKickSide")) = 0;
                fn_StartActionWithState(s.hero, g_Air, 146, 4, 1043);
                s.V(HeroVar("mv_FallStartPosition")) = back;
                s.F(HeroVar("mf_FallStartHeight")) = back.z;
                s.I(HeroVar("mi_FallFromLedge")) = 0;
                AI_COLActivateZones(s.hero, 19, 0);
                ZoneBlendToZero(s.hero, 0.15f);
                fn_SetHandPlacementMode(s.hero, 0, 10.0f);
                return true;
            }
        }
        else if (Climb(s))
            return true;
    }
    // Accepts a press up to half a second old, so one made during another movement still counts
    // once the attack is allowed.
    if (fn_bWasActionPressedWithin(s.hero, pad, 2, 0.5f) && !s.Item(8) && !s.cornerMove)
    {
        s.I(HeroVar("mi_SwordInHand")) = 1;
        s.I(HeroVar("mi_AttackHold")) = 1;
        s.F(HeroVar("mf_WalkBlend")) = 0.0f;
        s.I(HeroVar("mi_ShimmyDirection")) = 0;
        AI_ACTSetAction(s.hero, s.Column(12));
        AI_AITrackSet(2, g_HangAttack);
        return true;
    }
    return false;
}

// Picks the shimmy side from the hanging direction; true when the frame ends.
bool ChooseShimmy(Hang& s)
{
    s.I(HeroVar("mi_HangEntered")) = 1;
    s.V(HeroVar("mv_RememberedStick")) = s.V(HeroVar("mv_SmoothedStick"));
    const int32_t pad = s.Pad();
    // Acts as a latch: a press sets the request, holding keeps it and releasing clears it. A press
    // made in the middle of a swing item is thus still there when the item ends, provided the
    // button stays down.
    int32_t& pump = s.I(HeroVar("mi_PumpRequest"));
    if (!fn_iIsActionHeld(s.hero, pad, 5))
        pump = 0;
    else if (fn_bIsActionJustPressed(s.hero, pad, 5))
        pump = 1;
    const int32_t current = AI_ACTGetCurrentAction(s.hero);
    const bool done = AI_ANIIsMainPlayerDone(s.hero) != 0;
    // While an action that has to finish is playing, the side and the next action chosen earlier
    // are left untouched.
    if (!(done || !s.Item(1) || current == s.Column(1) || s.Item(16)))
        return false;
    int32_t& shimmy = s.I(HeroVar("mi_ShimmyDirection"));
    const float direction = s.F(HeroVar("mf_HangingDirection"));
    int32_t next = -1;
    shimmy = 0;
    // Angles near 0 or near a half turn mean up or down and choose no side. For example 1.57 gives
    // side 1 with Column(3), -1.57 gives side -1 with Column(2), and 0.3 gives neither.
    if (direction >= 0.5f && direction <= 2.6f)
    {
        shimmy = 1;
        next = s.Column(3);
    }
    else if (direction <= -0.5f && direction >= -2.6f)
    {
        shimmy = -1;
        next = s.Column(2);
    }
    if (s.Item(16) && done)
    {
        if (pump)
        {
            // With a request pending, the end of 351 leads to 350, the end of 350 to 348 and any
            // other action to 349. Without one the swing runs down through 351, 352 and 353 to
            // Column(1), which replaces the shimmy action chosen above.
            const int32_t action = current == 350 ? 348 : current == 351 ? 350 : 349;
            OBJ_tdst_GameObject* owner = s.edge >= 0 ? AI_COLLineEvtGetObject(s.hero, 0, s.edge) : nullptr;
            StartSwingHold(s, action, owner);
            return true;
        }
        next = current == 351 ? 352 : current == 352 ? 353 : s.Column(1);
    }
    // Without a tracked edge there is nothing to shimmy along, so the side chosen above is
    // withdrawn.
    if (s.edge < 0)
    {
        shimmy = 0;
        next = s.Column(1);
        s.F(HeroVar("mf_WalkBlend")) = 0.0f;
    }
    else if (shimmy == 0)
    {
        const float ratio = s.F(HeroVar("mf_StickRatio"));
        const float absolute = std::fabs(direction);
        // On these edges pushing the stick up or down starts an action of its own, except on kind
        // 4096 while 351 or 352 is still playing.
        const bool swingEdge = (s.kind == 4096 && current != 351 && current != 352) || s.kind == 0x80000;
        if (swingEdge && ratio > StickDeadZone && (absolute < 0.5f || absolute > 2.6f))
        {
            AI_ACTSetAction(s.hero, s.kind == 4096 ? 354 : 345);
            return true;
        }
        if (!s.Item(16))
        {
            next = s.Column(1);
            s.F(HeroVar("mf_WalkBlend")) = 0.0f;
        }
    }
    // A value of -1 means that no choice was made and leaves the earlier request standing.
    if (next >= 0)
        s.I(HeroVar("mi_HangNextAction")) = next;
    return false;
}

// The corner turn's hang offset by the joined edge's flags.
MATH_tdst_Vector CornerOffset(int32_t flags)
{
    // The order matters, because bit tests and whole-word tests are mixed: a kind with both 0x400
    // and 0x2 takes this first offset. The result is in the hero's own axes, like mv_HandOffset,
    // which receives it.
    if (flags & 0x400400)
        return {0, -0.65f, 1.4f};
    if (flags == 0x80000)
        return {0, -0.15f, 2.4f};
    if (flags == 4096)
        return {0, -0.05f, 2.4f};
    if (flags & 0x42003)
        return {0, -0.5f, 1.4f};
    return {0, 0, 2.4f};
}

// The end of the held edge ahead of the shimmy; true when the frame ends.
bool EdgeEnd(Hang& s)
{
    const int32_t shimmy = s.I(HeroVar("mi_ShimmyDirection"));
    MATH_tdst_Vector axis;
    AI_OBJGetHorizontal(s.hero, &axis);
    // The edge is oriented along the shimmy before its ends are read, so that e1 is the end ahead
    // and e0 the one behind.
    MATH_tdst_Vector way = Scaled(axis, -static_cast<float>(shimmy));
    AI_COLLineEvtOrient(s.hero, 0, s.edge, &way);
    const MATH_tdst_Vector e0 = Edge_st_End(s.hero, 0, s.edge, 0), e1 = Edge_st_End(s.hero, 0, s.edge, 1);
    Place(Corner0, e0);
    Place(Corner0 + 1, e1);
    int32_t joined = -1;
    fn_iGetConnectedEdge(s.hero, &joined, 0, s.edge);
    // Without a joined edge the corner is simply the end of the held one; otherwise
    // fn_GetCornerPoint works it out from both edges and a margin that depends on the joined kind.
    MATH_tdst_Vector c = e1;
    int32_t joinedFlags = 0;
    if (joined >= 0)
    {
        joinedFlags = AI_COLLineEvtGetFlags(s.hero, 0, joined);
        float margin = 0.0f;
        if (joinedFlags & 0x400000)
            margin = 0.15f;
        else if (joinedFlags & Edge_C_Beam)
            margin = ((s.kind == 1024 && joinedFlags == 0x80000) || (s.kind == 0x80000 && joinedFlags == 1024)) ? 0.0f
                                                                                                              : 0.15f;
        else if (joinedFlags == 4096)
            margin = 0.05f;
        const MATH_tdst_Vector j0 = Edge_st_End(s.hero, 0, joined, 0), j1 = Edge_st_End(s.hero, 0, joined, 1);
        Place(Corner0 + 2, j0);
        Place(Corner0 + 3, j1);
        const MATH_tdst_Vector pos = Edge_st_Position(s.hero);
        fn_GetCornerPoint(s.hero, &c, &e0, &e1, &j0, &j1, &pos, &axis, margin);
    }
    Place(HandMarker, c);
    const MATH_tdst_Vector pos = Edge_st_Position(s.hero);
    const float d = std::hypot(c.x - pos.x, c.y - pos.y);
    // 0 and 1 both stop him, 2 is a corner to turn and 3 a bend slight enough to carry on. A
    // missing edge, or one beyond JointReach, leaves 0.
    int32_t joint = 0;
    float cornerAngle = 0.0f;
    if (joined >= 0 && d < JointReach)
    {
        const MATH_tdst_Vector heldLine = Sub(e1, e0);
        const MATH_tdst_Vector nextLine = Sub(Edge_st_End(s.hero, 0, joined, 1), Edge_st_End(s.hero, 0, joined, 0));
        MATH_tdst_Vector flat;
        // Takes the height out of the joined edge's line. An upright edge leaves next to nothing,
        // which has no usable angle, so that case is tested first.
        fn_ProjectAlongOntoPlane(s.hero, &flat, &nextLine, &Up, &Up);
        int32_t vertical = 0;
        // The bend is the joined edge's slope, as the edge joints are told
        // apart: the stored directions of two edges round a corner point
        // out of two faces, and comparing them would stop every corner.
        if (fn_bVectorsNear(s.hero, &vertical, &flat, &Zero, 0.0001f))
            joint = 0;
        else if (AI_MATHVecAngle(&nextLine, &flat) > SharpJoint)
            joint = 1;
        else
        {
            const float a = AI_MATHVecAngleSigned(&heldLine, &flat, &Up);
            // The limits are 90 and 45 degrees plus 0.01 radians, so exact right angles and exact
            // half corners fall on the intended side. A bend of 90 degrees gives 2, one of 45
            // gives 3 and one of 100 gives 1.
            joint = std::fabs(a) > 1.580796f ? 1 : std::fabs(a) <= 0.795398f ? 3 : 2;
            cornerAngle = std::min(1.570796f, std::fabs(a));
            // For bends to this side the way must also be clear: a hit by the ray or a failed
            // corner check turns the corner into a stop.
            if (joint == 2 && a * static_cast<float>(shimmy) > 0.0f)
            {
                int32_t room = 0;
                MATH_tdst_Vector from;
                AI_MATHClosestPointOnSegmentMargin(&pos, &e0, &e1, 0.5f, &from);
                // A hair out from the wall: from the edge itself the ray
                // would run along the ledge's own faces and hit them.
                from = Add(from, Scaled(s.e, 0.05f));
                MATH_tdst_Vector ray = Scaled(axis, -static_cast<float>(shimmy));
                if (AI_COLRayCastVector(s.hero, &from, &ray, -1, 0, 0, 1) ||
                    !fn_bIsCornerFree(s.hero, &room, &c, &ray, 1.5f))
                    joint = 0;
            }
        }
    }
    // Written on each run, zero included, because ShimmySpeed reads it later in the same frame to
    // slow him ahead of the bend.
    s.F(HeroVar("mf_CornerAngle")) = cornerAngle;
    const float ratio = s.F(HeroVar("mf_StickRatio"));
    const float direction = s.F(HeroVar("mf_HangingDirection"));
    const bool held = ratio > StickDeadZone && AI_MATHSignF(direction) == static_cast<float>(shimmy);
    if (joint != 3 && d < 0.52f)
    {
        // Only as the turn starts: his hands half a metre short of the
        // corner, his origin the hang offset below and out from them. Put
        // there on a frame without the stick, he stood farther from the
        // corner than this reach, shimmied up to it again and went back
        // and forth; without the stick he stops where he is.
        if (joint == 2 && held)
        {
            const MATH_tdst_Vector back = Unit(Sub(e0, e1));
            // Uses the offset of the edge he is leaving; the offset for the joined edge is stored
            // afterwards and first reaches worldOffset on the next call.
            const MATH_tdst_Vector at = Sub(Add(c, Scaled(back, 0.5f)), s.worldOffset);
            AI_OBJSetPos(s.hero, &at);
            s.V(HeroVar("mv_HandOffset")) = CornerOffset(joinedFlags);
            AI_ACTSetAction(s.hero, shimmy < 0 ? s.Column(8) : s.Column(10));
            AI_COLActivateZones(s.hero, 0, 19);
            s.I(HeroVar("mi_ShimmyDirection")) = 0;
            AI_ACTResetChannels(s.hero);
            // Blends between the shallow and the full turn: 45 degrees gives 0, 67.5 gives 0.5 and
            // 90 gives 1. The weight is set after the reset, which would otherwise undo it.
            AI_ACTSetChannelWeight(s.hero, 1, (cornerAngle - 0.785398f) / 0.785398f);
            return true;
        }
        if (!s.Item(16))
        {
            AI_ACTSetAction(s.hero, s.Column(1));
            return true;
        }
        return false;
    }
    if (joint == 3 && d < 0.52f)
    {
        // The two masks split the edges into two groups that are held differently. Passing from
        // one to the other needs a new hang type and a transition action, and happens only while
        // the stick is held that way.
        const bool fromWide = (s.kind & 0xbc00c) && (joinedFlags & 0x2403);
        const bool toWide = (s.kind & 0x2403) && (joinedFlags & 0xbc00c);
        if ((fromWide || toWide) && held)
        {
            if (fromWide)
                fn_SetHangType(s.hero, (joinedFlags & 0x400400) ? 4 : 1);
            else
                fn_SetHangType(s.hero, joinedFlags == 0x80000 ? 8 : 2);
            // HangFrame recognises these four numbers as corner moves and bars climbing and
            // attacking while they play.
            AI_ACTSetAction(s.hero, fromWide ? (shimmy < 0 ? 155 : 156) : (shimmy < 0 ? 126 : 127));
            return true;
        }
        if ((d < 0.2f && (joinedFlags & Edge_C_Beam)) || d < 0.1f)
        {
            MATH_tdst_Vector next = Edge_st_Direction(s.hero, 0, joined);
            const MATH_tdst_Vector heldFlat = Hero_st_Flat(s.e), nextFlat = Hero_st_Flat(next);
            // Up to 5 degrees nothing special happens, and later frames can track the joined edge
            // as the nearest one. A sharper bend is handed to the orienting behaviour below.
            if (AI_MATHVecAngle(&heldFlat, &nextFlat) > 0.087266f)
            {
                if ((joinedFlags & Edge_C_Reversible) && Dot(next, Edge_st_Sight(s.hero)) > 0.0f)
                    next = Scaled(next, -1.0f);
                MATH_tdst_Vector hands;
                AI_COLLineEvtGetNearestPointTo(s.hero, 0, joined, &c, &hands);
                MATH_tdst_Vector worldOffset;
                AI_MATHVecLocalToWorld(s.hero, &s.V(HeroVar("mv_HandOffset")), &worldOffset);
                const MATH_tdst_Vector at = Sub(hands, worldOffset), facing = Scaled(next, -1.0f);
                fn_SetNbBhv_OrientToObjectTransitions(s.hero, 1);
                // Moves and turns him onto the joined edge over 0.15, with g_Self as the behaviour
                // to return to, so hanging goes on from there.
                fn_TransitionToBhv_OrientToObject(s.hero, 0, &at, &facing, &Up, 0.15f, -2, 0, g_Self, -2);
                fn_StartBhv_OrientToObject(s.hero, 0, 1);
                return true;
            }
        }
    }
    return false;
}

// Eases mf_WalkBlend towards the stick and uses it as an animation channel weight. In swing items
// the blend is signed, with a channel for each side; in the shimmy it runs from 0 to 1 for the
// side already chosen.
void ShimmySpeed(const Hang& s)
{
    const int32_t current = AI_ACTGetCurrentAction(s.hero);
    float& blend = s.F(HeroVar("mf_WalkBlend"));
    const float ratio = s.F(HeroVar("mf_StickRatio"));
    const float frame = Frame();
    if (s.Item(16))
    {
        const float rate = ratio > StickDeadZone ? 3.0f : 10.0f;
        const float target = std::clamp((s.F(HeroVar("mf_SmoothStickRatio")) - 0.25f) / 0.75f, -1.0f, 1.0f) *
                             AI_MATHSignF(s.F(HeroVar("mf_HangingDirection")));
        // The step factor is capped at 1, so a long frame reaches the target without overshooting.
        // With blend 0, target 0.5, rate 3 and a frame of 1/60 second, the new blend is 0.025.
        blend = std::clamp(blend + (target - blend) * std::min(rate * frame, 1.0f), -1.0f, 1.0f);
        AI_ACTSetPlayerFrequency(s.hero, 0, 10.0f * std::fabs(blend) + 30.0f);
        AI_ACTResetChannels(s.hero);
        AI_ACTSetChannelWeight(s.hero, blend < 0.0f ? 1 : 2, std::fabs(blend));
        return;
    }
    if (current != s.Column(2) && current != s.Column(3))
        return;
    const int32_t shimmy = s.I(HeroVar("mi_ShimmyDirection"));
    // If the stick now points to the other side, the blend is left alone instead of speeding up
    // the old shimmy.
    if (AI_MATHSignF(s.F(HeroVar("mf_HangingDirection"))) != static_cast<float>(shimmy))
        return;
    float target = std::clamp((s.F(HeroVar("mf_SmoothStickRatio")) - 0.25f) / 0.75f, 0.0f, 1.0f);
    float rate = ratio > StickDeadZone ? 1.5f : 10.0f;
    // A bend within reach brings the blend quickly down to 0.2, so he arrives slowly; a blend
    // already below that may still rise at the normal rate.
    if (s.F(HeroVar("mf_CornerAngle")) > 0.0f && blend > 0.2f)
    {
        target = 0.2f;
        rate = 10.0f;
    }
    blend = std::clamp(blend + (target - blend) * std::min(rate * frame, 1.0f), 0.0f, 1.0f);
    AI_ACTResetChannels(s.hero);
    AI_ACTSetChannelFlags(s.hero, 1, 1, 0);
    AI_ACTSetChannelWeight(s.hero, 1, blend);
}

// Finds a grip for each hand on the edge nearest to that hand, which near a corner can differ from
// the edge being tracked.
void HandGrips(const Hang& s)
{
    if (!s.I(HeroVar("mi_HandPlacementEnabled")))
        return;
    for (uint32_t hand = 0; hand < 2; hand++)
    {
        OBJ_tdst_GameObject* object = Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(s.v, HeroVar("mo_HandObjects"), hand);
        if (!object)
            continue;
        MATH_tdst_Vector at = Edge_st_Position(object);
        const int32_t i = AI_COLLineEvtFindNearest(s.hero, 0, &at, Edge_C_Segment, Edge_C_Grabbable);
        if (i < 0)
        {
            // Far below any real height, as a mark that no grabbable edge was found for the hand.
            s.F(HeroVar("mf_HandHeight")) = -100000.0f;
            continue;
        }
        MATH_tdst_Vector& grip = s.V(HeroVar("mv_HandGripPoints"), hand);
        AI_COLLineEvtGetNearestPointTo(s.hero, 0, i, &at, &grip);
        s.F(HeroVar("mf_HandHeight")) = grip.z - Edge_st_Position(s.hero).z;
    }
}

// Runs one hanging frame in a fixed order: collect edges, track, exits, shimmy side, edge end,
// then the action change. A step that ends the hang or starts another movement returns at once, so
// the later steps do not overwrite its action.
void HangFrame(Hang& s)
{
    const int32_t recorded = s.I(HeroVar("mi_RecordedAction"));
    s.cornerMove = recorded == 126 || recorded == 127 || recorded == 155 || recorded == 156;
    if (!s.Item(2))
        HangingDirection(s);
    const float now = AI_TIMEGetTime();
    // Touching the ground ends the hang, but not within 0.5 and 0.8 seconds of the two entry
    // stamps, so contact left over from the grab does not drop him straight away.
    if (AI_COLHasReport(s.hero, GroundReport) && recorded != 372 &&
        now - s.F(HeroVar("mt_HangEntryStamps"), 0) >= 0.5f && now - s.F(HeroVar("mt_HangEntryStamps"), 1) >= 0.8f)
    {
        fn_LetGoOfLedge(s.hero, -2);
        return;
    }
    OBJ_tdst_GameObject* grabbed = Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(s.v, HeroVar("mo_GrabbedObject"));
    if (recorded != s.Column(1) && grabbed && g_SwingPole && AI_AIHasModel(grabbed, g_SwingPole))
    {
        const MATH_tdst_Vector a = Edge_st_Position(grabbed), pos = Edge_st_Position(s.hero);
        const MATH_tdst_Vector* along = GameFlow_pObjectVar<MATH_tdst_Vector>(grabbed, PoleVar("mv_SwingRef"));
        // The upward direction stands in when the object has no mv_SwingRef, so the line used for
        // the anchor still has two distinct points.
        const MATH_tdst_Vector b = Add(a, along ? *along : Up);
        MATH_tdst_Vector anchor;
        AI_MATHProjectOnLine(&pos, &a, &b, &anchor);
        anchor.z -= s.V(HeroVar("mv_HandOffset")).z;
        fn_SetCameraAnchor(s.hero, &anchor);
        fn_SwayHangObjectToward(s.hero, grabbed, Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(s.v, HeroVar("mo_PelvisObject")));
    }
    const float frame = AI_ACTGetPlayerFrame(s.hero, 0);
    s.late = (recorded == 372 && frame > 12.0f) || (recorded == 132 && frame > 6.0f);
    AI_COLActivateZones(s.hero, 1, 18);
    MATH_tdst_Vector hand = s.V(HeroVar("mv_HandOffset"));
    // Fills channel 0, which TrackEdge, EdgeEnd and HandGrips all read, so it must come first. The
    // centre is the local hand offset here, while ClimbFrame searches round a world position.
    AI_COLLineEvtFindInSphere(s.hero, 0, &hand, 1.3f);
    if (!s.Item(4) || s.late)
    {
        if (!TrackEdge(s))
        {
            fn_LetGoOfLedge(s.hero, -2);
            return;
        }
    }
    if ((!s.Item(2) || s.late) && Decide(s))
        return;
    if (ChooseShimmy(s))
        return;
    const int32_t shimmy = s.I(HeroVar("mi_ShimmyDirection"));
    if (!s.Item(4) && !s.Item(8) && shimmy != 0 && s.edge >= 0 && EdgeEnd(s))
        return;
    if (s.F(HeroVar("mf_StickRatio")) > StickDeadZone && shimmy != 0)
    {
        if (fn_bTryGrabColumnFromHang(s.hero))
        {
            fn_SetHandPlacementMode(s.hero, 0, 10.0f);
            ZoneBlendToZero(s.hero, 0.2f);
            return;
        }
        MATH_tdst_Vector axis, normal;
        AI_OBJGetHorizontal(s.hero, &axis);
        const MATH_tdst_Vector side = Scaled(axis, -static_cast<float>(shimmy));
        if (AI_COLHasReport(s.hero, WallReport))
        {
            AI_COLGetReportNormal(s.hero, WallReport, &normal);
            const MATH_tdst_Vector flat = Hero_st_Flat(normal), against = Scaled(side, -1.0f);
            if (AI_MATHVecAngle(&flat, &against) > 0.785398f)
            {
                AI_ACTSetAction(s.hero, s.Column(1));
                return;
            }
        }
    }
    const int32_t current = AI_ACTGetCurrentAction(s.hero);
    if (AI_ANIIsMainPlayerDone(s.hero) || !s.Item(1) || current == s.Column(1))
    {
        // Changes action only when the current one is over, may be interrupted or is the still
        // hang. Restarting the same action is avoided, and 0 counts as no request.
        const int32_t next = s.I(HeroVar("mi_HangNextAction"));
        if (next > 0 && next != current)
            AI_ACTSetAction(s.hero, next);
        AI_ACTUpdatePoseNow(s.hero);
    }
    ShimmySpeed(s);
    HandGrips(s);
}

// Waits for the climb to finish, then chooses what he does next from the flags of the edge nearest
// to his new position.
void ClimbFrame(const Hang& s)
{
    if (!AI_ANIIsMainPlayerDone(s.hero))
        return;
    s.V(HeroVar("mv_WantedSight")) = Edge_st_Sight(s.hero);
    s.F(HeroVar("mf_HorizontalSpeed")) = 0.0f;
    AI_DYNChangeFlags(s.hero, KnockedFlag, 0);
    MATH_tdst_Vector down = {0, 0, -1};
    AI_DYNSetUserVector(s.hero, &down);
    fn_SetReferenceBlendMode(s.hero, 1, -1.0f, 0.5f);
    MATH_tdst_Vector pos = Edge_st_Position(s.hero);
    AI_COLLineEvtFindInSphereWorld(s.hero, 0, &pos, 1.0f);
    // The filter of -1 replaces Edge_C_Grabbable here, since he is looking for something to stand
    // on and not for a hold.
    const int32_t i = AI_COLLineEvtFindNearest(s.hero, 0, &pos, Edge_C_Segment, -1);
    auto fall = [&]
    {
        s.V(HeroVar("mv_OrientationTarget")) = Zero;
        fn_TransitionToFall(s.hero, 59, 0, 0, 59, 16, 10, 0);
    };
    if (i < 0)
    {
        fall();
        return;
    }
    const int32_t flags = AI_COLLineEvtGetFlags(s.hero, 0, i);
    // The tests run from beam to narrow ledge to drop, and the first match wins when an edge has
    // several of these flags. An edge with none of them leads to normal movement.
    if (flags & Edge_C_Beam)
    {
        AI_ACTSetAction(s.hero, s.F(HeroVar("mf_StickAngle")) < 0.0f ? 117 : 118);
        s.I(HeroVar("mi_MoveIndex")) = 0;
        fn_SetHandPlacementMode(s.hero, 0, 3.0f);
        fn_PlayReaction(s.hero, 3, 1, 3.0f);
        s.I(HeroVar("mi_BehaviourClass")) = 15;
        s.I(HeroVar("mi_State")) = 1501;
        AI_COLChangeZoneFlags(s.hero, 0x20, 0);
        AI_AITrackSet(2, g_Beam);
        return;
    }
    if (flags & 0xa)
    {
        int32_t stepped = 0;
        if (!fn_bStepOntoNarrowLedge(s.hero, &stepped))
            fall();
        return;
    }
    if (flags & 0x40000)
    {
        // Restarts the time that the Dropping state is measured from, as Climb does for the same
        // flag.
        s.F(HeroVar("mt_HangTime")) = AI_TIMEGetTime();
        s.I(HeroVar("mi_State")) = Dropping;
        AI_ACTSetActionEx(s.hero, 59, 371, 24, 4);
        return;
    }
    AI_COLActivateZones(s.hero, 19, 0);
    fn_TransitionToMovement(s.hero, -1, -2, 0, 0);
}
} // namespace

// Runs once a frame and returns 1000 on each path. It prepares the references, the hand offset and
// the hand marker, then passes control to the handler for the current state.
int32_t Varek_Hang()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    Hang s{hero, v};
    // Must precede the state handlers, which place the hero by subtracting this offset from the
    // point his hands should reach.
    AI_MATHVecLocalToWorld(hero, &s.V(HeroVar("mv_HandOffset")), &s.worldOffset);
    Place(HandMarker, Add(Edge_st_Position(hero), s.worldOffset));
    const int32_t state = s.I(HeroVar("mi_State"));
    if (state == Hanging)
        HangFrame(s);
    else if (state == Climbing)
        ClimbFrame(s);
    else if (state == Dropping && AI_TIMEGetTime() - s.F(HeroVar("mt_HangTime")) >= 1.0f)
    {
        // After a full second in the Dropping state he goes over to an ordinary fall. Until then
        // this function leaves his movement alone.
        fn_TransitionToFall(hero, -2, 0, 0, -2, 0, 0, 0);
        return 1000;
    }
    // Recorded after the state handler, so the stored position is the one at the end of this call.
    if (OBJ_tdst_GameObject* pelvis = Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(v, HeroVar("mo_PelvisObject")))
        s.V(HeroVar("mv_LastPelvisPosition")) = Edge_st_Position(pelvis);
    return 1000;
}
