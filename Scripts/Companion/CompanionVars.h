// The companion model's variables, and those of her interaction objects.
// Her arrays carry one header word at their offset and their elements from
// the next word on.
#pragma once

#include "SCRvars.h"

#include <cstdint>

// Level keys and models she refers to.
enum : uint32_t
{
    Companion_C_ModelKey = 0x3300068e,
    Companion_C_ProjectileTemplate = 0x33000767,
    Companion_C_HeroObject = 0xcc000431,
    Companion_C_GlobalKey = 0x4e000254,
    Companion_C_GameStateKey = 0xcc00008e,
    Companion_C_SwitchModel = 0x0a0004d2,
    Companion_C_EdgeModelA = 0x080015ab,
    Companion_C_EdgeModelB = 0x32002572,
    Companion_C_ExchangeModel = 0x32000f85,
    Companion_C_ObstacleModel = 0xb6002471,
    Companion_C_MarkerKey = 0xbb0000dd,
};

// The edges she grabs, hangs from or climbs down, and "no point" of the
// edge searches.
inline constexpr int32_t Companion_C_EdgeMask = 0x4ff40f;
inline constexpr int32_t Companion_C_DropEdgeMask = 0x43e00f;
inline constexpr float Companion_C_NoPoint = 100000.0f;

// One step of orient transition at most.
inline constexpr uint32_t C_MaxTransitionSteps = 1;
inline constexpr uint32_t Companion_C_Slots = 5;
inline constexpr uint32_t Companion_C_PathPoints = 100;

inline constexpr SCR_tdst_Var Companion_Vars[] = {
    {"mt_SlotActionStart", 0, SCR_C_Float},
    {"mi_SkipUpdate", 4, SCR_C_Int},
    {"mt_LastRemark341", 8, SCR_C_Float},
    {"mv_InteractionPoint", 12, SCR_C_Vector},
    {"mo_InteractionObject", 24, SCR_C_Object},
    {"mv_WantedSight", 28, SCR_C_Vector},
    {"mi_VoiceList", 40, SCR_C_Int},
    {"mi_HeroHitCount", 44, SCR_C_Int},
    {"mv_TransitionUp", 48, SCR_C_Vector, C_MaxTransitionSteps, 1},
    {"mi_FacePendingAction", 64, SCR_C_Int},
    {"mf_SlotActionLength", 68, SCR_C_Float},
    {"mi_SuspendedAction", 72, SCR_C_Int},
    {"mi_Running", 76, SCR_C_Int, 1, 0, 1},
    {"mi_ChatStage", 80, SCR_C_Int},
    {"mf_LadderLength", 84, SCR_C_Float},
    {"mf_TransitionTime", 88, SCR_C_Float, C_MaxTransitionSteps, 1},
    {"mi_MoveAction", 96, SCR_C_Int},
    {"mi_StepAsideTurn", 100, SCR_C_Int},
    {"mf_FallStartZ", 104, SCR_C_Float},
    {"mi_PathIndex", 108, SCR_C_Int, 1, 0, 0xFFFFFFFFu},
    {"mf_RunFrequency", 112, SCR_C_Float, 1, 0, 0x41700000}, // 15
    {"mk_SuspendedFunction", 116, SCR_C_Function},
    {"mi_CombatAllowed", 120, SCR_C_Int},
    {"mi_LifePoints", 124, SCR_C_Int, 1, 0, 5},
    {"mi_TransitionEndAction", 128, SCR_C_Int, C_MaxTransitionSteps, 1},
    {"mi_NoPath", 136, SCR_C_Int},
    {"mv_AimSight", 140, SCR_C_Vector},
    {"mf_JumpApexHeight", 152, SCR_C_Float},
    {"mv_PathStart", 156, SCR_C_Vector},
    {"mi_BehaviourClass", 168, SCR_C_Int, 1, 0, 1},
    {"mi_CurrentSlot", 172, SCR_C_Int, 1, 0, 0xFFFFFFFFu},
    {"mf_AwayFromHeroTime", 176, SCR_C_Float},
    {"mv_AimOffset", 180, SCR_C_Vector},
    {"mf_AimBlend", 192, SCR_C_Float},
    {"mt_HangStart", 196, SCR_C_Float},
    {"mf_JumpDistance", 200, SCR_C_Float},
    {"mi_WaitForObject", 204, SCR_C_Int},
    {"mk_TransitionNextState", 208, SCR_C_Function, C_MaxTransitionSteps, 1},
    {"mv_TransitionSight", 216, SCR_C_Vector, C_MaxTransitionSteps, 1},
    {"mt_TransitionStart", 232, SCR_C_Float},
    {"mt_AimTurnStart", 236, SCR_C_Float},
    {"mt_LastRemark353", 240, SCR_C_Float},
    {"mo_CombatTarget", 244, SCR_C_Object},
    {"mt_LastLifeChange", 248, SCR_C_Float},
    {"mv_ClimbDirection", 256, SCR_C_Vector},
    {"mv_TransitionStartPos", 268, SCR_C_Vector},
    {"mt_StepAsideStart", 280, SCR_C_Float},
    {"mv_TransitionFatherSight", 284, SCR_C_Vector},
    {"mi_CalledHero", 296, SCR_C_Int},
    {"mt_LastCombatNotice", 300, SCR_C_Float},
    {"mt_CommandTime", 304, SCR_C_Float},
    {"mt_DrainTick", 308, SCR_C_Float, 1, 0, 0xbf800000}, // -1: off
    {"mt_FallStart", 312, SCR_C_Float},
    {"mt_Message338Times", 316, SCR_C_Float, 2, 1},
    {"mi_SkipIdleTick", 328, SCR_C_Int},
    {"mf_JumpBlend", 332, SCR_C_Float},
    {"mf_ClimbBlend", 336, SCR_C_Float},
    {"mv_HangPoint", 340, SCR_C_Vector},
    {"mv_JumpTarget", 352, SCR_C_Vector},
    {"mi_TransitionStartAction", 364, SCR_C_Int, C_MaxTransitionSteps, 1},
    {"mi_UseWantedSight", 372, SCR_C_Int},
    {"mf_ArrivalDistance", 376, SCR_C_Float, 1, 0, 0x3f000000}, // 0.5
    {"mi_PathLength", 380, SCR_C_Int},
    {"mv_Path", 384, SCR_C_Vector, Companion_C_PathPoints, 1},
    {"mi_NeedPlayerAction", 1588, SCR_C_Int},
    {"mv_GapTarget", 1592, SCR_C_Vector},
    {"mi_AutonomyAllowed", 1604, SCR_C_Int},
    {"mi_SubState", 1608, SCR_C_Int, 1, 0, 1000},
    {"mt_CombatNoticeLast", 1612, SCR_C_Float},
    {"mi_SlotReleased", 1616, SCR_C_Int},
    {"mt_LastRemark336", 1620, SCR_C_Float},
    {"mf_NearHeroTime", 1624, SCR_C_Float},
    {"mt_CombatStart", 1628, SCR_C_Float},
    {"mi_StartFlag", 1632, SCR_C_Int},
    {"mi_TransitionStep", 1636, SCR_C_Int},
    {"mi_Flags", 1640, SCR_C_Int},
    {"mv_TurnStartSight", 1644, SCR_C_Vector},
    {"mv_TransitionStartSight", 1656, SCR_C_Vector},
    {"mo_Ladder", 1668, SCR_C_Object},
    {"mi_LandedMark", 1672, SCR_C_Int},
    {"mt_SpeechEnd", 1676, SCR_C_Float},
    {"mt_LastRemark", 1680, SCR_C_Float},
    {"mt_CombatNoticePrev", 1684, SCR_C_Float},
    {"mo_InteractionSlots", 1688, SCR_C_Object, Companion_C_Slots, 1},
    {"mf_HangTargetDistance", 1712, SCR_C_Float},
    {"mv_TransitionPos", 1716, SCR_C_Vector, C_MaxTransitionSteps, 1},
    {"mi_LadderOnPath", 1732, SCR_C_Int},
    {"mf_AlertTime", 1736, SCR_C_Float},
    {"mi_AimTurn", 1740, SCR_C_Int},
    {"mi_NearHero", 1744, SCR_C_Int},
    {"mv_EdgeDirection", 1748, SCR_C_Vector},
    {"mi_EdgeKind", 1760, SCR_C_Int},
    {"mv_TakeOffPos", 1764, SCR_C_Vector},
    {"mi_TransitionTimed", 1776, SCR_C_Int, C_MaxTransitionSteps, 1},
    {"mv_TransitionStartUp", 1784, SCR_C_Vector},
    {"mi_NbTransitions", 1796, SCR_C_Int},
    {"mv_PathTarget", 1800, SCR_C_Vector},
    {"mf_IdleTime", 1812, SCR_C_Float},
    {"mt_LastPainVoice", 1816, SCR_C_Float},
    {"mt_WaitStart", 1820, SCR_C_Float},
    {"mi_TransitionHoldStill", 1824, SCR_C_Int},
    {"mo_GoToTarget", 1828, SCR_C_Object},
    {"mv_Position", 1832, SCR_C_Vector},
    {"mo_FootBoneB", 1844, SCR_C_Object},
    {"mf_LookBlend", 1848, SCR_C_Float},
    {"mf_RemarkPending", 1852, SCR_C_Float},
    {"mi_HoldCount", 1856, SCR_C_Int},
    {"mo_Face", 1860, SCR_C_Object},
    {"mv_Sight", 1864, SCR_C_Vector},
    {"mo_HeadBone", 1876, SCR_C_Object},
    {"mo_SlotDefaults", 1880, SCR_C_Object, Companion_C_Slots, 1},
    {"mv_LookAt", 1904, SCR_C_Vector},
    {"mo_FootBoneA", 1916, SCR_C_Object},
    {"mt_RemarkRequest", 1920, SCR_C_Float},
    {"mk_FactoryKey", 1924, SCR_C_Int, 1, 0, 0xFFFFFFFFu},
    {"mt_DeathTime", 1932, SCR_C_Float},
    {"mf_FrameTime", 1940, SCR_C_Float},
    {"mv_HeadSight", 1944, SCR_C_Vector},
    {"mt_StartTime", 1956, SCR_C_Float},
    {"mi_FarFromHero", 1960, SCR_C_Int},
    {"mv_HeadUp", 1964, SCR_C_Vector},
};
static_assert(!SCR_b_VarsOverlap(Companion_Vars), "two companion variables share bytes");
static_assert(SCR_ul_VarsEnd(Companion_Vars) == 1976);

// Flag bits of mi_Flags.
enum : int32_t
{
    Companion_C_FlagFollow = 0x1,
    Companion_C_FlagArrived = 0x2,
    Companion_C_FlagTransition = 0x4,
    Companion_C_FlagJumpToTarget = 0x8,
    Companion_C_FlagRising = 0x10,
    Companion_C_FlagFalling = 0x20,
    Companion_C_FlagDrop = 0x40,
    Companion_C_FlagCommandPending = 0x80,
    Companion_C_FlagLadderUp = 0x100,
    Companion_C_FlagTrace = static_cast<int32_t>(0x80000000u),
};

// Behaviour classes of mi_BehaviourClass.
enum : int32_t
{
    Companion_C_ClassNormal = 1,
    Companion_C_ClassAirborne = 2,
    Companion_C_ClassHanging = 3,
    Companion_C_ClassDead = 4,
    Companion_C_ClassCombat = 5,
    Companion_C_ClassHeld = 6,
};

// An interaction object (model TaweliSideModels): asks her something from
// one of her slots, or sends her a command when triggered.
inline constexpr SCR_tdst_Var SideModel_Vars[] = {
    {"mf_TimeScaleEnd", 4, SCR_C_Float},
    {"mf_Delay", 8, SCR_C_Float},
    {"mf_SlotValue", 12, SCR_C_Float, 1, 0, 0xbf800000}, // -1
    {"mi_TimeScaleMode", 16, SCR_C_Int},
    {"mf_TimeScalePeak", 20, SCR_C_Float},
    {"mi_Priority", 28, SCR_C_Int},
    {"mi_TriggerCount", 32, SCR_C_Int},
    {"mi_TimeScalePercent", 40, SCR_C_Int},
    {"mi_WalkIn", 48, SCR_C_Int},
    {"mi_MaxTriggers", 56, SCR_C_Int, 1, 0, 0xFFFFFFFFu},
    {"mi_InteractionType", 60, SCR_C_Int},
    {"mo_UseObject", 64, SCR_C_Object},
    {"mt_Triggered", 72, SCR_C_Float},
    {"mi_NoSprint", 76, SCR_C_Int},
    {"mo_Destination", 80, SCR_C_Object},
    {"mi_Done", 88, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(SideModel_Vars), "two side-model variables share bytes");

// What a slot object asks of her.
enum : int32_t
{
    Companion_C_SlotGoTo = 0,
    Companion_C_SlotUse = 1,
    Companion_C_SlotFollow = 2,
    Companion_C_SlotAppear = 3,
    Companion_C_SlotDisappear = 4,
    Companion_C_SlotTeleport = 5,
    Companion_C_SlotCancel = 6,
    Companion_C_SlotScript = 7,
};

// The start point of the sample's companion course: how many frames it has
// placed the hero and her, her object, how far ahead of him, to his left
// and lower she starts, and what he carries that he lets go of as he is
// placed (none: 0). With an owner key it places her only in the game's first
// start: the record of that key keeps that it did, and after a Retry she is
// left where the restart put her (-1: every start).
inline constexpr SCR_tdst_Var CompanionCoursePlace_Vars[] = {
    {"mi_Frames", 0, SCR_C_Int},
    {"mo_Companion", 4, SCR_C_Object},
    {"mf_Ahead", 8, SCR_C_Float},
    {"mf_Lower", 12, SCR_C_Float},
    {"mf_Side", 16, SCR_C_Float},
    {"mo_LetGo", 20, SCR_C_Object},
    {"mk_OnceOwner", 24, SCR_C_Int, 1, 0, 0xFFFFFFFFu},
    {"mi_LeaveHer", 28, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(CompanionCoursePlace_Vars), "two course variables share bytes");
inline constexpr int32_t CompanionCoursePlace_C_Frames = 10;

// The lamp of the sample's ladder course: after its first frames it sends
// her to use the switch; the switch lights it, and it sends her back to the
// hero.
inline constexpr SCR_tdst_Var CompanionCourseSignal_Vars[] = {
    {"mi_Frames", 0, SCR_C_Int},
    {"mo_Companion", 4, SCR_C_Object},
    {"mo_Switch", 8, SCR_C_Object},
    {"mi_SendFrame", 12, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(CompanionCourseSignal_Vars), "two lamp variables share bytes");
// Frames before she is sent, unless mi_SendFrame gives more: the start
// point has let her go by then.
inline constexpr int32_t CompanionCourseSignal_C_Frames = 2 * CompanionCoursePlace_C_Frames;
// The messages it sends her (event messages: go to the sender and use the
// object, follow the sender) and the one the switch sends it.
inline constexpr int32_t CompanionCourse_C_EventMessage = 2;
inline constexpr int32_t CompanionCourse_C_GoAndUse = 300;
inline constexpr int32_t CompanionCourse_C_Follow = 301;
inline constexpr int32_t CompanionCourse_C_SwitchedOn = 206;

// The sample's switch: the variables she reads of it, at their offsets.
inline constexpr SCR_tdst_Var CompanionCourseSwitch_Vars[] = {
    {"mo_StandObject", 0, SCR_C_Object}, {"mi_Event", 8, SCR_C_Int},   {"mi_AltUse", 12, SCR_C_Int},
    {"mo_Target", 16, SCR_C_Object},     {"mf_Wait", 20, SCR_C_Float},
};
static_assert(!SCR_b_VarsOverlap(CompanionCourseSwitch_Vars), "two switch variables share bytes");
