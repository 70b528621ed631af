// What the front end tells the running game: script messages to the owner
// of the game's top interface page, the menu sounds, and the front end's
// part in loading and saving.
#include "PCMenuGlue.h"

#include "AIfunctions_msg.h"
#include "AIload.h"
#include "AIstruct.h"
#include "ENGloop.h"
#include "GameSettingsMgr.h"
#include "MNUmenus.h"
#include "PCHD.h"
#include "PCMenuManager.h"
#include "PCMenuPrivate.h"
#include "SOUNDbinding.h"
#include "WORreset.h"

namespace
{
// Links the front end to the running game. Messages and sounds go to one target object, the owner
// of the game's top page, found through a replaceable table of game calls. Settings changes arrive
// through hooks that send the matching message. The two result functions for loading and saving
// are made to be called repeatedly: they open a box, return 0 while it is unanswered, and return 1
// once the player's answer has been handled.
constexpr int32_t c_FrontEndMessage = 50;
constexpr uint32_t c_SoundEventReference = 47;
constexpr uint32_t c_SaveSucceededSound = 0xF00A0008;

struct MenuSound
{
    uint32_t m_ulEvent;
    SoundGroup m_iGroup;
};
// Indexed by the kind given to PCMenuGlue_PlayMenuSound: 0 is the focus sound, 1 the click and 4 a
// successful save.
constexpr MenuSound c_MenuSounds[6] = {
    {0xF00E0006, SOUND_C_GroupEffects}, {0xF00E0005, SOUND_C_GroupEffects},          {0xF00A0004, SOUND_C_GroupVoices},
    {0xF00A0003, SOUND_C_GroupVoices},  {c_SaveSucceededSound, SOUND_C_GroupVoices}, {0xF00A0006, SOUND_C_GroupVoices},
};

// Remembered so that messages still have a receiver while the game has no top page.
OBJ_tdst_GameObject* s_pst_LastTarget = nullptr;
// Play handle of the latest voice, or -1 when there is none to wait for.
int32_t s_i_VoicePlay = -1;

CGUIPage* GameTopPage()
{
    return ENG_gpo_GUIManager ? ENG_gpo_GUIManager->GetTopPage() : nullptr;
}

// The owner of the game's top page, else the one seen last.
OBJ_tdst_GameObject* Target()
{
    const PCMenuGlue_tdst_GameInterface& game = PCMenuGlue_gst_GameInterface;
    // GetOwner is called only with a page that exists. A page without an owner replaces the
    // remembered target with null.
    if (CGUIPage* top = game.pfn_GetTopPage())
        s_pst_LastTarget = static_cast<OBJ_tdst_GameObject*>(game.pfn_GetOwner(top));
    return s_pst_LastTarget;
}

void Send(int32_t id, int32_t param)
{
    OBJ_tdst_GameObject* target = Target();
    // Without a target the message is dropped, not queued for later.
    if (!target)
        return;
    AI_tdst_Message message{};
    message.pst_Object = target;
    message.i_Id = id;
    message.i_Param = param;
    message.i_Type = c_FrontEndMessage;
    AI_MSGSend(target, &message);
}

int32_t Play(uint32_t event, SoundGroup group)
{
    OBJ_tdst_GameObject* target = Target();
    // Voices of the front end never talk over one another.
    if (group == SOUND_C_GroupVoices && s_i_VoicePlay != -1 && SOUND_IsPlaying(s_i_VoicePlay))
        return 1;
    // Effects come here without any check, so they may overlap.
    const int32_t play = SOUND_PlayEvent(target, group, AI_ResolveReference(c_SoundEventReference, event), 0);
    if (group == SOUND_C_GroupVoices)
        s_i_VoicePlay = play;
    return play;
}
} // namespace

PCMenuGlue_tdst_GameInterface PCMenuGlue_gst_GameInterface = {
    &GameTopPage,
    [](CGUIPage* page) -> void* { return page->GetOwner(); },
    [](CGUIPage* page, int32_t answer)
    {
        if (ENG_gpo_GUIManager)
            ENG_gpo_GUIManager->AnswerMessageBox(page, answer);
    },
};

// Forgets the remembered object and voice, so that neither is used after the game that owned them
// is gone.
void PCMenuGlue_Reset()
{
    s_pst_LastTarget = nullptr;
    s_i_VoicePlay = -1;
}

void PCMenuGlue_ConnectSettings()
{
    GameSettingsHooks& hooks = GameSettingsMgr::Get().Hooks();
    // The settings' channels 0-2 are the sound groups music, voices, effects.
    hooks.pfnv_SetGroupVolume = [](int32_t group, float decibels) { SOUND_SetGroupVolume(group, decibels); };
    // These hooks ignore their argument, and the senders read the value back from the settings. A
    // setter must therefore store the new value before it calls its hook.
    hooks.pfnv_SendFLInverted = [](int32_t) { PCMenuGlue_SendFLInvertedMsg(); };
    hooks.pfnv_SendNavInverted = [](int32_t) { PCMenuGlue_SendNavInvertedMsg(); };
    hooks.pfnv_SendFrequency = [](int32_t) { PCMenuGlue_SendFrequencyMsg(); };
    hooks.pfnv_SendTutorials = [](int32_t) { PCMenuGlue_SendTutorialsMsg(); };
}

void PCMenuGlue_SendQuitToMenuMsg()
{
    Send(0, 0x0E00016C);
}

void PCMenuGlue_SendRetryMsg()
{
    Send(6, 0);
}

void PCMenuGlue_SendSaveCancelledMsg()
{
    // The last request goes along as the parameter, or -1 when there is no menu manager.
    Send(7, PCMenuManager::m_pInstance ? PCMenuManager::m_pInstance->GetLastRequest() : -1);
}

void PCMenuGlue_SendSaveMsg(int32_t save)
{
    Send(20, save);
}

void PCMenuGlue_SendLoadMsg(int32_t save)
{
    Send(21, save);
}

void PCMenuGlue_SendNewGameMsg()
{
    Send(999, 0x0B0044C9);
}

void PCMenuGlue_SendLevelMsg(int32_t level)
{
    Send(1001, level);
}

// An axis switch of 0 is the inverted axis.
void PCMenuGlue_SendFLInvertedMsg()
{
    Send(2000, GameSettingsMgr::Get().GetAxisSwitch(0) == 0 ? 1 : 0);
}

void PCMenuGlue_SendNavInvertedMsg()
{
    // Flipped like the FL axis: a switch of 1 sends 0, and a switch of 0 sends 1.
    Send(2001, GameSettingsMgr::Get().GetAxisSwitch(1) == 0 ? 1 : 0);
}

void PCMenuGlue_SendFrequencyMsg()
{
    Send(2002, static_cast<int32_t>(GameSettingsMgr::Get().GetFrequency()));
}

void PCMenuGlue_SendTutorialsMsg()
{
    Send(2006, GameSettingsMgr::Get().GetTutorials() ? 1 : 0);
}

void PCMenuGlue_SendCreditsMsg()
{
    Send(2007, 0);
}

int32_t PCMenuGlue_PlayMenuSound(int32_t kind)
{
    if (!SOUND_gb_SoundOn || SOUND_gb_SoundDisabled)
        return 0;
    // A kind outside 0 to 5, such as 6 or -1, gives event 0 in the effects group instead of
    // reading past the table.
    const MenuSound sound = kind >= 0 && kind < 6 ? c_MenuSounds[kind] : MenuSound{0, SOUND_C_GroupEffects};
    return Play(sound.m_ulEvent, sound.m_iGroup);
}

// Lets a voice started elsewhere count as the current one, so Play holds further voices back until
// it ends.
void PCMenuGlue_SetSaveSoundPlay(int32_t play)
{
    s_i_VoicePlay = play;
}

int32_t PCMenuGlue_OnLoadGameResult()
{
    PCMenuManager* menus = PCMenuManager::m_pInstance;
    if (!menus)
        return 0;
    const int32_t answer = menus->TakeAnswer();
    if (answer == PCMenu_C_AnswerNone)
    {
        // Repeated calls find the box open and leave it alone; without this test each call would
        // open another.
        if (!menus->IsMessageBoxOpen())
            menus->ShowMessageBox(PCMenu_C_BoxOK,
                                  PCHD_GetLastResult() == 4 ? "LoadFailed_InvalidData" : "LoadFailed_ReadFailed",
                                  PCMenu_C_DefaultOK);
        return 0;
    }
    // Any answer leads here, since the box only informs. The load page is shown after the main
    // menu, and 1 ends the waiting.
    menus->ShowPage(PCMenu_C_MainMenu, false);
    menus->ShowPage(PCMenu_C_LoadSavedGame, false);
    return 1;
}

int32_t PCMenuGlue_OnSaveGameResult(bool success)
{
    PCMenuManager* menus = PCMenuManager::m_pInstance;
    if (!menus)
        return 0;
    const int32_t answer = menus->TakeAnswer();
    if (answer == PCMenu_C_AnswerNone)
    {
        // Also keeps the success sound below from playing again on each call while its box is
        // open.
        if (menus->IsMessageBoxOpen())
            return 0;
        if (!success)
            menus->ShowMessageBox(PCMenu_C_BoxOK,
                                  PCHD_GetLastResult() == 2 ? "SaveFailed_ReadOnly" : "SaveFailed_WriteFailed",
                                  PCMenu_C_DefaultOK);
        else
        {
            PCMenuGlue_PlayMenuSound(4);
            // The duration is set before the box that uses it is opened.
            menus->SetInfoBoxDuration(1.0f);
            menus->ShowMessageBox(PCMenu_C_BoxInfo, "SaveSucceded", PCMenu_C_DefaultOK);
        }
        return 0;
    }
    // Once answered, the game is marked active again after a failed save as well as a good one;
    // only SetReleaseInGame depends on success.
    ENG_gi_AppInactive = 0;
    menus->SetGameUnderMenu(false);
    if (success)
        menus->SetReleaseInGame();
    return 1;
}
