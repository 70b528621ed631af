// Private to the in-game menu routines: variable access on the Menus table,
// the level objects they reach, and small steps several of them share.
#pragma once

#include "AIcompiled.h"
#include "AIinterp.h"
#include "GameFlowPrivate.h"
#include "MenusProcs.h"
#include "MenusVars.h"

consteval const SCR_tdst_Var& MenuVar(std::string_view name)
{
    return SCR_Var(Menus_Vars, name);
}

#define MN_INT(vars, name, ...) GF_INT(vars, MenuVar, name __VA_OPT__(, ) __VA_ARGS__)
#define MN_FLOAT(vars, name, ...) GF_FLOAT(vars, MenuVar, name __VA_OPT__(, ) __VA_ARGS__)
#define MN_VEC(vars, name, ...) GF_VEC(vars, MenuVar, name __VA_OPT__(, ) __VA_ARGS__)
#define MN_OBJ(vars, name, ...) GF_OBJ(vars, MenuVar, name __VA_OPT__(, ) __VA_ARGS__)
#define MN_TEXT(vars, name) GF_Ref<AI_tdst_TextRef>(vars, MenuVar(name))
#define GS_INT(state, name) GF_INT(state, StateVar, name)

// The game-state variables; a stand-in buffer of zeros where the level has
// no game-state object, so that option procedures never read through null.
char* Menus_pc_State();

// The text n entries after the reference.
inline AI_tdst_TextRef Menus_st_Text(const AI_tdst_TextRef& ref, int32_t n)
{
    return {ref.ul_Key, ref.i_Index + n};
}
inline AI_tdst_TextRef Menus_st_Text(uint32_t bank, int32_t entry)
{
    return {bank, entry};
}
// The string of a text reference ("" when the text is missing).
const char* Menus_sz_Text(const AI_tdst_TextRef& ref);

// A type-50 command message {id, parameter}.
AI_tdst_Message Menus_st_Command(int32_t id, int32_t param);

// The white screen fade on the menu object: effect 14 made again with the
// colour and its fade-in, hold and fade-out seconds.
void Menus_WhiteFade(OBJ_tdst_GameObject* menu, float in, float hold, float out);

// Shows item a's set when v is 0 and item b's when it is not.
void Menus_ShowPair(char* v, const SCR_tdst_Var& pair, int32_t value);

// Steps of the page-building procedures shared with the message-box pages.
void Menus_AddAlphaTransitions(OBJ_tdst_GameObject* owner, int32_t page, float outFade, float inFade,
                               float inDelay);
