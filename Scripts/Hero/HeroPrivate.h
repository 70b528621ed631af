// Private to the hero routines: variable access on the running instance
// and the small steps several routines share.
#pragma once

#include "AIcontext.h"
#include "AIfunctions_col.h"
#include "HeroVars.h"
#include "Ptr32.h"
#include "AItime.h"

#include <string_view>

struct OBJ_tdst_GameObject;

// The row of a hero variable; the lookup happens at compile time.
consteval const SCR_tdst_Var& HeroVar(std::string_view name)
{
    return Hero_Var(name);
}

template <class T> inline T& Hero_Ref(char* vars, const SCR_tdst_Var& v, uint32_t i = 0)
{
    return *SCR_pVar<T>(vars, v, i);
}

#define HERO_INT(vars, name, ...) Hero_Ref<int32_t>(vars, HeroVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define HERO_FLOAT(vars, name, ...) Hero_Ref<float>(vars, HeroVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define HERO_VEC(vars, name, ...) Hero_Ref<MATH_tdst_Vector>(vars, HeroVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define HERO_OBJ(vars, name, ...)                                                                                      \
    Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, HeroVar(name) __VA_OPT__(, ) __VA_ARGS__)

// The running hero instance's variables buffer.
char* Hero_pc_CurrentVars();

struct SCR_tdst_ObjectRef;
// A procedure runs inside its caller's function: it resolves its
// references again when a world was loaded since its stamp. True when it did.
bool Hero_b_RefreshRefs(SCR_tdst_ObjectRef* refs, uint32_t count, uint32_t* stamp);
template <uint32_t N> bool Hero_b_RefreshRefs(SCR_tdst_ObjectRef (&refs)[N], uint32_t* stamp)
{
    return Hero_b_RefreshRefs(refs, N, stamp);
}

// Parents the object to the father with the local frame given as position,
// first axis, sight and third axis. Nothing for a missing object or father.
void Hero_Attach(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* father, const MATH_tdst_Vector& position,
                 const MATH_tdst_Vector& axis, const MATH_tdst_Vector& sight, const MATH_tdst_Vector& third);
// Puts the object at the bone's position with the bone as its father;
// nothing without either.
void Hero_PlaceOnBone(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* bone);
// Shows (or hides) an object and makes it active (or not); none is ignored.
void Hero_Show(OBJ_tdst_GameObject* object, bool shown);

// Zones 0, 1 and 4 of the hero's zone set and their standing centres.
inline constexpr int32_t Hero_ai_BlendZones[3] = {0, 1, 4};
inline constexpr MATH_tdst_Vector Hero_ast_DefaultZoneCentres[3] = {{0, 0, 0.5f}, {0, -0.1f, 1.6f}, {0, -0.1f, 1.2f}};
inline constexpr int32_t Hero_C_ZdeModes = 6;

// The frequency that makes an item of `duration` seconds at `frequency`
// last f_Time seconds, at most 255; the frequency unchanged for f_Time <= 0.
float Hero_f_FrequencyForDuration(float frequency, float duration, float f_Time);
// How far the body sinks for two feet contacts: 0 on flat ground, up to 0.5
// for a vertical step between the feet.
float Hero_f_BodyLowering(const MATH_tdst_Vector& first, const MATH_tdst_Vector& second);
// The nearest-axis choice for a signed angle from a reference's sight: 0
// its sight, 1 minus its horizontal axis, 2 its horizontal axis, 3 minus
// its sight (the diagonals included).
int32_t Hero_i_NearestAxis(float angle);
// Whether a collision report of the selector is with a material holding a
// flag of the mask. The built-in answers that report's selector (bit 31
// set) or -1 for none: never a plain truth value.
inline bool Hero_b_ReportOnMaterial(OBJ_tdst_GameObject* hero, int32_t selector, int32_t mask)
{
    const int32_t found = AI_COLFindReportByMaterial(hero, selector, mask);
    return found != -1 && found != 0;
}
// The vector with z = 0, normalised (zero stays zero).
MATH_tdst_Vector Hero_st_Flat(const MATH_tdst_Vector& v);
// The hierarchy built-ins for routines that also use the collision ones
// (their headers do not go together): the father of a child, none else
// (a detached object keeps a stale father in its record: never read that);
// the object let go of its father; and its move into the default world.
OBJ_tdst_GameObject* Hero_pst_FatherIfChild(OBJ_tdst_GameObject* object);
void Hero_Detach(OBJ_tdst_GameObject* object);
void Hero_MoveToDefaultWorld(OBJ_tdst_GameObject* object);
// The held object let go as the push-and-pull state asks: released in
// states 2501 and 2502, dropped in 2503.
void Hero_LetGoOfHeldObject(OBJ_tdst_GameObject* hero, char* vars);
// Makes the object a child of the father where it stands; none is ignored.
void Hero_SetFather(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* father);
