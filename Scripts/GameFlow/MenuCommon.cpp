// Small steps the in-game menu routines share.
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "MenusPrivate.h"
#include "SCRmessages.h"

#include <algorithm>

char* Menus_pc_State()
{
    if (char* state = GF_pc_StateVars())
        return state;
    // Without a game-state object the options read and write a scratch
    // buffer, so a level without one still runs its menu.
    alignas(4) static char scratch[SCR_ul_VarsEnd(GameState_Vars)];
    return scratch;
}

const char* Menus_sz_Text(const AI_tdst_TextRef& ref)
{
    const char* s = AI_GetTextRefString(&ref);
    return s ? s : "";
}

AI_tdst_Message Menus_st_Command(int32_t id, int32_t param)
{
    return SCR_st_Message({Menus_C_MsgCommand, id}, param);
}

void Menus_WhiteFade(OBJ_tdst_GameObject* menu, float in, float hold, float out)
{
    AI_GFXDelete(menu, Menus_C_WhiteFadeId);
    AI_GFXCreateWithId(menu, GameFlow_C_EffectFade, Menus_C_WhiteFadeId);
    AI_GFXSetIntParam(menu, Menus_C_WhiteFadeId, GameFlow_C_FadeColour, -1);
    AI_GFXSetFloatParam(menu, Menus_C_WhiteFadeId, GameFlow_C_FadeDuration, in);
    AI_GFXSetFloatParam(menu, Menus_C_WhiteFadeId, GameFlow_C_FadeDelay, out);
    AI_GFXSetFloatParam(menu, Menus_C_WhiteFadeId, GameFlow_C_FadeHold, hold);
}

void Menus_ShowPair(char* v, const SCR_tdst_Var& pair, int32_t value)
{
    AI_GUIItemShowVisualSet(*SCR_pVar<int32_t>(v, pair, 0), value == 0);
    AI_GUIItemShowVisualSet(*SCR_pVar<int32_t>(v, pair, 1), value != 0);
}
