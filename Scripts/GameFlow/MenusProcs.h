// Procedures of the in-game menu object (model Menus, key 0x0e0001f6) and of
// the Global that change the map: other models call them with the menu
// object (or the Global) as their target. Out arguments receive an index of
// the interface manager.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_TextRef;

// Page building: a page, its items, their up/down links and accept actions.
// Flags of fn_PageCreate: bit 0 legend line and back action, bit 1 legend
// line (entry 8), bit 2 legend line (entry 10, only without bit 1), bit 3
// legend line (entry 13), bit 4 legend line (the option texts' entry 49).
void fn_PageCreate(OBJ_tdst_GameObject* menu, int32_t* page, OBJ_tdst_GameObject* owner,
                   const AI_tdst_TextRef* title, int32_t firstSlot, float x, float y, float step, int32_t flags);
void fn_PageCreateMessageBox(OBJ_tdst_GameObject* menu, int32_t* page, OBJ_tdst_GameObject* owner,
                             int32_t firstSlot, float x, float y, float step);
void fn_PageAddFadableItem(OBJ_tdst_GameObject* menu, int32_t* item, OBJ_tdst_GameObject* owner,
                           const AI_tdst_TextRef* text, int32_t list);
void fn_PageAddBlankFadableItem(OBJ_tdst_GameObject* menu, int32_t* item, OBJ_tdst_GameObject* owner, int32_t list);
void fn_PageAddTogglableItem(OBJ_tdst_GameObject* menu, int32_t* item, OBJ_tdst_GameObject* owner,
                             const AI_tdst_TextRef* text);
void fn_PageAddBlankTogglableItem(OBJ_tdst_GameObject* menu, int32_t* item, OBJ_tdst_GameObject* owner);
void fn_PageLinkItems(OBJ_tdst_GameObject* menu, OBJ_tdst_GameObject* owner);
void fn_ItemAddAcceptAction(OBJ_tdst_GameObject* menu, int32_t* out, OBJ_tdst_GameObject* owner, int32_t action,
                            int32_t item);
void fn_ItemAddAnswerActions(OBJ_tdst_GameObject* menu, int32_t* out, OBJ_tdst_GameObject* owner, int32_t first,
                             int32_t second, int32_t item);

// Sound volumes by level 0-9 and the camera options in the option word.
void fn_SetVolumeLevel(OBJ_tdst_GameObject* menu, int32_t* ok, int32_t group, int32_t level);
void fn_iGetVolumeLevel(OBJ_tdst_GameObject* menu, int32_t* level, int32_t group);
void fn_StoreCameraOptions(OBJ_tdst_GameObject* menu);
// Unpacks the camera options and applies the insert frequency to the camera.
void fn_RestoreCameraOptions(OBJ_tdst_GameObject* menu);
// The game state's insert frequency and the camera's chances that follow it.
void fn_SetCameraInsertFrequency(OBJ_tdst_GameObject* camera, int32_t frequency);

// The option word's other fields, and the items that show them.
void fn_StoreVolumeOptions(OBJ_tdst_GameObject* menu);
void fn_RestoreVolumeOptions(OBJ_tdst_GameObject* menu);
void fn_RefreshVolumeGauges(OBJ_tdst_GameObject* menu);
void fn_StoreLanguageOption(OBJ_tdst_GameObject* menu);
void fn_SelectLanguageItem(OBJ_tdst_GameObject* menu);
void fn_SetMenuTextVariables(OBJ_tdst_GameObject* menu);
int32_t fn_StoreTutorialsOption(OBJ_tdst_GameObject* menu);
void fn_ApplyTutorialsOption(OBJ_tdst_GameObject* menu);
void fn_RefreshTutorialsItems(OBJ_tdst_GameObject* menu);
void fn_StoreInputOption(OBJ_tdst_GameObject* menu);
void fn_ApplyInputOption(OBJ_tdst_GameObject* menu);
void fn_RefreshInputOptionItems(OBJ_tdst_GameObject* menu);
void fn_RefreshDisplayOptionItems(OBJ_tdst_GameObject* menu);
void fn_RefreshCameraItems(OBJ_tdst_GameObject* menu);
void fn_StoreAllOptions(OBJ_tdst_GameObject* menu);

// Pause under a menu, and the options between the profile and the game.
void fn_PauseForMenu(OBJ_tdst_GameObject* menu);
void fn_LoadOptionsFromProfile(OBJ_tdst_GameObject* menu);
void fn_StoreOptionsWord(OBJ_tdst_GameObject* menu);

// Opening, closing and resuming.
void fn_OpenPauseMenu(OBJ_tdst_GameObject* menu);
void fn_ClosePauseMenu(OBJ_tdst_GameObject* menu);
void fn_CloseMenuForMapChange(OBJ_tdst_GameObject* menu);
void fn_ResumeGameFromMenu(OBJ_tdst_GameObject* menu);
void fn_UpdateMenuBackground(OBJ_tdst_GameObject* menu, int32_t immediate);
void fn_UpdatePauseBoxEnable(OBJ_tdst_GameObject* menu);
void fn_StopMusicSample(OBJ_tdst_GameObject* menu);
void fn_StopVoiceSample(OBJ_tdst_GameObject* menu);
void fn_iGetSamplePlayId(OBJ_tdst_GameObject* menu, int32_t* out);
// The death menu (or a reopened page) with the companion's line.
void fnv_Play_Menu_Line(OBJ_tdst_GameObject* menu);

// The save flow and its boxes.
void SaveGameMessageBox(OBJ_tdst_GameObject* menu, int32_t group, int32_t number);
void fn_OpenSaveMessageBox(OBJ_tdst_GameObject* menu);
void fn_SaveGameProcess(OBJ_tdst_GameObject* menu);
void fn_ConfirmNoSaveMBProcess(OBJ_tdst_GameObject* menu);
void fn_ConfirmQuitMBProcess(OBJ_tdst_GameObject* menu);

// The boot sequence's options from the option word (target: the boot
// object): volumes, camera, input, tutorials, then the language (an index
// beyond the text languages is refused).
void fn_ApplySavedOptions(OBJ_tdst_GameObject* boot);
void fn_ApplyLanguageOption(OBJ_tdst_GameObject* boot);

// The title menu's secret key sequence (target: the title menu object).
void fn_CheckSecretSequence(OBJ_tdst_GameObject* title);
// The title menu's load-map pages: the first into *firstPage.
void fn_BuildLoadMapPages(OBJ_tdst_GameObject* title, int32_t* firstPage, int32_t count, const AI_tdst_TextRef* text,
                          int32_t firstSlot, float firstRowY, float rowStep);
// The item of load-map entry i (into the title's variable 1756 + 4 i) and
// its visual set, into *set.
void fn_CreateLoadMapEntry(OBJ_tdst_GameObject* title, int32_t* set, int32_t i);
// Shows the save-slot icon of column a (0-2) with cell b.
void fn_ShowSaveSlotIcon(OBJ_tdst_GameObject* title, int32_t a, int32_t b);

// Map changes (target: the Global object).
void fn_RestartCurrentMap(OBJ_tdst_GameObject* global);
