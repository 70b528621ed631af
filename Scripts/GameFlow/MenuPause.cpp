// The game frozen under a menu, and the options carried between the player
// profile and the game state's option word.
#include "AIbuiltins.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AItime.h"
#include "GameInterface.h"
#include "MenusPrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bits the profile does not set: language, input option and 12-15.
constexpr int32_t KeptBits = 0xf1f0;
// These bits lie inside KeptBits as well, so loading the profile leaves them as they were in the
// option word.
constexpr int32_t StateFlagBits = 0xf000;
constexpr int32_t VolumeShift[3] = {24, 20, 16};
constexpr int32_t ProfileScale = 15;
constexpr int32_t MaxLevel = 9;
} // namespace

void fn_PauseForMenu(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    // Read before the next line forces the factor to 1. fn_ResumeGameFromMenu sets the factor
    // again from this variable.
    MN_FLOAT(v, "mf_SavedTimeFactor") = AI_TIMEGetGlobalFactor();
    AI_TIMESetGlobalFactor(1.0f);
    AI_TIMEPause();
    AI_WORDisableObjects(0, -1);
    if (OBJ_tdst_GameObject* manager = GF_pst_Object(GameFlow_C_InterfaceManagerKey))
        fn_DeactivateInterface(manager);
    if (AI_VCRIsRecording() && !AI_VCRIsRewinding())
    {
        // Tells fn_ResumeGameFromMenu that the recorder was stopped here and has to be resumed.
        // The other branch clears what an earlier pause may have left.
        MN_INT(v, "mi_RecordingPaused") = 1;
        AI_VCRPause();
    }
    else
        MN_INT(v, "mi_RecordingPaused") = 0;
    SOUND_PauseGroup(Menus_C_Voices);
    SOUND_PauseGroup(Menus_C_Effects);
}

void fn_LoadOptionsFromProfile(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* s = Menus_pc_State();
    int32_t profile = AI_GUIGetGameSettings();
    // The profile gives each volume x 15; the word's levels run 0-9.
    for (int32_t shift : VolumeShift)
    {
        const int32_t field = (profile >> shift) & 0xf;
        // A field of 8 gives 8 x 9 / 15 = 4.8, rounded to level 5; 15 gives 9 and 0 stays 0.
        const int32_t level = std::min(MaxLevel, static_cast<int32_t>(std::lround(field * MaxLevel / double(ProfileScale))));
        profile = (profile & ~(0xf << shift)) | (level << shift);
    }
    int32_t& word = GS_INT(s, "mi_OptionWord");
    // The mask 0xf1f0 takes bits 4-8 and 12-15 from the old word. The OR relies on the profile
    // having zeros there.
    word = profile | (word & KeptBits);
    fn_RestoreVolumeOptions(menu);
    fn_RestoreCameraOptions(menu);
    fn_ApplyInputOption(menu);
    fn_ApplyTutorialsOption(menu);
}

void fn_StoreOptionsWord(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    fn_StoreVolumeOptions(menu);
    fn_StoreCameraOptions(menu);
    fn_StoreInputOption(menu);
    fn_StoreTutorialsOption(menu);
    fn_StoreLanguageOption(menu);
    char* s = Menus_pc_State();
    // The OR can set bits 12-15 in the option word but does not clear them.
    GS_INT(s, "mi_OptionWord") |= GS_INT(s, "mi_StateFlagWord") & StateFlagBits;
}
