// Private to the SornMan routines: variable access, the cached level
// references and the small vector steps the procedures share.
#pragma once

#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AIstruct.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SornManVars.h"

#include <cmath>
#include <cstdint>

struct AI_tdst_Function;
struct OBJ_tdst_GameObject;

// The running SornMan's variables, when his model's buffer holds the whole
// SornMan table (noted on entering him, SM_pc_Enter): a word that lies
// within the table's bytes needs no look at his model, which every access
// would otherwise make, dozens of times a frame.
extern char* SM_gpc_WholeVars;
inline constexpr uint32_t SM_C_VarsEnd = SCR_ul_VarsEnd(SornMan_Vars);

// Any other access, bounded by the buffer. It is rare and kept out of line:
// inlined at each of the hundreds of accesses it made the procedures too
// large for the processor's instruction cache.
template <class T> [[gnu::noinline, gnu::cold]] T& SM_RefBounded(char* vars, const SCR_tdst_Var& v, uint32_t i)
{
    return *SCR_pVar<T>(vars, v, i);
}

template <class T> inline T& SM_Ref(char* vars, const SCR_tdst_Var& v, uint32_t i = 0)
{
    const uint64_t at = uint64_t(v.ul_Offset) + 4u * v.uc_Dims + uint64_t(i) * SCR_ul_TypeBytes(v.uw_Type);
    if (vars == SM_gpc_WholeVars && at + sizeof(T) <= SM_C_VarsEnd) [[likely]]
        return *reinterpret_cast<T*>(vars + at);
    return SM_RefBounded<T>(vars, v, i);
}

// Element 0 of the first n elements of the row when they all lie within the
// running SornMan's whole table (a run reached in place), else null: the
// loops over a row then bound it once.
template <class T> inline T* SM_pRun(char* vars, const SCR_tdst_Var& v, uint32_t n)
{
    static_assert(sizeof(T) == 4 || sizeof(T) == 12);
    const uint64_t first = uint64_t(v.ul_Offset) + 4u * v.uc_Dims;
    const bool whole = vars == SM_gpc_WholeVars && sizeof(T) == SCR_ul_TypeBytes(v.uw_Type) &&
                       first + uint64_t(n) * sizeof(T) <= SM_C_VarsEnd;
    return whole ? reinterpret_cast<T*>(vars + first) : nullptr;
}

// The running instance's variables (null without), noting whether they hold
// the whole SornMan table.
char* SM_pc_Enter();

// Access to the variables of the SornMan whose buffer is v.
#define SM_INT(name, ...) SM_Ref<int32_t>(v, SornMan_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define SM_FLOAT(name, ...) SM_Ref<float>(v, SornMan_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define SM_VEC(name, ...) SM_Ref<MATH_tdst_Vector>(v, SornMan_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define SM_OBJ(name, ...) SM_Ref<Ptr32<OBJ_tdst_GameObject>>(v, SornMan_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define SM_MSG(name, ...) SM_Ref<AI_tdst_Message>(v, SornMan_Var(name) __VA_OPT__(, ) __VA_ARGS__)

// Enters a procedure on a SornMan: the guard switches the context to it,
// self and v name the object and its variables; without an instance the
// procedure answers fail.
#define SM_ENTER(object, fail)                                                                                         \
    SCR_tdst_ProcGuard guard(object);                                                                                  \
    if (!guard || !guard.Vars())                                                                                       \
        return fail;                                                                                                   \
    [[maybe_unused]] OBJ_tdst_GameObject* self = guard.pst_Object;                                                    \
    char* v = SM_pc_Enter()

// Level objects of the SornMan routines, resolved again after each world
// load.
enum SM_tde_Ref : uint32_t
{
    SM_C_RefCombatManager,
    SM_C_RefActorManager,
    SM_C_RefGlobal,
    SM_C_RefHero,
    SM_C_RefCameraManager,
    SM_C_RefGameState,
    SM_C_RefRewindManager,
    SM_C_RefPulseRequest,
    SM_C_RefCount,
};
OBJ_tdst_GameObject* SM_pst_Ref(SM_tde_Ref ref);
// Whether the object (actor codes resolved) runs the model of the key.
bool SM_b_HasModel(OBJ_tdst_GameObject* object, uint32_t modelKey);
// The variables of the object's instance (actor codes resolved); null
// without one.
char* SM_pc_Vars(OBJ_tdst_GameObject* object);

float SM_f_Now();
float SM_f_FrameTime();
// Where the object (actor codes resolved) stands and looks; the origin and
// (0, -1, 0) without one.
inline MATH_tdst_Vector SM_st_Pos(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector p = {0, 0, 0};
    if ((object = AI_ActorCodeToObject(object)))
        AI_OBJGetPos(object, &p);
    return p;
}
inline MATH_tdst_Vector SM_st_Sight(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector s = {0, -1, 0};
    if ((object = AI_ActorCodeToObject(object)))
        AI_OBJGetSight(object, &s);
    return s;
}

// The vector steps, inline: the SornMan procedures take dozens of them a
// frame each, and a call for each cost more than the step.
inline MATH_tdst_Vector SM_st_Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return AI_VecOps::Sub(a, b);
}
inline MATH_tdst_Vector SM_st_Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return AI_VecOps::Add(a, b);
}
inline MATH_tdst_Vector SM_st_Scale(const MATH_tdst_Vector& a, float f)
{
    return AI_VecOps::Scaled(a, f);
}
inline float SM_f_Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return AI_VecOps::Dot(a, b);
}
inline MATH_tdst_Vector SM_st_Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return AI_VecOps::Cross(a, b);
}
inline float SM_f_Length(const MATH_tdst_Vector& a)
{
    return std::sqrt(SM_f_Dot(a, a));
}
inline float SM_f_Dist2D(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
// Unit copy; the zero vector stays zero.
inline MATH_tdst_Vector SM_st_Normalised(const MATH_tdst_Vector& a)
{
    const float n = SM_f_Length(a);
    return n > 0.0f ? SM_st_Scale(a, 1.0f / n) : MATH_tdst_Vector{0, 0, 0};
}
// z dropped, then unit.
inline MATH_tdst_Vector SM_st_Flat(const MATH_tdst_Vector& a)
{
    return SM_st_Normalised({a.x, a.y, 0.0f});
}
inline bool SM_b_IsZero(const MATH_tdst_Vector& a)
{
    return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f;
}
// Angle (radians, 0..pi) between two horizontal directions.
inline float SM_f_FlatAngle(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const MATH_tdst_Vector fa = SM_st_Flat(a);
    const MATH_tdst_Vector fb = SM_st_Flat(b);
    if (SM_b_IsZero(fa) || SM_b_IsZero(fb))
        return 0.0f;
    return std::fabs(std::atan2(fa.x * fb.y - fa.y * fb.x, fa.x * fb.x + fa.y * fb.y));
}

// An id compared with a fixed id: with the alternate set, ids above 149
// count 150 lower.
int32_t SM_i_BaseId(char* v, int32_t id);
// The registered word of the id (reported and -1 when none).
int32_t SM_i_Registered(OBJ_tdst_GameObject* self, char* v, int32_t id);
// The action played by the animation, compared through the alternate set.
int32_t SM_i_PlayedAction(OBJ_tdst_GameObject* self, char* v);
inline OBJ_tdst_GameObject* SM_pst_Target(char* v)
{
    return AI_ActorCodeToObject(SM_OBJ("mo_Target"));
}
inline bool SM_b_HasTarget(char* v)
{
    return SM_pst_Target(v) != nullptr;
}
// Starts the word: fn_StartBehavior, its top byte into mi_BehaviorFlags,
// then the combat action of its low 16 bits (bit 31 passed when asked).
void SM_StartWord(OBJ_tdst_GameObject* self, char* v, int32_t word, bool bit31);
// Whether the world has navigation grids (the grid built-ins need one).
bool SM_b_HasGrid(OBJ_tdst_GameObject* self);
// The decision's queries on the SornMan already entered (self and v his):
// its frame asks them many times, and each fn_ form enters him again.
bool SM_b_IsHurtAction(char* v, int32_t id);
bool SM_b_IsUninterruptibleAction(char* v, int32_t id);
bool SM_b_IsInIdleList(char* v, int32_t id);
bool SM_b_IsZoneHoldRunning(char* v);
bool SM_b_ShouldReposition(char* v);
bool SM_b_CanAttack(char* v, float distance, float height, float draw);
bool SM_b_BlockedByAlly(char* v);
bool SM_b_BackHitAllowed(OBJ_tdst_GameObject* self, char* v);
bool SM_b_CanEngage(char* v, int32_t loose);
bool SM_b_IsPathDone(OBJ_tdst_GameObject* self, char* v);
bool SM_b_HasPendingOrder(char* v);
bool SM_b_IsAwayOrTeleporting(char* v);
void SM_FollowPath(OBJ_tdst_GameObject* self, char* v);
void SM_LookAtPoint(char* v, const MATH_tdst_Vector* point);
void SM_UpdateDestination(OBJ_tdst_GameObject* self, char* v);
int32_t SM_i_BlendFrames(OBJ_tdst_GameObject* self, char* v, int32_t word);
int32_t SM_i_BestAction(OBJ_tdst_GameObject* self, char* v);
int32_t SM_i_ResponseCategory(OBJ_tdst_GameObject* self, char* v, float draw);
int32_t SM_i_IdleAction(OBJ_tdst_GameObject* self, char* v);
// The steps of the combat update on the SornMan entered (self, whose
// variables are v): the update runs them without entering him again, and
// each fn_ procedure of the same name enters him and runs its step.
void SM_CheckAllowedZone(OBJ_tdst_GameObject* self, char* v);
void SM_UpdatePositionAndCells(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateAppearEffect(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateScreenFlash(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateGhost(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateSliceBeam(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateWeaponGlow(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateWoundChannels(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateBodySway(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateFreezeDelay(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateTimeFactors(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateAnimFrequency(OBJ_tdst_GameObject* self, char* v);
void SM_ExpireHitHistory(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateAttackReady(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateRepulse(OBJ_tdst_GameObject* self, char* v);
void SM_ArmWeaponHits(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateMoveStatus(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateTeleportRequest(OBJ_tdst_GameObject* self, char* v);
void SM_ClearHurtReaction(OBJ_tdst_GameObject* self, char* v);
int32_t SM_b_IsAtMovePoint(OBJ_tdst_GameObject* self, char* v);
void SM_ClearForcedMoves(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateBlockDecision(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateTurning(OBJ_tdst_GameObject* self, char* v);
void SM_SetTurnRates(OBJ_tdst_GameObject* self, char* v, int32_t i_Accelerates);
int32_t SM_b_IsFrozen(OBJ_tdst_GameObject* self, char* v);
int32_t SM_b_CanApproach(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* target, int32_t slot);
int32_t SM_b_IsCellBlockedAround(OBJ_tdst_GameObject* self, char* v);
void SM_KeepOffGridWalls(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateOwnGridCell(OBJ_tdst_GameObject* self, char* v);
void SM_CollectAllies(OBJ_tdst_GameObject* self, char* v);
void SM_SetTarget(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* i_Target);
int32_t SM_i_UpdateTargetSide(OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* targetSight,
                              const MATH_tdst_Vector* fromTarget);
int32_t SM_i_UpdateRelativeZone(OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* a,
                                const MATH_tdst_Vector* b);
void SM_UpdateSideStep(OBJ_tdst_GameObject* self, char* v);
void SM_AddTargetVelocitySample(OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* velocity);
void SM_AddTargetDeltaSample(OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* delta);
void SM_UpdateEngagement(OBJ_tdst_GameObject* self, char* v);
int32_t SM_b_RayToGroundPoint(OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* offset, float height,
                              float factor);
int32_t SM_b_IsAttackAction(OBJ_tdst_GameObject* self, char* v, int32_t id);
void SM_ComputeBlockRate(OBJ_tdst_GameObject* self, char* v);
void SM_ComputeAttackRate(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateLayoutPosition(OBJ_tdst_GameObject* self, char* v);
void SM_UpdateEffects(OBJ_tdst_GameObject* self, char* v);
// Writes a line to the script log.
void SM_Report(const char* text, OBJ_tdst_GameObject* about = nullptr);
