// Private to the hint routines: variable access by name, the show counters
// and bits of the game-state object, and the hero values the questions read.
#pragma once

#include "AIinterp.h"
#include "GameFlowPrivate.h"
#include "HintVars.h"
#include "ObjectVars.h"

consteval const SCR_tdst_Var& HintVar(std::string_view name)
{
    return SCR_Var(HintManager_Vars, name);
}
consteval const SCR_tdst_Var& ZoneVar(std::string_view name)
{
    return SCR_Var(HintZone_Vars, name);
}

#define HM_INT(vars, name) GF_Ref<int32_t>(vars, HintVar(name))
#define HM_FLOAT(vars, name) GF_Ref<float>(vars, HintVar(name))
#define HM_TEXT(vars, name) GF_Ref<AI_tdst_TextRef>(vars, HintVar(name))
#define HZ_INT(vars, name) GF_Ref<int32_t>(vars, ZoneVar(name))
#define HZ_FLOAT(vars, name) GF_Ref<float>(vars, ZoneVar(name))
#define HZ_TEXT(vars, name) GF_Ref<AI_tdst_TextRef>(vars, ZoneVar(name))

inline OBJ_tdst_GameObject* Hint_pst_Manager()
{
    return GF_pst_Object(Hint_C_ManagerKey);
}
inline OBJ_tdst_GameObject* Hint_pst_Hero()
{
    return GF_pst_Object(Hint_C_HeroKey);
}

// The hero's int at the offset; 0 without a hero or a buffer that short.
inline int32_t Hint_i_Hero(uint32_t offset)
{
    return GameFlow_i_ObjectVar(Hint_pst_Hero(), offset);
}

// The show counter of hint n (0 to 27) in the game-state object; null
// without the object or for another hint.
int32_t* Hint_pi_Counter(int32_t hint);
inline int32_t Hint_i_Counter(int32_t hint)
{
    const int32_t* c = Hint_pi_Counter(hint);
    return c ? *c : 0;
}
inline void Hint_SetCounter(int32_t hint, int32_t value)
{
    if (int32_t* c = Hint_pi_Counter(hint))
        *c = value;
}
// A game-state int by its row name; 0 without the object.
int32_t Hint_i_State(const SCR_tdst_Var& v);
int32_t* Hint_pi_State(const SCR_tdst_Var& v);

// Calls of the manager's procedures as the rules and zones make them.
int32_t Hint_b_CanShow(int32_t hint);
void Hint_Request(int32_t hint, const AI_tdst_TextRef& text);
// The request slot written directly once the manager said yes.
void Hint_Set(int32_t hint, const AI_tdst_TextRef& text);
// Asks first, then writes the slot: the "set" form of the zones and rules.
void Hint_SetIfAllowed(int32_t hint, const AI_tdst_TextRef& text);
// A question answered through an out-pointer, asked on the hint manager.
int32_t Hint_i_Ask(void (*question)(OBJ_tdst_GameObject*, int32_t*));
// An int of the manager's variables, null without the manager.
char* Hint_pc_ManagerVars();

// Game-state bit n of the Global's view.
int32_t Hint_i_Bit(int32_t bit);
void Hint_SetBit(int32_t bit, int32_t flag);
