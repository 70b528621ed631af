// Private to the SornMan routines: variable access, the cached level
// references and the small vector steps the procedures share.
#pragma once

#include "AIstruct.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SornManVars.h"

#include <cstdint>

struct AI_tdst_Function;
struct OBJ_tdst_GameObject;

// The running SornMan's variables, when his model's buffer holds the whole
// SornMan table (noted on entering him, SM_pc_Enter): a word that lies
// within the table's bytes needs no look at his model, which every access
// would otherwise make, dozens of times a frame.
extern char* SM_gpc_WholeVars;
inline constexpr uint32_t SM_C_VarsEnd = SCR_ul_VarsEnd(SornMan_Vars);

template <class T> inline T& SM_Ref(char* vars, const SCR_tdst_Var& v, uint32_t i = 0)
{
    const uint64_t at = uint64_t(v.ul_Offset) + 4u * v.uc_Dims + uint64_t(i) * SCR_ul_TypeBytes(v.uw_Type);
    if (vars == SM_gpc_WholeVars && at + sizeof(T) <= SM_C_VarsEnd)
        return *reinterpret_cast<T*>(vars + at);
    return *SCR_pVar<T>(vars, v, i);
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
MATH_tdst_Vector SM_st_Pos(OBJ_tdst_GameObject* object);
MATH_tdst_Vector SM_st_Sight(OBJ_tdst_GameObject* object);
MATH_tdst_Vector SM_st_Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b);
MATH_tdst_Vector SM_st_Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b);
MATH_tdst_Vector SM_st_Scale(const MATH_tdst_Vector& a, float f);
float SM_f_Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b);
MATH_tdst_Vector SM_st_Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b);
float SM_f_Length(const MATH_tdst_Vector& a);
float SM_f_Dist2D(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b);
// Unit copy; the zero vector stays zero.
MATH_tdst_Vector SM_st_Normalised(const MATH_tdst_Vector& a);
// z dropped, then unit.
MATH_tdst_Vector SM_st_Flat(const MATH_tdst_Vector& a);
bool SM_b_IsZero(const MATH_tdst_Vector& a);
// Angle (radians, 0..pi) between two horizontal directions.
float SM_f_FlatAngle(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b);

// An id compared with a fixed id: with the alternate set, ids above 149
// count 150 lower.
int32_t SM_i_BaseId(char* v, int32_t id);
// The registered word of the id (reported and -1 when none).
int32_t SM_i_Registered(OBJ_tdst_GameObject* self, char* v, int32_t id);
// The action played by the animation, compared through the alternate set.
int32_t SM_i_PlayedAction(OBJ_tdst_GameObject* self, char* v);
bool SM_b_HasTarget(char* v);
OBJ_tdst_GameObject* SM_pst_Target(char* v);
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
// Writes a line to the script log.
void SM_Report(const char* text, OBJ_tdst_GameObject* about = nullptr);
