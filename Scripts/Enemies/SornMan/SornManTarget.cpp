// A SornMan's target and its vectors, the turning of its body toward a
// desired sight, the cells around it, the move point, and the
// Combat_Manager's search of a main actor to fight.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_arr.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float TurnDecay = 90.0f;
constexpr float MovePointTolerance = 0.15f;
constexpr int32_t MovePointId = 6235;
constexpr int32_t GameStateCombatBookkeeping = 304;

OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

// The offset counts bytes from the start of the game state's variables. Without those variables
// the flag reads as 0, so bookkeeping that depends on it is skipped.
int32_t GameStateFlag(uint32_t offset)
{
    char* g = SM_pc_Vars(SM_pst_Ref(SM_C_RefGameState));
    return g ? *reinterpret_cast<int32_t*>(g + offset) : 0;
}

// Sets the sight, keeping the speed in the actor's own axes.
void ApplySight(OBJ_tdst_GameObject* self, char* v, MATH_tdst_Vector d)
{
    MATH_tdst_Vector speed = {0, 0, 0};
    MATH_tdst_Vector local = {0, 0, 0};
    AI_DYNGetSpeed(self, &speed);
    // Has to happen before the sight changes, since both conversions use the axes the actor has at
    // that moment. An actor running forward at 3 that turns from north to east then runs east at 3
    // instead of sliding north.
    AI_MATHVecWorldToLocal(self, &speed, &local);
    if (d.z < 0.0f)
        SM_Report("HBAI Error: Worst Error - The Z Should always be Positive, otherwise we can get a bad sight", self);
    d = SM_st_Flat(d);
    const MATH_tdst_Vector up = {0, 0, 1};
    AI_OBJSetSightAndUp(self, &d, &up);
    AI_MATHVecLocalToWorld(self, &local, &speed);
    AI_DYNSetSpeed(self, &speed);
    // Read back from the object, so that mv_Sight holds what was really set and later steps in the
    // same frame start from it.
    SM_VEC("mv_Sight") = SM_st_Sight(self);
}

// Compares the base id of the current action with the SornMan's list of attacks. Only the low 16
// bits of the action word count, because the upper bits carry flags.
bool DuringAttack(char* v)
{
    const int32_t id = SM_i_BaseId(v, SM_INT("mi_CurrentAction") & 0xffff);
    const int32_t* attacks = SM_pRun<int32_t>(v, SornMan_Var("mi_AttackActions"), SornMan_C_Attacks);
    for (uint32_t i = 0; i < SornMan_C_Attacks; i++)
    {
        // When the list cannot be had as one run, entries are read one by one. Zero entries are
        // empty and must be skipped, or a base id of 0 would count as an attack.
        const int32_t attack = attacks ? attacks[i] : SM_INT("mi_AttackActions", i);
        if (attack != 0 && attack == id)
            return true;
    }
    return false;
}

bool RunIn(char* v)
{
    return SM_INT("mi_ZoneHold") && (SM_INT("mi_RulesOfEngagement") & 0x1000000);
}
} // namespace

// Refreshes everything derived from the target, then stores the reference. It relies on mv_Pos
// being current, so SM_UpdatePositionAndCells should have run first. Calling it again with the
// same target updates the vectors but keeps the slot.
void SM_SetTarget(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* i_Target)
{
    OBJ_tdst_GameObject* target = AI_ActorCodeToObject(i_Target);
    const MATH_tdst_Vector zero = {0, 0, 0};
    if (target)
    {
        const MATH_tdst_Vector pos = SM_VEC("mv_Pos");
        const MATH_tdst_Vector tp = SM_st_Pos(target);
        SM_VEC("mv_TargetPos") = tp;
        SM_VEC("mv_TargetSight") = SM_st_Sight(target);
        const MATH_tdst_Vector to = SM_st_Sub(tp, pos);
        SM_VEC("mv_ToTarget") = to;
        SM_VEC("mv_ToTargetFlat") = SM_st_Flat(to);
        SM_VEC("mv_ToTargetDir") = SM_st_Normalised(to);
        const MATH_tdst_Vector from = SM_st_Sub(pos, tp);
        SM_VEC("mv_FromTarget") = from;
        SM_VEC("mv_FromTargetFlat") = SM_st_Flat(from);
        SM_VEC("mv_FromTargetDir") = SM_st_Normalised(from);
        const MATH_tdst_Vector sight = SM_VEC("mv_TargetSight");
        const MATH_tdst_Vector flat = SM_VEC("mv_FromTargetFlat");
        SM_INT("mi_TargetSide") = SM_i_UpdateTargetSide(self, v, &sight, &flat);
        // mo_Target still holds the previous target here. A new one makes the old slot point and
        // layout meaningless, so they are reset; -1 stands for no layout.
        if (target != SM_pst_Target(v))
        {
            SM_VEC("mv_SlotPoint") = zero;
            SM_INT("mi_SlotLayout") = -1;
        }
        // The old cell must be saved before it is overwritten below. Without a grid the new cell
        // is the zero vector.
        SM_VEC("mv_PrevTargetCell") = SM_VEC("mv_TargetCell");
        MATH_tdst_Vector cell = zero;
        if (SM_b_HasGrid(self))
            AI_GRIDSnapToCellCenter(self, &tp, &cell);
        SM_VEC("mv_TargetCell") = cell;
    }
    else
    {
        // Slots are released through the old reference, which is why this comes before mo_Target
        // is replaced.
        if (GameStateFlag(GameStateCombatBookkeeping) && SM_b_HasTarget(v))
            fn_ReleaseTargetSlots(Manager(), SM_OBJ("mo_Target"), self);
        for (const char* name : {"mv_TargetPos", "mv_TargetSight", "mv_ToTarget", "mv_ToTargetFlat", "mv_ToTargetDir",
                                 "mv_FromTarget", "mv_FromTargetFlat", "mv_FromTargetDir", "mv_TargetCell",
                                 "mv_PrevTargetCell"})
            SM_Ref<MATH_tdst_Vector>(v, SCR_Var(SornMan_Vars, name)) = zero;
        SM_INT("mi_TargetSide") = 0;
    }
    // Kept last, since the comparison and the slot release above need the old value. The reference
    // is stored as given, not the resolved object.
    SM_OBJ("mo_Target") = i_Target;
}

void fn_SetTarget(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* i_Target)
{
    // SM_ENTER provides the self and v used below. Its second argument is what the function
    // returns when it cannot enter, so it is empty in void functions.
    SM_ENTER(sornMan, );
    SM_SetTarget(self, v, i_Target);
}

void fn_ClearTarget(OBJ_tdst_GameObject* sornMan)
{
    fn_SetTarget(sornMan, nullptr);
}

// Turns the SornMan at once, unlike fn_SetDesiredSight, which only sets the goal that
// SM_UpdateTurning works toward. A target that does not resolve leaves the sight alone, though
// mi_InteractionMark has been cleared by then.
void fn_SetSight(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* i_Target, float f_Factor, int32_t i_FrontOnly)
{
    SM_ENTER(sornMan, );
    if (SM_INT("mi_TraceSight"))
        SM_Report("Set Sight: Force Instant = Actor", i_Target);
    SM_INT("mi_InteractionMark") = 0;
    OBJ_tdst_GameObject* target = AI_ActorCodeToObject(i_Target);
    if (!target)
        return;
    const MATH_tdst_Vector sight = SM_VEC("mv_Sight");
    MATH_tdst_Vector d = SM_st_Sub(SM_st_Pos(target), SM_VEC("mv_Pos"));
    // Directly above or below the target there is no horizontal direction to face, so the present
    // sight is kept.
    if (AI_MATHIsZero(d.x) && AI_MATHIsZero(d.y))
        d = sight;
    else
        d = SM_st_Flat(d);
    // Mirrors a direction that lies behind, so the SornMan never turns by more than a quarter
    // circle here: sight (1,0) with the target at (-1,0) gives a dot of -1 and the direction
    // becomes (1,0).
    if (i_FrontOnly && SM_f_Dot(d, sight) < 0.0f)
        d = SM_st_Scale(d, -1.0f);
    if (f_Factor != 1.0f)
    {
        const MATH_tdst_Vector from = SM_st_Flat(d);
        AI_MATHVecSlerp(&from, &sight, f_Factor, &d);
    }
    ApplySight(self, v, d);
    const MATH_tdst_Vector now = SM_VEC("mv_Sight");
    // The goal is set to the sight just reached and the turn rate to zero below; otherwise the
    // next SM_UpdateTurning would swing the body back toward the old goal.
    fn_SetDesiredSight(self, &now, 0);
    SM_FLOAT("mf_AnimSpeedRatio") = 0.0f;
    SM_FLOAT("mf_TurnRate") = 0.0f;
}

void fn_SetDesiredSight(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* v_Sight, int32_t i_OnlyIfChanged)
{
    SM_ENTER(sornMan, );
    MATH_tdst_Vector desired = SM_VEC("mv_DesiredSight");
    MATH_tdst_Vector wanted = *v_Sight;
    // A wish within 0.01 of the present goal is dropped, which also leaves mf_TurnAngleLeft as it
    // was.
    if (i_OnlyIfChanged && AI_MATHVecEqual(&wanted, &desired, 0.01f))
        return;
    SM_VEC("mv_DesiredSight") = wanted;
    // A zero vector has no angle, so it is stored as the goal but the last known angle stays.
    if (!SM_b_IsZero(wanted))
        SM_FLOAT("mf_TurnAngleLeft") = SM_f_FlatAngle(SM_VEC("mv_Sight"), wanted);
}

void SM_LookAtPoint(char* v, const MATH_tdst_Vector* v_Point)
{
    SM_VEC("mv_LookPoint") = *v_Point;
    MATH_tdst_Vector d = SM_st_Sub(*v_Point, SM_VEC("mv_Pos"));
    // Height is ignored, since the body turns only about the vertical axis.
    d.z = 0.0f;
    if (!SM_b_IsZero(d))
    {
        SM_VEC("mv_DesiredSight") = SM_st_Normalised(d);
        SM_FLOAT("mf_TurnAngleLeft") = SM_f_FlatAngle(SM_VEC("mv_Sight"), d);
    }
    else
        SM_VEC("mv_DesiredSight") = SM_b_HasTarget(v) ? SM_VEC("mv_FromTarget") : SM_VEC("mv_Sight");
}

void fn_LookAtPoint(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* v_Point)
{
    SM_ENTER(sornMan, );
    SM_LookAtPoint(v, v_Point);
}

void fn_SetTurnRate(OBJ_tdst_GameObject* sornMan, float f_Rate)
{
    SM_ENTER(sornMan, );
    SM_FLOAT("mf_TurnRate") = f_Rate;
}

void fn_SetAnimSpeedRatio(OBJ_tdst_GameObject* sornMan, float f_Ratio)
{
    SM_ENTER(sornMan, );
    SM_FLOAT("mf_AnimSpeedRatio") = f_Ratio;
}

// Picks the maximum rate and the acceleration that SM_UpdateTurning uses later. An attack comes
// first, then an approach to the target, then the run-in, and the base values serve when none
// applies.
void SM_SetTurnRates(OBJ_tdst_GameObject* self, char* v, int32_t i_Accelerates)
{
    // The factor is stored on each call, even when the early return below leaves the rates of the
    // running action untouched.
    const float factor = SM_b_IsCellBlockedAround(self, v) ? 1.5f : 1.0f;
    SM_FLOAT("mf_TurnFactor") = factor;
    if (SM_INT("mi_CurrentAction") == SM_INT("mi_TurnRatesAction"))
        return;
    SM_INT("mi_TurnAccelerates") = i_Accelerates;
    float rate = SM_FLOAT("mf_TurnRateBase");
    float accel = SM_FLOAT("mf_TurnAccelBase");
    if (DuringAttack(v))
    {
        rate = SM_FLOAT("mf_TurnRateAttack");
        accel = SM_FLOAT("mf_TurnAccelAttack");
    }
    else if (SM_b_CanApproach(self, v, SM_OBJ("mo_Target"), SM_INT("mi_SlotLayout")))
    {
        rate = SM_FLOAT("mf_TurnRateNearTarget");
        accel = SM_FLOAT("mf_TurnAccelNearTarget");
    }
    else if (RunIn(v))
    {
        rate = SM_FLOAT("mf_TurnRateRunIn");
        accel = SM_FLOAT("mf_TurnAccelRunIn");
    }
    // The factor becomes part of the stored rates: a rate of 4 with blocked cells around is stored
    // as 6. SM_UpdateTurning applies its own factor on top of that.
    SM_FLOAT("mf_TurnRateMax") = rate * factor;
    SM_FLOAT("mf_TurnAccel") = accel * factor;
    // Rates are set once per action word.
    SM_INT("mi_TurnRatesAction") = SM_INT("mi_CurrentAction");
}

void fn_SetTurnRates(OBJ_tdst_GameObject* sornMan, int32_t i_Accelerates)
{
    SM_ENTER(sornMan, );
    SM_SetTurnRates(self, v, i_Accelerates);
}

// Does one frame of turning: it adjusts the rate, turns the sight by a fraction toward the move
// point or the desired sight, and measures the angle left. SM_SetTurnRates must have filled in the
// maximum and the acceleration, or the rate cannot grow.
void SM_UpdateTurning(OBJ_tdst_GameObject* self, char* v)
{
    // A pending message of type 7 with id 10 or 2 suspends turning for this frame, before any
    // turning variable is changed.
    for (int32_t i = 0; i < AI_MSGGetCount(self); i++)
    {
        const AI_tdst_Message* m = AI_MSGGetMessage(self, i);
        if (m && m->i_Type == 7 && (m->i_Id == 10 || m->i_Id == 2))
            return;
    }
    if (fn_bIsScriptedPathActive(SM_pst_Ref(SM_C_RefGlobal)) || SM_b_IsFrozen(self, v))
        return;
    const bool attack = DuringAttack(v);
    const bool near = SM_b_CanApproach(self, v, SM_OBJ("mo_Target"), SM_INT("mi_SlotLayout")) != 0;
    float factor = 1.0f;
    if (SM_b_IsCellBlockedAround(self, v))
    {
        SM_INT("mi_CellsBlockedAround") = 1;
        // The first match wins, so an attack gives 2 whether or not cells are blocked, and the
        // run-in counts only if the target cannot be approached.
        factor = attack ? 2.0f : near ? 1.5f : RunIn(v) ? 1.2f : 1.3f;
    }
    else
    {
        SM_INT("mi_CellsBlockedAround") = 0;
        factor = attack ? 2.0f : near ? 1.1f : 1.0f;
    }
    SM_FLOAT("mf_TurnFactor") = factor;
    const float largest = SM_FLOAT("mf_TurnRateMax") * factor;
    const float growth = SM_FLOAT("mf_TurnAccel") * factor;
    const float dt = SM_f_FrameTime();
    if (SM_INT("mi_BestCategory") == 110 && SM_INT("mi_CombatState") == 16)
        SM_FLOAT("mf_AnimSpeedRatio") = 0.0f;
    // Counts down like a timer by the frame time and stops at 0. While it is above 0 it also makes
    // the turn rate grow, through the test further down.
    if (SM_FLOAT("mf_AnimSpeedRatio") > 0.0f)
        SM_FLOAT("mf_AnimSpeedRatio") = std::max(0.0f, SM_FLOAT("mf_AnimSpeedRatio") - dt);
    const bool moving = SM_INT("mi_MovePointActive") == 1;
    // An active move point takes precedence over the desired sight as the direction to turn to.
    const MATH_tdst_Vector toward =
        moving ? SM_st_Flat(SM_st_Sub(SM_MSG("mv_MovePointMsg").st_VectorA, SM_VEC("mv_Pos"))) : SM_VEC("mv_DesiredSight");
    bool turn = true;
    // The rate grows up to the limit, else falls by TurnDecay per unit of time, else nothing
    // turns. With rate 1, growth 4 and dt 0.05 it rises to 1.2; a rate of 45 without acceleration
    // and dt 0.1 falls to 36.
    if (SM_INT("mi_TurnAccelerates") || SM_FLOAT("mf_AnimSpeedRatio") != 0.0f)
        SM_FLOAT("mf_TurnRate") = std::min(SM_FLOAT("mf_TurnRate") + dt * growth, largest);
    else if (SM_FLOAT("mf_TurnRate") > 0.0f)
        SM_FLOAT("mf_TurnRate") = std::max(0.0f, SM_FLOAT("mf_TurnRate") - TurnDecay * dt);
    else if (!moving)
        turn = false;
    if (turn)
    {
        // The step is the fraction of the remaining way covered this frame, not an angle: a rate
        // of 5 with dt 0.02 covers a tenth. The cap at 1 prevents overshooting after a long frame.
        SM_FLOAT("mf_TurnStep") = std::min(dt * SM_FLOAT("mf_TurnRate"), 1.0f);
        const MATH_tdst_Vector sight = SM_VEC("mv_Sight");
        MATH_tdst_Vector next = sight;
        AI_MATHVecSlerp(&sight, &toward, SM_FLOAT("mf_TurnStep"), &next);
        // A blend may come out as zero, which is no usable direction, so the old sight is kept
        // then.
        if (!SM_b_IsZero(next))
            ApplySight(self, v, next);
    }
    const MATH_tdst_Vector desired = SM_VEC("mv_DesiredSight");
    const MATH_tdst_Vector from = turn ? toward : SM_VEC("mv_Sight");
    SM_FLOAT("mf_TurnAngleLeft") =
        SM_b_IsZero(from) || SM_b_IsZero(desired) ? 0.0f : SM_f_FlatAngle(from, desired);
}

void fn_UpdateTurning(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateTurning(self, v);
}

// Copies position and sight from the object into the variables that the rest of the code reads,
// then samples the cost of the cell underfoot and of its four neighbours.
void SM_UpdatePositionAndCells(OBJ_tdst_GameObject* self, char* v)
{
    const MATH_tdst_Vector pos = SM_st_Pos(self);
    const MATH_tdst_Vector sight = SM_st_Sight(self);
    SM_VEC("mv_Pos") = pos;
    SM_VEC("mv_Sight") = sight;
    // Without a grid the cell costs keep their earlier values; only position and sight are fresh.
    if (!SM_b_HasGrid(self))
        return;
    fn_RefreshGridLink(self);
    // Sight crossed with up points to the right: sight (0,1,0) gives (1,0,0). Each neighbour is
    // sampled one such vector away, so the cells turn with the body.
    const MATH_tdst_Vector r = SM_st_Cross(sight, {0, 0, 1});
    const auto cost = [&](const MATH_tdst_Vector& p) { return AI_GRIDGetCellCost(self, &p); };
    SM_INT("mi_CellHere") = cost(pos);
    SM_INT("mi_CellRight") = cost(SM_st_Add(pos, r));
    SM_INT("mi_CellLeft") = cost(SM_st_Sub(pos, r));
    SM_INT("mi_CellAhead") = cost(SM_st_Add(pos, sight));
    SM_INT("mi_CellBehind") = cost(SM_st_Sub(pos, sight));
    if (SM_INT("mi_TraceSight"))
        SM_Report("SornMan cells", self);
    fn_UpdateGridState(self);
}

void fn_UpdatePositionAndCells(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdatePositionAndCells(self, v);
}

// Says whether the stored move point has been reached. A cleared message, another message id or an
// inactive move point counts as not reached.
int32_t SM_b_IsAtMovePoint([[maybe_unused]] OBJ_tdst_GameObject* self, char* v)
{
    const AI_tdst_Message& m = SM_MSG("mv_MovePointMsg");
    if (!m.i_Type || m.i_Id != MovePointId || !SM_INT("mi_MovePointActive"))
        return 0;
    MATH_tdst_Vector pos = SM_VEC("mv_Pos");
    MATH_tdst_Vector point = m.st_VectorA;
    // Taking over the point's height makes the comparison purely horizontal, so a point above or
    // below the ground can still be reached.
    pos.z = point.z;
    return AI_MATHVecEqual(&pos, &point, MovePointTolerance) ? 1 : 0;
}

int32_t fn_bIsAtMovePoint(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_b_IsAtMovePoint(self, v);
}

// Ends both the forced step and the move point. Zeroing the message type as well makes
// SM_b_IsAtMovePoint answer 0 until a new message is stored.
void SM_ClearForcedMoves([[maybe_unused]] OBJ_tdst_GameObject* self, char* v)
{
    SM_INT("mi_ForcedStep") = 0;
    SM_INT("mi_MovePointActive") = 0;
    SM_MSG("mv_MovePointMsg").i_Type = 0;
}

void fn_ClearForcedMoves(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_ClearForcedMoves(self, v);
}

// Accepts a new move point only while mi_FightMode is 0; otherwise the old one stays in force.
void fn_SetMovePoint(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message)
{
    SM_ENTER(sornMan, );
    if (SM_INT("mi_FightMode") != 0)
        return;
    // Flag and message must both be set before the test below, which looks at them. A point the
    // SornMan already stands on is thereby cleared again at once.
    SM_INT("mi_MovePointActive") = 1;
    SM_MSG("mv_MovePointMsg") = *message;
    if (fn_bIsAtMovePoint(self))
        fn_ClearForcedMoves(self);
}

void fn_UpdateMovePoint(OBJ_tdst_GameObject* sornMan)
{
    // fn_bIsAtMovePoint tests the same three conditions first.
    if (fn_bIsAtMovePoint(sornMan))
        fn_ClearForcedMoves(sornMan);
}

void fn_SetZoneHeights(OBJ_tdst_GameObject* sornMan, float f_Min, float f_Max)
{
    SM_ENTER(sornMan, );
    SM_FLOAT("mf_ZoneHeightMin") = f_Min;
    SM_FLOAT("mf_ZoneHeightMax") = f_Max;
}

// Mode 2 returns the attacker nearest to v_Pos plus v_Dir; mode 1 runs the main actors through the
// filters chosen in i_Flags. Other modes, a manager without variables, or no match give null.
OBJ_tdst_GameObject* fn_FindTarget(OBJ_tdst_GameObject* manager, int32_t i_Mode, OBJ_tdst_GameObject* i_From,
                                   const MATH_tdst_Vector* v_Pos, const MATH_tdst_Vector* v_Dir, float f_MaxAngle,
                                   float f_MinZ, float f_MaxZ, int32_t i_Flags)
{
    SCR_tdst_ProcGuard guard(manager);
    char* m = guard ? guard.Vars() : nullptr;
    if (!m)
        return nullptr;
    if (i_Mode == 2)
    {
        uint32_t list[Combat_C_MaxAttackers];
        // The search works on an array of raw references, so the list is copied out first and the
        // index found is then used on the manager's own list.
        for (uint32_t i = 0; i < Combat_C_MaxAttackers; i++)
            list[i] = SM_Ref<Ptr32<OBJ_tdst_GameObject>>(m, Combat_Var("mo_AttackerList"), i).Raw();
        MATH_tdst_Vector at = SM_st_Add(*v_Pos, *v_Dir);
        const int32_t i = AI_ARRFindNearest(list, Combat_C_MaxAttackers, &at);
        // The index is checked on both sides, so a search without a result ends in null and not in
        // a read outside the list.
        return i >= 0 && i < Combat_C_MaxAttackers ? SM_Ref<Ptr32<OBJ_tdst_GameObject>>(m, Combat_Var("mo_AttackerList"),
                                                                                          static_cast<uint32_t>(i))
                                                   : nullptr;
    }
    if (i_Mode != 1)
        return nullptr;
    OBJ_tdst_GameObject* from = AI_ActorCodeToObject(i_From);
    OBJ_tdst_GameObject* best = nullptr;
    float bestDistance = 0.0f;
    const float now = SM_f_Now();
    for (uint32_t i = 0; i < Combat_C_MainActors; i++)
    {
        // Empty entries and actors without status bit 0x40000 are passed over whatever the flags
        // say.
        OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(SM_Ref<Ptr32<OBJ_tdst_GameObject>>(m, Combat_Var("mo_MainActor"), i));
        if (!actor || !(AI_OBJGetStatusFlags(actor) & 0x40000))
            continue;
        const float cooldown = SM_Ref<float>(m, Combat_Var("mf_MainActorCooldown"), i);
        const float near = SM_Ref<float>(m, Combat_Var("mt_MainActorNear"), i);
        const int32_t cell = SM_Ref<int32_t>(m, Combat_Var("mi_MainActorCellCost"), i);
        const MATH_tdst_Vector pos = SM_st_Pos(actor);
        const float distance = SM_f_Length(SM_st_Sub(pos, *v_Pos));
        // Bit 0x200 rules out main actor 0 and bit 0x400 main actor 1; either also rules out
        // anyone still cooling down.
        if ((i_Flags & 0x200) && (i == 0 || cooldown > 0.0f))
            continue;
        if ((i_Flags & 0x400) && (i == 1 || cooldown > 0.0f))
            continue;
        // Applies to main actor 1 without any flag: it is passed over until 30 have gone by since
        // its stamp. A stamp of 0 means none was made.
        if (near != 0.0f && i == 1 && now - near < 30.0f)
            continue;
        // Needs both bits of 0x18, or a cost of exactly 16: 24 and 16 are rejected, while 17
        // passes.
        if ((i_Flags & 0x800) && ((cell & 0x18) == 0x18 || cell == 16))
            continue;
        if ((i_Flags & 0x2000) && (cell & 0x20))
            continue;
        if ((i_Flags & 0x1000) && (pos.z < f_MinZ || pos.z > f_MaxZ))
            continue;
        if ((i_Flags & 0x100) && fn_iIsFormationFull(manager, static_cast<int32_t>(i), 0) == 1)
            continue;
        // The length of v_Dir serves as the range here, whereas bit 4 below uses only its
        // direction.
        if ((i_Flags & 1) && distance > SM_f_Length(*v_Dir))
            continue;
        // Casts a ray from i_From to the actor. Bit 2 keeps actors that the ray strikes first, bit
        // 0x80 those hidden behind something else; with both set nobody passes. These tests and
        // the angle test need a valid i_From.
        if (i_Flags & (2 | 0x80))
        {
            MATH_tdst_Vector origin = fn_GetActorCenter(manager, from);
            MATH_tdst_Vector ray = SM_st_Sub(fn_GetActorCenter(manager, actor), origin);
            OBJ_tdst_GameObject* hit = AI_COLRayCastVector(from, &origin, &ray, -1, 0, 1, 1);
            if ((i_Flags & 2) && (!hit || hit != actor))
                continue;
            if ((i_Flags & 0x80) && (!hit || hit == actor))
                continue;
        }
        if (i_Flags & 4)
        {
            const MATH_tdst_Vector to = SM_st_Normalised(SM_st_Sub(pos, SM_st_Pos(from)));
            // Rounding can push the dot product of two unit vectors slightly past 1, where acos
            // gives NaN. As NaN > f_MaxAngle is false, the actor would then pass the angle test
            // unchecked.
            const float c = std::clamp(SM_f_Dot(to, SM_st_Normalised(*v_Dir)), -1.0f, 1.0f);
            if (std::acos(c) > f_MaxAngle)
                continue;
        }
        const int32_t life = fn_iGetActorLife(manager, actor);
        // Bit 8 drops actors with no life left, and bit 0x10 keeps only those.
        if ((i_Flags & 8) && life == 0)
            continue;
        if ((i_Flags & 0x10) && life >= 1)
            continue;
        // Bit 0x20 looks for the nearest and bit 0x40 for the farthest; equal distances go to the
        // later actor. For distances 8, 3 and 5 they give 3 and 8, while with neither bit the last
        // one that passed, 5, wins.
        if ((i_Flags & 0x20) && best && distance > bestDistance)
            continue;
        if ((i_Flags & 0x40) && best && distance < bestDistance)
            continue;
        // Returns the manager's stored reference, not the resolved actor used for the tests.
        best = SM_Ref<Ptr32<OBJ_tdst_GameObject>>(m, Combat_Var("mo_MainActor"), i);
        bestDistance = distance;
    }
    return best;
}
