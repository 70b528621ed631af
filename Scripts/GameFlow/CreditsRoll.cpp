// The credits roll: the world frozen and hidden, music, and the texts of
// one bank scrolling up in sixteen lines, one line every half second,
// fading in at the bottom and out at the top.
#include "AIbuiltins.h"
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_txo.h"
#include "AIinterp.h"
#include "AItime.h"
#include "CreditsVars.h"
#include "TitleMenuVars.h"
#include "FlowModelsKeys.h"
#include "GameFlowPrivate.h"
#include "GameInterface.h"
#include "MenusVars.h"
#include "OBJstruct.h"
#include "SCRmessages.h"
#include "SOUNDbinding.h"

#include <cstring>

namespace
{
using Object = OBJ_tdst_GameObject;

constexpr int32_t BlankEffect = 500;
constexpr int32_t BlankEffectType = 17;
constexpr int32_t StringValue = 5;
constexpr int32_t StopActions[] = {0, 9};
constexpr int32_t EndLinesAfterLast = 11;
constexpr float StepsPerSecond = 2.0f;
constexpr float Spacing = 0.05f;
constexpr float TopY = 0.125f;
constexpr float ParkedCamera = 100000.0f;

template <class T> T& CR(char* v, std::string_view name)
{
    return *SCR_pVar<T>(v, SCR_Var(Credits_Vars, name));
}

int32_t Colour(uint32_t c)
{
    return static_cast<int32_t>(c);
}

// A missing string and a zero-length one are treated alike.
bool Empty(const AI_tdst_TextRef& ref)
{
    const char* s = AI_GetTextRefString(&ref);
    return !s || !*s;
}
} // namespace

int32_t CreditsRoll_SetUp()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!o || !v)
        return AI_C_Code_CompiledEnd;
    CR<AI_tdst_TextRef>(v, "mt_Texts") = {Credits_C_TextBank, 0};
    AI_GFXCreateWithId(o, BlankEffectType, BlankEffect);
    AI_GFXSetFlag(o, BlankEffect, 0, 1);
    return AI_C_Code_CompiledEnd;
}

int32_t CreditsRoll_Freeze()
{
    Object* o = AI_gpst_CurrentGameObject;
    if (!o)
        return AI_C_Code_CompiledEnd;
    if (Object* manager = GF_pst_Object(GameFlow_C_InterfaceManagerKey))
        fn_DeactivateInterface(manager);
    if (Object* menu = GF_pst_Object(GameFlow_C_InGameMenuKey))
        SCR_Send(menu, {Menus_C_MsgReducedState, 0});
    if (Object* camera = GF_pst_Object(GameFlow_C_CameraManagerKey))
    {
        // The camera is suspended before it is moved, then left far outside the world.
        AI_OBJSuspend(camera);
        AI_OBJSetStatusFlags(camera, OBJ_C_StatusFlag_Deactivated, 0);
        const MATH_tdst_Vector parked = {ParkedCamera, ParkedCamera, ParkedCamera};
        AI_OBJSetPos(camera, &parked);
    }
    AI_TIMEPause();
    AI_WORDisableObjects(0, -1);
    // Must follow the call that disables the world's objects, so that the object running the roll
    // is active again.
    AI_OBJResume(o);
    // The groups are silenced before the credits music starts in one of them; the other order
    // would cut that music off.
    for (int32_t group : {Menus_C_Voices, Menus_C_Effects, Menus_C_Music})
        SOUND_StopGroup(group);
    AI_SNDPlay(o, Menus_C_Music, Credits_C_SndMusic);
    return AI_C_Code_CompiledEnd;
}

int32_t CreditsRoll_LineStep()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!o || !v)
        return AI_C_Code_CompiledEnd;
    const AI_tdst_TextRef first = CR<AI_tdst_TextRef>(v, "mt_Texts");
    const int32_t n = AI_GetTextRefRemaining(&first);
    int32_t& steps = CR<int32_t>(v, "mi_Steps");
    const MATH_tdst_Vector size = {-0.8f, 1.0f, 0.0f};
    for (int32_t i = 0; i < Credits_C_Lines; i++)
    {
        const int32_t d = i + steps - Credits_C_Lines;
        if (d < 0 || d >= n)
        {
            AI_TEXTSetString(o, i, "");
            continue;
        }
        const AI_tdst_TextRef text = {first.ul_Key, first.i_Index + d};
        AI_TEXTSetString(o, i, AI_GetTextRefString(&text));
        // A text after an empty one is a heading.
        const bool heading = d > 0 && Empty({first.ul_Key, first.i_Index + d - 1});
        // Text 0 has nothing before it, so the d > 0 test makes it an ordinary text and keeps the
        // look-back inside the bank.
        AI_TEXTSetLettersColor(o, i, 0, -1, Colour(heading ? Credits_C_HeadingColour : Credits_C_TextColour));
        AI_TEXTSetLettersSize(o, i, 0, -1, &size);
        AI_TEXTSetStringValue(o, i, StringValue);
    }
    steps += 1;
    // The lines above were laid out with the old step count, so this sound starts one step before
    // the last text appears at the bottom.
    if (steps == n)
        AI_SNDPlay(o, Menus_C_Music, Credits_C_SndLastText);
    // A stop request is looked at only here, so it takes effect at the next line step, up to about
    // half a second after the press.
    if (steps - EndLinesAfterLast > n || CR<int32_t>(v, "mb_StopRequest"))
    {
        if (char* s = GF_pc_StateVars())
        {
            GF_INT(s, StateVar, "mi_QuitFlag") = 0;
            GF_INT(s, StateVar, "mi_OpeningEnded") = 0;
            GF_INT(s, StateVar, "mi_OpeningFlags") &= ~GameState_C_TitleReturn;
        }
        // Undoes the disabling and the time pause from CreditsRoll_Freeze before the change of map
        // is asked for.
        AI_WOREnableObjects(0, -1);
        AI_TIMEResume();
        if (Object* global = GF_pst_Object(GameFlow_C_GlobalKey))
            fn_ChangeMapDefaultEntry(global, static_cast<int32_t>(Credits_C_ReturnWorld));
        return AI_AITrackCurStop();
    }
    CR<float>(v, "mf_LastStep") = AI_TIMEGetTime();
    return AI_C_Code_CompiledEnd;
}

int32_t CreditsRoll_Scroll()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!o || !v)
        return AI_C_Code_CompiledEnd;
    const float last = CR<float>(v, "mf_LastStep");
    // p is the part of the current step that has passed: a quarter of a second gives 0.5. A
    // negative mf_LastStep means no step yet, and 10 forces one at once.
    float p = last < 0.0f ? 10.0f : StepsPerSecond * (AI_TIMEGetTime() - last);
    if (p < 0.0f)
        p = 0.0f;
    for (int32_t action : StopActions)
        if (AI_INOIsJustPressed(0, action))
            CR<int32_t>(v, "mb_StopRequest") = 1;
    // The pause action ends the roll: the in-game menu stays on its reduced
    // frame, which does not watch it. Told every frame, since the menu's own
    // start, run after the freeze, puts it on its full frame.
    if (Object* menu = GF_pst_Object(GameFlow_C_InGameMenuKey))
        SCR_Send(menu, {Menus_C_MsgReducedState, 0});
    // A long frame still moves the roll by one line, and the surplus time is dropped, so no text
    // is skipped.
    if (p >= 1.0f)
    {
        const int32_t code = CreditsRoll_LineStep();
        // The roll has been stopped, so its code is handed on and the lines are left as they are.
        if (code != AI_C_Code_CompiledEnd)
            return code;
        p = 0.0f;
    }
    for (int32_t i = 0; i < Credits_C_Lines; i++)
    {
        if (i < 4)
            AI_TEXTSetLettersAlpha(o, i, 0, -1, static_cast<int32_t>((1.0f - p + i) * 255.0f / 4.0f));
        else if (i >= 12)
            AI_TEXTSetLettersAlpha(o, i, 0, -1, static_cast<int32_t>((15.0f + p - i) * 255.0f / 4.0f));
        const MATH_tdst_Vector pos = {0.5f, TopY - (p - 0.5f) * Spacing + Spacing * i, 0.2f};
        AI_TEXTSetStringPosition(o, i, &pos);
    }
    if (CR<int32_t>(v, "mi_Steps") == 0)
        if (Object* manager = GF_pst_Object(GameFlow_C_InterfaceManagerKey))
            fn_DeactivateInterface(manager);
    return AI_C_Code_CompiledEnd;
}
