// What joins the front end to the running game: the game's requests and the
// answers its scripts poll, the script messages that tell the game what the
// player chose, the menu sounds, and the widget access on the top page.
#pragma once

#include <cstdint>

// Requests from the game's interface.
void PCMenuGlue_RegisterPageName(const char* name, int32_t page);
void PCMenuGlue_RequestMenu(int32_t page);
void PCMenuGlue_OnGameMessageBox(int32_t box, const char* text, int32_t choices);
void PCMenuGlue_AnswerGameMessageBox(int32_t answer);
int32_t PCMenuGlue_GetRequestAnswer();

// Script messages (type 50) to the owner of the game's top interface page.
void PCMenuGlue_SendQuitToMenuMsg();
void PCMenuGlue_SendRetryMsg();
void PCMenuGlue_SendSaveCancelledMsg();
void PCMenuGlue_SendSaveMsg(int32_t save);
void PCMenuGlue_SendLoadMsg(int32_t save);
void PCMenuGlue_SendNewGameMsg();
void PCMenuGlue_SendLevelMsg(int32_t level);
void PCMenuGlue_SendFLInvertedMsg();
void PCMenuGlue_SendNavInvertedMsg();
void PCMenuGlue_SendFrequencyMsg();
void PCMenuGlue_SendTutorialsMsg();
void PCMenuGlue_SendCreditsMsg();

// Menu sounds by kind (0 focus, 1 click, 2 leaving a game, 3 asking to quit,
// 4 save succeeded, 5 unused): the play id, 0 while sound is off.
int32_t PCMenuGlue_PlayMenuSound(int32_t kind);

// 1 once the front end has answered its own save request, else 0.
int32_t PCMenuGlue_OnSaveGameResult(bool success);
// Called after a load: 1 once the front end has taken over, else 0.
int32_t PCMenuGlue_OnLoadGameResult();
// The front end starts no save sound of its own while this play sounds.
void PCMenuGlue_SetSaveSoundPlay(int32_t play);

// Widget access on the top page by element name; a missing element does
// nothing (and reads as 0).
void PCMenu_SetChecked(const char* name, bool on);
void PCMenu_SetEnabled(const char* name, bool on);
void PCMenu_SetVisible(const char* name, bool on);
int32_t PCMenu_GetSliderValue(const char* name);
void PCMenu_SetSliderValue(const char* name, int32_t value);
void PCMenu_SetText(const char* name, const char16_t* text);
void PCMenu_SetButtonText(const char* name, const char16_t* text);
