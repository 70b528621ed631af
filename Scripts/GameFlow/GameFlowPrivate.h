// Private to the game-flow routines: variable access by name on the
// models' tables, and the clock and vector steps they share.
#pragma once

#include "AIcontext.h"
#include "GameFlowManagers.h"
#include "Math/MATHstruct.h"
#include "Ptr32.h"
#include "SCRresolve.h"
#include "SCRguard.h"

#include <cmath>
#include <string_view>

consteval const SCR_tdst_Var& GlobalVar(std::string_view name)
{
    return SCR_Var(Global_Vars, name);
}
consteval const SCR_tdst_Var& StateVar(std::string_view name)
{
    return SCR_Var(GameState_Vars, name);
}
consteval const SCR_tdst_Var& VcrVar(std::string_view name)
{
    return SCR_Var(VcrManager_Vars, name);
}

template <class T> inline T& GF_Ref(char* vars, const SCR_tdst_Var& v, uint32_t i = 0)
{
    return *SCR_pVar<T>(vars, v, i);
}

#define GF_INT(vars, table, name, ...) GF_Ref<int32_t>(vars, table(name) __VA_OPT__(, ) __VA_ARGS__)
#define GF_FLOAT(vars, table, name, ...) GF_Ref<float>(vars, table(name) __VA_OPT__(, ) __VA_ARGS__)
#define GF_VEC(vars, table, name, ...) GF_Ref<MATH_tdst_Vector>(vars, table(name) __VA_OPT__(, ) __VA_ARGS__)
#define GF_OBJ(vars, table, name, ...) GF_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, table(name) __VA_OPT__(, ) __VA_ARGS__)

// The variables of an object's script instance (actor codes resolved);
// null without one.
inline char* GF_pc_VarsOf(OBJ_tdst_GameObject* object)
{
    return SCR_pc_Vars(AI_ActorCodeToInstance(object));
}

// The running instance's variables buffer.
inline char* GF_pc_CurrentVars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

inline float GF_f_Length(const MATH_tdst_Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The fade effects of the Global: type 25, their colour word and duration.
enum : int32_t
{
    GameFlow_C_EffectFade = 25,
    GameFlow_C_FadeCloseId = 13,
    GameFlow_C_FadeOpenId = 14,
    GameFlow_C_ScreenEffectFade = 21,
    GameFlow_C_FadeColour = 25100,
    GameFlow_C_FadeDuration = 25000,
    GameFlow_C_FadeDelay = 25002,
    GameFlow_C_FadeHold = 25001,
    GameFlow_C_RewindEffectState = 26100,
};
inline constexpr int32_t GameFlow_C_Black = static_cast<int32_t>(0xFF000000u);

// Level objects are looked up on every use: a procedure runs inside its
// caller's function, whose resolution stamp says nothing of our keys.
inline OBJ_tdst_GameObject* GF_pst_Object(uint32_t key)
{
    return SCR_pst_ObjectOfKey(key);
}

// The game-state object's variables; null without it.
inline char* GF_pc_StateVars()
{
    return GF_pc_VarsOf(GF_pst_Object(GameFlow_C_GameStateKey));
}
