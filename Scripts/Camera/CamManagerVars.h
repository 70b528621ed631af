// The CAM_Manager model's variables. Two descriptions of the model name
// them differently: each row has one name and the other as its alias.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// The zone table's size.
inline constexpr int32_t CamManager_C_MaxZones = 300;

// Camera modes of the manager (mi_Mode, mi_RequestedMode).
enum : int32_t
{
    // The values matter outside this enum: the message state stores a message's id in
    // mi_RequestedMode unchanged, so senders must use the same numbers.
    CamManager_C_ModeIdle = 0,
    // Also written straight to mi_Mode when the hand-over delay has run out.
    CamManager_C_ModeZone = 1,
    CamManager_C_ModeCamera2 = 2,
    CamManager_C_ModeCamera3 = 3,
    // Requested by the idle state as soon as a scripted path is set.
    CamManager_C_ModePath = 4,
};

// Each row gives a name, a byte offset, a type and, where needed, the element count, the starting
// value and the alias. Offsets address the raw variable block, so a wrong one silently reads
// another variable. The zone table starts at 52 and holds 300 four-byte entries, ending at 52 +
// 1200 = 1252, exactly where mi_ZoneCount begins. A larger table would therefore mean moving every
// row after it.
inline constexpr SCR_tdst_Var CamManager_Vars[] = {
    {"mi_Mode", 0, SCR_C_Int, 1, 0, 0, "mi_AppliedMode"},
    {"mf_HandOverStart", 4, SCR_C_Float, 1, 0, 0, "mf_WaitStart"},
    {"mf_HandOverDelay", 8, SCR_C_Float, 1, 0, 0, "mf_WaitTime"},
    {"mi_RequestedMode", 12, SCR_C_Int, 1, 0, 0, "mi_ManagerMode"},
    {"mb_ZoneForced", 16, SCR_C_Int},
    {"mi_SelectedZone", 20, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mb_ShowZoneDebug", 24, SCR_C_Int, 1, 0, 0, "mb_DebugZones"},
    {"mk_ScriptedPath", 28, SCR_C_Object, 1, 0, 0, "mg_ScriptedPath"},
    {"mb_Trace", 32, SCR_C_Int, 1, 0, 0, "mb_ManagerTrace"},
    {"mo_PreviousActor", 36, SCR_C_Object, 1, 0, 0, "mg_PrevFollowed"},
    {"mb_KeepTrack", 40, SCR_C_Int},
    // The hero (actor code 1) unless the data says otherwise.
    {"mo_CurrentActor", 44, SCR_C_Object, 1, 0, 1, "mg_Followed"},
    {"mk_Zones", 52, SCR_C_Object, CamManager_C_MaxZones, 0, 0, "mg_Zones"},
    {"mi_ZoneCount", 1252, SCR_C_Int},
    {"mi_ZoneCursor", 1256, SCR_C_Int, 1, 0, 0, "mi_ScanIndex"},
    {"mb_ScanFlag", 1260, SCR_C_Int},
    {"mb_FocalRestored", 1264, SCR_C_Int},
    // The zone to come back to when a forced zone is left.
    {"mk_ReturnZone", 1268, SCR_C_Object, 1, 0, 0, "mg_ForcedZone"},
    {"mo_Camera", 1272, SCR_C_Object, 1, 0, 0, "mg_Camera"},
};
// With 301 zones the table would reach byte 1256 and cover mi_ZoneCount; the build stops here
// instead. An alias is part of its row and does not count as an overlap.
static_assert(!SCR_b_VarsOverlap(CamManager_Vars), "two manager variables share bytes");

// Accepts a row's name or its alias. It returns the row inside the table itself, so constant
// references to it can be bound at compile time, as the zone scan does.
constexpr const SCR_tdst_Var& CamManager_Var(std::string_view name)
{
    return SCR_Var(CamManager_Vars, name);
}

// Both descriptions place these names at these offsets.
static_assert(CamManager_Var("mi_Mode").ul_Offset == 0 && CamManager_Var("mi_AppliedMode").ul_Offset == 0);
static_assert(CamManager_Var("mf_HandOverStart").ul_Offset == 4 && CamManager_Var("mf_WaitStart").ul_Offset == 4);
static_assert(CamManager_Var("mf_HandOverDelay").ul_Offset == 8 && CamManager_Var("mf_WaitTime").ul_Offset == 8);
static_assert(CamManager_Var("mi_RequestedMode").ul_Offset == 12 && CamManager_Var("mi_ManagerMode").ul_Offset == 12);
// Rows without an alias are checked under their one name.
static_assert(CamManager_Var("mb_ZoneForced").ul_Offset == 16);
static_assert(CamManager_Var("mi_SelectedZone").ul_Offset == 20);
static_assert(CamManager_Var("mb_ShowZoneDebug").ul_Offset == 24 && CamManager_Var("mb_DebugZones").ul_Offset == 24);
static_assert(CamManager_Var("mk_ScriptedPath").ul_Offset == 28 && CamManager_Var("mg_ScriptedPath").ul_Offset == 28);
static_assert(CamManager_Var("mb_Trace").ul_Offset == 32 && CamManager_Var("mb_ManagerTrace").ul_Offset == 32);
static_assert(CamManager_Var("mo_PreviousActor").ul_Offset == 36 && CamManager_Var("mg_PrevFollowed").ul_Offset == 36);
static_assert(CamManager_Var("mo_CurrentActor").ul_Offset == 44 && CamManager_Var("mg_Followed").ul_Offset == 44);
static_assert(CamManager_Var("mk_Zones").ul_Offset == 52 && CamManager_Var("mg_Zones").ul_Offset == 52);
// Together with the table's start at 52, this pins its size to 300 entries.
static_assert(CamManager_Var("mi_ZoneCount").ul_Offset == 1252);
static_assert(CamManager_Var("mi_ZoneCursor").ul_Offset == 1256 && CamManager_Var("mi_ScanIndex").ul_Offset == 1256);
static_assert(CamManager_Var("mb_ScanFlag").ul_Offset == 1260);
static_assert(CamManager_Var("mb_FocalRestored").ul_Offset == 1264);
// Under both names this is the zone to return to; the forced zone itself is found through
// mi_SelectedZone.
static_assert(CamManager_Var("mk_ReturnZone").ul_Offset == 1268 && CamManager_Var("mg_ForcedZone").ul_Offset == 1268);
static_assert(CamManager_Var("mo_Camera").ul_Offset == 1272 && CamManager_Var("mg_Camera").ul_Offset == 1272);
