// The in-game options: sound volumes by level, the camera options, text
// language, input option and tutorials, packed into the game state's option
// word (which travels with every save) and shown on the option pages.
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_sav.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "CameraProcs.h"
#include "MenusPrivate.h"
#include "TEXTload.h"
#include "TXOvars.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float SilentDb = -96.0f;
constexpr float FullScale = 63095.734f; // 10^4.8
constexpr int32_t MaxLevel = 9;
constexpr int32_t VolumeShift[3] = {24, 20, 16};
constexpr int32_t LanguageShift = 4;
constexpr int32_t InputBit = 1 << 8;
constexpr int32_t TutorialsOffBit = 1 << 9;
constexpr int32_t LookBit = 4;
constexpr int32_t NavigationBit = 8;
constexpr int32_t FrequencyBits = 3;
constexpr int32_t TextVariables = 7;
constexpr int32_t FrequencyLabelEntry = 35;

int32_t& Word(char* state)
{
    return GS_INT(state, "mi_OptionWord");
}

int32_t Level(int32_t group)
{
    int32_t level = 0;
    fn_iGetVolumeLevel(AI_gpst_CurrentGameObject, &level, group);
    return level;
}

void SetLevel(int32_t group, int32_t level)
{
    int32_t ok = 0;
    fn_SetVolumeLevel(AI_gpst_CurrentGameObject, &ok, group, level);
}

int32_t ClampedFrequency(int32_t f)
{
    if (f < 0 || f > 3)
    {
        EmptyRoutine("Camera insert frequency out of range");
        return std::clamp(f, 0, 3);
    }
    return f;
}
} // namespace

void fn_SetVolumeLevel(OBJ_tdst_GameObject* menu, int32_t* ok, int32_t group, int32_t level)
{
    SCR_tdst_ProcGuard guard(menu);
    float db = 0.0f;
    if (level < 1)
        db = SilentDb;
    else if (level <= 8)
        db = 20.0f * std::log10(static_cast<float>(level) / 9.0f * FullScale) + SilentDb;
    AI_SNDSetGroupVolume(group, db);
    *ok = level >= 0 && level <= MaxLevel ? 1 : 0;
}

void fn_iGetVolumeLevel(OBJ_tdst_GameObject* menu, int32_t* level, int32_t group)
{
    SCR_tdst_ProcGuard guard(menu);
    const float db = AI_SNDGetGroupVolume(group);
    const float l = std::pow(10.0f, (db - SilentDb) / 20.0f) / FullScale * 9.0f + 0.4f;
    *level = std::clamp(static_cast<int32_t>(std::lround(l)), 0, MaxLevel);
}

void fn_StoreCameraOptions(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* s = Menus_pc_State();
    int32_t w = Word(s) & ~0xf;
    if (GS_INT(s, "mi_InvertLookAxis"))
        w |= LookBit;
    if (GS_INT(s, "mi_InvertNavigationAxis"))
        w |= NavigationBit;
    w |= ClampedFrequency(GS_INT(s, "mi_CameraInsertFrequency"));
    Word(s) = w;
}

void fn_RestoreCameraOptions(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* s = Menus_pc_State();
    GS_INT(s, "mi_InvertLookAxis") = Word(s) & LookBit;
    GS_INT(s, "mi_InvertNavigationAxis") = Word(s) & NavigationBit;
    const int32_t frequency = ClampedFrequency(Word(s) & FrequencyBits);
    fn_SetCameraInsertFrequency(GF_pst_Object(GameFlow_C_CameraManagerKey), frequency);
}

void fn_SetCameraInsertFrequency(OBJ_tdst_GameObject* camera, int32_t frequency)
{
    GS_INT(Menus_pc_State(), "mi_CameraInsertFrequency") = frequency;
    if (camera)
        fn_SetInsertFrequency(camera, frequency);
}

void fn_StoreVolumeOptions(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* s = Menus_pc_State();
    int32_t w = Word(s) & ~0x0fff0000;
    for (int32_t g = 0; g < 3; g++)
        w |= (Level(g) & 0xf) << VolumeShift[g];
    Word(s) = w;
}

void fn_RestoreVolumeOptions(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* s = Menus_pc_State();
    for (int32_t g = 0; g < 3; g++)
        SetLevel(g, (Word(s) >> VolumeShift[g]) & 0xf);
}

void fn_RefreshVolumeGauges(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    for (uint32_t g = 0; g < 3; g++)
        AI_GFXSetFloatParam(guard.pst_Object, MN_INT(v, "mi_VolumeGauges", g), Menus_C_GaugeFill,
                            static_cast<float>(Level(static_cast<int32_t>(g))) / 9.0f);
}

void fn_StoreLanguageOption(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* s = Menus_pc_State();
    int32_t language = TEXT_GetLanguage();
    if (language < 0 || language >= static_cast<int32_t>(Menus_C_Languages))
    {
        EmptyRoutine("Language not valid");
        language = 0;
    }
    Word(s) = (Word(s) & ~0xf0) | (language << LanguageShift);
}

void fn_SelectLanguageItem(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    const int32_t language = TEXT_GetLanguage();
    if (!v || language < 0 || language >= static_cast<int32_t>(Menus_C_Languages))
        return;
    AI_GUIPageSetCurrentItem(MN_INT(v, "mi_LanguagePage"),
                             MN_INT(v, "mi_LanguageItems", static_cast<uint32_t>(language)));
}

void fn_SetMenuTextVariables(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    for (int32_t n = 0; n < TextVariables; n++)
        TXO_SetTextVariable(static_cast<uint32_t>(n), Menus_sz_Text(Menus_st_Text(MN_TEXT(v, "mt_LegendTexts"), n)));
}

int32_t fn_StoreTutorialsOption(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* s = Menus_pc_State();
    Word(s) = GS_INT(s, "mi_TutorialsOn") ? Word(s) & ~TutorialsOffBit : Word(s) | TutorialsOffBit;
    return Word(s);
}

void fn_ApplyTutorialsOption(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* s = Menus_pc_State();
    GS_INT(s, "mi_TutorialsOn") = Word(s) & TutorialsOffBit ? 0 : 1;
}

void fn_RefreshTutorialsItems(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    Menus_ShowPair(v, MenuVar("mi_TutorialsPair"), GS_INT(Menus_pc_State(), "mi_TutorialsOn"));
    // The second pair's query answers 0 on this platform.
    if (MN_INT(v, "mi_ExtraToggleItem") != -1)
        Menus_ShowPair(v, MenuVar("mi_TutorialsPairB"), 0);
}

void fn_StoreInputOption(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* s = Menus_pc_State();
    Word(s) = AI_INOGetOption() ? Word(s) | InputBit : Word(s) & ~InputBit;
}

void fn_ApplyInputOption(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    AI_INOSetOption(Word(Menus_pc_State()) & InputBit ? 1 : 0);
}

void fn_RefreshInputOptionItems(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    if (char* v = guard.Vars())
        Menus_ShowPair(v, MenuVar("mi_InputPair"), AI_INOGetOption());
}

void fn_RefreshDisplayOptionItems(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    char* s = Menus_pc_State();
    Menus_ShowPair(v, MenuVar("mi_Display216Pair"), GS_INT(s, "mi_DebugAllowed"));
    if (MN_INT(v, "mi_Display188Item") != -1)
        Menus_ShowPair(v, MenuVar("mi_Display188Pair"), GS_INT(s, "mi_ShowInterface"));
    if (MN_INT(v, "mi_Display152Item") != -1)
        Menus_ShowPair(v, MenuVar("mi_Display152Pair"), GS_INT(s, "mi_DisplayOption"));
}

void fn_RefreshCameraItems(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    char* s = Menus_pc_State();
    Menus_ShowPair(v, MenuVar("mi_LookPair"), GS_INT(s, "mi_InvertLookAxis"));
    Menus_ShowPair(v, MenuVar("mi_NavigationPair"), GS_INT(s, "mi_InvertNavigationAxis"));
    const int32_t f = std::clamp(GS_INT(s, "mi_CameraInsertFrequency"), 0, 3);
    AI_GFXSetFloatParam(guard.pst_Object, MN_INT(v, "mi_FrequencyGauge"), Menus_C_GaugeFill,
                        static_cast<float>(f * 3) / 9.0f);
    AI_GUIVisualSetSetElementValue(
        MN_INT(v, "mi_FrequencyLabel"), 0,
        Menus_sz_Text(Menus_st_Text(MN_TEXT(v, "mt_OptionTexts"), FrequencyLabelEntry + f)));
}

void fn_StoreAllOptions(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    fn_StoreOptionsWord(menu);
    AI_SAVStoreUniverseVars();
}
