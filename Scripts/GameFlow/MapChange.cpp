// The one way the game-flow scripts change the map (a black fade, then the
// Global's map-change state loads it), and the title menu's new-game set-up:
// the universe back to its start with the options and the record of the last
// map kept, every saved object state cleared, and the level table filled.
#include "AIbuiltins.h"
#include "AIfactory.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AImain.h"
#include "AItime.h"
#include "GameFlowKeys.h"
#include "GameInterface.h"
#include "MenusKeys.h"
#include "MenusPrivate.h"
#include "SCRmessages.h"
#include "TitleMenuVars.h"

#include <array>
#include <iterator>

namespace
{
// Game-state variables kept across the universe's re-initialisation.
constexpr const char* KeptState[] = {
    "mi_OptionWord",       "mi_StateFlagWord",      "mi_CurrentMap",        "mi_RequestedMap",
    "mi_StartCheckpoint",  "mi_CheckpointMap",      "mi_StateWord304",          "mi_ZoneManagerCallable",
    "mi_SectorManagerPresent", "mi_IOManagerPresent", "mi_ActorRegistryPrepared", "mi_VcrManagerPresent",
    "mi_StateWord12",          "mi_OpeningFlags",       "mi_DebugAllowed",      "mi_ShowInterface",
    "mi_DisplayOption",    "mi_QuitFlag",
};
static_assert(std::size(KeptState) == 18);

struct LevelRow
{
    const char* Name;
    int32_t World;
    int32_t Start;
};

// The rows the data set names; the rows between lead to the title world
// until the data set adds its maps.
constexpr LevelRow FirstRows[] = {
    {"Level 1", 0x2200b526, 0x2200b794},
    {"Level 2", 0x2200b528, 0x2200cb57},
    {"Level 3", 0x2200b8e7, 0x2200cb5b},
};
constexpr LevelRow LastRows[] = {
    {"Level 125", 0x2b0066fb, 0x2b0068cf},
    {"Title", 0x0b00a848, -1},
};
constexpr LevelRow FillerRow = {"Title", 0x0b00a848, -1};

LevelRow Row(uint32_t i)
{
    if (i < std::size(FirstRows))
        return FirstRows[i];
    if (i >= TitleMenu_C_Levels - std::size(LastRows))
        return LastRows[i - (TitleMenu_C_Levels - std::size(LastRows))];
    return FillerRow;
}

consteval const SCR_tdst_Var& TitleVar(std::string_view name)
{
    return SCR_Var(TitleMenu_Vars, name);
}
} // namespace

void fn_ChangeMap(OBJ_tdst_GameObject* global, int32_t map, int32_t checkpoint)
{
    SCR_tdst_ProcGuard guard(global);
    char* g = guard.Vars();
    if (!g)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    char* s = Menus_pc_State();
    GS_INT(s, "mi_CheckpointMap") = map;
    GS_INT(s, "mi_StartCheckpoint") = checkpoint;
    fn_ResetPadState(self);
    AI_INOSetPauseBoxEnable(0);
    if (OBJ_tdst_GameObject* menu = GF_pst_Object(GameFlow_C_InGameMenuKey))
        SCR_Send(menu, {Menus_C_MsgReducedState, 0});
    if (OBJ_tdst_GameObject* manager = GF_pst_Object(GameFlow_C_InterfaceManagerKey))
        fn_DeactivateInterface(manager);
    AI_WORDisableObjects(0, -1);
    AI_OBJResume(self);
    GF_FLOAT(g, GlobalVar, "mf_TransitionStart") = AI_TIMEGetTime();
    AI_GFXCreateWithId(self, GameFlow_C_EffectFade, GameFlow_C_FadeCloseId);
    AI_GFXSetIntParam(self, GameFlow_C_FadeCloseId, GameFlow_C_FadeColour, GameFlow_C_Black);
    AI_GFXSetFloatParam(self, GameFlow_C_FadeCloseId, GameFlow_C_FadeDuration, 0.5f);
    AI_GFXSetFloatParam(self, GameFlow_C_FadeCloseId, GameFlow_C_FadeDelay, 0.0f);
    AI_GFXSetFloatParam(self, GameFlow_C_FadeCloseId, GameFlow_C_FadeHold, 1000000.0f);
    AI_AITrackSet(2, AI_pst_FunctionOfKey(GameFlow_C_Key_Global_Transition));
}

void fn_ChangeMapDefaultEntry(OBJ_tdst_GameObject* global, int32_t map)
{
    fn_ChangeMap(global, map, -1);
}

void fn_RestartCurrentMap(OBJ_tdst_GameObject* global)
{
    char* s = Menus_pc_State();
    fn_ChangeMap(global, GS_INT(s, "mi_CheckpointMap"), GS_INT(s, "mi_StartCheckpoint"));
}

int32_t TitleMenu_NewGame()
{
    char* t = GF_pc_CurrentVars();
    OBJ_tdst_GameObject* menu = GF_pst_Object(GameFlow_C_InGameMenuKey);
    fn_StoreOptionsWord(menu);
    std::array<int32_t, std::size(KeptState)> kept{};
    char* s = GF_pc_StateVars();
    if (s)
        for (size_t i = 0; i < kept.size(); i++)
            kept[i] = *SCR_pVar<int32_t>(s, SCR_Var(GameState_Vars, KeptState[i]));
    AI_ReinitUniverseInstance();
    // The universe's instance may have made the game-state buffer anew.
    s = GF_pc_StateVars();
    if (s)
        for (size_t i = 0; i < kept.size(); i++)
            *SCR_pVar<int32_t>(s, SCR_Var(GameState_Vars, KeptState[i])) = kept[i];
    fn_LoadOptionsFromProfile(menu);
    AI_FactoryClearAll();
    if (!t)
        return 1000;
    GF_Ref<AI_tdst_TextRef>(t, TitleVar("mt_TitleText")) = {Menus_C_TitleBank, 0};
    for (uint32_t i = 0; i < TitleMenu_C_Levels; i++)
    {
        const LevelRow row = Row(i);
        *SCR_pVar<Ptr32<const char>>(t, TitleVar("mp_LevelNames"), i) = row.Name;
        *SCR_pVar<int32_t>(t, TitleVar("mk_LevelWorlds"), i) = row.World;
        *SCR_pVar<int32_t>(t, TitleVar("mk_LevelStarts"), i) = row.Start;
    }
    return 1000;
}
