// Private to the bird and bat routines: variable access, the cached level
// objects and the small vector steps they share.
#pragma once

#include "AIfunctions_vecops.h"
#include "CreaturesBirds.h"
#include "HeroVars.h"
#include "MATHstruct.h"
#include "Ptr32.h"
#include "SCRguard.h"

#include <cmath>
#include <cstdint>

struct OBJ_tdst_GameObject;
struct WOR_tdst_Network;

template <class T> inline T& BRD_Ref(char* vars, const SCR_tdst_Var& v, uint32_t i = 0)
{
    return *SCR_pVar<T>(vars, v, i);
}

// Variables of the flock bat, flock manager and swarm whose buffer is v.
#define FB_INT(name, ...) BRD_Ref<int32_t>(v, FlockBat_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define FB_FLOAT(name, ...) BRD_Ref<float>(v, FlockBat_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define FB_VEC(name, ...) BRD_Ref<MATH_tdst_Vector>(v, FlockBat_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define FB_OBJ(name, ...) BRD_Ref<Ptr32<OBJ_tdst_GameObject>>(v, FlockBat_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define FB_NET(name) BRD_Ref<Ptr32<WOR_tdst_Network>>(v, FlockBat_Var(name))
#define FM_INT(name, ...) BRD_Ref<int32_t>(v, Flock_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define FM_FLOAT(name, ...) BRD_Ref<float>(v, Flock_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define FM_OBJ(name, ...) BRD_Ref<Ptr32<OBJ_tdst_GameObject>>(v, Flock_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define FM_NET(name) BRD_Ref<Ptr32<WOR_tdst_Network>>(v, Flock_Var(name))
#define BS_INT(name, ...) BRD_Ref<int32_t>(v, Swarm_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define BS_FLOAT(name, ...) BRD_Ref<float>(v, Swarm_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define BS_VEC(name, ...) BRD_Ref<MATH_tdst_Vector>(v, Swarm_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define BS_OBJ(name, ...) BRD_Ref<Ptr32<OBJ_tdst_GameObject>>(v, Swarm_Var(name) __VA_OPT__(, ) __VA_ARGS__)

// Enters a procedure on a target: the guard switches the context to it;
// self and v name the object and its variables; without an instance the
// procedure answers fail.
#define BRD_ENTER(object, fail)                                                                                        \
    SCR_tdst_ProcGuard guard(object);                                                                                  \
    if (!guard || !guard.Vars())                                                                                       \
        return fail;                                                                                                   \
    [[maybe_unused]] OBJ_tdst_GameObject* self = guard.pst_Object;                                                     \
    [[maybe_unused]] char* v = guard.Vars()

// The current object and its variables in a script function; the function
// ends for this frame without them.
#define BRD_SELF()                                                                                                     \
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;                                                             \
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);                                                                    \
    if (!self || !v)                                                                                                   \
    return AI_C_Code_CompiledEnd

// Level objects, resolved again after each world load.
enum BRD_tde_Ref : uint32_t
{
    BRD_C_RefHero,
    BRD_C_RefCombatManager,
    BRD_C_RefActorManager,
    BRD_C_RefRewindManager,
    BRD_C_RefCameraManager,
    BRD_C_RefFlockTemplate,
    BRD_C_RefKillEffectA,
    BRD_C_RefKillEffectB,
    BRD_C_RefKillEffectC,
    BRD_C_RefCount,
};
OBJ_tdst_GameObject* BRD_pst_Ref(BRD_tde_Ref ref);
// Whether the object (actor codes resolved) runs the model of the key.
bool BRD_b_HasModel(OBJ_tdst_GameObject* object, uint32_t modelKey);
// The variables of the object's instance; null without one.
char* BRD_pc_Vars(OBJ_tdst_GameObject* object);
// A row of the hero's table, found when compiling.
consteval const SCR_tdst_Var& BRD_HeroVar(std::string_view name)
{
    return SCR_Var(Hero_Vars, name);
}
// A hero variable; 0 (none) without the hero.
int32_t BRD_i_HeroInt(const SCR_tdst_Var& var);
OBJ_tdst_GameObject* BRD_pst_HeroObject(const SCR_tdst_Var& var);
// Writes a line to the script log.
void BRD_Report(const char* text, OBJ_tdst_GameObject* about = nullptr);

float BRD_f_Now();
float BRD_f_FrameTime();
MATH_tdst_Vector BRD_st_Pos(OBJ_tdst_GameObject* object);
MATH_tdst_Vector BRD_st_Sight(OBJ_tdst_GameObject* object);
// A ray from the point along the vector; true with the hit point.
bool BRD_b_Ray(OBJ_tdst_GameObject* caster, MATH_tdst_Vector from, MATH_tdst_Vector along, MATH_tdst_Vector* hit);
// Puts the object on the ground below it (ray of that length from 1 above).
void BRD_DropOnGround(OBJ_tdst_GameObject* object, float length);
// The frame's banking: the roll toward gain x the turn from the previous
// speed, and up = world up turned about the speed by it.
float BRD_f_Bank(float bank, const MATH_tdst_Vector& speed, const MATH_tdst_Vector& previous, float gain);
MATH_tdst_Vector BRD_st_BankedUp(const MATH_tdst_Vector& speed, float bank);
// A sight blended toward a horizontal direction.
MATH_tdst_Vector BRD_st_BlendSight(const MATH_tdst_Vector& from, MATH_tdst_Vector toward, float t);
// A point of a generation round the centre: a random horizontal offset of
// length low..high; under the ceiling (a ray of 20 up), raised to it.
// False, reported, when no ceiling is found.
bool BRD_b_GenerationPoint(OBJ_tdst_GameObject* caster, const MATH_tdst_Vector& centre, bool ceiling, float low,
                           float high, MATH_tdst_Vector* p);
// One steering step from the position toward the target, added to the
// speed: capped at 0.25 and scaled by frame time x 60 x gain; the speed's
// length is kept below max, lowered in proportion within brake of the
// target, and not below min. At the target (0.0001 or closer) it is zero.
MATH_tdst_Vector BRD_st_SteerTo(const MATH_tdst_Vector& pos, const MATH_tdst_Vector& target,
                                const MATH_tdst_Vector& speed, float gain, float max, float brake, float min);
// The carried object dissolves into the hero's power item.
void BRD_DissolveIntoPowerItem(OBJ_tdst_GameObject* carried);
// A message of the kind with every field given.
void BRD_Send(OBJ_tdst_GameObject* target, AI_tdst_MessageKind kind, OBJ_tdst_GameObject* sender,
              OBJ_tdst_GameObject* second, float value, int32_t param = 0);

// The vector steps of the math built-ins under the names the routines use.
inline constexpr auto& BRD_Add = AI_VecOps::Add;
inline constexpr auto& BRD_Sub = AI_VecOps::Sub;
inline constexpr auto& BRD_Scale = AI_VecOps::Scaled;
inline constexpr auto& BRD_Dot = AI_VecOps::Dot;
inline constexpr auto& BRD_Cross = AI_VecOps::Cross;
inline constexpr auto& BRD_Length = AI_VecOps::Length;
// Unit copy; the zero vector stays zero.
inline constexpr auto& BRD_Normalised = AI_VecOps::Unit;
inline float BRD_Dist2(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const MATH_tdst_Vector d = BRD_Sub(a, b);
    return BRD_Dot(d, d);
}
inline bool BRD_b_IsZero(const MATH_tdst_Vector& a)
{
    return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f;
}
// The vector with its length set (zero stays zero).
inline MATH_tdst_Vector BRD_WithLength(const MATH_tdst_Vector& a, float length)
{
    return BRD_Scale(BRD_Normalised(a), length);
}
// The vector shortened to the length when longer.
inline MATH_tdst_Vector BRD_Capped(const MATH_tdst_Vector& a, float length)
{
    return BRD_Length(a) > length ? BRD_WithLength(a, length) : a;
}
// The vector's length kept within the range (zero stays zero).
inline MATH_tdst_Vector BRD_Clamped(const MATH_tdst_Vector& a, float low, float high)
{
    const float l = BRD_Length(a);
    return l < low ? BRD_WithLength(a, low) : l > high ? BRD_WithLength(a, high) : a;
}
inline MATH_tdst_Vector BRD_Flat(const MATH_tdst_Vector& a)
{
    return {a.x, a.y, 0.0f};
}
inline float BRD_Clamp(float x, float low, float high)
{
    return x < low ? low : x > high ? high : x;
}
inline constexpr MATH_tdst_Vector BRD_C_Up = {0.0f, 0.0f, 1.0f};
