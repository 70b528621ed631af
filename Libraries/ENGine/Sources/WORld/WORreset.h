// Engine start-up and close, and world resets: objects back to their
// initial state, run-time copies removed, the scripts' load callbacks.
#pragma once

#include <cstdint>

struct WOR_tdst_World;
struct OBJ_tdst_GameObject;
class MNU_CMenuSystem;
class PCMenuManager;
class CGUIManager;

// Reset codes that change what a reset does; any other is a full reset.
enum WOR_ResetCode : int32_t
{
    WOR_C_Reset_RunTimeCopy = 13, // just created as a copy: the current matrix stays
    WOR_C_Reset_Merged = 14,      // merged from a newly loaded world
    WOR_C_Reset_AllWorlds = 15,
    WOR_C_Reset_ExcludedOnly = 20, // only excluded objects, which stay excluded
};

// 1 while WOR_ResetWorld runs.
extern int32_t WOR_gi_Resetting;

// The module objects the engine owns.
extern MNU_CMenuSystem* ENG_gpo_MenuSystem;
extern PCMenuManager* ENG_gpo_MenuManager;
extern CGUIManager* ENG_gpo_GUIManager;

// Called by the PC layer: ENG_Init early in start-up, ENG_InitGame once the
// display exists; ENG_Close then ENG_CloseGame at shut-down.
void ENG_Init();
void ENG_InitGame();
void ENG_Close();
void ENG_CloseGame();

// Resets every object of the world under the code; what starting the sound
// level fade returns (0 for a null world).
int32_t WOR_ResetWorld(WOR_tdst_World* world, int32_t code);
void OBJ_GameObject_Reinit(OBJ_tdst_GameObject* object, int32_t code);
