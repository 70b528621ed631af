// Start-up and close of the engine modules, in their fixed order.
#include "WORreset.h"

#include "AIdynfunc.h"
#include "AIfactory.h"
#include "AIlinktable.h"
#include "AImain.h"
#include "AImsg.h"
#include "AIobject.h"
#include "CVCRManager.h"
#include "BIGdefs.h"
#include "BIGfat.h"
#include "BIGfiles.h"
#include "BIGopen.h"
#include "BIGread.h"
#include "DISdata.h"
#include "DYNmain.h"
#include "ENGloop.h"
#include "INOjoy.h"
#include "LOAdefs.h"
#include "MDFmodifier.h"
#include "MNUmenus.h"
#include "PCClock.h"
#include "PCLog.h"
#include "SOUNDbinding.h"
#include "WORdisplay.h"
#include "WORfile.h"
#include "WORloading.h"
#include "WORworldlist.h"

#include "Math/MATHvars.h"
#include "Math/TABles.h"

#include <cstring>

// Starts and closes the engine in two layers. ENG_Init clears the shared globals and sets up the
// modules, and ENG_InitGame adds the game callback, sound, menus, clock and joystick.
// ENG_CloseGame takes down the menus and the joystick, while ENG_Close releases the modules and
// also the sound that ENG_InitGame started.
MNU_CMenuSystem* ENG_gpo_MenuSystem = nullptr;
PCMenuManager* ENG_gpo_MenuManager = nullptr;

namespace
{
constexpr uint8_t BootRequest = 254;
}

// Clears the window handle that ENG_InitGame later passes to INO_JoyInit, so a handle stored
// before this call would be lost.
void ENG_Init()
{
    ENG_gh_Window = nullptr;
    ENG_gpst_DisplayData = nullptr;
    WOR_gpst_DisplayedWorld = nullptr;
    BIG_gst.h_CLibFileHandle = nullptr;
    LOA_Init();
    AI_InitLinkTable();
    AI_gapst_MainActors[0] = AI_gapst_MainActors[1] = nullptr;
    std::memset(&AI_SaveBuffer, 0, sizeof AI_SaveBuffer);
    AI_ClearDelayedMessages();
    NET_InitVisited();
    MATH_Init();
    TAB_Registry_Init();
    DISP_InitModule();
    MDF_InitModifierTypes();
    DYN_InitFactors();
    OBJ_InitScriptFactor();
    TEXT_InitLanguage();
    WOR_InitWorldTableModule();
    CVCRManager::Create();
    MDF_WindSources_Create();
    CGUIManager::Create();
    BIG_CreateDiskCache();
    BIG_InitStreamTable(0);
}

void ENG_InitGame()
{
    ENG_FrameCallbacks.pfn_Game = ENG_GameUpdate;
    ENG_gi_BroadPhaseResort = 1;
    SOUND_Startup();
    ENG_gpo_MenuSystem = new MNU_CMenuSystem;
    ENG_gpo_MenuManager = new PCMenuManager;
    ENG_gpo_MenuManager->Start();
    PCMenu_ConnectInput();
    g_PCClock.m_f_FrameSeconds = 0.0f;
    PCClock_Reset();
    INO_JoyInit(ENG_gh_Window);
    // Set last, once the callback, menus and input that a world may need are in place.
    WOR_guc_WorldRequest = BootRequest;
}

void ENG_Close()
{
    WOR_CloseWorldTableModule();
    TEXT_Unload(1);
    MDF_WindSources_Free();
    CGUIManager::Destroy();
    PCLog_Close();
    LOA_Close();
    BIG_FreeReadBuffers();
    AI_FreeDynAIFunctionTable();
    AI_FactoryClear(true);
    AI_ClearDelayedMessages();
    TAB_Registry_Free();
    DISP_CloseModule();
    NET_CloseVisited();
    SOUND_Shutdown();
    // From here on the recorder's operations do nothing, so earlier steps may still call it while
    // they close.
    CVCRManager::Destroy();
}

void ENG_CloseGame()
{
    delete ENG_gpo_MenuManager;
    ENG_gpo_MenuManager = nullptr;
    // Deleting a null manager above is harmless, but Shutdown needs a live object, hence the test.
    // Nulling both pointers lets a repeated call pass over them.
    if (ENG_gpo_MenuSystem)
    {
        ENG_gpo_MenuSystem->Shutdown();
        delete ENG_gpo_MenuSystem;
        ENG_gpo_MenuSystem = nullptr;
    }
    INO_JoyClose();
}
