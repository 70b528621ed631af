// What the flyer's files share: accessors of its variables and small steps
// of its states. Private to the creature scripts.
#pragma once

#include "AIcompiled.h"
#include "AIcontext.h"
#include "SCRresolve.h"
#include "SCRguard.h"
#include "SornFlyerKeys.h"
#include "SornFlyerProcs.h"
#include "SornFlyerVars.h"
#include "SornManPrivate.h"

#include <cstdint>

#define FL_INT(name, ...) SM_Ref<int32_t>(v, SornFlyer_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define FL_FLOAT(name, ...) SM_Ref<float>(v, SornFlyer_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define FL_VEC(name, ...) SM_Ref<MATH_tdst_Vector>(v, SornFlyer_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define FL_OBJ(name, ...) SM_Ref<Ptr32<OBJ_tdst_GameObject>>(v, SornFlyer_Var(name) __VA_OPT__(, ) __VA_ARGS__)

// Enters a procedure or state on a flyer: self and v name it and its
// variables; without an instance it answers fail.
#define FL_ENTER(object, fail)                                                                                         \
    SCR_tdst_ProcGuard guard(object);                                                                                  \
    if (!guard || !guard.Vars())                                                                                       \
        return fail;                                                                                                   \
    [[maybe_unused]] OBJ_tdst_GameObject* self = guard.pst_Object;                                                    \
    [[maybe_unused]] char* v = guard.Vars()

// The current object and its variables in a state (of any model); a state
// without them ends its frame.
#define FL_STATE()                                                                                                     \
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;                                                             \
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);                                                                    \
    if (!self || !v)                                                                                                   \
    return AI_C_Code_CompiledEnd

struct WOR_tdst_Network;

AI_tdst_Function* FL_Routine(uint32_t key);
WOR_tdst_Network* FL_Network(char* v);
// The hero's behaviour class (0 without a hero).
int32_t FL_i_HeroClass();
MATH_tdst_Vector FL_st_HeroPos();
MATH_tdst_Vector FL_st_HeroSight();
// Whether the animation's current action has run out.
bool FL_b_ActionDone(OBJ_tdst_GameObject* self);
// a + (b - a) * w with w kept within [0, 1].
float FL_f_Lerp(float a, float b, float w);
// Limits the vector's length to [lo, hi] (a zero vector stays zero).
MATH_tdst_Vector FL_st_ClampLength(const MATH_tdst_Vector& a, float lo, float hi);
// Banking on the speed change (k: gain, w: blend), the up turned by the
// bank about mv_Speed, which is left a unit vector; the up is returned.
MATH_tdst_Vector FL_st_Bank(char* v, float k, float w, bool needBothSpeeds);
// The sight blended toward the hero (flat, not normalised) by frame time x
// rate, set with the up.
void FL_FaceHero(OBJ_tdst_GameObject* self, char* v, float rate, const MATH_tdst_Vector& up);
// Casts a ray from the position + (0, 0, 1) along (0, 0, -length); on a
// hit the point goes to *hit.
bool FL_b_GroundBelow(OBJ_tdst_GameObject* self, float length, MATH_tdst_Vector* hit);
// The own time factor: down by the frame time to 0.05 while slowed (the
// slowing ends 10 s after it began), else up to 1.0; handed to the object
// only below 1.0.
void FL_StepTimeFactor(OBJ_tdst_GameObject* self, float& factor, int32_t& flags, float slowStart);
// The flyer's steer step of the attack states: mv_PrevSpeed kept, mv_Speed
// steered toward mv_FlyTarget.
void FL_Steer(OBJ_tdst_GameObject* self, char* v);
