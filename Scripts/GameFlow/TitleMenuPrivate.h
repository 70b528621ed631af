// Private to the title menu's routines: variable access on its table, its
// texts and the track labels of its waits.
#pragma once

#include "MenusPrivate.h"
#include "TitleMenuVars.h"

consteval const SCR_tdst_Var& TitleVar(std::string_view name)
{
    return SCR_Var(TitleMenu_Vars, name);
}

#define TM_INT(vars, name, ...) GF_INT(vars, TitleVar, name __VA_OPT__(, ) __VA_ARGS__)
#define TM_FLOAT(vars, name, ...) GF_FLOAT(vars, TitleVar, name __VA_OPT__(, ) __VA_ARGS__)
#define TM_OBJ(vars, name, ...) GF_OBJ(vars, TitleVar, name __VA_OPT__(, ) __VA_ARGS__)

// Title text n: the title menu's text reference plus n.
inline AI_tdst_TextRef TitleMenu_st_Text(char* t, int32_t n)
{
    return Menus_st_Text(GF_Ref<AI_tdst_TextRef>(t, TitleVar("mt_TitleText")), n);
}

// The label of the running track's wait (-1 when it runs normally).
inline uint32_t TitleMenu_ul_Label()
{
    return AI_gp_CurrentTrackNode ? AI_gp_CurrentTrackNode->Raw() : AI_C_TrackCompiled;
}
inline void TitleMenu_SetLabel(uint32_t label)
{
    if (AI_gp_CurrentTrackNode)
        *AI_gp_CurrentTrackNode = Ptr32<AI_tdst_Node>::FromRaw(label);
}

// The screen fade 1023 on the object made black at once.
void TitleMenu_BlackScreen(OBJ_tdst_GameObject* o, float hold);
