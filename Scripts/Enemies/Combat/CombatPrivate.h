// Private to the Combat_Manager's routines: variable access on the manager
// and the steps of its per-frame routine that several files share.
#pragma once

#include "AIfunctions_obj.h"
#include "CombatVars.h"
#include "Ptr32.h"

#include <string_view>

struct AI_tdst_Model;
struct OBJ_tdst_GameObject;

consteval const SCR_tdst_Var& CombatVar(std::string_view name)
{
    return Combat_Var(name);
}

template <class T> inline T& Combat_Ref(char* vars, const SCR_tdst_Var& v, uint32_t i = 0)
{
    return *SCR_pVar<T>(vars, v, i);
}

#define CMB_INT(vars, name, ...) Combat_Ref<int32_t>(vars, CombatVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define CMB_FLOAT(vars, name, ...) Combat_Ref<float>(vars, CombatVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define CMB_VEC(vars, name, ...) Combat_Ref<MATH_tdst_Vector>(vars, CombatVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define CMB_OBJ(vars, name, ...) Combat_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, CombatVar(name) __VA_OPT__(, ) __VA_ARGS__)

// Status flag of an object that takes part in the game.
inline constexpr int32_t Combat_C_ActiveFlag = 0x40000;
// Messages of the manager's own box.
inline constexpr int32_t Combat_C_MsgStart = 110;
inline constexpr int32_t Combat_C_MsgStop = 111;

// Index of the main actor in the manager's variables v; -1 when absent.
int32_t Combat_i_MainActorIndex(char* v, OBJ_tdst_GameObject* actor);
// The loaded model of the key, kept until the next world load.
AI_tdst_Model* Combat_pst_Model(uint32_t key);
// The level objects the manager's routines use, resolved once per world
// load (the routines share one running function, whose stamp would let only
// the first of several caches resolve): the hero and the Global object.
OBJ_tdst_GameObject* Combat_pst_Hero();
OBJ_tdst_GameObject* Combat_pst_Global();
// 1 when the object exists and takes part in the game (asked for every
// listed actor and slot holder each frame, so inline).
inline bool Combat_b_Active(OBJ_tdst_GameObject* object)
{
    return object && (AI_OBJGetStatusFlags(object) & Combat_C_ActiveFlag) != 0;
}

// AI_TIMEIsElapsed against a clock read once: the clock stands still within
// a frame, and the routines that test every slot each frame read it once.
inline bool Combat_b_Elapsed(float now, float start, float duration)
{
    return now - start >= duration;
}

// Steps of the per-frame routine kept by the formation, the wave attack and
// the battle music.
void fn_LayoutFormation(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t layout, int32_t slots,
                        float paramB, float paramA, float phase);
void fn_RefreshAttackSlots(OBJ_tdst_GameObject* manager);
// The bodies of those steps and of the wave attack, the battle music and the
// SornMen's cell marking, on the manager's variables v: the manager's own
// frame, which runs in its context already, calls them without switching.
void Combat_LayoutFormation(OBJ_tdst_GameObject* manager, char* v, int32_t mainActor, int32_t layout, int32_t slots,
                            float paramB, float paramA, float phase);
void Combat_RefreshAttackSlots(char* v);
void Combat_RerollSlotModes(char* v);
void Combat_UpdateWaveAttack(OBJ_tdst_GameObject* manager, char* v);
void Combat_UpdateBattleMusic(OBJ_tdst_GameObject* manager, char* v);
void Combat_MarkAttackerCells(char* v, int32_t i_Kind, int32_t i_Mark);
// Frees the slot (slot, layout 0, main actor): no holder, mode, state or
// value.
void fn_FreeSlot(OBJ_tdst_GameObject* manager, int32_t slot, int32_t mainActor);
// The float variable at the offset of the actor's buffer, rounded to the
// nearest integer (halves to even); 0 when the buffer ends before it.
int32_t Combat_i_RoundedVar(OBJ_tdst_GameObject* actor, uint32_t offset);
// The 3-D distance between two objects' positions.
float Combat_f_Distance(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);
// The attack tokens' per-frame upkeep on the manager's variables v.
void Combat_UpdateAttackTokenDuration(OBJ_tdst_GameObject* manager, char* v, float dt);
void Combat_UpdateAttackTokens(OBJ_tdst_GameObject* manager, char* v, float dt);
