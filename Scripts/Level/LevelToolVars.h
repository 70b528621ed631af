// The variables of the level's small tool models: the voice-list holder
// (also called VoiceListScript), the idle voice reminder (also called
// HeroSoundReminder), the companion placement tool (also called
// CompanionSpotSelector) and the layer fade.
#pragma once

#include "SCRvars.h"

#include <cstdint>

enum : uint32_t
{
    LEV_C_VoiceListEntries = 60,
    LEV_C_PlacementSpots = 9,
};

inline constexpr SCR_tdst_Var VoiceListHolder_Vars[] = {
    {"mi_VoiceListKey", 0, SCR_C_Int},
    {"mk_VoiceEvents", 4, SCR_C_Int, LEV_C_VoiceListEntries},
};
static_assert(!SCR_b_VarsOverlap(VoiceListHolder_Vars), "two voice-list holder variables share bytes");

inline constexpr SCR_tdst_Var IdleVoiceReminder_Vars[] = {
    {"mk_RepeatVoice", 0, SCR_C_Int, 1, 0, 0, "the reminder sound"},
    {"mi_Active", 4, SCR_C_Int},
    {"mf_LastTime", 8, SCR_C_Float, 1, 0, 0, "time of the last reminder"},
    {"mo_VoiceTarget", 12, SCR_C_Object, 1, 0, 0, "hero"},
    {"mk_StartVoice", 16, SCR_C_Int, 1, 0, 0, "the first sound"},
};
static_assert(!SCR_b_VarsOverlap(IdleVoiceReminder_Vars), "two voice reminder variables share bytes");

// Spot k's place at 32 + 8k and walk target at 36 + 8k: one array of pairs.
inline constexpr SCR_tdst_Var CompanionPlacementTool_Vars[] = {
    {"mo_InteractionTargets", 4, SCR_C_Object, 4, 0, 0, "interaction targets of spots 3-6"},
    {"mi_Enabled", 20, SCR_C_Int},
    {"mi_WarpIndex", 24, SCR_C_Int, 1, 0, 0, "current spot"},
    {"mo_SpotPlaceAndTarget", 32, SCR_C_Object, 2 * LEV_C_PlacementSpots},
    {"mo_Hero", 104, SCR_C_Object},
    {"mo_Companion", 108, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(CompanionPlacementTool_Vars), "two placement tool variables share bytes");

inline constexpr SCR_tdst_Var LayerFade_Vars[] = {
    {"mf_LayerValue", 0, SCR_C_Float, 1, 0, 0x43750000}, // 245.0
    {"mo_FadeTarget", 4, SCR_C_Object},
    {"mi_FadeState", 8, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(LayerFade_Vars), "two layer fade variables share bytes");

inline constexpr SCR_tdst_Var ClothRustle_Vars[] = {
    {"mo_RustleContact", 0, SCR_C_Object},
    {"mi_RustlePlayId", 4, SCR_C_Int, 1, 0, static_cast<uint32_t>(-2)},
    {"mk_RustleSound", 8, SCR_C_Int},
    {"mf_RustleThreshold", 12, SCR_C_Float},
};
static_assert(!SCR_b_VarsOverlap(ClothRustle_Vars), "two cloth rustle variables share bytes");
