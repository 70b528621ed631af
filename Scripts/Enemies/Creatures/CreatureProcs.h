// Procedures other models call on an enemy-side object: the SornMan's push
// away, the companion's held object and combat category, a smooth turn, the
// projectile's parts, the griffin controller, the boss copy's weapon test.
#pragma once

#include "AIstruct.h"
#include "SCRkeys.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// The SornMan's push: requested (ignored while one runs or a sub-state
// holds), run each frame, and the sight lock cleared.
void fn_RequestRepulse(OBJ_tdst_GameObject* actor, const MATH_tdst_Vector* direction, float seconds, float speed);
void fn_UpdateRepulse(OBJ_tdst_GameObject* actor);
void fn_ResetSightLock(OBJ_tdst_GameObject* actor);

// The companion's carried object: put in her hand, released; her held and
// hand objects; her combat category (0 unless fighting) and whether she
// plays one of her special actions.
void fn_AttachToCompanionHand(OBJ_tdst_GameObject* object);
void fn_ReleaseFromCompanion(OBJ_tdst_GameObject* object);
void fn_SetCompanionHeldObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
void fn_GetCompanionHeldObjectPos(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out);
void fn_bIsCompanionInSpecialAction(OBJ_tdst_GameObject* companion, int32_t* out);
void fn_GetCompanionHandObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out);
void fn_iGetCompanionCombatCategory(OBJ_tdst_GameObject* companion, int32_t* out);

// Turns the object's sight toward the point at the rate; done = 1 on the
// frame it faces it.
void fn_TurnTowardPoint(OBJ_tdst_GameObject* object, int32_t* done, const MATH_tdst_Vector* point, float rate);

// The thrown projectile: its curve point, parts and emitters shown or not,
// and the value the combat manager asks (its thrower).
void fn_GetBezierPoint(OBJ_tdst_GameObject* projectile, MATH_tdst_Vector* out, const MATH_tdst_Vector* p0,
                       const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2, float t);
void fn_ShowProjectileParts(OBJ_tdst_GameObject* projectile, int32_t show);
void fn_SetProjectileEmitters(OBJ_tdst_GameObject* projectile, int32_t on);
void fn_GetProjectileValue(OBJ_tdst_GameObject* projectile, OBJ_tdst_GameObject** out);

// The griffin takes the controller's mode (and value and anchor in mode 0).
void fn_ApplyGriffinController(OBJ_tdst_GameObject* controller, OBJ_tdst_GameObject* griffin);
// The boss copy's weapon against the hero: out = 1 when it struck him.
void fnb_Check_Weapon_Hit(OBJ_tdst_GameObject* copy, int32_t* out);

// Procedures of the villain's copies that the weapon test and the turn
// call.
void fnv_Build_Hit_Message(OBJ_tdst_GameObject* copy, AI_tdst_Message* out);
void fnv_Orvane_Copy_Hits(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* copy);
void fnv_Face_Now(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point,
                  const MATH_tdst_Vector* from);

// States: the griffin's registration, the companion-carried object's two.
#define CREATUREPROCS_KEYS(K)                                                                                          \
    K(0x33001170, st_SornGriffin_Register, State)                                                                      \
    K(0x64008ca4, st_CompanionCarried_Release, State)                                                                  \
    K(0x64008ca5, st_CompanionCarried_Attach, State)

#define CREATUREPROCS_DECLARE_ROUTINE(key, routine, role) int32_t routine();
CREATUREPROCS_KEYS(CREATUREPROCS_DECLARE_ROUTINE)
#undef CREATUREPROCS_DECLARE_ROUTINE

#define CREATUREPROCS_KEY_ENUM(key, routine, role) CreatureProcs_C_Key_##routine = key,
enum : uint32_t
{
    CREATUREPROCS_KEYS(CREATUREPROCS_KEY_ENUM)
};
#undef CREATUREPROCS_KEY_ENUM

inline constexpr SCR_tdst_Key CreatureProcs_Keys[] = {CREATUREPROCS_KEYS(SCR_KEY_ROW)};
inline constexpr SCR_tdst_KeyList CreatureProcs_KeyList()
{
    return SCR_KeyList("CreatureProcs", CreatureProcs_Keys);
}
inline constexpr uint32_t Creature_C_GriffinRegistered = 0x3300115c;
