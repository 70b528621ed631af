// The hero's ground movement state (behaviour class 3, state 1031): turns
// the stick or a scripted walk target into a facing and a wait, walk or run
// action, keeps the walk and run animations in step, and starts every move
// that leaves the ground: turn-arounds, climbs, grabs, jumps and rolls, wall
// runs, pushes, the sword and the fight.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AItime.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Runs one frame of standing, walking and running, and hands the hero on to other states. Prepare
// fills the wished direction and amount from the stick or a walk target; Decide turns them into a
// move index (0 wait, 1 walk, 2 run) and its action; facing, free moves, sword and lean follow.
// When a stage reports true, the run ends there. Flags of the current action item switch stages
// off. A previous index of -2 is the shared sign that the next action must be started even if the
// index stays the same.
enum Ref : uint32_t
{
    CombatManager,
    ActorManager,
    Global,
    HangMarker,
    RayTestObject,
    Puff,
    GameState,
};
// Indexed by Ref: HangMarker is entry 3 and GameState entry 6, so both lists must change together.
SCR_tdst_ObjectRef g_Refs[] = {{Combat_C_ManagerKey},  {Actor_C_ManagerKey}, {GameFlow_C_GlobalKey},   {0xbb0000dd},
                               {Hero_C_RayTestObject}, {0x33000d47},         {GameFlow_C_GameStateKey}};
AI_tdst_Function* g_JumpTargetSearch = nullptr;
AI_tdst_Function* g_ForcedStep = nullptr;
AI_tdst_Function* g_Debug = nullptr;

constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
// Stands for no point found; it is copied around unchanged, so IsFar can compare for exact
// equality.
constexpr MATH_tdst_Vector FarPoint = {Hero_f_FarPoint, Hero_f_FarPoint, Hero_f_FarPoint};

// Pad actions of the ground state.
constexpr int32_t JumpAction = 0;
constexpr int32_t EdgeAction = 1;
constexpr int32_t SwordAction = 2;
constexpr int32_t PowerAction = 3;
constexpr int32_t WallAction = 5;

constexpr int32_t GroundReport = 0x40;
constexpr int32_t WallReport = 0x80;
constexpr int32_t MovingObjectReport = 0x100000;
constexpr int32_t SpecialMaterialMode = 2;
constexpr float StickDeadZone = 0.25f;
constexpr float TurnAroundAngle = 2.181662f; // 125 degrees
constexpr float QuarterTurn = 1.570796f;
constexpr int32_t SheatheAction = 437;
constexpr int32_t AttackAction = 450;

// Bits that may be combined. WalkToOrient wins on arrival: its branch returns before the sheathe,
// snap and stop bits are looked at.
enum WalkToFlag : int32_t
{
    WalkToOrient = 1,
    WalkToStopTrack = 2,
    WalkToSnap = 8,
    WalkToSheathe = 16,
};

float Now()
{
    return AI_TIMEGetTime();
}

float Dt()
{
    return AI_TIMEGetObjectFrameTime();
}

bool IsZero(const MATH_tdst_Vector& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

bool IsFar(const MATH_tdst_Vector& v)
{
    return v.x == FarPoint.x && v.y == FarPoint.y && v.z == FarPoint.z;
}

MATH_tdst_Vector Sight(OBJ_tdst_GameObject* hero)
{
    MATH_tdst_Vector s;
    return *AI_OBJGetSight(hero, &s);
}

MATH_tdst_Vector Position(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p;
    return *AI_OBJGetPos(o, &p);
}

MATH_tdst_Vector TurnedAboutUp(const MATH_tdst_Vector& v, float angle)
{
    MATH_tdst_Vector axis = Up, out;
    return *AI_MATHVecRotateAxis(&v, &axis, angle, &out);
}

float SignedAngleAboutUp(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return AI_MATHVecAngleSigned(&a, &b, &Up);
}

// A light view of the hero and his variable block, built anew for each run. Target(), MoveIndex()
// and the like return references, so assigning to them changes the hero's stored variables.
struct Ground
{
    OBJ_tdst_GameObject* hero;
    char* v;

    int32_t& I(const SCR_tdst_Var& var, uint32_t i = 0) const { return Hero_Ref<int32_t>(v, var, i); }
    float& F(const SCR_tdst_Var& var) const { return Hero_Ref<float>(v, var); }
    MATH_tdst_Vector& V(const SCR_tdst_Var& var) const { return Hero_Ref<MATH_tdst_Vector>(v, var); }

    int32_t Pad() const { return I(HeroVar("mi_PadRow")); }
    bool JustPressed(int32_t action) const { return fn_bIsActionJustPressed(hero, Pad(), action) != 0; }
    bool OnSpecialGround() const { return I(HeroVar("mi_OnMaterial53")) != 0; }
    bool SwordInHand() const { return I(HeroVar("mi_SwordInHand")) != 0; }
    int32_t& MoveIndex() const { return I(HeroVar("mi_MoveIndex")); }
    int32_t& PrevMoveIndex() const { return I(HeroVar("mi_PrevMoveIndex")); }
    int32_t& Mode() const { return I(HeroVar("mi_GroundMoveMode")); }
    MATH_tdst_Vector& Target() const { return V(HeroVar("mv_OrientationTarget")); }
    bool WalkingTo() const { return I(HeroVar("mi_WalkToActive")) != 0; }

    // The movement table's action for the move index and mode; -1 outside it.
    int32_t TableAction(int32_t index, int32_t mode) const
    {
        // Three actions per mode: walking in mode 1 is entry 1 + 3 * 1 = 4, running in mode 2
        // entry 8. The index can be -2, which the bounds keep out of the array.
        if (index < 0 || index > 2 || mode < 0 || mode > 2)
            return -1;
        return I(HeroVar("mi_MoveActions"), static_cast<uint32_t>(index + 3 * mode));
    }
    void StartAction(int32_t action) const
    {
        // The -1 that TableAction returns is dropped here, so the current action simply goes on.
        if (action >= 0 || action == static_cast<int32_t>(0x80000001))
            AI_ACTSetAction(hero, action);
    }
    // The wait, walk or run action for the move index in the mode; the
    // sword idle stands for the material-53 wait with the sword out.
    int32_t MoveAction(int32_t mode) const
    {
        return mode == SpecialMaterialMode && SwordInHand() && MoveIndex() == 0 ? 2 : TableAction(MoveIndex(), mode);
    }
    void ResetIdle() const
    {
        I(HeroVar("mi_IdleStep")) = 0;
        I(HeroVar("mi_IdleRepeat")) = 0;
        I(HeroVar("mi_IdleStarted")) = 0;
    }
    void UpdatePoseWhenChannelKeeps() const
    {
        if (AI_ACTGetChannelKeepWeight(hero, 1) & 4)
            AI_ACTUpdatePoseNow(hero);
    }
};

void Resolve()
{
    // g_ForcedStep shows whether the lookups were made; while it is null they are tried again.
    if (!SCR_b_RefreshObjects(g_Refs) && g_ForcedStep)
        return;
    g_JumpTargetSearch = AI_pst_FunctionOfKey(Hero_C_Key_Varek_FindJumpTargetB);
    g_ForcedStep = AI_pst_FunctionOfKey(Hero_C_Key_Varek_ForcedStep);
    g_Debug = AI_pst_FunctionOfKey(Hero_C_Key_Varek_DebugChecks);
}

OBJ_tdst_GameObject* RefObject(Ref r)
{
    return g_Refs[r].pst_Object;
}

// A moving object that touches the hero pushes him along its own axis.
void PushedByMovingObject(const Ground& g)
{
    if (!AI_COLHasReport(g.hero, MovingObjectReport))
        return;
    OBJ_tdst_GameObject* mover = AI_COLGetReportObject(g.hero, MovingObjectReport);
    if (!mover)
        return;
    MATH_tdst_Vector h;
    AI_OBJGetHorizontal(mover, &h);
    const MATH_tdst_Vector a = Position(g.hero), b = Position(mover);
    MATH_tdst_Vector d = {a.x - b.x, a.y - b.y, a.z - b.z};
    // With both centres on one vertical line there is no direction to normalise, so the mover's
    // own axis takes its place.
    if (d.x == 0.0f && d.y == 0.0f)
        d = h;
    else
        AI_MATHVecNormalizeXY(&d);
    const float s = AI_MATHSignF(-(h.x * d.x + h.y * d.y));
    MATH_tdst_Vector speed;
    AI_DYNGetSpeed(g.hero, &speed);
    speed = {speed.x + s * h.x, speed.y + s * h.y, speed.z + s * h.z};
    AI_DYNSetSpeed(g.hero, &speed);
}

void SteerByStick(const Ground& g)
{
    const bool locked = g.I(HeroVar("mi_CameraFrameLocked")) != 0;
    float& turnScale = g.F(HeroVar("mf_TurnScale"));
    // Climbs from 0 to 1 in half a second. At 0.5 a stick 90 degrees to the side turns the target
    // only 45 degrees, which softens the steering until the scale is whole again.
    if (!locked && turnScale < 1.0f)
        turnScale = std::min(turnScale + 2.0f * Dt(), 1.0f);
    const float ratio = g.F(HeroVar("mf_SmoothStickRatio"));
    if (ratio > StickDeadZone)
    {
        if (!locked)
        {
            const MATH_tdst_Vector sight = Sight(g.hero);
            g.Target() = TurnedAboutUp(sight, -(g.F(HeroVar("mf_SmoothStickAngle")) * turnScale));
            if (IsZero(g.Target()))
                g.Target() = sight;
            else
                g.Target() = AI_VecOps::Unit(g.Target());
        }
        g.F(HeroVar("mf_MoveAmount")) = ratio;
        return;
    }
    // A zero target is the sign for no wish: Face then keeps the sight and TurnAround finds
    // nothing to compare.
    g.Target() = Zero;
    g.F(HeroVar("mf_MoveAmount")) = 0.0f;
}

void EndWalkTo(const Ground& g)
{
    g.I(HeroVar("mi_WalkToActive")) = 0;
    g.I(HeroVar("mi_Settled")) = 1;
    HERO_OBJ(g.v, "mo_GrabbedObject") = nullptr;
}

// True when the walk ended this frame (the routine's run ends).
bool WalkTo(const Ground& g)
{
    OBJ_tdst_GameObject* object = HERO_OBJ(g.v, "mo_GrabbedObject");
    if (!object)
    {
        EndWalkTo(g);
        return true;
    }
    const MATH_tdst_Vector objectPos = Position(object), heroPos = Position(g.hero);
    MATH_tdst_Vector to = {objectPos.x - heroPos.x, objectPos.y - heroPos.y, 0.0f};
    const float length = AI_VecOps::Length(to);
    g.Target() = length == 0.0f ? Sight(g.hero) : AI_VecOps::Scaled(to, 1.0f / length);
    if (AI_COLHasReport(g.hero, WallReport))
        fn_bNudgeTouchedBoxes(g.hero, 0xc0);
    const int32_t flags = g.I(HeroVar("mi_WalkToFlags"));
    if (g.SwordInHand() && (flags & WalkToSheathe) && g.MoveIndex() == 1)
        fn_PlaySheatheOverlay(g.hero, SheatheAction);
    if (length >= 0.4f)
    {
        // Takes the place of the stick's amount; Decide makes a move index of it as if the player
        // had pushed 0.7.
        g.F(HeroVar("mf_MoveAmount")) = 0.7f;
        return false;
    }

    fn_ResetControlState(g.hero);
    AI_OBJSetUp(g.hero, &Up);
    const MATH_tdst_Vector& walkToSight = g.V(HeroVar("mv_WalkToSight"));
    // The behaviour turns him to mv_WalkToSight and is given the Settle routine; this branch
    // returns before EndWalkTo.
    if (flags & WalkToOrient)
    {
        fn_SetNbBhv_OrientToObjectTransitions(g.hero, 1);
        fn_TransitionToBhv_OrientToObject(g.hero, 0, &objectPos, &walkToSight, &Up, 0.3f, 1, 0,
                                          AI_pst_FunctionOfKey(Hero_C_Key_Varek_Settle), -2);
        fn_StartBhv_OrientToObject(g.hero, 1, 1);
        return true;
    }
    // Clears mo_GrabbedObject, but the object's position was copied above and is still good for
    // the snap.
    EndWalkTo(g);
    if (flags & WalkToSheathe)
    {
        AI_ACTStopSecondaryAction(g.hero, 0);
        fn_SnapSword(g.hero, 0, 3);
    }
    if (flags & WalkToSnap)
    {
        AI_OBJSetPos(g.hero, &objectPos);
        AI_OBJSetUpAndSight(g.hero, &walkToSight, &Up);
        // Kept equal to the new sight; an old value could look like a wide turn to TurnAround in
        // the next run.
        g.V(HeroVar("mv_WantedSight")) = walkToSight;
    }
    // Equal indices, not -2: the wait is started right here and StartMoveAction must not start it
    // again.
    g.PrevMoveIndex() = 0;
    g.MoveIndex() = 0;
    AI_ACTSetAction(g.hero, 1);
    MATH_tdst_Vector still = Zero;
    AI_DYNSetSpeed(g.hero, &still);
    if (flags & WalkToStopTrack)
        AI_AITrackCurStop();
    return true;
}

bool TurnAround(const Ground& g)
{
    MATH_tdst_Vector& wanted = g.V(HeroVar("mv_WantedSight"));
    // Compares the smoothed facing of the last run with the new wish: 120 degrees is left to Face,
    // 130 starts a turn-around action.
    if (IsZero(wanted) || IsZero(g.Target()) || std::fabs(SignedAngleAboutUp(wanted, g.Target())) <= TurnAroundAngle)
        return false;
    wanted = g.Target();
    int32_t& stopOnTurn = g.I(HeroVar("mi_StopOnTurn"));
    int32_t& index = g.MoveIndex();
    if (stopOnTurn)
    {
        stopOnTurn = 0;
        index = 0;
    }
    // Real speed outranks the index: a hero still moving at 4 turns as a runner, even if the lines
    // above just chose the wait.
    if (g.F(HeroVar("mf_HorizontalSpeed")) > 3.3f)
        index = 2;
    if (index == -2)
        index = 0;
    float& runTurn = g.F(HeroVar("mt_RunTurn"));
    int32_t action;
    // A second run turn within 0.7 s gets action 14 in place of the table's, as does one made
    // during action 11: after a turn at 10.0 s, one at 10.5 s is too soon, one at 10.8 s is not.
    if (index == 2 && (AI_ACTGetCurrentAction(g.hero) == 11 || !AI_TIMEIsElapsed(runTurn, 0.7f)))
    {
        runTurn = Now();
        action = 14;
    }
    else
    {
        if (index == 2)
            runTurn = Now();
        action = g.I(HeroVar("mi_TurnAroundActions"), static_cast<uint32_t>(std::clamp(index, 0, 2)));
    }
    g.StartAction(action);
    // With both at -2 the next Decide picks an index and starts its action whatever he did before
    // the turn.
    index = -2;
    g.PrevMoveIndex() = -2;
    return true;
}

void WallAhead(const Ground& g)
{
    if (!AI_COLHasReport(g.hero, WallReport) || (AI_COLGetReportMaterialFlags(g.hero, WallReport) & 0x220))
        return;
    const MATH_tdst_Vector sight = Sight(g.hero);
    if (IsZero(g.Target()))
        g.Target() = sight;
    MATH_tdst_Vector n;
    AI_COLGetReportMeanNormal(g.hero, WallReport, &n);
    // Flattened to judge the wall from above; a purely vertical normal leaves nothing, and the
    // wall is then taken to face him squarely.
    n.z = 0.0f;
    if (n.x == 0.0f && n.y == 0.0f)
        n = {-sight.x, -sight.y, -sight.z};
    else
        AI_MATHVecNormalizeXY(&n);
    const MATH_tdst_Vector into = {-n.x, -n.y, -n.z};
    const float a = SignedAngleAboutUp(into, g.Target());
    int32_t& facing = g.I(HeroVar("mi_FacingWall"));
    float& since = g.F(HeroVar("mt_FacingWall"));
    if (std::fabs(a) < 0.785398f)
    {
        // Stamped only on the first head-on frame, or the waits of 1 and 2 seconds would never run
        // out.
        if (!facing)
        {
            facing = 1;
            since = Now();
        }
        // Into a wall head-on: a run slows to a walk, then he stops.
        if (AI_TIMEIsElapsed(since, 2.0f))
            g.MoveIndex() = 0;
        else if (AI_TIMEIsElapsed(since, 1.0f) && g.MoveIndex() > 1)
            g.MoveIndex() = 1;
        return;
    }
    facing = 0;
    // Between 45 and 90 degrees the target is bent to the wall's tangent, so he moves along it;
    // beyond 90 he is leaving and it stays.
    if (std::fabs(a) <= QuarterTurn)
        g.Target() = TurnedAboutUp(n, AI_MATHSignF(a) * -QuarterTurn);
}

void ChooseMode(const Ground& g)
{
    int32_t& mode = g.Mode();
    if (g.OnSpecialGround())
    {
        if (mode != SpecialMaterialMode)
        {
            // Mode 2 is the special ground; elsewhere 1 is with the sword and 0 without. Since the
            // index may be unchanged, -2 makes StartMoveAction swap the animation.
            mode = SpecialMaterialMode;
            g.PrevMoveIndex() = -2;
        }
    }
    else if (mode == SpecialMaterialMode)
    {
        mode = g.SwordInHand() ? 1 : 0;
        g.PrevMoveIndex() = -2;
    }
}

void StartMoveAction(const Ground& g)
{
    const int32_t index = g.MoveIndex(), prev = g.PrevMoveIndex();
    if (index == prev)
        return;
    int32_t& mode = g.Mode();
    if (index == 2)
        g.F(HeroVar("mf_RunFrequency")) = 12.0f;
    // Walk aims mf_WalkBlend at 0.5 at most while Run sets it to 1, so a value above 0.55 normally
    // means he came down from a run moments ago.
    if (prev == 1 && index == 0 && g.F(HeroVar("mf_WalkBlend")) > 0.55f)
    {
        // Stopping from a full walk plays the stop step first.
        if (mode == SpecialMaterialMode && g.SwordInHand())
            AI_ACTSetActionEx(g.hero, 2, 18, 8, 10);
        else
            AI_ACTSetActionEx(g.hero, g.TableAction(0, mode), mode == 1 ? 18 : 17, 8, 10);
    }
    else
    {
        g.F(HeroVar("mt_MoveChange")) = Now();
        if (prev == 1 && index == 0 && AI_ACTGetCurrentAction(g.hero) == 9 && AI_ACTGetCurrentItem(g.hero) == 0)
            AI_ACTSetActionEx(g.hero, g.TableAction(0, mode), 8, 81, 0);
        else
        {
            mode = g.OnSpecialGround() ? SpecialMaterialMode : g.SwordInHand() ? 1 : 0;
            g.StartAction(g.MoveAction(mode));
        }
    }
    if (index == 0)
    {
        g.F(HeroVar("mf_IdleDelay")) = 10.0f;
        if (g.SwordInHand())
            g.F(HeroVar("mt_IdleStartTime")) = Now();
        g.ResetIdle();
    }
}

void Walk(const Ground& g)
{
    if (AI_ACTHasPendingAction(g.hero) || !AI_ACTIsChannelUsed(g.hero, 1))
        return;
    const float lo = HERO_FLOAT(g.v, "mf_MoveThresholds", 1);
    const float amount = g.F(HeroVar("mf_MoveAmount"));
    // With a threshold of 0.5 an amount of 0.7 gives 1.2 * 0.2 / 0.5 = 0.48, and 0.75 already hits
    // the cap. The test of lo against 1 avoids a zero divisor.
    const float target = g.OnSpecialGround() || lo >= 1.0f ? 0.0f : std::min(1.2f * (amount - lo) / (1.0f - lo), 0.5f);
    float& blend = g.F(HeroVar("mf_WalkBlend"));
    char* global = SCR_pc_Vars(AI_ActorCodeToInstance(RefObject(Global)));
    const bool fast = global && *SCR_pVar<int32_t>(global, Global_Vars[1]);
    const float rate = (fast ? 15.0f : blend > 0.5f ? 3.0f : 5.0f) * Dt();
    blend = AI_MATHLerp(blend, target, rate);
    // Full weight is reached at a blend of 0.5, the most Walk aims for; what is left above it from
    // a run is cut off.
    AI_ACTSetChannelWeight(g.hero, 1, std::min(2.0f * blend, 1.0f));
    AI_ACTSetBlendMode(g.hero, 1);
    AI_ACTSetPlayerFrequency(g.hero, 0, fn_fGetCoefNormWithBoundary(g.hero, blend, 20.0f, 75.0f));
    g.UpdatePoseWhenChannelKeeps();
}

void Run(const Ground& g)
{
    const int32_t action = AI_ACTGetCurrentAction(g.hero);
    if (action != 4 && action != 5)
        return;
    float k = 0.0f;
    if (AI_COLHasReport(g.hero, GroundReport))
    {
        // The slope along the sight, -1 downhill .. 1 uphill at 30 degrees.
        MATH_tdst_Vector normal, horizontal;
        AI_COLGetReportNormal(g.hero, GroundReport, &normal);
        AI_OBJGetHorizontal(g.hero, &horizontal);
        const MATH_tdst_Vector sight = Sight(g.hero);
        // On flat ground sight and normal stand 90 degrees apart, and the quarter turn added
        // brings that to 0. A slope of 15 degrees gives plus or minus 0.5.
        k = std::clamp(AI_MATHVecAngleSigned(&sight, &normal, &horizontal) + QuarterTurn, -0.523599f, 0.523599f) /
            0.523599f;
    }
    float& frequency = g.F(HeroVar("mf_RunFrequency"));
    // On the flat it takes 2 s from 12 to 16. The slope comes in after the clamp, so the result
    // lies between 10 and 18.
    frequency = std::clamp(frequency + 2.0f * Dt(), 12.0f, 16.0f) + 2.0f * k;
    AI_ACTSetPlayerFrequency(g.hero, 0, frequency);
    g.F(HeroVar("mf_WalkBlend")) = 1.0f;
}

void Move(const Ground& g)
{
    // StartMoveAction has seen the -2 by now; clearing it keeps the next run from starting the
    // same action again.
    if (g.PrevMoveIndex() == -2)
        g.PrevMoveIndex() = g.MoveIndex();
    switch (g.MoveIndex())
    {
    case 0:
        if (g.I(HeroVar("mi_PlayerControl")))
            fn_RunIdleSequencer(g.hero);
        else if (AI_ACTGetCurrentAction(g.hero) == 1 && AI_ANIIsMainPlayerDone(g.hero))
            AI_ACTSetAction(g.hero, static_cast<int32_t>(0x80000001));
        g.F(HeroVar("mf_WalkBlend")) = 0.0f;
        break;
    case 1:
        Walk(g);
        break;
    case 2:
        Run(g);
        break;
    default:
        break;
    }
}

void Face(const Ground& g)
{
    MATH_tdst_Vector& wanted = g.V(HeroVar("mv_WantedSight"));
    const MATH_tdst_Vector sight = Sight(g.hero);
    if (IsZero(g.Target()))
        wanted = sight;
    else
    {
        const float rate = g.WalkingTo() ? 10.0f : AI_ACTGetCurrentAction(g.hero) == 42 ? 3.0f : 5.0f;
        // At 60 frames a second a rate of 5 closes about 8 percent of the gap per frame, 10 about
        // 17; the cap of 1 stops a long frame from overshooting.
        AI_MATHVecLerp(&sight, &g.Target(), std::min(rate * Dt(), 1.0f), &wanted);
    }
    AI_OBJSetUpAndSight(g.hero, &wanted, &Up);
}

// The roll: nothing ahead to jump at.
void Roll(const Ground& g)
{
    AI_COLActivateZones(g.hero, 1, 18);
    SetupZde(g.hero, 4);
    if (g.OnSpecialGround())
    {
        const MATH_tdst_Vector pos = Position(g.hero), sight = Sight(g.hero);
        MATH_tdst_Vector at = {pos.x + sight.x, pos.y + sight.y, pos.z + sight.z + 0.25f};
        if (OBJ_tdst_GameObject* puff = RefObject(Puff))
            if (OBJ_tdst_GameObject* copy = AI_OBJCreateCopy(puff, &at, g.hero))
                Hero_MoveToDefaultWorld(copy);
        for (int32_t layer : {2, 0, 1, 4, 3, 5})
            fn_ReduceBodyDirt(g.hero, layer, 50);
    }
    else
        fn_ChangeBodyDirt(g.hero, 1);
    // The roll replaced the move action, so -2 has the next choice start one, and index 2 lets a
    // turn count as made from a run.
    g.PrevMoveIndex() = -2;
    g.MoveIndex() = 2;
    AI_ACTSetAction(g.hero, 42);
}

// Nothing to jump at while moving: roll when the way ahead is open, else
// step toward an edge or jump on the spot.
void JumpWithoutTarget(const Ground& g)
{
    MATH_tdst_Vector origin = Position(g.hero);
    origin.z += 0.9f;
    MATH_tdst_Vector ray = AI_VecOps::Scaled(Sight(g.hero), 1.5f);
    OBJ_tdst_GameObject* hit =
        AI_COLRayCastVectorEx(RefObject(RayTestObject), &origin, &ray, -1, 0, 0, 1, AI_COLGetZoneFlags(g.hero), g.hero);
    // Nothing hit within 1.5 units at a height of 0.9, or something carrying flag 4, counts as
    // open.
    if (!hit || AI_OBJTestExtFlagsA(hit, 4))
    {
        Roll(g);
        return;
    }
    MATH_tdst_Vector centre = Zero, pos = Position(g.hero);
    AI_COLLineEvtFindInFrontBox(g.hero, 0, &centre, 2.0f, 2.5f);
    if (AI_COLLineEvtFindNearest(g.hero, 0, &pos, 0, 0x40101) < 0)
    {
        fn_TransitionToFall(g.hero, 48, 1, 0, -2, 0, 0, 2);
        fn_PlaySheatheOverlay(g.hero, SheatheAction);
        return;
    }
    // An edge line was found: the wall-step time and the straight-ahead target are stored before
    // ForcedStep takes over the track.
    g.F(HeroVar("mt_WallStep")) = Now();
    g.Target() = Sight(g.hero);
    AI_AITrackCurChange(g_ForcedStep);
}

// The jump on game action 0. Returns a nested routine's code, else 1000.
int32_t Jump(const Ground& g)
{
    int32_t& toHang = g.I(HeroVar("mi_JumpToHang"));
    toHang = 0;
    g.F(HeroVar("mf_JumpBlendSource")) = 0.0f;
    // Remains -2 when neither a ledge, a standing jump nor a target settles the action, which
    // leads to JumpWithoutTarget.
    int32_t action = -2;
    float distance = 0.0f;
    if (g.SwordInHand() && g.F(HeroVar("mf_SmoothStickRatio")) > StickDeadZone && fn_bTryJumpOffWallAhead(g.hero))
        return 1000;

    MATH_tdst_Vector point;
    fn_vFindHangPointAhead(g.hero, &point, -0.5f, 1.5f, 2.5f, 3.2f);
    MATH_tdst_Vector& jumpTarget = g.V(HeroVar("mv_JumpAimPoint"));
    if (!IsFar(point))
    {
        toHang = 1;
        g.I(HeroVar("mi_JumpTargetPending")) = 1;
        MATH_tdst_Vector& offset = g.V(HeroVar("mv_HandOffset"));
        offset = {0.0f, -0.5f, 1.4f};
        g.V(HeroVar("mv_HangPoint")) = point;
        g.Target() = Zero;
        const int32_t type = g.I(HeroVar("mi_HangType"));
        fn_SetHangType(g.hero, type);
        action = (type & 1) || (type & 4) ? 121 : 150;
        if (OBJ_tdst_GameObject* marker = RefObject(HangMarker))
            AI_OBJSetPos(marker, &point);
        const MATH_tdst_Vector& ledge = g.V(HeroVar("mv_LedgeDirection"));
        // Aims at the body's place below the ledge: a point (10, 0, 5) with ledge direction (1, 0)
        // gives (10.5, 0, 3.6), since offset.y is -0.5.
        jumpTarget = {point.x - ledge.x * offset.y, point.y - ledge.y * offset.y, point.z - offset.z};
    }
    else if (g.MoveIndex() == 0)
        action = 48;
    else
    {
        const MATH_tdst_Vector sight = Sight(g.hero);
        MATH_tdst_Vector s;
        fn_vScanForNearbyAutoOrientObject(g.hero, &s, &sight, 1.0f, 6.0f, 0.52359f, 624);
        if (IsZero(s))
            fn_vScanForNearbyAutoOrientObject(g.hero, &s, &sight, 2.0f, 8.0f, 0.52359f, 64);
        if (IsZero(s))
        {
            // The search writes its landing point here; none until it does.
            jumpTarget = FarPoint;
            const int32_t code = AI_AIExecute(g_JumpTargetSearch);
            if (code != 1000)
                return code;
        }
        else
        {
            const MATH_tdst_Vector pos = Position(g.hero);
            // The scan yields a direction, not a place, so the aim is set 6 units along it.
            jumpTarget = {pos.x + 6.0f * s.x, pos.y + 6.0f * s.y, pos.z + 6.0f * s.z};
            g.Target() = s;
        }
        if (!IsFar(jumpTarget))
        {
            const MATH_tdst_Vector pos = Position(g.hero);
            distance = std::hypot(jumpTarget.x - pos.x, jumpTarget.y - pos.y);
            g.F(HeroVar("mf_JumpBlendSource")) = g.F(HeroVar("mf_JumpBlendValue"));
            action = 54;
        }
    }
    if (action == -2)
    {
        JumpWithoutTarget(g);
        return 1000;
    }
    fn_TransitionToFall(g.hero, action, 1, toHang, -2, 0, 0, 2);
    fn_PlaySheatheOverlay(g.hero, toHang ? 438 : SheatheAction);
    if (action == 54)
    {
        const float lo = g.F(HeroVar("mf_LongJumpNear")), hi = g.F(HeroVar("mf_LongJumpFar"));
        // With limits 4 and 8, a distance of 6 gives 1.2 * 2 / 4 = 0.6, and full weight comes from
        // about 7.3 on. Limits that coincide or are swapped give 1 rather than a division by zero.
        const float w = hi > lo ? std::min(1.2f * (std::clamp(distance, lo, hi) - lo) / (hi - lo), 1.0f) : 1.0f;
        AI_ACTSetChannelFlags(g.hero, 1, 1, 0);
        AI_ACTSetChannelWeight(g.hero, 1, w);
    }
    return 1000;
}

// The wall run, the push and the jump. True when the run ends here; a
// nested routine's code other than 1000 goes to *code.
bool FreeMoves(const Ground& g, int32_t* code)
{
    if (g.I(HeroVar("mi_WallRunHeld")) && fn_GotoWallingEntry(g.hero))
    {
        fn_PlaySheatheOverlay(g.hero, SheatheAction);
        g.Target() = Zero;
        return true;
    }
    // One button, two uses: pushing is tried before the refill, and if neither takes it the jump
    // is still tested.
    if (g.JustPressed(WallAction))
    {
        if (fn_bStartPushPull(g.hero))
        {
            fn_PlaySheatheOverlay(g.hero, SheatheAction);
            return true;
        }
        if (fn_bTryGroundRefill(g.hero))
            return true;
    }
    if (g.JustPressed(JumpAction))
    {
        *code = Jump(g);
        return true;
    }
    return false;
}

bool SwordBarred()
{
    char* state = SCR_pc_Vars(AI_ActorCodeToInstance(RefObject(GameState)));
    // A missing game state bars nothing.
    return state && *SCR_pVar<int32_t>(state, GameState_Vars[1]) == GameFlow_C_NoSwordMap;
}

// Draws the sword or attacks. True when the run ends here.
bool SwordAndPowers(const Ground& g)
{
    float& toggle = g.F(HeroVar("mt_SwordToggle"));
    const bool sword = g.I(HeroVar("mi_SwordEnabled")) && g.JustPressed(SwordAction);
    const bool power = g.I(HeroVar("mi_PowersEnabled")) && g.JustPressed(PowerAction);
    // mt_SwordToggle is shared with SwordInHand, so 0.2 s must pass between drawing and sheathing
    // in either direction.
    if (SwordBarred() || !AI_TIMEIsElapsed(toggle, 0.2f) || !g.I(HeroVar("mi_IsMainHero")) || !(sword || power))
        return false;
    if (g.SwordInHand())
    {
        const MATH_tdst_Vector sight = Sight(g.hero);
        OBJ_tdst_GameObject* best = nullptr;
        fno_GetBestActorForMultiTarget(RefObject(ActorManager), &best, 1, g.hero, HERO_OBJ(g.v, "mo_CombatTarget"),
                                       &sight, 3.141593f, 6.0f, 1);
        // With a foe in reach the power press attacks; only without one does it try to collect an
        // item first.
        if (!best && power && fn_bCollectNearestItem(g.hero))
            return true;
        fn_TransitionToAttack(g.hero, AttackAction);
        return true;
    }
    fn_SendCompanionMessage(g.hero, 330, nullptr);
    AI_ACTSetSecondaryAction(g.hero, 440);
    // Set before the lines below, because MoveAction reads this flag to choose the idle on special
    // ground.
    g.I(HeroVar("mi_SwordInHand")) = 1;
    toggle = Now();
    fn_RestartIdle(g.hero);
    g.Mode() = g.OnSpecialGround() ? SpecialMaterialMode : 1;
    // Started directly, since StartMoveAction reacts to a change of index and drawing alone
    // changes none.
    g.StartAction(g.MoveAction(g.Mode()));
    // After a plain draw the result is false, so SwordInHand runs in the same frame and may attack
    // at once; the fresh time stamp keeps it from sheathing.
    return power && fn_bCollectNearestItem(g.hero);
}

// With the sword out: attack a near enemy, or sheathe on action 1. True
// when the run ends here.
bool SwordInHand(const Ground& g)
{
    if (!g.SwordInHand())
        return false;
    if (AI_AIEvery5Frames(g.hero))
    {
        OBJ_tdst_GameObject* near = fno_GetNearestActor(RefObject(ActorManager), 1, g.hero, 6.0f);
        // Written even when null, so a foe who has left the 6 units does not stay the target.
        HERO_OBJ(g.v, "mo_CombatTarget") = near;
        if (near)
        {
            fn_TransitionToAttack(g.hero, AttackAction);
            return true;
        }
    }
    float& toggle = g.F(HeroVar("mt_SwordToggle"));
    if (!AI_TIMEIsElapsed(toggle, 0.2f) || !g.JustPressed(EdgeAction))
        return false;
    AI_ACTSetSecondaryAction(g.hero, SheatheAction);
    g.I(HeroVar("mi_SwordInHand")) = 0;
    toggle = Now();
    g.ResetIdle();
    // The idle sequence may begin at once.
    g.F(HeroVar("mt_IdleStartTime")) = Now() - g.F(HeroVar("mf_IdleDelay"));
    g.Mode() = g.OnSpecialGround() ? SpecialMaterialMode : 0;
    g.StartAction(g.TableAction(g.MoveIndex(), g.Mode()));
    return false;
}

void RunLean(const Ground& g)
{
    float& lean = g.F(HeroVar("mf_RunLean"));
    if (g.MoveIndex() != 2)
    {
        lean = 0.0f;
        return;
    }
    if (!AI_ACTIsChannelUsed(g.hero, 1))
        return;
    const float a =
        std::clamp(15.0f * SignedAngleAboutUp(g.V(HeroVar("mv_WantedSight")), g.V(HeroVar("mv_PrevFacing"))),
                   -QuarterTurn, QuarterTurn);
    // A turn of 3 degrees in one frame becomes 45 and gives 0.5, a wanted lean of 0.35; turns
    // below about 0.67 degrees per frame count as none and the lean heads back to 0.
    const float turn = std::fabs(a) < 0.174533f ? 0.0f : a / QuarterTurn;
    lean = AI_MATHLerp(lean, 0.7f * turn, 5.0f * Dt());
    // Reset first, so a lean that changed sides does not keep the weight of the other channel.
    AI_ACTResetChannels(g.hero);
    if (lean < 0.0f)
        AI_ACTSetChannelWeight(g.hero, 1, -lean);
    else if (lean > 0.0f)
        AI_ACTSetChannelWeight(g.hero, 2, lean);
    AI_ACTSetBlendMode(g.hero, 1);
    g.UpdatePoseWhenChannelKeeps();
}

void KeepHorizontalSpeed(const Ground& g)
{
    MATH_tdst_Vector speed;
    AI_DYNGetSpeed(g.hero, &speed);
    float s = std::hypot(speed.x, speed.y);
    float& kept = g.F(HeroVar("mf_HorizontalSpeed"));
    // Rises at once, falls at 10 per second.
    if (s < kept)
        s = AI_MATHLerp(kept, s, 10.0f * Dt());
    // The fall is a share of the gap: from 6 to a standstill at 60 frames a second leaves 5, 4.2,
    // 3.5, then 2.9, so TurnAround's limit of 3.3 is still passed for three frames.
    kept = s;
}

// Steps up to the decisions. True when the run ends before them.
bool Prepare(const Ground& g)
{
    int32_t& parity = g.I(HeroVar("mi_FrameParity"));
    // Alternates 0 and 1 so that Decide looks for a ledge to climb on every second run only.
    parity = parity ? 0 : 1;
    MATH_tdst_Vector user;
    AI_DYNGetUserVector(g.hero, &user);
    if (user.x != 0.0f || user.y != 0.0f || user.z != -1.0f)
    {
        MATH_tdst_Vector down = {0, 0, -1.0f};
        AI_DYNSetUserVector(g.hero, &down);
    }
    PushedByMovingObject(g);
    fn_bSendCrushMessage(g.hero, GroundReport, 0);
    if (fn_bSlideOffUnstandable(g.hero, 0))
        return true;
    if (g.WalkingTo())
    {
        if (WalkTo(g))
            return true;
    }
    else
        SteerByStick(g);
    const int32_t recorded = g.I(HeroVar("mi_RecordedAction"));
    return (recorded == 11 || recorded == 42 || recorded == 60) && fn_bStepOntoEdgeLine(g.hero, 0);
}

// The moves decided from the stick and the pad. True when the run ends.
bool Decide(const Ground& g)
{
    if (TurnAround(g))
        return true;
    // The request lasts for one decision: if no turn used it up, it lapses.
    g.I(HeroVar("mi_StopOnTurn")) = 0;
    const float ratio = g.F(HeroVar("mf_SmoothStickRatio"));
    if (g.I(HeroVar("mi_FrameParity")) == 1 && ratio > 0.99f && fn_bTryClimbUpLedgeAhead(g.hero, 0x40103))
        return true;
    if (ratio > StickDeadZone && fn_bTryGrabColumn(g.hero, -1))
    {
        fn_PlaySheatheOverlay(g.hero, SheatheAction);
        return true;
    }
    if (g.JustPressed(JumpAction) && fn_bTryCatchColumnOrRope(g.hero, -2))
    {
        fn_PlaySheatheOverlay(g.hero, SheatheAction);
        return true;
    }
    // The last index is saved before the new choice; -2 is left standing so a forced start is not
    // lost.
    if (g.PrevMoveIndex() != -2)
        g.PrevMoveIndex() = g.MoveIndex();
    g.MoveIndex() = fn_iGetMovementActionBasedOnJoy(g.hero, g.F(HeroVar("mf_MoveAmount")));
    // Must come between choosing the index and StartMoveAction, as it may lower the index for a
    // wall.
    WallAhead(g);
    if (fn_bStepOntoEdgeLine(g.hero, g.JustPressed(EdgeAction) ? 1 : 0))
        return true;
    ChooseMode(g);
    if ((AI_ACTGetCurrentItemFlags(g.hero) & 8) && fn_iGetEngagedCount(RefObject(CombatManager)) > 0 &&
        fno_GetNearestActor(RefObject(ActorManager), 1, g.hero, 15.0f))
    {
        AI_ACTSetAction(g.hero, 1);
        g.ResetIdle();
    }
    StartMoveAction(g);
    Move(g);
    return false;
}
} // namespace

int32_t Varek_MainState()
{
    Ground g{AI_gpst_CurrentGameObject, Hero_pc_CurrentVars()};
    if (!g.hero || !g.v)
        return 1000;
    Resolve();
    // A compiled routine's track already resumes at its start: ending the
    // run is returning.
    if (Prepare(g))
        return 1000;

    // Read once, before Decide may start another action, so the later stages are judged by the
    // item that was playing at this point.
    const int32_t itemFlags = AI_ACTGetCurrentItemFlags(g.hero);
    // Bit 1 makes an action run to its end before new decisions; bit 4 below withholds the facing
    // and bit 2 the jumps, sword and lean.
    if ((!(itemFlags & 1) || AI_ANIIsMainPlayerDone(g.hero)) && Decide(g))
        return 1000;
    if (!(itemFlags & 4))
        Face(g);

    if (!(itemFlags & 2))
    {
        int32_t code = 1000;
        if (g.I(HeroVar("mi_IsMainHero")) && FreeMoves(g, &code))
            return code;
        if (SwordAndPowers(g) || SwordInHand(g))
            return 1000;
        RunLean(g);
    }
    if (AI_COLHasReport(g.hero, GroundReport))
        fn_AttachToCarrier(g.hero, AI_COLGetReportObject(g.hero, GroundReport));
    if (g.I(HeroVar("mi_DebugDisplay")))
    {
        const int32_t code = AI_AIExecute(g_Debug);
        if (code != 1000)
            return code;
    }
    // Stored after RunLean, which compares the two, so it sees the facing of the previous full
    // run.
    g.V(HeroVar("mv_PrevFacing")) = g.V(HeroVar("mv_WantedSight"));
    KeepHorizontalSpeed(g);
    return 1000;
}
