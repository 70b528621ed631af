// The Camera model's variables: one table for every camera routine. Two
// descriptions of the model name most variables differently; each row has
// one name and, as its alias, the other description's name for the same
// bytes. Where the other description uses a name that is kept for another
// offset, a comment says so. Script arrays carry one header word before
// their elements; the other arrays are plain runs of elements.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Level keys of the objects the camera routines resolve.
enum : uint32_t
{
    // These keys are fixed numbers that have to match the objects in the level data; a changed key
    // no longer resolves to the same object.
    Camera_C_Object = 0xcc000403,
    Camera_C_ManagerObject = 0xb60024ed,
    Camera_C_ZoneModel = 0xb60024e9,
    Camera_C_HeroModel = 0xcc000230,
    Camera_C_GlobalObject = 0x4e000254,
};

// Rows give name, byte offset and type, then the element count, the number of header words and,
// last, the alias. An offset is part of the layout shared with the scripts, so a row may be
// renamed but not moved.
inline constexpr SCR_tdst_Var Camera_Vars[] = {
    {"mb_Blending", 0, SCR_C_Int},
    {"mf_FocalTarget", 4, SCR_C_Float},
    // The other description calls this the idle-stick seconds (mf_IdleTime, a name kept for +552).
    {"mf_ZoneBlendTime", 8, SCR_C_Float},
    {"mb_OcclusionChecked", 12, SCR_C_Int},
    {"mi_TargetOffscreen", 20, SCR_C_Int, 8},
    {"mv_LookReference", 52, SCR_C_Vector, 1, 0, 0, "mv_LinkedSight"},
    {"mf_HorizontalDistance", 64, SCR_C_Float, 1, 0, 0, "mf_OrbitDistance"},
    // Values 0-3: 0 normal, 1 look mode (the running state is kept), 2 reference
    // look (the linked zone blends in through Camera_ZoneBlend), 3 no zone.
    // Readers of the switch kind test 1 and 2 only.
    {"mi_ZoneSwitchKind", 68, SCR_C_Int, 1, 0, 0, "mi_LookMode"},
    {"mv_LastTargetOffset", 72, SCR_C_Vector, 1, 0, 0, "mv_AimOffset"},
    // Also the event view's side vector.
    {"mi_SequenceStep", 84, SCR_C_Int},
    {"mv_HoldPos", 88, SCR_C_Vector, 1, 0, 0, "mv_EventViewSide"},
    // Also the look direction of the insert shot.
    {"mv_HoldSight", 100, SCR_C_Vector, 1, 0, 0, "mv_InsertSight"},
    {"mb_LookReleased", 112, SCR_C_Int, 1, 0, 0, "mb_EventViewEnd"},
    {"mb_IdleTurnPending", 116, SCR_C_Int},
    {"mv_WantedPos", 120, SCR_C_Vector, 1, 0, 0, "mv_OrbitPos"},
    {"mi_RequestedMode", 132, SCR_C_Int, 1, 0, 0, "mi_RequestedBehaviour"},
    {"mv_SavedSight", 136, SCR_C_Vector},
    {"mf_SavedFocal", 148, SCR_C_Float},
    {"mv_ShakeUp", 152, SCR_C_Vector},
    {"mf_InsertHoldTime", 164, SCR_C_Float},
    {"mv_Sight", 168, SCR_C_Vector},
    {"mf_BlendTime", 180, SCR_C_Float, 1, 0, 0, "mf_ShotDuration"},
    {"mv_SavedPos", 184, SCR_C_Vector},
    {"mv_LetterboxVector", 196, SCR_C_Vector, 1, 0, 0, "mv_ShotUpLocal"},
    {"mf_Combat_Exponent", 208, SCR_C_Float, 1, 0, 0x3fc00000},
    {"mf_SequenceFocal", 212, SCR_C_Float, 1, 0, 0, "mf_CutFocal"},
    {"mf_SlowMotionTime", 216, SCR_C_Float, 1, 0, 0, "mf_SlowMotionElapsed"},
    {"mv_CutStartPos", 220, SCR_C_Vector},
    {"mb_ShakeActive", 232, SCR_C_Int},
    // The insert solver's candidates: look vectors and positions.
    {"mv_InsertLooks", 240, SCR_C_Vector, 4, 1},
    {"mv_PlacedPos", 292, SCR_C_Vector, 1, 0, 0, "mv_PrevCameraPos"},
    {"mb_UseHeroAimPoint", 304, SCR_C_Int},
    {"mb_FollowDone", 308, SCR_C_Int},
    {"mf_ZoneEnterTime", 312, SCR_C_Float, 1, 0, 0, "mf_FollowTimer"},
    {"mf_YawStep", 316, SCR_C_Float, 1, 0, 0, "mf_OrbitYaw"},
    {"mf_ShakeFadeIn", 320, SCR_C_Float},
    {"mf_ShakeDuration", 324, SCR_C_Float},
    {"mf_ShakePosAmplitude", 328, SCR_C_Float},
    {"mv_HeroAnchor", 332, SCR_C_Vector, 1, 0, 0, "mv_LookAnchor"},
    {"mv_GoalPosNoShift", 344, SCR_C_Vector},
    {"mf_WallClearance", 356, SCR_C_Float, 1, 0, 0, "mf_CollisionSize"},
    {"mf_LookFocal", 360, SCR_C_Float, 1, 0, 0, "mf_ViewFocal"},
    {"mv_HeroPosStored", 364, SCR_C_Vector},
    {"mf_OcclusionTime", 376, SCR_C_Float, 1, 0, 0, "mf_BlockedSince"},
    {"mb_FrameCompanion", 380, SCR_C_Int, 1, 0, 0, "mb_FreeZoneSignal"},
    {"mv_LastCameraPos", 384, SCR_C_Vector, 1, 0, 0, "mv_FollowPos"},
    {"mf_PadTurn", 396, SCR_C_Float},
    {"mb_NormalSpeed", 400, SCR_C_Int, 1, 0, 1, "mb_SlowMotionIdle"},
    {"mi_CutKind", 404, SCR_C_Int, 1, 0, 0, "mi_ShotOption"},
    {"mf_BlendWeight", 408, SCR_C_Float, 1, 0, 0, "mf_ShotBlendProgress"},
    {"mv_GoalSight", 412, SCR_C_Vector},
    {"mb_CombatSettingsChanged", 424, SCR_C_Int},
    {"mf_AimLift", 428, SCR_C_Float},
    {"mv_ZoneSpeed", 432, SCR_C_Vector, 1, 0, 0, "mv_ActiveAxisSpeedMax"},
    {"mg_Target", 444, SCR_C_Object, 1, 0, 1, "mo_CameraActor"},
    {"mi_CompassIndex", 448, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mv_TargetOffset", 452, SCR_C_Vector, 1, 0, 0, "mv_Combat_Offset"},
    {"mf_InsertActionTime", 464, SCR_C_Float},
    {"mi_TargetCount", 468, SCR_C_Int, 1, 0, 0, "mi_FramingMode"},
    {"mv_LastTargetPoint", 472, SCR_C_Vector},
    {"mb_NoStickDistance", 484, SCR_C_Int},
    {"mb_ZoneChanged", 488, SCR_C_Int, 1, 0, 0, "mb_RestartBlend"},
    {"mb_SlowMotionRequestA", 492, SCR_C_Int},
    {"mb_FirstZoneFrame", 496, SCR_C_Int, 1, 0, 0, "mb_SnapPlacement"},
    // One flag: a scripted shot (a camera sequence) is pending or running;
    // the sub-mode in force is kept for Camera_RestoreMode while it is set.
    {"mi_SavedModePending", 500, SCR_C_Int, 1, 0, 0, "mb_ScriptedShot"},
    {"mv_CutUp", 504, SCR_C_Vector, 1, 0, 0, "mv_ShotUp"},
    {"mv_CutGoalSight", 516, SCR_C_Vector, 1, 0, 0, "mv_ShotDir"},
    {"mb_ForceReposition", 528, SCR_C_Int, 1, 0, 0, "mb_FightEnded"},
    {"mb_WallNegX", 532, SCR_C_Int, 1, 0, 0, "mb_BlockPosX"},
    {"mb_WallPosY", 536, SCR_C_Int, 1, 0, 0, "mb_BlockNegY"},
    {"mf_Combat_Offset", 540, SCR_C_Float, 1, 0, 0x3e4ccccd},
    {"mf_StickUsedAt", 544, SCR_C_Float},
    {"mb_FramingHold", 548, SCR_C_Int, 1, 0, 0, "mi_InsertKind"},
    {"mf_IdleTime", 552, SCR_C_Float},
    {"mb_EventViewRequest", 556, SCR_C_Int},
    {"mv_PrevTargetPoint", 560, SCR_C_Vector, 1, 0, 0, "mv_AimAnchor"},
    // The other description calls this mv_LastCameraPos (the name is kept
    // for +384): the zone-entry state stores the zone's start position here.
    {"mv_TrackLastPos", 572, SCR_C_Vector},
    {"mi_Mode", 584, SCR_C_Int, 1, 0, 0, "mi_Behaviour"},
    {"mv_CutSight", 588, SCR_C_Vector},
    {"mf_CutGoalFocal", 600, SCR_C_Float, 1, 0, 0, "mf_ShotFocal"},
    {"mf_ShakeFadeOut", 604, SCR_C_Float},
    {"mf_InsertTimer", 608, SCR_C_Float},
    // An insert refused: the hold at the insert's place does not apply.
    {"mb_HoldReleased", 612, SCR_C_Int, 1, 0, 0, "mb_InsertRefused"},
    {"mv_BlendStartSight", 616, SCR_C_Vector},
    {"mi_CutReason", 628, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1), "mi_ShotMode"},
    {"mf_Distance", 632, SCR_C_Float, 1, 0, 0, "mf_TrajPos"},
    {"mv_TrackSpeed", 636, SCR_C_Vector, 1, 0, 0, "mv_MoveDelta"},
    {"mf_ShakePosCurrent", 648, SCR_C_Float},
    {"mb_WallPosX", 652, SCR_C_Int, 1, 0, 0, "mb_BlockNegX"},
    {"mf_MinDistance", 656, SCR_C_Float, 1, 0, 0, "mf_CurrentTrajMin"},
    {"mb_CombatSettingsSet", 660, SCR_C_Int},
    {"mb_LastEnemy", 664, SCR_C_Int},
    {"mb_SlowMotionCut", 668, SCR_C_Int, 1, 0, 0, "mb_StickOrbiting"},
    {"mi_LookLifePoints", 672, SCR_C_Int},
    {"mf_OffsetChangeTime", 676, SCR_C_Float, 1, 0, 0, "mf_AimBlendStart"},
    {"mf_SequenceStepTime", 680, SCR_C_Float},
    {"mi_DebugChecked", 684, SCR_C_Int, 1, 0, 0, "mb_WarningShown"},
    {"mv_CutGoalPos", 688, SCR_C_Vector, 1, 0, 0, "mv_ShotPos"},
    {"mf_MaxDistance", 700, SCR_C_Float, 1, 0, 0, "mf_CurrentTrajMax"},
    {"mv_InsertPositions", 704, SCR_C_Vector, 4, 1},
    {"mb_SlowMotionRequestB", 756, SCR_C_Int},
    {"mf_BlendShown", 760, SCR_C_Float, 1, 0, 0, "mf_BlendSightT"},
    {"mb_ShotStarted", 764, SCR_C_Int, 1, 0, 0, "mi_SequencePhase"},
    {"mf_ShakeTime", 768, SCR_C_Float},
    {"mf_ShakeRollCurrent", 772, SCR_C_Float},
    {"mf_ShakeRollAmplitude", 776, SCR_C_Float},
    {"mb_WallNegY", 780, SCR_C_Int, 1, 0, 0, "mb_BlockPosY"},
    {"mf_VerticalTime", 784, SCR_C_Float},
    {"mf_BlendParam", 788, SCR_C_Float, 1, 0, 0, "mf_BlendT"},
    {"mf_Combat_FarValue", 796, SCR_C_Float, 1, 0, 0x40400000},
    // Also the look mode's step (cleared as an int: 0 either way).
    {"mf_PadIdleTime", 804, SCR_C_Float, 1, 0, 0, "mi_LookStep"},
    {"mi_DebugCheck", 808, SCR_C_Int},
    {"mb_CutEffect", 812, SCR_C_Int, 1, 0, 0, "mi_ShotParam"},
    {"mb_CutStart", 816, SCR_C_Int, 1, 0, 0, "mb_ShotRequest"},
    {"mv_LookDir", 820, SCR_C_Vector, 1, 0, 0, "mv_SightRef"},
    {"mb_LookAtPos", 832, SCR_C_Int, 1, 0, 0, "mb_ZoneCollisionOff"},
    {"mf_Combat_NearValue", 836, SCR_C_Float, 1, 0, 0x3f99999a},
    // mv_HoldPos in the other description (the name is kept for +88): the
    // position kept while the framing is held.
    {"mv_FramingHoldPos", 840, SCR_C_Vector, 1, 0, 0, "mv_InsertPos"},
    {"mv_BlendStartPos", 852, SCR_C_Vector, 1, 0, 0, "mv_BlendStart"},
    {"mb_LetterboxRefresh", 864, SCR_C_Int},
    {"mf_FittedFocal", 868, SCR_C_Float, 1, 0, 0xbf800000, "mf_FocalLimit"},
    {"mb_FollowVertical", 872, SCR_C_Int},
    {"mv_GoalPos", 876, SCR_C_Vector, 1, 0, 0, "mv_DesiredPos"},
    {"mb_Recompute", 888, SCR_C_Int, 1, 0, 0, "mb_ClampTrajectory"},
    {"mv_EventViewDir", 896, SCR_C_Vector},
    {"mb_AutoTurnArmed", 908, SCR_C_Int},
    {"mf_Focal", 912, SCR_C_Float},
    {"mb_SlowMotionLook", 916, SCR_C_Int, 1, 0, 0, "mb_AimAtFraming"},
    {"mf_DebugMoveSpeed", 920, SCR_C_Float},
    {"mb_CutSound", 924, SCR_C_Int, 1, 0, 0, "mb_ShotInstant"},
    {"mi_LastCompassIndex", 928, SCR_C_Int},
    {"mv_CutVelocity", 944, SCR_C_Vector},
    {"mb_ShakeHold", 968, SCR_C_Int},
    {"mi_Pad", 972, SCR_C_Int, 1, 0, 0, "mi_PadIndex"},
    {"mv_ScriptedShotA", 976, SCR_C_Vector, 1, 0, 0, "mv_SequenceDirection"},
    {"mi_ScriptedShotId", 988, SCR_C_Int, 1, 0, 0, "mi_SequenceVariant"},
    {"mb_Trace", 992, SCR_C_Int, 1, 0, 0, "mb_CameraTrace"},
    {"mb_DebugCurve", 996, SCR_C_Int},
    {"mb_FightCurve", 1000, SCR_C_Int},
    {"mf_FocalBlend", 1004, SCR_C_Float},
    {"mb_Cut", 1008, SCR_C_Int, 1, 0, 0, "mb_RestartFollow"},
    {"mv_ZoneLookReference", 1012, SCR_C_Vector, 1, 0, 0, "mv_HeroSight"},
    {"mb_WallTurnDone", 1024, SCR_C_Int},
    // Its first word is the placement blend's rate (mf_BlendRate).
    {"mv_TrackMove", 1028, SCR_C_Vector, 1, 0, 0, "mf_BlendRate"},
    {"mg_Zone", 1040, SCR_C_Object, 1, 0, 0, "mo_CurrentZone"},
    {"mb_PadIdleCheck", 1044, SCR_C_Int},
    {"mb_HeroShownByCamera", 1048, SCR_C_Int},
    {"mf_RayCacheMinFrames", 1052, SCR_C_Float, 20, 1},
    {"mg_PrevZone", 1136, SCR_C_Object, 1, 0, 0, "mo_PreviousZone"},
    {"mf_LastStickY", 1140, SCR_C_Float},
    {"mv_HeroPos", 1144, SCR_C_Vector, 1, 0, 0, "mv_TargetPoint"},
    {"mf_WallTurnTime", 1156, SCR_C_Float},
    // mf_SavedFocal in the other description (the name is kept for +148).
    {"mf_SequenceReturnFocal", 1160, SCR_C_Float},
    // Script arrays: a header word, then the elements. Element 16 of the
    // material flags (+1232, mi_FollowFlags) is the word the follow state
    // tests for 0x400.
    {"mi_RayCacheMaterialFlags", 1164, SCR_C_Int, 20, 1, 0, "mi_TrackValues"},
    {"mf_CollisionNear", 1248, SCR_C_Float},
    {"mf_InsertChance", 1252, SCR_C_Float, 1, 0, 0, "mf_InsertChanceB"},
    {"mg_PendingZones", 1260, SCR_C_Object, 8, 0, 0, "mo_CandidateZones"},
    {"mf_CollisionSizeMin", 1296, SCR_C_Float},
    {"mf_CollisionFar", 1300, SCR_C_Float},
    {"mi_RayCacheHit", 1304, SCR_C_Int, 20, 1, 0, "mi_TrackFlags"},
    {"mi_RayHitMaterialFlags", 1388, SCR_C_Int, 1, 0, 0, "mi_TrackDefault"},
    {"mf_ZoneTime", 1392, SCR_C_Float},
    {"mf_PadIdleLimit", 1396, SCR_C_Float},
    {"mi_HeroAction", 1404, SCR_C_Int},
    {"mf_CollisionSizeMax", 1408, SCR_C_Float},
    // mf_InsertChance in the other description (the name is kept for +1252).
    {"mf_InsertWeight", 1412, SCR_C_Float},
    {"mi_ScriptedShotKind", 1416, SCR_C_Int, 1, 0, 0, "mi_SequenceType"},
    // mv_SavedSight in the other description (the name is kept for +136).
    {"mv_SequenceReturnSight", 1420, SCR_C_Vector},
    {"mf_SlowMotionDuration", 1432, SCR_C_Float},
    {"mv_StartSight", 1436, SCR_C_Vector},
    {"mb_ForceZoneCheck", 1448, SCR_C_Int, 1, 0, 0, "mb_Started"},
    {"mv_StartSightCopy", 1456, SCR_C_Vector},
    {"mg_Targets", 1472, SCR_C_Object, 8, 0, 0, "mo_Targets"},
    {"mi_SavedCameraMode", 1504, SCR_C_Int},
    {"mf_TrackLookSpeed", 1508, SCR_C_Float, 1, 0, 0, "mf_DefaultTurnFactor"},
    {"mf_HeightKeep", 1512, SCR_C_Float},
    {"mf_LastTargetZ", 1516, SCR_C_Float},
    {"mf_TurnSpeed", 1520, SCR_C_Float, 1, 0, 0, "mf_PadTurnSpeed"},
    // mv_SavedPos in the other description (the name is kept for +184).
    {"mv_SequenceReturnPos", 1524, SCR_C_Vector},
    {"mg_RayHitObject", 1536, SCR_C_Object, 1, 0, 0, "mi_TrackCountA"},
    {"mf_DefaultFocal", 1540, SCR_C_Float},
    {"mo_ZoneHistory", 1548, SCR_C_Object, 10},
    {"mb_TurnSide", 1588, SCR_C_Int, 1, 0, 0, "mb_AltSide"},
    {"mi_RayCacheCobFlags", 1592, SCR_C_Int, 20, 1, 0, "mi_TrackCounts"},
    // mv_TargetOffset in the other description (the name is kept for +452).
    {"mv_ZoneOffsetDefault", 1676, SCR_C_Vector},
    {"mb_ShotRestore", 1700, SCR_C_Int, 1, 0, 0, "mi_SequenceHeroAction"},
    {"mv_ScriptedShotB", 1704, SCR_C_Vector, 1, 0, 0, "mv_SequenceFocus"},
    {"mf_TrackBlendTime", 1716, SCR_C_Float, 1, 0, 0, "mf_DefaultBlendTime"},
    {"mv_DefaultZoneOffset", 1720, SCR_C_Vector},
    {"mf_DebugSpeedFactor", 1732, SCR_C_Float},
    // The blocked-camera test sums its blocked time here as a float; clearing
    // the cue and resetting that time both write 0.
    {"mb_ShotCue", 1736, SCR_C_Int, 1, 0, 0, "mf_BlockedTime"},
    {"mi_RayHitCobFlags", 1740, SCR_C_Int, 1, 0, 0, "mi_TrackCountB"},
    {"mv_EventViewPoint", 1748, SCR_C_Vector},
    {"mi_DebugAxes", 1760, SCR_C_Int, 1, 0, 0, "mb_DebugViewVolume"},
    {"mb_ZoneSelectRunning", 1764, SCR_C_Int},
    {"mi_OrbitFirstFrame", 1768, SCR_C_Int, 1, 0, 0, "mb_Behaviour2Start"},
    {"mf_RayCacheInterval", 1772, SCR_C_Float, 20, 1, 0, "mf_TrackTimes"},
    {"mg_LetterboxZone", 1856, SCR_C_Object, 1, 0, 0, "mo_LetterboxSource"},
    {"mf_RayCacheTime", 1860, SCR_C_Float, 20, 1, 0, "mf_TrackAges"},
    {"mf_RayCacheFrames", 1944, SCR_C_Float, 20, 1, 0, "mf_TrackDistances"},
};
// Two names for the same bytes must therefore be one row with an alias, not two rows. A vector at
// 52 fills bytes 52 to 63, so a new row at 60 would stop the build. Gaps, such as the one at 16,
// are allowed.
static_assert(!SCR_b_VarsOverlap(Camera_Vars), "two camera variables share bytes");

// The row of a camera variable, by name or alias, found at compile time.
constexpr const SCR_tdst_Var& Camera_Var(std::string_view name)
{
    // Name and alias lead to the same row: mg_Zone and mo_CurrentZone both give offset 1040. The
    // reference points into the constant table, so it stays valid for the whole run.
    return SCR_Var(Camera_Vars, name);
}

// Byte offset of a variable's first element (past a script array's header).
constexpr uint32_t Camera_ul_ElementAt(std::string_view name)
{
    // The header takes 4 bytes per dimension: mi_RayCacheHit sits at 1304 with one dimension, so
    // its elements begin at 1308. A variable without a header gives its plain offset.
    return Camera_Var(name).ul_Offset + 4u * Camera_Var(name).uc_Dims;
}

// The material-flag slot whose word the follow state reads as its flags.
inline constexpr uint32_t Camera_C_FollowFlagsSlot = 16;
// The sum is 1164 + 4 for the header + 4 * 16 = 1232. Slot 16 is within the 20 elements, so a ray
// cached in that slot and the follow flags use the same word.
static_assert(Camera_ul_ElementAt("mi_RayCacheMaterialFlags") + 4 * Camera_C_FollowFlagsSlot == 1232);

// Both descriptions place these names at these offsets.
static_assert(Camera_Var("mb_Blending").ul_Offset == 0);
// The vector fills bytes 52 to 63 and ends right where the distance at 64 begins. It is not the
// mv_ZoneLookReference found at 1012.
static_assert(Camera_Var("mv_LookReference").ul_Offset == 52 && Camera_Var("mv_LinkedSight").ul_Offset == 52);
static_assert(Camera_Var("mf_HorizontalDistance").ul_Offset == 64 && Camera_Var("mf_OrbitDistance").ul_Offset == 64);
// The combat test reads this word as mi_ZoneSwitchKind and the upkeep reads it as mi_LookMode. A
// value of 1 stops both the fight camera's start and the free framing, while 2 stops the former
// alone.
static_assert(Camera_Var("mi_ZoneSwitchKind").ul_Offset == 68 && Camera_Var("mi_LookMode").ul_Offset == 68);
// Camera_Track blends from this offset, so a state that writes mv_AimOffset also moves the start
// of the next offset blend in a tracking zone.
static_assert(Camera_Var("mv_LastTargetOffset").ul_Offset == 72 && Camera_Var("mv_AimOffset").ul_Offset == 72);
static_assert(Camera_Var("mv_HoldPos").ul_Offset == 88 && Camera_Var("mv_EventViewSide").ul_Offset == 88);
static_assert(Camera_Var("mb_LookReleased").ul_Offset == 112 && Camera_Var("mb_EventViewEnd").ul_Offset == 112);
// The position fills 120 to 131, directly before the requested mode at 132; writing one element
// too many would change that request.
static_assert(Camera_Var("mv_WantedPos").ul_Offset == 120 && Camera_Var("mv_OrbitPos").ul_Offset == 120);
static_assert(Camera_Var("mi_RequestedMode").ul_Offset == 132 && Camera_Var("mi_RequestedBehaviour").ul_Offset == 132);
// The tracking state and the free framing both store their direction here before turning the
// camera, so each finds the sight the other left behind.
static_assert(Camera_Var("mv_Sight").ul_Offset == 168);
static_assert(Camera_Var("mf_BlendTime").ul_Offset == 180 && Camera_Var("mf_ShotDuration").ul_Offset == 180);
static_assert(Camera_Var("mv_LetterboxVector").ul_Offset == 196 && Camera_Var("mv_ShotUpLocal").ul_Offset == 196);
// The table keeps several focal values apart: this one at 212, mf_SavedFocal at 148 and
// mf_SequenceReturnFocal at 1160. Writing one leaves the others intact.
static_assert(Camera_Var("mf_SequenceFocal").ul_Offset == 212 && Camera_Var("mf_CutFocal").ul_Offset == 212);
// The elapsed time is here, while the duration it belongs with is a separate float at 1432.
static_assert(Camera_Var("mf_SlowMotionTime").ul_Offset == 216 && Camera_Var("mf_SlowMotionElapsed").ul_Offset == 216);
// Camera_Track measures its five-unit entry phase from this time and may set it back by 5. A state
// that runs mf_FollowTimer writes the same float, so the time must be set afresh on entering a
// zone.
static_assert(Camera_Var("mf_ZoneEnterTime").ul_Offset == 312 && Camera_Var("mf_FollowTimer").ul_Offset == 312);
static_assert(Camera_Var("mf_YawStep").ul_Offset == 316 && Camera_Var("mf_OrbitYaw").ul_Offset == 316);
// Despite the alias mv_LookAnchor this is not mv_AimAnchor, which is the vector at 560 that the
// free framing uses.
static_assert(Camera_Var("mv_HeroAnchor").ul_Offset == 332 && Camera_Var("mv_LookAnchor").ul_Offset == 332);
// The size in force is this float; its smallest and largest values are separate rows at 1296 and
// 1408.
static_assert(Camera_Var("mf_WallClearance").ul_Offset == 356 && Camera_Var("mf_CollisionSize").ul_Offset == 356);
static_assert(Camera_Var("mf_LookFocal").ul_Offset == 360 && Camera_Var("mf_ViewFocal").ul_Offset == 360);
// The alias mf_BlockedSince is easily mixed up with mf_BlockedTime, which is the word at 1736
// where the blocked-camera test adds up its time.
static_assert(Camera_Var("mf_OcclusionTime").ul_Offset == 376 && Camera_Var("mf_BlockedSince").ul_Offset == 376);
static_assert(Camera_Var("mb_FrameCompanion").ul_Offset == 380 && Camera_Var("mb_FreeZoneSignal").ul_Offset == 380);
// Camera_Track stores its final position here and the free framing compares the camera with it
// exactly, so a write under either name decides whether that framing takes its short way out.
static_assert(Camera_Var("mv_LastCameraPos").ul_Offset == 384 && Camera_Var("mv_FollowPos").ul_Offset == 384);
static_assert(Camera_Var("mb_NormalSpeed").ul_Offset == 400 && Camera_Var("mb_SlowMotionIdle").ul_Offset == 400);
// This is the kind at 404; the similarly named mi_CutReason, alias mi_ShotMode, is a different
// word at 628.
static_assert(Camera_Var("mi_CutKind").ul_Offset == 404 && Camera_Var("mi_ShotOption").ul_Offset == 404);
// Three blend values live apart from each other: this weight at 408, mf_BlendShown at 760 and
// mf_BlendParam at 788.
static_assert(Camera_Var("mf_BlendWeight").ul_Offset == 408 && Camera_Var("mf_ShotBlendProgress").ul_Offset == 408);
// Camera_Track refills this vector from the zone on its moving frames, with the entry speed or the
// normal one, and multiplies it by the frame time to cap each axis. A value written beforehand
// does not last.
static_assert(Camera_Var("mv_ZoneSpeed").ul_Offset == 432 && Camera_Var("mv_ActiveAxisSpeedMax").ul_Offset == 432);
// Clearing this reference stops two routines at once: Camera_Track leaves early without a target,
// and the free framing does so without an actor.
static_assert(Camera_Var("mg_Target").ul_Offset == 444 && Camera_Var("mo_CameraActor").ul_Offset == 444);
// The alias differs from mf_Combat_Offset by its prefix alone, but that one is a single float at
// 540. The fight framing subtracts this vector from the anchor.
static_assert(Camera_Var("mv_TargetOffset").ul_Offset == 452 && Camera_Var("mv_Combat_Offset").ul_Offset == 452);
// While this is set, the free framing may go by the previous zone instead of the current one, and
// it does not frame at all if there is no previous zone.
static_assert(Camera_Var("mb_ZoneChanged").ul_Offset == 488 && Camera_Var("mb_RestartBlend").ul_Offset == 488);
// Setting the flag under either name makes the next complete Camera_Track frame jump to its goal,
// after which that state clears it.
static_assert(Camera_Var("mb_FirstZoneFrame").ul_Offset == 496 && Camera_Var("mb_SnapPlacement").ul_Offset == 496);
// A nonzero value under either name keeps the free framing from running.
static_assert(Camera_Var("mi_SavedModePending").ul_Offset == 500 && Camera_Var("mb_ScriptedShot").ul_Offset == 500);
// The up vector at 504, the goal sight at 516 and the flag at 528 follow one another without a
// gap, so a write past the end of one lands in the next.
static_assert(Camera_Var("mv_CutUp").ul_Offset == 504 && Camera_Var("mv_ShotUp").ul_Offset == 504);
static_assert(Camera_Var("mv_CutGoalSight").ul_Offset == 516 && Camera_Var("mv_ShotDir").ul_Offset == 516);
static_assert(Camera_Var("mb_ForceReposition").ul_Offset == 528 && Camera_Var("mb_FightEnded").ul_Offset == 528);
// The two names carry opposite signs: WallNegX is BlockPosX. The same holds for the flags at 536,
// 652 and 780, so match these by offset and not by the sign in the name.
static_assert(Camera_Var("mb_WallNegX").ul_Offset == 532 && Camera_Var("mb_BlockPosX").ul_Offset == 532);
static_assert(Camera_Var("mb_WallPosY").ul_Offset == 536 && Camera_Var("mb_BlockNegY").ul_Offset == 536);
// An all-zero vector here is taken as no anchor yet, and the free framing then waits.
static_assert(Camera_Var("mv_PrevTargetPoint").ul_Offset == 560 && Camera_Var("mv_AimAnchor").ul_Offset == 560);
// The mode in force is at 584 and the requested one at 132, so a request does not by itself change
// what this word says.
static_assert(Camera_Var("mi_Mode").ul_Offset == 584 && Camera_Var("mi_Behaviour").ul_Offset == 584);
// The alias mf_CutFocal does not belong here: it names the float at 212, while this goal focal is
// also called mf_ShotFocal.
static_assert(Camera_Var("mf_CutGoalFocal").ul_Offset == 600 && Camera_Var("mf_ShotFocal").ul_Offset == 600);
// The start sight is at 616 but the matching start position is at 852, so a blend's start has to
// be stored in two separate writes.
static_assert(Camera_Var("mv_BlendStartSight").ul_Offset == 616);
static_assert(Camera_Var("mi_CutReason").ul_Offset == 628 && Camera_Var("mi_ShotMode").ul_Offset == 628);
// The free framing lowers this value when the stick is used and does not raise it. Its limits are
// kept at 656 and 700.
static_assert(Camera_Var("mf_Distance").ul_Offset == 632 && Camera_Var("mf_TrajPos").ul_Offset == 632);
// In the tracking state these are distances per frame without a sign, since the speed step clamps
// them at 0 or above. They do not tell the direction, whatever the alias mv_MoveDelta suggests.
static_assert(Camera_Var("mv_TrackSpeed").ul_Offset == 636 && Camera_Var("mv_MoveDelta").ul_Offset == 636);
static_assert(Camera_Var("mb_WallPosX").ul_Offset == 652 && Camera_Var("mb_BlockNegX").ul_Offset == 652);
static_assert(Camera_Var("mf_MinDistance").ul_Offset == 656 && Camera_Var("mf_CurrentTrajMin").ul_Offset == 656);
static_assert(Camera_Var("mb_SlowMotionCut").ul_Offset == 668 && Camera_Var("mb_StickOrbiting").ul_Offset == 668);
// Zero has a meaning of its own in Camera_Track: no offset change is being timed. Another value is
// the moment the change was first seen.
static_assert(Camera_Var("mf_OffsetChangeTime").ul_Offset == 676 && Camera_Var("mf_AimBlendStart").ul_Offset == 676);
static_assert(Camera_Var("mi_DebugChecked").ul_Offset == 684 && Camera_Var("mb_WarningShown").ul_Offset == 684);
// The position fills 688 to 699, right up to mf_MaxDistance at 700.
static_assert(Camera_Var("mv_CutGoalPos").ul_Offset == 688 && Camera_Var("mv_ShotPos").ul_Offset == 688);
static_assert(Camera_Var("mf_MaxDistance").ul_Offset == 700 && Camera_Var("mf_CurrentTrajMax").ul_Offset == 700);
// The alias mf_BlendSightT belongs to this word, while the shorter mf_BlendT is the one at 788.
static_assert(Camera_Var("mf_BlendShown").ul_Offset == 760 && Camera_Var("mf_BlendSightT").ul_Offset == 760);
static_assert(Camera_Var("mb_WallNegY").ul_Offset == 780 && Camera_Var("mb_BlockPosY").ul_Offset == 780);
static_assert(Camera_Var("mf_BlendParam").ul_Offset == 788 && Camera_Var("mf_BlendT").ul_Offset == 788);
// The same four bytes are a float under one name and an int under the other. Zero has the same
// bits in both, but an int 1 read as a float is a tiny number near 0, so other values must not
// cross over.
static_assert(Camera_Var("mf_PadIdleTime").ul_Offset == 804 && Camera_Var("mi_LookStep").ul_Offset == 804);
static_assert(Camera_Var("mb_CutEffect").ul_Offset == 812 && Camera_Var("mi_ShotParam").ul_Offset == 812);
static_assert(Camera_Var("mb_CutStart").ul_Offset == 816 && Camera_Var("mb_ShotRequest").ul_Offset == 816);
// The two names suggest unrelated uses, yet they are one int: a nonzero write under one is seen as
// set under the other.
static_assert(Camera_Var("mb_LookAtPos").ul_Offset == 832 && Camera_Var("mb_ZoneCollisionOff").ul_Offset == 832);
static_assert(Camera_Var("mv_BlendStartPos").ul_Offset == 852 && Camera_Var("mv_BlendStart").ul_Offset == 852);
static_assert(Camera_Var("mf_FittedFocal").ul_Offset == 868 && Camera_Var("mf_FocalLimit").ul_Offset == 868);
// The goal position here is separate from mv_GoalPosNoShift at 344; updating one does not update
// the other.
static_assert(Camera_Var("mv_GoalPos").ul_Offset == 876 && Camera_Var("mv_DesiredPos").ul_Offset == 876);
// While this is nonzero, the upkeep does not count the follow behaviour as framing, so the sight
// is left to others.
static_assert(Camera_Var("mb_Recompute").ul_Offset == 888 && Camera_Var("mb_ClampTrajectory").ul_Offset == 888);
// The free framing turns the camera when this flag is nonzero; at zero it can still handle the
// stick distance.
static_assert(Camera_Var("mb_SlowMotionLook").ul_Offset == 916 && Camera_Var("mb_AimAtFraming").ul_Offset == 916);
static_assert(Camera_Var("mb_CutSound").ul_Offset == 924 && Camera_Var("mb_ShotInstant").ul_Offset == 924);
// The free framing uses this index to pick the pad whose stick it reads.
static_assert(Camera_Var("mi_Pad").ul_Offset == 972 && Camera_Var("mi_PadIndex").ul_Offset == 972);
// With the trace on, a Camera_Track frame that has no zone or target makes the start call but not
// the end call.
static_assert(Camera_Var("mb_Trace").ul_Offset == 992 && Camera_Var("mb_CameraTrace").ul_Offset == 992);
static_assert(Camera_Var("mb_Cut").ul_Offset == 1008 && Camera_Var("mb_RestartFollow").ul_Offset == 1008);
// This is the direction along which fn_bPlaceFacingHero puts the camera, not mv_LookReference at
// 52.
static_assert(Camera_Var("mv_ZoneLookReference").ul_Offset == 1012 && Camera_Var("mv_HeroSight").ul_Offset == 1012);
// The rate is the x component of this vector. When Camera_Track stores an x speed of 0.1 at a
// frame time of 0.05, a reader of mf_BlendRate finds 2.
static_assert(Camera_Var("mv_TrackMove").ul_Offset == 1028 && Camera_Var("mf_BlendRate").ul_Offset == 1028);
// Readers resolve this reference again each time and test for null, since the camera may have no
// zone.
static_assert(Camera_Var("mg_Zone").ul_Offset == 1040 && Camera_Var("mo_CurrentZone").ul_Offset == 1040);
static_assert(Camera_Var("mg_PrevZone").ul_Offset == 1136 && Camera_Var("mo_PreviousZone").ul_Offset == 1136);
// The blocked-camera test builds its head point from this position by adding 1.5 or 2.5 to z.
static_assert(Camera_Var("mv_HeroPos").ul_Offset == 1144 && Camera_Var("mv_TargetPoint").ul_Offset == 1144);
// After the header at 1164 the 20 words fill 1168 to 1247, and mf_CollisionNear follows at 1248.
// An index of 20 would write into that float.
static_assert(Camera_Var("mi_RayCacheMaterialFlags").ul_Offset == 1164 &&
              Camera_ul_ElementAt("mi_TrackValues") == 1168);
static_assert(Camera_Var("mf_InsertChance").ul_Offset == 1252 && Camera_Var("mf_InsertChanceB").ul_Offset == 1252);
// This array has no header word: its 8 references start at 1260 itself and end at 1291.
static_assert(Camera_Var("mg_PendingZones").ul_Offset == 1260 && Camera_Var("mo_CandidateZones").ul_Offset == 1260);
// The 20 cached results fill 1308 to 1387, directly before the single flags word at 1388.
static_assert(Camera_Var("mi_RayCacheHit").ul_Offset == 1304 && Camera_ul_ElementAt("mi_TrackFlags") == 1308);
// This single word is what the crossing test checks for 0x04 after a hit; the cached flags of the
// separate rays are in the array at 1164.
static_assert(Camera_Var("mi_RayHitMaterialFlags").ul_Offset == 1388 &&
              Camera_Var("mi_TrackDefault").ul_Offset == 1388);
// The switch tests compare this number with 140 to start the fight camera and with 149 to 177 to
// raise the head point.
static_assert(Camera_Var("mi_HeroAction").ul_Offset == 1404);
static_assert(Camera_Var("mf_SlowMotionDuration").ul_Offset == 1432);
static_assert(Camera_Var("mb_ForceZoneCheck").ul_Offset == 1448 && Camera_Var("mb_Started").ul_Offset == 1448);
// Eight references of 4 bytes fill 1472 to 1503; a ninth would overwrite mi_SavedCameraMode at
// 1504.
static_assert(Camera_Var("mg_Targets").ul_Offset == 1472 && Camera_Var("mo_Targets").ul_Offset == 1472);
// This is the fallback for a tracking zone whose own look rate is 0.
static_assert(Camera_Var("mf_TrackLookSpeed").ul_Offset == 1508 &&
              Camera_Var("mf_DefaultTurnFactor").ul_Offset == 1508);
static_assert(Camera_Var("mf_TurnSpeed").ul_Offset == 1520 && Camera_Var("mf_PadTurnSpeed").ul_Offset == 1520);
// The table types this word as an object reference, so the alias's mi_ prefix must not lead to
// arithmetic on it.
static_assert(Camera_Var("mg_RayHitObject").ul_Offset == 1536 && Camera_Var("mi_TrackCountA").ul_Offset == 1536);
static_assert(Camera_Var("mb_TurnSide").ul_Offset == 1588 && Camera_Var("mb_AltSide").ul_Offset == 1588);
// The elements fill 1596 to 1675 and end where mv_ZoneOffsetDefault begins.
static_assert(Camera_Var("mi_RayCacheCobFlags").ul_Offset == 1592 && Camera_ul_ElementAt("mi_TrackCounts") == 1596);
// Camera_Track uses this time when the zone gives 0. If this is 0 as well, the new offset applies
// at once.
static_assert(Camera_Var("mf_TrackBlendTime").ul_Offset == 1716 && Camera_Var("mf_DefaultBlendTime").ul_Offset == 1716);
// The crossing test checks this word for 0x10, which lets the camera pass although the ray hit.
static_assert(Camera_Var("mi_RayHitCobFlags").ul_Offset == 1740 && Camera_Var("mi_TrackCountB").ul_Offset == 1740);
static_assert(Camera_Var("mi_DebugAxes").ul_Offset == 1760 && Camera_Var("mb_DebugViewVolume").ul_Offset == 1760);
static_assert(Camera_Var("mi_OrbitFirstFrame").ul_Offset == 1768 && Camera_Var("mb_Behaviour2Start").ul_Offset == 1768);
// A header and 20 floats take 84 bytes, so the array runs from 1772 to 1855 and the letterbox
// reference starts at 1856.
static_assert(Camera_Var("mf_RayCacheInterval").ul_Offset == 1772 && Camera_Var("mf_TrackTimes").ul_Offset == 1772);
static_assert(Camera_Var("mg_LetterboxZone").ul_Offset == 1856 && Camera_Var("mo_LetterboxSource").ul_Offset == 1856);
// The same 84 bytes lead from 1860 exactly to the frames array at 1944, so none of these ray
// arrays can grow without moving its neighbour.
static_assert(Camera_Var("mf_RayCacheTime").ul_Offset == 1860 && Camera_Var("mf_TrackAges").ul_Offset == 1860);
// This is the last row: 1944 + 4 + 80 = 2028, so the variable block has to hold at least 2028
// bytes.
static_assert(Camera_Var("mf_RayCacheFrames").ul_Offset == 1944 && Camera_Var("mf_TrackDistances").ul_Offset == 1944);
