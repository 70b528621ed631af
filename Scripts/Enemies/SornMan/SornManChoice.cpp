// How a SornMan chooses its next action: the best action of its fight
// states, the navigation twin, the response category and the choosers of
// attacks, steps, idles and approaches.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <cmath>

namespace
{
// These values are plain action ids. Each goes through Word before it leaves a chooser, and code
// that needs the id back masks the word with 0xffff.
constexpr int32_t ChoiceCalmIdle = 0;
constexpr int32_t ChoiceWalk = 1;
constexpr int32_t ChoiceRun = 3;
constexpr int32_t ChoiceTurnStep = 16;
// These three must stay consecutive and in this order: Steps subtracts StepAhead to find its
// place, so StepLeft 20 lands in place 1 and StepRight 21 in place 2.
constexpr int32_t StepAhead = 19;
constexpr int32_t StepLeft = 20;
constexpr int32_t StepRight = 21;
// Thresholds for mf_SlotAlignment, where a higher value is stricter: Facing ends a side step,
// Aligned serves the step ahead and the other actions, and Loose only opens the finer tests for
// those others.
constexpr float CosSlotAligned = 0.825467f;
constexpr float CosSlotFacing = 0.912734f;
constexpr float CosSlotLoose = 0.738201f;

// The three steps, each open until a rule closes it.
struct Steps
{
    bool Open[3] = {true, true, true}; // 19, 20, 21
    // There is no range check: a step outside 19 to 21 would read past the array, so test the id
    // first, as IdleChoice does.
    bool Is(int32_t step) const { return Open[step - StepAhead]; }
    void Close(int32_t step) { Open[step - StepAhead] = false; }
};

bool Blocked(int32_t cell)
{
    return (cell & 0x20) != 0;
}

int32_t Word(OBJ_tdst_GameObject* self, char* v, int32_t id)
{
    return SM_i_Registered(self, v, id);
}

// The idle drawn may itself be one of the three steps. If that step is closed, or nothing was
// drawn, a second draw is returned as it comes; otherwise the id is stripped of its upper bits and
// registered again.
int32_t IdleChoice(OBJ_tdst_GameObject* self, char* v, const Steps& s)
{
    int32_t idle = fn_GetIdleAction(self);
    const int32_t id = idle & 0xffff;
    // The id test must stand before Is(), which may only be asked about the three steps.
    const bool closedStep = (id == StepAhead || id == StepLeft || id == StepRight) && !s.Is(id);
    if (closedStep || idle == -1)
        return fn_GetIdleAction(self);
    return Word(self, v, id);
}

// The slot distance rules, and then the idle choice.
int32_t DistanceRule(OBJ_tdst_GameObject* self, char* v, const Steps& s)
{
    const float cls = SM_FLOAT("mf_SlotDistanceClass");
    const float d = SM_FLOAT("mf_SlotDistance");
    // A class of exactly -1 is a separate case and must be tested first, since it would otherwise
    // fall through to the error report at the end.
    if (cls == -1.0f)
        return d > 1.25f && s.Is(StepAhead) ? Word(self, v, StepAhead) : IdleChoice(self, v, s);
    // The larger class has the shorter limit. At distance 1.0, class 0.5 steps ahead because 1.0 >
    // 0.75, while class 0.25 idles because 1.0 is not above 1.25.
    if (cls >= 0.35f)
    {
        if (d > 0.75f)
            return s.Is(StepAhead) ? Word(self, v, StepAhead) : IdleChoice(self, v, s);
        return IdleChoice(self, v, s);
    }
    if (cls >= 0.2f)
    {
        if (d > 1.25f)
            return s.Is(StepAhead) ? Word(self, v, StepAhead) : IdleChoice(self, v, s);
        return IdleChoice(self, v, s);
    }
    // Reached by classes below 0.2 other than -1. The report does not stop the choice: the actor
    // still gets an idle.
    SM_Report("AI Error", self);
    return IdleChoice(self, v, s);
}

// The end of every rule chain when the preferred steps are closed. It goes on to DistanceRule and
// IdleChoice, which never call back into the step rules, so the chain cannot loop.
int32_t Fallback(OBJ_tdst_GameObject* self, char* v, const Steps& s)
{
    if (SM_INT("mi_SlotLayout") != 0 || fn_bIsTargetInReach(self, 1))
    {
        // Only an offset beyond 0.75 either way asks for a side step, negative to the right and
        // positive to the left. With -0.9 and the right closed, neither test passes and the
        // distance decides.
        const float angle = SM_FLOAT("mf_SlotAngleOffset");
        if (angle < -0.75f && s.Is(StepRight))
            return Word(self, v, StepRight);
        if (angle > 0.75f && s.Is(StepLeft))
            return Word(self, v, StepLeft);
        return DistanceRule(self, v, s);
    }
    if (s.Is(StepAhead))
        return Word(self, v, StepAhead);
    return DistanceRule(self, v, s);
}

// The side rules fall back to this one, and this one to Fallback: a closed left step tries ahead
// before anything else. Fallback may still answer with a side step if the angle offset asks for
// it.
int32_t AheadRule(OBJ_tdst_GameObject* self, char* v, const Steps& s)
{
    return s.Is(StepAhead) ? Word(self, v, StepAhead) : Fallback(self, v, s);
}
int32_t LeftRule(OBJ_tdst_GameObject* self, char* v, const Steps& s)
{
    return s.Is(StepLeft) ? Word(self, v, StepLeft) : AheadRule(self, v, s);
}
int32_t RightRule(OBJ_tdst_GameObject* self, char* v, const Steps& s)
{
    return s.Is(StepRight) ? Word(self, v, StepRight) : AheadRule(self, v, s);
}
// The sign convention shared by the slot rules: positive goes left, negative goes right. Zero
// prefers neither side.
int32_t BySide(OBJ_tdst_GameObject* self, char* v, const Steps& s, float side)
{
    if (side > 0.0f)
        return LeftRule(self, v, s);
    if (side == 0.0f)
        return Fallback(self, v, s);
    return RightRule(self, v, s);
}

// The slot rules by the step being played.
int32_t SlotRule(OBJ_tdst_GameObject* self, char* v, const Steps& s)
{
    const int32_t played = SM_i_PlayedAction(self, v);
    // Out of reach, the actor closes in first. A side step in progress is exempt, so it is judged
    // by the cases below even when the target is out of reach.
    if (played != StepLeft && played != StepRight && !fn_bIsTargetInReach(self, 1))
        return AheadRule(self, v, s);
    // The sign is dropped here, so an alignment of -0.9 counts as strongly as 0.9; the default
    // case looks at the signed value again.
    const float a = std::fabs(SM_FLOAT("mf_SlotAlignment"));
    const float side = SM_VEC("mv_SlotSide").z;
    const MATH_tdst_Vector target = SM_VEC("mv_TargetPos");
    // Compares the directions from the target to the slot point and from the target to the actor.
    // With the target at the origin and the slot at (1, 0), an actor at (0.5, 0.8) is on the same
    // side and one at (-1, 0) is not.
    const bool sameSide = SM_f_Dot(SM_st_Normalised(SM_st_Sub(SM_VEC("mv_SlotPoint"), target)),
                                   SM_st_Normalised(SM_st_Sub(SM_VEC("mv_Pos"), target))) >= 0.0f;
    // The turn step needs the target in reach, with wide passed on as the reach test's argument;
    // without it the actor steps ahead instead.
    const auto turnOr = [&](int32_t wide) {
        return fn_bIsTargetInReach(self, wide) ? Word(self, v, ChoiceTurnStep) : AheadRule(self, v, s);
    };
    switch (played)
    {
    case StepAhead:
        if (side > 0.0f)
            return a < CosSlotAligned ? LeftRule(self, v, s) : turnOr(1);
        if (side == 0.0f)
            return Fallback(self, v, s);
        return a >= CosSlotAligned ? turnOr(1) : RightRule(self, v, s);
    // A side step goes on while the actor is still on the far side of the target from its slot.
    // Only on the same side may it turn, step ahead or change direction.
    case StepRight:
        if (!sameSide)
            return RightRule(self, v, s);
        if (a > CosSlotFacing)
            return turnOr(0);
        return side > 0.0f ? LeftRule(self, v, s) : RightRule(self, v, s);
    case StepLeft:
        if (!sameSide)
            return LeftRule(self, v, s);
        if (a > CosSlotFacing)
            return turnOr(0);
        // Here zero counts as left, while the StepRight case sends zero to the right: on a tie the
        // actor keeps its direction instead of swinging back and forth.
        return side >= 0.0f ? LeftRule(self, v, s) : RightRule(self, v, s);
    default:
        // For any other action, an alignment of 0.738201 or less skips straight to the choice by
        // side.
        if (a > CosSlotLoose)
        {
            if (!sameSide)
                return side > 0.0f ? LeftRule(self, v, s) : RightRule(self, v, s);
            if (!fn_bIsTargetInReach(self, 0))
                return AheadRule(self, v, s);
            // Uses the signed value: an alignment of -0.9 passes the outer test on its absolute
            // value but fails here, and goes to the choice by side.
            if (SM_FLOAT("mf_SlotAlignment") > CosSlotAligned)
                return Word(self, v, ChoiceTurnStep);
        }
        return BySide(self, v, s, side);
    }
}

// Keeps the three candidates of smallest fit in places 0..2.
struct Kept
{
    // Index and Fit are parallel, and only the first Count places hold candidates. The places are
    // not sorted.
    int32_t Index[3] = {-1, -1, -1};
    float Fit[3] = {0, 0, 0};
    int32_t Count = 0;
    void Offer(int32_t index, float fit)
    {
        if (Count < 3)
        {
            Index[Count] = index;
            Fit[Count++] = fit;
            return;
        }
        // The newcomer takes the first place with a larger fit, and the displaced entry is carried
        // on to the later places. Fits 3, 5, 1 offered a 2 become 2, 3, 1, and the 5 drops out.
        // Equal fits leave the earlier entry in place.
        for (int32_t p = 0; p < 3; p++)
        {
            if (Fit[p] > fit)
            {
                std::swap(Fit[p], fit);
                std::swap(Index[p], index);
            }
        }
    }
};

// An attack qualifies when it is not the last one used and carries every bit of the mask. Entries
// flagged 0x20 also need global flag 2.
bool Candidate(char* v, uint32_t i, int32_t mask)
{
    const int32_t id = SM_INT("mi_AttackActions", i);
    const int32_t flags = SM_INT("mi_AttackFlags", i);
    if (id == SM_INT("mi_LastAttack") || (flags & mask) != mask)
        return false;
    return !(flags & 0x20) || fn_bTestGlobalFlags(SM_pst_Ref(SM_C_RefGlobal), 2);
}
} // namespace

int32_t fn_GetAttackMask(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 2);
    return SM_INT("mi_AlternateActionSet") ? 16 : 2;
}

// Picks at random among up to three attacks whose range lies nearest to the target's distance on
// the ground plane. If none qualifies it calls itself with a higher i_Depth, and then relaxes the
// conditions.
int32_t fn_GetAttackAction(OBJ_tdst_GameObject* sornMan, int32_t running, int32_t i_Depth, int32_t i_Mask)
{
    SM_ENTER(sornMan, -1);
    float x = SM_f_Dist2D(SM_VEC("mv_Pos"), SM_VEC("mv_TargetPos"));
    // Closer than 1.5, the actor is treated as being at 1.5, so at distance 0.4 an attack of range
    // 1.5 fits perfectly.
    if (x < 1.5f)
        x = 1.5f;
    const int32_t count = SM_INT("mi_AttackCount");
    // The count is bounded on both sides: a negative one means no entries, and one above the
    // table's size is cut to it, so the loops stay within the table.
    const uint32_t n = count < 0 ? 0u : std::min(static_cast<uint32_t>(count), SornMan_C_Attacks);
    Kept kept;
    // At distance 2, ranges 1.5, 3, 2.2 and 6 give fits 0.5, 1, 0.2 and 4: the first three are
    // kept and the last is dropped.
    for (uint32_t i = 0; i < n; i++)
        if (Candidate(v, i, i_Mask))
            kept.Offer(static_cast<int32_t>(i), std::fabs(SM_FLOAT("mf_AttackRange", i) - x));
    if (kept.Count > 0)
    {
        const int32_t pick = kept.Count == 1 ? 0 : AI_MATHRandomInt(0, kept.Count);
        // A pick outside the filled places is replaced by place 0, so Index is never read at an
        // unfilled place.
        const int32_t chosen = kept.Index[pick >= 0 && pick < kept.Count ? pick : 0];
        return SM_i_Registered(self, v, SM_INT("mi_AttackActions", static_cast<uint32_t>(chosen)));
    }
    // The table does not change between calls: the retries find the same.
    const int32_t limit = SM_INT("mi_LastAttack") == -1 ? 3 : 5;
    // Counting the first call at depth 0, this makes three passes when no last attack is recorded
    // and five otherwise.
    if (i_Depth + 1 < limit)
        return fn_GetAttackAction(self, running, i_Depth + 1, i_Mask);
    int32_t id = -1;
    // With at most one entry the mask is ignored: the last attack is repeated, or entry 0 taken if
    // there was none. With more, the first entry matching the mask wins, and it may be the last
    // attack again.
    if (n <= 1)
        id = SM_INT("mi_LastAttack") == -1 ? SM_INT("mi_AttackActions", 0) : SM_INT("mi_LastAttack");
    else
        for (uint32_t i = 0; i < n && id == -1; i++)
            if ((SM_INT("mi_AttackFlags", i) & i_Mask) == i_Mask)
                id = SM_INT("mi_AttackActions", i);
    if (id < 0)
    {
        SM_Report("Action was not registered as a valid action", self);
        return -1;
    }
    return SM_i_Registered(self, v, id);
}

// Both vectors are flattened in place, so a caller that still needs the originals must pass
// copies.
int32_t fn_iClassifyDirection(OBJ_tdst_GameObject*, MATH_tdst_Vector* v_Sight, MATH_tdst_Vector* v_Direction,
                              int32_t i_SideOnly)
{
    *v_Sight = SM_st_Flat(*v_Sight);
    *v_Direction = SM_st_Flat(*v_Direction);
    const float e = SM_f_Dot(*v_Sight, *v_Direction);
    const float f = SM_st_Cross(*v_Sight, *v_Direction).z;
    // Straight ahead means a dot product of at least 0.707107, the cosine of 45 degrees, together
    // with the bound on the cross product.
    if (e >= 0.707107f && f >= -0.785398f && f <= 0.785398f)
        return 3;
    // With i_SideOnly the caller always gets a side. A direction exactly behind has f = 0 and so
    // gives 2, which fn_GetStepAction maps to the right step.
    if (i_SideOnly)
        return f < 0.0f ? 1 : 2;
    return 0;
}

// First closes the steps that obstacles rule out, then lets the first applicable source decide: a
// single open step, the move point, a forced move, and last the slot rules.
int32_t fn_GetStepAction(OBJ_tdst_GameObject* sornMan, int32_t)
{
    SM_ENTER(sornMan, -1);
    Steps s;
    if (SM_INT("mi_AIFlags") & 0x1)
    {
        // The negated normal points into the obstacle. An obstacle dead ahead gives z = 0 and
        // closes the step ahead; beyond 0.523599 either way one side closes instead. Only one step
        // is closed here.
        const MATH_tdst_Vector n = SM_st_Scale(SM_VEC("mv_ObstacleNormal"), -1.0f);
        const float z = SM_st_Cross(SM_VEC("mv_Sight"), n).z;
        if (z < -0.523599f)
            s.Close(StepRight);
        else if (z > 0.523599f)
            s.Close(StepLeft);
        else
            s.Close(StepAhead);
    }
    if (Blocked(SM_INT("mi_CellRight")))
        s.Close(StepRight);
    if (Blocked(SM_INT("mi_CellLeft")))
        s.Close(StepLeft);
    // A forced step overrides a blocked cell ahead, but not the obstacle test above.
    if (Blocked(SM_INT("mi_CellAhead")) && !SM_INT("mi_ForcedStep"))
        s.Close(StepAhead);
    // One way open.
    if (!s.Is(StepRight))
    {
        if (s.Is(StepAhead) && !s.Is(StepLeft))
            return Word(self, v, StepAhead);
        if (s.Is(StepLeft) && !s.Is(StepAhead))
            return Word(self, v, StepLeft);
    }
    else if (!s.Is(StepAhead) && !s.Is(StepLeft))
        return Word(self, v, StepRight);
    if (SM_INT("mi_MovePointActive"))
    {
        // Local copies, because fn_iClassifyDirection overwrites what it is given.
        MATH_tdst_Vector sight = SM_VEC("mv_Sight");
        MATH_tdst_Vector dir = SM_st_Sub(SM_MSG("mv_MovePointMsg").st_VectorA, SM_VEC("mv_Pos"));
        const int32_t cls = fn_iClassifyDirection(self, &sight, &dir, 1);
        const int32_t step = cls == 3 ? StepAhead : cls == 1 ? StepLeft : StepRight;
        // If the step towards the move point is closed, the point is ignored and the later rules
        // decide.
        if (s.Is(step))
            return Word(self, v, step);
    }
    if (SM_INT("mi_ForcedMove"))
    {
        // A forced move is applied at most once per half second. Stamped at 10.0, a call at 10.3
        // gets the fallback, while one at 10.6 stamps anew and obeys the move.
        if (SM_f_Now() - SM_FLOAT("mt_ForcedMove") < 0.5f)
            return Fallback(self, v, s);
        SM_FLOAT("mt_ForcedMove") = SM_f_Now();
        switch (SM_INT("mi_ForcedMove"))
        {
        case 2:
            return LeftRule(self, v, s);
        case 3:
            return AheadRule(self, v, s);
        case 4:
            // There is no backward step: the request is reported and then handled as 1, a step to
            // the right.
            SM_Report("AI Error: No Move Back Available", self);
            [[fallthrough]];
        case 1:
            return RightRule(self, v, s);
        default:
            return Fallback(self, v, s);
        }
    }
    return SlotRule(self, v, s);
}

int32_t SM_i_IdleAction(OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* manager = SM_pst_Ref(SM_C_RefCombatManager);
    // Outside a battle, and with no zone hold running, the idle list is not used at all.
    if (!fn_bIsBattleOn(manager) && !SM_b_IsZoneHoldRunning(v))
        return Word(self, v, ChoiceCalmIdle);
    const int32_t running = SM_INT("mi_CurrentAction") & 0xffff;
    int32_t id = SM_INT("mi_IdleActions", 0);
    // Coming from another action, the answer is idle 0 unless the draws pick a later entry; empty
    // entries hold -1 and are skipped.
    if (!SM_b_IsInIdleList(v, running))
    {
        if (AI_MATHRandomInt(0, 4) == 1)
            for (uint32_t i = 1; i < SornMan_C_IdleActions; i++)
                if (SM_INT("mi_IdleActions", i) != -1 && AI_MATHRandomInt(0, 3) == 1)
                {
                    id = SM_INT("mi_IdleActions", i);
                    break;
                }
        SM_FLOAT("mt_NextIdleChange") = SM_f_Now() + AI_MATHRandomFloat(0.0f, 10.0f);
        return Word(self, v, id);
    }
    id = running;
    // The stamp may lie in the future, which varies the holding time. Entering at 100 with a draw
    // of 4 stamps 104, so the idle is kept until 119.
    if (SM_f_Now() - SM_FLOAT("mt_NextIdleChange") < 15.0f)
        return Word(self, v, id);
    for (uint32_t i = 1; i < SornMan_C_IdleActions; i++)
    {
        const int32_t other = SM_INT("mi_IdleActions", i);
        if (other != -1 && AI_MATHRandomInt(0, 2) != 0 && other != running)
        {
            id = other;
            break;
        }
    }
    // Stamped even when no other idle was picked, so the running one then lasts at least another
    // 15 seconds before the next try.
    SM_FLOAT("mt_NextIdleChange") = SM_f_Now() + AI_MATHRandomFloat(0.0f, 15.0f);
    return Word(self, v, id);
}

int32_t fn_GetIdleAction(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, -1);
    return SM_i_IdleAction(self, v);
}

// Turns the target's combat category into the kind of answer wanted. Within each case the order of
// the tests is the priority.
int32_t SM_i_ResponseCategory(OBJ_tdst_GameObject* self, char* v, float f_Draw)
{
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    // Leaves early, so mi_TargetCategory keeps its previous value while there is no target.
    if (!target)
        return SornMan_C_RespWait;
    const int32_t category = fn_iGetActorCombatCategory(SM_pst_Ref(SM_C_RefCombatManager), SM_OBJ("mo_Target"));
    SM_INT("mi_TargetCategory") = category;
    const MATH_tdst_Vector pos = SM_VEC("mv_Pos");
    const MATH_tdst_Vector tp = SM_VEC("mv_TargetPos");
    const float d = SM_f_Dist2D(pos, tp);
    const float h = tp.z - pos.z;
    const auto reposition = [&] { return SM_b_ShouldReposition(v); };
    switch (category)
    {
    case 0:
    case 20:
    case 70:
    case 110:
        // Repositioning comes before attacking: an actor that should move does not attack even if
        // it could.
        if (reposition())
            return SornMan_C_RespStep;
        return SM_b_CanAttack(v, d, h, f_Draw) ? SornMan_C_RespAttack : SornMan_C_RespWait;
    case 50:
        // Flag 0x8000 on the next item only moves the block ahead of repositioning. Without it, an
        // actor faced by its target still blocks, but only when it need not reposition.
        if (AI_ACTTestNextItemFlags(self, 0x8000) && fn_bIsFacedByTarget(self))
            return SornMan_C_RespBlock;
        if (reposition())
            return SornMan_C_RespStep;
        if (fn_bIsFacedByTarget(self))
            return SornMan_C_RespBlock;
        return SM_b_CanAttack(v, d, h, f_Draw) ? SornMan_C_RespAttack : SornMan_C_RespWait;
    case 156:
    case 190:
    case 211:
        // These categories never lead to an attack.
        return reposition() ? SornMan_C_RespStep : SornMan_C_RespWait;
    case 220:
    case 230:
        if (reposition())
            return SornMan_C_RespStep;
        return fn_bCanSpecialAttack(self, d, h, f_Draw) ? SornMan_C_RespSpecial : SornMan_C_RespWait;
    default:
        // An unlisted category is not a wait: SM_i_BestAction answers RespNone with a step.
        return SornMan_C_RespNone;
    }
}

int32_t fn_GetResponseCategory(OBJ_tdst_GameObject* sornMan, int32_t, float f_Draw)
{
    SM_ENTER(sornMan, SornMan_C_RespWait);
    return SM_i_ResponseCategory(self, v, f_Draw);
}

int32_t fn_GetForcedInteractionAction(OBJ_tdst_GameObject* sornMan, int32_t)
{
    SM_ENTER(sornMan, -1);
    if (!(SM_INT("mi_AIFlags") & 0x2000))
        return -1;
    // This getter has a side effect: it clears the action delay, so call it only when the action
    // is to be used.
    SM_FLOAT("mf_ActionDelay") = 0.0f;
    return Word(self, v, 39);
}

int32_t fn_KeepAction(OBJ_tdst_GameObject*, int32_t i_Action)
{
    return i_Action;
}

// A ladder in which the first match wins: an unfinished hurt or uninterruptible action, a forced
// interaction, the two close reactions, a forced step, and only then the response category. An
// action found higher up leaves mi_BestCategory untouched.
int32_t SM_i_BestAction(OBJ_tdst_GameObject* self, char* v)
{
    if (SM_INT("mi_TraceBestAction"))
        SM_Report("SornMan - Get Best Action", self);
    const float draw = AI_MATHRandomFloat(0.0f, 99.0f);
    const int32_t running = SM_INT("mi_CurrentAction");
    int32_t answer = -1;
    // The full word is kept, not just the id, so the running action continues unchanged until the
    // main player is done.
    if (!AI_ANIIsMainPlayerDone(self) &&
        (SM_b_IsHurtAction(v, running & 0xffff) || SM_b_IsUninterruptibleAction(v, running & 0xffff)))
        answer = running;
    else if (SM_INT("mi_AIFlags") & (0x2000 | 0x4000))
        answer = fn_GetForcedInteractionAction(self, running);
    else if (SM_b_BackHitAllowed(self, v))
        answer = fn_GetCloseReactionB(self);
    else if (SM_b_BlockedByAlly(v))
        answer = fn_GetCloseReactionA(self);
    else if (SM_INT("mi_ForcedStep"))
        answer = Word(self, v, SM_INT("mi_StepLeft") ? StepLeft : SM_INT("mi_StepRight") ? StepRight : StepAhead);
    else
    {
        const int32_t c = SM_i_ResponseCategory(self, v, draw);
        SM_INT("mi_BestCategory") = c;
        switch (c)
        {
        case SornMan_C_RespAttack:
            answer = fn_GetAttackAction(self, running, 0, fn_GetAttackMask(self));
            break;
        case SornMan_C_RespSpecial:
            // Mask 1 selects the special attacks, whichever action set is in use.
            answer = fn_GetAttackAction(self, running, 0, 1);
            break;
        case SornMan_C_RespBlock:
            answer = fn_GetBlockAction(self);
            break;
        case SornMan_C_RespStep: {
            const int32_t step = fn_GetStepAction(self, running);
            answer = step;
            // The step chooser can end in an idle. Rather than stand there, the actor attacks if
            // it can; the test gets a fixed 100 in place of the random draw.
            if (step == 0 || fn_bIsInIdleList(self, step & 0xffff))
                if (fn_bCanAttack(self, SM_FLOAT("mf_TargetDistance"), SM_FLOAT("mf_TargetHeightDiff"), 100.0f))
                    answer = fn_GetAttackAction(self, running, 0, fn_GetAttackMask(self));
            break;
        }
        case SornMan_C_RespWait:
            answer = SM_i_IdleAction(self, v);
            break;
        default:
            answer = fn_GetStepAction(self, running);
            break;
        }
    }
    if (answer == -1)
        SM_Report("AI Error: Undefine Action needed", self);
    if (SM_INT("mi_TraceBestAction"))
        SM_Report("SornMan - Get Best Action", self);
    return answer;
}

int32_t fn_GetBestAction(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, -1);
    return SM_i_BestAction(self, v);
}

int32_t fn_GetApproachAction(OBJ_tdst_GameObject* sornMan, int32_t)
{
    SM_ENTER(sornMan, -1);
    const float draw = AI_MATHRandomFloat(0.0f, 100.0f);
    const MATH_tdst_Vector point = SM_VEC("mv_PathPoints", 0);
    if (fn_bShouldTakePathAction(self, &point, draw))
        return fn_GetPathAction(self);
    if (fn_bIsAtPathPoint(self))
        return fn_GetIdleAction(self);
    if (SM_INT("mi_ZoneHold") && (SM_INT("mi_RulesOfEngagement") & 0x1000000))
        return Word(self, v, ChoiceRun);
    if (!fn_bCanMoveOnPath(self))
        return fn_GetIdleAction(self);
    const MATH_tdst_Vector pos = SM_VEC("mv_Pos");
    // The path point is put at the actor's own height, so d measures only the horizontal distance.
    const MATH_tdst_Vector atHeight = {point.x, point.y, pos.z};
    const float d = SM_f_Length(SM_st_Sub(atHeight, pos));
    const MATH_tdst_Vector tp = SM_VEC("mv_TargetPos");
    // The point is compared exactly with the target's position: a path leading to the target
    // itself stops the run at 2.0, any other point at 1.5.
    const float t = point.x == tp.x && point.y == tp.y && point.z == tp.z ? 2.0f : 1.5f;
    if (!SM_b_HasTarget(v))
        return Word(self, v, ChoiceWalk);
    if (d > 2.5f)
        return Word(self, v, ChoiceRun);
    // Between t and 2.5 a run is only carried on, never started. With t = 1.5 and d = 2.0, a run
    // at frame 20 of 30 goes on, while one at frame 10 gives way to the step.
    if (d > t && SM_i_PlayedAction(self, v) == ChoiceRun)
    {
        // A frame count of zero must not reach the division.
        const int32_t frames = AI_ACTGetPlayerFrameCount(self, 0);
        if (frames > 0 && AI_ACTGetPlayerFrame(self, 0) / static_cast<float>(frames) > 0.5f)
            return Word(self, v, ChoiceRun);
    }
    const int32_t step = Word(self, v, StepAhead);
    // The top bit marks this step as coming from the approach. The word then reads as negative
    // without being -1, so callers must test for -1 and not for a negative value.
    return step == -1 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(step) | 0x80000000u);
}

// Replaces the current action when navigation may take over, and otherwise hands it back
// unchanged.
int32_t fn_GetBestNavigationAction(OBJ_tdst_GameObject* sornMan, int32_t i_CurrentAction, int32_t)
{
    SM_ENTER(sornMan, i_CurrentAction);
    if (fn_bIsScriptedPathActive(SM_pst_Ref(SM_C_RefGlobal)))
        return i_CurrentAction;
    const int32_t id = i_CurrentAction & 0xffff;
    // Attack actions skip these guards. Hurt and uninterruptible actions are kept until their
    // animation ends; the others are kept while a listed flag or a fight mode is set.
    if (!fn_bIsAttackAction(self, id))
    {
        if (fn_bIsHurtAction(self, id) || fn_bIsUninterruptibleAction(self, id))
        {
            if (!AI_ANIIsMainPlayerDone(self))
                return i_CurrentAction;
        }
        else if ((SM_INT("mi_AIFlags") & (0x40000 | 0x2000 | 0x4000)) || SM_INT("mi_FightMode") != 0)
            return i_CurrentAction;
    }
    const bool target = SM_b_HasTarget(v);
    if (!target && (SM_INT("mi_RulesOfEngagement") & 0x10000000))
        return fn_GetIdleAction(self);
    // One draw is shared by the tests below, so their chances are not independent.
    const float draw = AI_MATHRandomFloat(0.0f, 100.0f);
    if (fn_bWantsCloseReactionB(self, draw))
        return fn_GetCloseReactionB(self);
    if (fn_bWantsCloseReactionA(self, draw))
        return fn_GetCloseReactionA(self);
    if (fn_bWantsTimedReaction(self, draw))
        return fn_GetTimedReaction(self);
    const MATH_tdst_Vector zonePoint = fn_GetZonePoint(self, AI_ActorCodeToObject(SM_OBJ("mo_Zone")));
    if (fn_bShouldTakePathAction(self, &zonePoint, draw))
        return fn_GetPathAction(self);
    if (fn_bWasBumpedRecently(self) || fn_bIsZoneHoldRunning(self))
        return fn_GetIdleAction(self);
    if (!fn_bIsAtPathPoint(self) || fn_bCanReachZone(self) || !target)
        return fn_GetApproachAction(self, 0);
    // Only refreshes the stored category. The action still comes from fn_GetApproachAction.
    SM_INT("mi_BestCategory") = fn_GetResponseCategory(self, i_CurrentAction, draw);
    const int32_t approach = fn_GetApproachAction(self, 0);
    return approach == -1 ? fn_GetIdleAction(self) : approach;
}

// Generates a public chooser that always answers with one registered id. The macro is undefined
// after use.
#define SORNMAN_FIXED_CHOOSER(name, id)                                                                                \
    int32_t name(OBJ_tdst_GameObject* sornMan)                                                                         \
    {                                                                                                                  \
        SM_ENTER(sornMan, -1);                                                                                         \
        return SM_i_Registered(self, v, id);                                                                           \
    }
SORNMAN_FIXED_CHOOSER(fn_GetCloseReactionA, 4)
SORNMAN_FIXED_CHOOSER(fn_GetCloseReactionB, 7)
SORNMAN_FIXED_CHOOSER(fn_GetBlockAction, 30)
SORNMAN_FIXED_CHOOSER(fn_GetAction41, 41)
SORNMAN_FIXED_CHOOSER(fn_GetTimedReaction, 50)
SORNMAN_FIXED_CHOOSER(fn_GetAction51, 51)
SORNMAN_FIXED_CHOOSER(fn_GetPathAction, 94)
#undef SORNMAN_FIXED_CHOOSER
