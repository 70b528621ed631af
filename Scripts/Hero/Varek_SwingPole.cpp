// Swinging by the hands: from a ledge (the hang swing) and on a swing pole.
// Both follow the swing cycle of the hero's actions (348-355 and the plain
// hang poses), let go, jump away or return into the plain hang.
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
#include "GameFlowManagers.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "HeroRope.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SOUNDbinding.h"
#include "SwingPole.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
// Runs two swings that share the action and item numbers, the pole test and the swing variables.
// Each call takes a snapshot of the current action and item, refreshes the references, then tries
// the ways out (let go, jump, fall) before it advances the swing cycle. The hang swing also keeps
// the hands on the ledge and can hold the camera to a pole. The last item and the last bone
// position are carried in the hero's variables, so that the next call can detect a new item or
// measure the body's movement.
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr float QuarterPi = 0.785398f;
constexpr float ThreeQuarterPi = 2.356194f;
constexpr int32_t PlainHang = 152;
// While this action runs LetGo refuses the press, and SnapToLedge does not turn the hero as long
// as the item is 0 or less.
constexpr int32_t AwayFromWall = 355;
constexpr int32_t Hanging = 1073;

SCR_tdst_ObjectRef g_Refs[] = {{Edge_C_GrabMarker}};
uint32_t g_ul_Stamp = 0;
// Null until Resolve finds the model; until then no hang object counts as a pole.
AI_tdst_Model* g_PoleModel = nullptr;

// The model is looked up again only when the references were refreshed; other calls keep the
// cached pointer.
void Resolve()
{
    if (Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
        g_PoleModel = SCR_pst_ModelOfKey(IO_C_SwingPoleModel);
}

// The action and item are a snapshot from the start of the call and stay the same after
// AI_ACTSetAction. Item, Pumping and Pad ask for the present state each time, so the two kinds can
// differ within one call.
struct Swing
{
    OBJ_tdst_GameObject* hero;
    char* v;
    int32_t action;
    int32_t item;
    bool Item(int32_t flag) const { return AI_ACTTestCurrentItemFlags(hero, flag) != 0; }
    int32_t Pad() const { return HERO_INT(v, "mi_PadRow"); }
    bool Pumping() const { return HERO_INT(v, "mi_SwingPressSeen") != 0; }
    // True on the first call that sees a new item. It relies on mi_SwingLastItem being written
    // only after the jump tests have used it.
    bool ItemChanged() const { return item != HERO_INT(v, "mi_SwingLastItem"); }
};

OBJ_tdst_GameObject* Bone3(char* v)
{
    return AI_ActorCodeToObject(HERO_OBJ(v, "mo_Bone3"));
}

MATH_tdst_Vector Bone3Position(char* v)
{
    OBJ_tdst_GameObject* bone = Bone3(v);
    return bone ? Edge_st_Position(bone) : Zero;
}

// The hang object when it is a swing pole, else none.
OBJ_tdst_GameObject* MovingHangObject(const Swing& s)
{
    OBJ_tdst_GameObject* held = HERO_OBJ(s.v, "mo_HangObject");
    return held && g_PoleModel && AI_AIHasModel(held, g_PoleModel) ? held : nullptr;
}

// Only a swing pole is released and cleared; another kind of hang object stays in mo_HangObject.
// The camera offset is reset in either case.
void LetGoOfHangObject(const Swing& s)
{
    if (OBJ_tdst_GameObject* pole = MovingHangObject(s))
    {
        fn_ReleaseHangObject(pole);
        HERO_OBJ(s.v, "mo_HangObject") = nullptr;
    }
    fn_SetCameraOffset(s.hero, &Zero);
}

// Back into the plain hang with the action.
void ResumeHang(const Swing& s, int32_t action)
{
    fn_SetSecondaryReferenceBlendMode(s.hero, 1, 10.0f);
    fn_GotoState(s.hero, AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang), action, 7, Hanging);
    HERO_INT(s.v, "mi_HangShiftCount") = 0;
    HERO_INT(s.v, "mi_HangShiftPending") = 0;
}

// Step 1: a swinging pole carries the camera along its axis and leans
// toward the hanging body.
void FollowMovingObject(const Swing& s)
{
    OBJ_tdst_GameObject* pole = MovingHangObject(s);
    char* poleVars = pole ? SCR_pc_Vars(AI_ActorCodeToInstance(pole)) : nullptr;
    // Covers both a hang object that is no pole and a pole without variables.
    if (!poleVars)
        return;
    const MATH_tdst_Vector base = Edge_st_Position(pole);
    const MATH_tdst_Vector tip = Add(base, *SCR_pVar<MATH_tdst_Vector>(poleVars, PoleVar("mv_RestSight")));
    const MATH_tdst_Vector at = Edge_st_Position(s.hero);
    MATH_tdst_Vector offset;
    // The pole's axis is the line from its position along mv_RestSight. The hero is projected onto
    // it, and the result is lowered by the height of the hand offset.
    AI_MATHProjectOnLine(&at, &base, &tip, &offset);
    offset.z -= HERO_VEC(s.v, "mv_HandOffset").z;
    fn_SetCameraOffset(s.hero, &offset);
    if (OBJ_tdst_GameObject* bone = Bone3(s.v))
    {
        const MATH_tdst_Vector point = Edge_st_Position(bone);
        fn_LeanHangObject(pole, &point);
    }
}

// Steps 2-3: the hands snapped to the held edge and the body hung below.
void SnapToLedge(const Swing& s)
{
    // The hand offset in world space is added to find the hands and subtracted again to place the
    // body, so the hands end on the edge: with an offset of (0, 0, 2) and an edge at height 10 the
    // body goes to height 8.
    MATH_tdst_Vector world;
    AI_MATHVecLocalToWorld(s.hero, &HERO_VEC(s.v, "mv_HandOffset"), &world);
    const MATH_tdst_Vector position = Edge_st_Position(s.hero);
    MATH_tdst_Vector hand = Add(position, world);
    if (AI_COLLineEvtFindInSphereWorld(s.hero, 0, &hand, 1.3f) <= 0)
        return;
    const int32_t edge = AI_COLLineEvtFindNearest(s.hero, 0, &hand, Edge_C_Segment, Edge_C_Grabbable);
    if (edge < 0)
        return;
    const MATH_tdst_Vector e0 = Edge_st_End(s.hero, 0, edge, 0), e1 = Edge_st_End(s.hero, 0, edge, 1);
    MATH_tdst_Vector d = Edge_st_Direction(s.hero, 0, edge);
    const int32_t flags = AI_COLLineEvtGetFlags(s.hero, 0, edge);
    HERO_INT(s.v, "mi_HangLineFlags") = flags;
    const MATH_tdst_Vector sight = Edge_st_Sight(s.hero);
    // A reversible edge can be held from both sides, so its direction is turned against the sight.
    // The turn at the end aims at the opposite of d, which keeps him facing the edge.
    if ((flags & Edge_C_Reversible) && Dot(d, sight) > 0.0f)
        d = Scaled(d, -1.0f);
    // Removes the hand's distance from the edge along d, which must have unit length. With e0 =
    // (0, 0, 5), d = (0, 1, 0) and the hand at (2, 0.3, 4.8) this gives (2, 0, 4.8).
    MATH_tdst_Vector snapped = Sub(hand, Scaled(d, Dot(Sub(hand, e0), d)));
    const MATH_tdst_Vector normal = Cross(Sub(e1, e0), d);
    // Moves the point along Up into the plane spanned by the edge and d, so a sloping edge gives
    // the right height at the hand. An edge running along x in the example above yields (2, 0, 5).
    AI_MATHProjectOnPlaneAlong(&snapped, &e0, &normal, &Up, &snapped);
    const MATH_tdst_Vector body = Sub(snapped, world);
    Edge_PlaceMarker(g_Refs[0].pst_Object, body);
    SOUND_SetObjectSoundParam(s.hero, AI_COLLineEvtGetData(s.hero, 0, edge));
    // With this flag only the height follows the edge; the horizontal position and the facing are
    // left as they are.
    if (s.Item(8))
    {
        const MATH_tdst_Vector lifted = {position.x, position.y, body.z};
        AI_OBJSetPos(s.hero, &lifted);
        return;
    }
    AI_OBJSetPos(s.hero, &body);
    if (s.action == AwayFromWall && s.item <= 0)
        return;
    MATH_tdst_Vector turned;
    const MATH_tdst_Vector wanted = Scaled(d, -1.0f);
    AI_MATHVecLerp(&sight, &wanted, 10.0f * AI_TIMEGetObjectFrameTime(), &turned);
    AI_OBJSetSightAndUp(s.hero, &turned, &Up);
}

// Step 5: letting go drops the hero; true when he let go.
bool LetGo(const Swing& s)
{
    // A press is ignored while the hero pumps or swings away from the wall.
    if (s.Pumping() || !fn_bIsActionJustPressed(s.hero, s.Pad(), 1) || s.action == AwayFromWall)
        return false;
    const int32_t drop = fn_iGetHangDropAction(s.hero);
    HERO_FLOAT(s.v, "mt_LastLaunch") = AI_TIMEGetTime();
    LetGoOfHangObject(s);
    fn_TransitionToFall(s.hero, drop, 0, 0, -2, 0, 0, 0);
    fn_SetSecondaryReferenceBlendMode(s.hero, 0, 5.0f);
    return true;
}

// Step 6: the jump away from the wall at the far point of a swing.
bool JumpAway(const Swing& s)
{
    // Needs the latched press from HangSwingSteps and the first call on item 1, so a press made
    // earlier in the swing fires at that point and not in the middle of a later item.
    if (HERO_INT(s.v, "mi_SwingJumpHeld") != 1 || !s.ItemChanged() || s.item != 1 ||
        (s.action != 348 && s.action != 351))
        return false;
    // 356 is the jump with no edge to reach; 357 is taken when a grabbable edge lies within 4 of
    // the point 2 above him. A nearest point 3.5 away gives 357, one 4.5 away keeps 356.
    int32_t action = 356;
    const MATH_tdst_Vector sight = Edge_st_Sight(s.hero);
    MATH_tdst_Vector above = Add(Edge_st_Position(s.hero), {0, 0, 2.0f});
    MATH_tdst_Vector box = {0, -1, 1};
    if (AI_COLLineEvtFindInFrontBox(s.hero, 1, &box, 6.0f, 5.0f) > 0)
    {
        const int32_t edge = AI_COLLineEvtFindNearest(s.hero, 1, &above, Edge_C_Segment, Edge_C_Grabbable);
        if (edge >= 0)
        {
            // Rules out a one-way edge whose direction runs along his sight; a reversible edge is
            // never ruled out here.
            const bool facing = !(AI_COLLineEvtGetFlags(s.hero, 1, edge) & Edge_C_Reversible) &&
                                Dot(Edge_st_Direction(s.hero, 1, edge), sight) > 0.0f;
            MATH_tdst_Vector nearest;
            AI_COLLineEvtGetNearestPointTo(s.hero, 1, edge, &above, &nearest);
            if (!facing && Length(Sub(nearest, above)) <= 4.0f)
                action = 357;
        }
    }
    LetGoOfHangObject(s);
    HERO_VEC(s.v, "mv_FacingDirection") = sight;
    fn_vScanForNearbyAutoOrientObject(s.hero, &HERO_VEC(s.v, "mv_MoveDirection"), &sight, 6.0f, 3.0f, 0.52359f,
                                      0x250);
    HERO_FLOAT(s.v, "mt_StepStart") = AI_TIMEGetTime();
    fn_ResetCollisionZoneCenters(s.hero);
    fn_TransitionToFall(s.hero, action, 0, 0, -2, 0, 0, 0);
    return true;
}

// The hang swing's cycle: step 12 of the stick-free frames.
void HangCycle(const Swing& s)
{
    if (s.Item(0x20))
        return;
    // Without pumping the swing ends in the plain hang: 349 leaves through 352, while 348, 350 and
    // 355 leave through 351. Other actions play on.
    if (!s.Pumping())
    {
        if (s.action == 349)
            ResumeHang(s, 352);
        else if (s.action == 348 || s.action == AwayFromWall || s.action == 350)
            ResumeHang(s, 351);
    }
    else
    {
        // Action 151 enters the cycle at 349; the others ask Hero_i_NextSwingAction, where a
        // negative answer keeps the current action. Each start of 348 counts as one pump.
        const int32_t next = s.action == 151 ? 349 : Hero_i_NextSwingAction(s.action, true);
        if (next >= 0)
            AI_ACTSetAction(s.hero, next);
        if (next == 348)
            HERO_INT(s.v, "mi_SwingPumpCount")++;
    }
    // Asks for the action again because the step above may just have changed it, which s.action
    // does not show.
    if (fn_bWasActionPressedWithin(s.hero, s.Pad(), 2, 0.5f) && AI_ACTGetCurrentAction(s.hero) == PlainHang)
    {
        ResumeHang(s, PlainHang);
        HERO_INT(s.v, "mi_SwingPressSeen") = 0;
    }
}

void HangSwingSteps(const Swing& s)
{
    FollowMovingObject(s);
    SnapToLedge(s);
    int32_t& held = HERO_INT(s.v, "mi_SwingJumpHeld");
    // Latches a jump press no older than 0.3 while flag 4 is on. When neither branch applies the
    // latch keeps its value, which carries the press on to the item where JumpAway tests it.
    if (s.Item(4) && fn_bWasActionPressedWithin(s.hero, s.Pad(), 0, 0.3f))
        held = 1;
    else if (s.Item(0x80) || !s.Item(0x84))
        held = 0;
    if (LetGo(s) || JumpAway(s))
        return;
    const float ratio = HERO_FLOAT(s.v, "mf_StickRatio");
    const float angle = std::fabs(HERO_FLOAT(s.v, "mf_StickAngle"));
    // The stick has to point more than 120 degrees off. The call goes on afterwards, and the tests
    // below still see the action from its start.
    if (s.Item(0x20) && ratio > 0.25f && angle > 2.094395f)
    {
        HERO_INT(s.v, "mi_SwingBoostFlag") = 0;
        HERO_INT(s.v, "mi_SwingPumpCount") = 0;
        AI_ACTSetAction(s.hero, AwayFromWall);
    }
    int32_t& pump = HERO_INT(s.v, "mi_SwingPressSeen");
    // A fresh press starts the pumping and the release ends it; a button already held does not
    // start it.
    if (fn_bIsActionJustPressed(s.hero, s.Pad(), 5))
        pump = 1;
    else if (!fn_iIsActionHeld(s.hero, s.Pad(), 5))
        pump = 0;
    // Pumping stopped during 348, so the hero goes back to the hang through 352, with 360 on the
    // first call of item 2 and 361 on later ones. The state fields are set by hand because
    // ResumeHang takes no such transition.
    if (s.action == 348 && !s.Pumping() && s.item == 2)
    {
        if (s.ItemChanged())
            AI_ACTSetActionEx(s.hero, 352, 360, 16, 0);
        else
            AI_ACTSetActionEx(s.hero, 352, 361, 16, 4);
        HERO_INT(s.v, "mi_BehaviourClass") = 7;
        HERO_INT(s.v, "mi_State") = Hanging;
        HERO_INT(s.v, "mi_HangShiftCount") = 0;
        HERO_INT(s.v, "mi_HangShiftPending") = 0;
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang));
        return;
    }
    // Written after the jump and the hang tests above, which need the previous item to notice a
    // change.
    HERO_INT(s.v, "mi_SwingLastItem") = s.item;
    if (s.Item(1) && !AI_ANIIsMainPlayerDone(s.hero))
        return;
    if (ratio > 0.25f && (s.action == 151 || s.action == PlainHang || s.action == 353))
    {
        // Within 45 degrees of straight ahead or straight back the swing starts; a sideways stick,
        // such as 90 degrees, returns to the plain hang.
        if (angle <= QuarterPi || angle >= ThreeQuarterPi)
            AI_ACTSetAction(s.hero, 354);
        else
            ResumeHang(s, PlainHang);
        return;
    }
    HangCycle(s);
}

// The pole swing's jump-offs and release; true when the frame is done.
bool PoleJumps(const Swing& s, float magnitude, float angle, const MATH_tdst_Vector& bone)
{
    int32_t& mode = HERO_INT(s.v, "mi_SwingMode");
    // A value of 1 or 2 is the item at which a requested jump fires, and -1 means none is waiting.
    // While one waits, each call ends here, and 348 is restarted if the animation runs out under
    // flag 4 first.
    if (mode != -1)
    {
        if ((s.action == 348 || s.action == 351) && s.item == mode)
        {
            const int32_t action = mode == 1 ? 356 : 357;
            mode = -1;
            fn_TransitionToFall(s.hero, action, 0, 0, -2, 0, 0, 0);
        }
        else if (s.Item(4) && AI_ANIIsMainPlayerDone(s.hero))
            AI_ACTSetAction(s.hero, 348);
        return true;
    }
    OBJ_tdst_GameObject* global = SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey);
    if (global && AI_TIMEGetTime() - fn_fGetButtonPressTime(global, s.Pad(), 0) < 0.3f)
    {
        if (s.Item(4) || s.Item(0x10))
        {
            // Flag 4 requests the jump at item 1 (action 356), flag 0x10 the one at item 2 (action
            // 357). Flag 4 wins if both are on.
            mode = s.Item(4) ? 1 : 2;
            return true;
        }
        if (!s.Item(0x60))
        {
            // Thrown off with the speed of the swinging body.
            const MATH_tdst_Vector moved = Sub(bone, HERO_VEC(s.v, "mv_SwingBonePosition"));
            MATH_tdst_Vector speed = moved;
            const float distance = Length(moved);
            // A body that has not moved keeps the zero vector, so Unit is not given a zero length.
            if (distance > 0.0f)
                speed = Scaled(Unit(moved), AI_TIMEGetObjectFrameTime() * 1000.0f * distance);
            AI_DYNSetSpeed(s.hero, &speed);
            fn_TransitionToFall(s.hero, 59, 0, 0, -2, 0, 0, 0);
            return true;
        }
    }
    // The stick alone can also launch him, but only on the first call of an item: item 1 with the
    // stick nearly ahead gives 356, item 2 with it sideways gives 357.
    if (magnitude > 0.25f && s.ItemChanged() && (s.action == 348 || s.action == 351))
    {
        if (s.item == 1 && angle < 0.785385f)
        {
            fn_TransitionToFall(s.hero, 356, 0, 0, -2, 0, 0, 0);
            return true;
        }
        if (s.item == 2 && angle > QuarterPi && angle < ThreeQuarterPi)
        {
            fn_TransitionToFall(s.hero, 357, 0, 0, -2, 0, 0, 0);
            return true;
        }
    }
    return false;
}

void PoleSwingSteps(const Swing& s)
{
    OBJ_tdst_GameObject* global = SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey);
    char* globalVars = global ? SCR_pc_Vars(AI_ActorCodeToInstance(global)) : nullptr;
    const int32_t pad = s.Pad() == 1 ? 1 : 0;
    // The stick length comes from the global object's row for this pad, where a row other than 1
    // is read as 0. Without that object the length is 0 and the stick tests fail.
    const float magnitude =
        globalVars ? *SCR_pVar<float>(globalVars, SCR_Var(Global_Vars, "mf_MoveLengths"), static_cast<uint32_t>(pad))
                   : 0.0f;
    const float angle = std::fabs(HERO_FLOAT(s.v, "mf_StickAngle"));
    const MATH_tdst_Vector bone = Bone3Position(s.v);
    if (PoleJumps(s, magnitude, angle, bone))
        return;
    HERO_INT(s.v, "mi_SwingLastItem") = s.item;
    if (s.Item(0x20) && magnitude > 0.25f)
    {
        AI_ACTSetAction(s.hero, AwayFromWall);
        return;
    }
    int32_t& pump = HERO_INT(s.v, "mi_SwingPressSeen");
    // Unlike in the hang swing, a release does not clear this: the request lasts until 348 starts
    // below.
    if (fn_iIsActionHeld(s.hero, s.Pad(), 3))
        pump = 1;
    if (!(s.Item(1) && !AI_ANIIsMainPlayerDone(s.hero)))
    {
        // Sideways returns to the plain hang and backward starts 354. An angle up to 45 degrees
        // goes on to the cycle, where the hang swing would start 354.
        if (magnitude > 0.25f && (s.action == PlainHang || s.action == 353) && angle > QuarterPi)
        {
            if (angle < ThreeQuarterPi)
                ResumeHang(s, PlainHang);
            else
                AI_ACTSetAction(s.hero, 354);
            HERO_VEC(s.v, "mv_SwingBonePosition") = bone;
            return;
        }
        // Flag 0x20 yields -1, which leaves the current action running.
        const int32_t next = s.Item(0x20) ? -1 : Hero_i_NextSwingAction(s.action, pump != 0);
        if (next >= 0)
            AI_ACTSetAction(s.hero, next);
        if (pump && next == 348)
            pump = 0;
    }
    // Kept for the next call, where PoleJumps subtracts it from the new position to get the throw.
    HERO_VEC(s.v, "mv_SwingBonePosition") = bone;
}

Swing Current()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    return {hero, Hero_pc_CurrentVars(), hero ? AI_ACTGetCurrentAction(hero) : 0,
            hero ? AI_ACTGetCurrentItem(hero) : 0};
}
} // namespace

// Picks the drop by how far the body is twisted, from the signed angle about the downward axis
// between the bone's reversed horizontal axis and the hero's. Past 30 degrees either way it takes
// a side drop: 0.6 gives 363, -0.6 gives 364 and 0.2 gives 362. It also answers 362 when the guard
// fails.
int32_t fn_iGetHangDropAction(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 362;
    OBJ_tdst_GameObject* bone = Bone3(guard.Vars());
    MATH_tdst_Vector boneAxis = {0, 0, 0}, heroAxis;
    if (bone)
        AI_OBJGetHorizontal(bone, &boneAxis);
    boneAxis = Scaled(boneAxis, -1.0f);
    AI_OBJGetHorizontal(hero, &heroAxis);
    const MATH_tdst_Vector down = {0, 0, -1};
    const float angle = AI_MATHVecAngleSigned(&boneAxis, &heroAxis, &down);
    return angle > 0.523599f ? 363 : angle < -0.523599f ? 364 : 362;
}

int32_t Varek_HangSwing()
{
    const Swing s = Current();
    if (!s.hero || !s.v)
        return 1000;
    Resolve();
    HangSwingSteps(s);
    // Stored whichever way the steps ended, since they have several early returns.
    HERO_VEC(s.v, "mv_SwingBonePosition") = Bone3Position(s.v);
    return 1000;
}

int32_t Varek_PoleSwing()
{
    const Swing s = Current();
    if (!s.hero || !s.v)
        return 1000;
    Resolve();
    // The steps store the bone position themselves, because PoleJumps must first read the one from
    // the call before.
    PoleSwingSteps(s);
    return 1000;
}
