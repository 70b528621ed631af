// The Scripted Path model's variables. Two descriptions of the model name
// them differently: each row has one name and the other as its alias. The
// other description calls +0 mb_PathStarted (a name kept for +728 here).
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

inline constexpr uint32_t Path_C_ActorSlots = 10;
inline constexpr uint32_t Path_C_ObjectSlots = 4;
inline constexpr uint32_t Path_C_NotifySlots = 3;

inline constexpr SCR_tdst_Var ScriptedPath_Vars[] = {
    {"mb_PathPending", 0, SCR_C_Int},
    {"mb_CutShort", 4, SCR_C_Int, 1, 0, 0, "mb_PathSkipped"},
    // 1 for each actor slot a spawner filled for its arrival cinematic.
    {"mb_SlotUsed", 12, SCR_C_Int, Path_C_ActorSlots},
    {"mb_PathStartPose", 56, SCR_C_Int, Path_C_ActorSlots},
    {"mb_ObjectHiddenAtEnd", 100, SCR_C_Int, Path_C_ObjectSlots, 0, 0, "mb_PathHideAtEnd"},
    {"mb_StartFade", 116, SCR_C_Int, 1, 0, 0, "mb_PathStartEffect"},
    {"mf_MusicOffset", 120, SCR_C_Float, 1, 0, 0, "mf_PathSyncAnchor"},
    {"mf_MusicSyncOn", 124, SCR_C_Float, 1, 0, 0, "mf_PathSyncOn"},
    {"mo_StartWaypoints", 132, SCR_C_Object, Path_C_ActorSlots},
    {"mb_NotifyAtEnd", 176, SCR_C_Int, Path_C_ActorSlots},
    {"mo_HeroObject", 216, SCR_C_Object},
    {"mi_ActionKitParamsB", 228, SCR_C_Int, Path_C_ActorSlots},
    {"mi_StartFadeColour", 268, SCR_C_Int, 1, 0, 0, "mi_PathEffectColour"},
    {"mo_LightsA", 276, SCR_C_Object, 2},
    {"mb_AllowShake", 284, SCR_C_Int, 1, 0, 0, "mb_PathDrivesSight"},
    {"mi_EndEventParam", 288, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1), "mi_PathEndEvent"},
    {"mb_PathTakesCamera", 292, SCR_C_Int},
    {"mo_MutedObject", 296, SCR_C_Object},
    {"mi_HeroStartValue", 300, SCR_C_Int},
    {"mi_TriggerKind", 304, SCR_C_Int, 1, 0, 0, "mi_PathCameraStart"},
    {"mi_CompanionStartValue", 308, SCR_C_Int},
    {"mo_LightsB", 316, SCR_C_Object, 5},
    {"mb_Disabled", 336, SCR_C_Int, 1, 0, 0, "mb_PathBlocked"},
    {"mb_ClearLetterbox", 340, SCR_C_Int, 1, 0, 0, "mb_PathLetterboxSet"},
    {"mb_NotifyFlag1", 344, SCR_C_Int, 1, 0, 0, "mi_PathStartParam"},
    {"mb_SaveWhilePlaying", 348, SCR_C_Int},
    {"mi_ExitMode", 352, SCR_C_Int},
    {"mg_PathNotify", 360, SCR_C_Object, Path_C_NotifySlots},
    {"mb_NotifyFlag2", 372, SCR_C_Int, 1, 0, 0, "mb_PathHeroKeepsPose"},
    {"mo_ActionKitSources", 388, SCR_C_Object, Path_C_ActorSlots},
    {"mi_ActionKitParams", 432, SCR_C_Int, Path_C_ActorSlots},
    {"mb_ShowAtEnd", 476, SCR_C_Int, Path_C_ActorSlots},
    {"mb_ObjectHiddenAtStart", 520, SCR_C_Int, Path_C_ObjectSlots},
    {"mi_SavedActions", 540, SCR_C_Int, Path_C_ActorSlots},
    {"mo_Actors", 584, SCR_C_Object, Path_C_ActorSlots, 0, 0, "mg_PathActors"},
    {"mi_SaveMode", 624, SCR_C_Int, 1, 0, 0, "mi_PathKind"},
    {"mf_PathFocal", 628, SCR_C_Float},
    {"mo_EndWaypoints", 636, SCR_C_Object, Path_C_ActorSlots},
    {"mb_KeepActive", 680, SCR_C_Int, Path_C_ActorSlots},
    {"mk_owner", 720, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1), "mk_PathKey"},
    {"mi_SavedState", 724, SCR_C_Int, 1, 0, 0, "mi_PathSaved"},
    // Playing: from the start of the cinematic until its tracks end or the player skips.
    {"mb_PathStarted", 728, SCR_C_Int, 1, 0, 0, "mb_Playing"},
    {"mi_HeroEndValue", 732, SCR_C_Int},
    {"mb_PathEndPose", 740, SCR_C_Int, Path_C_ActorSlots},
    {"mi_PathNotifyType", 784, SCR_C_Int, Path_C_NotifySlots},
    {"mi_HeroObjectKind", 796, SCR_C_Int},
    {"mb_KeepCameraMode", 800, SCR_C_Int, 1, 0, 0, "mb_PathKeepMode"},
    {"mb_Skippable", 804, SCR_C_Int, 1, 0, 0, "mb_PathSkippable"},
    {"mf_PathSkipDelay", 808, SCR_C_Float},
    {"mb_Finished", 812, SCR_C_Int, 1, 0, 0, "mb_PathFinished"},
    {"mo_Starter", 816, SCR_C_Object, 1, 0, 0, "mg_PathTrigger"},
    {"mo_Objects", 824, SCR_C_Object, Path_C_ObjectSlots, 0, 0, "mg_PathEndObjects"},
    {"mo_AmbientReference", 840, SCR_C_Object},
    {"mi_CompanionEndValue", 844, SCR_C_Int},
    {"mi_HeroEndValue2", 848, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(ScriptedPath_Vars), "two path variables share bytes");

constexpr const SCR_tdst_Var& ScriptedPath_Var(std::string_view name)
{
    return SCR_Var(ScriptedPath_Vars, name);
}

// The saved state word's bits.
enum : int32_t
{
    Path_C_SavedToggle = 1,
    Path_C_SavedPlayed = 2,
    Path_C_SavedStarted = 4,
    Path_C_SavedFinishOnLoad = 512,
};

// The queries the CAM_Manager asks read these offsets.
static_assert(ScriptedPath_Var("mb_PathPending").ul_Offset == 0 && ScriptedPath_Var("mb_Disabled").ul_Offset == 336);
static_assert(ScriptedPath_Var("mb_Playing").ul_Offset == 728 && ScriptedPath_Var("mb_Finished").ul_Offset == 812);
