// The hint manager, the hint zones and the questions they ask: the objects
// they reach, their variables, and the procedures other models call (the
// level scripts write the manager's watched-speed flag and use the
// game-state bits).
#pragma once

#include "SCRvars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_TextRef;

enum : uint32_t
{
    Hint_C_ManagerKey = 0x0b004619,
    Hint_C_HeroKey = 0xcc000431,
    Hint_C_CombatManagerKey = 0x08002717,
    Hint_C_ActorManagerKey = 0x080003b6,
    Hint_C_IOManagerKey = 0xb60024a9,
    // The enemy model whose situation the combat tutorials watch.
    Hint_C_SornManModel = 0x320007af,
    // The voice lines queued once per game state after hints 18 and 14.
    Hint_C_VoiceSteps = 0xf00b0002,
    Hint_C_VoiceCombo = 0xf00b0003,
};

// Hints are numbered 0 to 90; those below 28 have a show counter.
inline constexpr int32_t Hint_C_Count = 91;
inline constexpr int32_t Hint_C_Counted = 28;
// The map in which hints keep working while the interface is hidden.
inline constexpr int32_t Hint_C_TitleMap = 0x0e00016c;

inline constexpr uint32_t Hint_C_Unset = 0xbf800000; // -1.0f
inline constexpr uint32_t Hint_C_NoHint = 0xffffffff;

// The hint manager. The texts of the automatic hints come from the data.
inline constexpr SCR_tdst_Var HintManager_Vars[] = {
    {"mf_HintStart", 0, SCR_C_Float, 1, 0, Hint_C_Unset},
    {"mi_Auto18Started", 4, SCR_C_Int},
    {"mt_Hint0", 8, SCR_C_Text},
    // The last usable fade step, kept for a frame whose time factor is 0.
    {"mf_LastFadeStep", 20, SCR_C_Float},
    {"mi_Message110", 16, SCR_C_Int},
    {"mi_Action523Edge", 24, SCR_C_Int},
    {"mt_Hint9", 28, SCR_C_Text},
    {"mt_Hint26", 36, SCR_C_Text},
    {"mi_HitRises", 44, SCR_C_Int},
    {"mi_Waiting", 48, SCR_C_Int, 1, 0, Hint_C_NoHint},
    {"mt_Hint84", 52, SCR_C_Text},
    {"mt_Hint23", 60, SCR_C_Text},
    {"mi_Priorities", 72, SCR_C_Int, Hint_C_Count},
    {"mi_Auto16Started", 436, SCR_C_Int},
    {"mi_Auto17Tanks", 440, SCR_C_Int},
    {"mi_StateEntries", 444, SCR_C_Int},
    {"mt_Hint85", 448, SCR_C_Text},
    {"mi_CounterClear", 460, SCR_C_Int},
    {"mt_Hint24", 464, SCR_C_Text},
    {"mt_Hint6", 472, SCR_C_Text},
    {"mi_CombatMark", 480, SCR_C_Int},
    {"mf_AutoTimer", 484, SCR_C_Float},
    {"mi_Auto7Stage", 488, SCR_C_Int},
    {"mi_Auto85Done", 492, SCR_C_Int},
    // Written by the level scripts: the watched object does not move down.
    {"mi_NotFalling", 496, SCR_C_Int},
    {"mt_Shown", 500, SCR_C_Text},
    {"mi_GateCache", 508, SCR_C_Int, 1, 0, Hint_C_NoHint},
    {"mf_GateHold", 512, SCR_C_Float},
    {"mi_StateEdge", 516, SCR_C_Int},
    {"mi_Action521Starts", 520, SCR_C_Int},
    {"mt_Hint8", 524, SCR_C_Text},
    {"mi_Auto84Armed", 532, SCR_C_Int},
    {"mi_Request", 536, SCR_C_Int, 1, 0, Hint_C_NoHint},
    {"mt_Hint25", 540, SCR_C_Text},
    {"mt_Hint16", 556, SCR_C_Text},
    {"mi_EngagedCache", 564, SCR_C_Int, 1, 0, Hint_C_NoHint},
    {"mf_GateOpenedAt", 568, SCR_C_Float, 1, 0, Hint_C_Unset},
    {"mi_Auto24Started", 572, SCR_C_Int},
    {"mi_Auto25Started", 576, SCR_C_Int},
    {"mi_Auto17Requested", 580, SCR_C_Int},
    {"mi_Action523Starts", 584, SCR_C_Int},
    {"mi_GatePrevious", 588, SCR_C_Int},
    {"mt_Hint17", 592, SCR_C_Text},
    {"mt_Hint15", 600, SCR_C_Text},
    {"mf_MaxDisplay", 608, SCR_C_Float, 1, 0, Hint_C_Unset},
    {"mi_Auto23Started", 612, SCR_C_Int},
    {"mi_Auto85Started", 616, SCR_C_Int},
    {"mt_RequestText", 620, SCR_C_Text},
    {"mf_Opacity", 628, SCR_C_Float},
    {"mt_Hint7", 632, SCR_C_Text},
    {"mf_MinDisplay", 640, SCR_C_Float, 1, 0, Hint_C_Unset},
    {"mi_EngagedPrevious", 644, SCR_C_Int, 1, 0, Hint_C_NoHint},
    {"mi_HitEdge", 648, SCR_C_Int},
    {"mi_Action521Edge", 652, SCR_C_Int},
    {"mt_Hint4", 656, SCR_C_Text},
    {"mt_Hint18", 664, SCR_C_Text},
    {"mi_Handled", 672, SCR_C_Int, 1, 0, Hint_C_NoHint},
    {"mi_Auto84Done", 676, SCR_C_Int},
    {"mi_Auto15Armed", 680, SCR_C_Int},
    {"mi_AutoRules", 684, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(HintManager_Vars), "two hint manager variables share bytes");

// A hint zone: the hint state it runs, its texts and the state's scratch.
inline constexpr SCR_tdst_Var HintZone_Vars[] = {
    {"mi_Scratch0", 0, SCR_C_Int},
    {"mi_Scratch4", 4, SCR_C_Int},
    {"mf_Time8", 8, SCR_C_Float},
    {"mi_Stage", 12, SCR_C_Int},
    {"mi_Enabled", 16, SCR_C_Int, 1, 0, 1},
    {"mi_Flag20", 20, SCR_C_Int},
    {"mi_Flag28", 28, SCR_C_Int},
    {"mi_Flag32", 32, SCR_C_Int},
    {"mk_HintState", 36, SCR_C_Function},
    {"mt_Text40", 40, SCR_C_Text},
    {"mt_Text48", 48, SCR_C_Text},
    {"mt_Text56", 56, SCR_C_Text},
    {"mt_Text64", 64, SCR_C_Text},
    {"mi_PresenceRequired", 72, SCR_C_Int},
    {"mf_Timer", 76, SCR_C_Float},
    {"mf_Timer2", 80, SCR_C_Float},
};
static_assert(!SCR_b_VarsOverlap(HintZone_Vars), "two hint zone variables share bytes");

// Hero variables the hint questions read (byte offsets).
enum : uint32_t
{
    HintHero_C_Flag108 = 108,
    HintHero_C_Action = 196,
    HintHero_C_Life = 412,
    HintHero_C_Flag520 = 520,
    HintHero_C_Target = 860,
    HintHero_C_Hanging = 1136,
    HintHero_C_State = 1204,
    HintHero_C_Class = 1208,
    HintHero_C_Hits = 1512,
    HintHero_C_Mode = 1636,
    HintHero_C_Control = 1796,
    HintHero_C_Gauges = 1916,
    HintHero_C_FullTanks = 1964,
    HintHero_C_Indicator = 2220,
    HintHero_C_HalfSteps = 3240,
    HintHero_C_Pad = 3288,
    HintHero_C_Tanks = 3364,
    HintHero_C_SecondLife = 4600,
};

// Hint manager procedures (target: the hint manager object).
void fn_RequestHint(OBJ_tdst_GameObject* manager, int32_t hint, const AI_tdst_TextRef* text);
void fn_bCanShowHint(OBJ_tdst_GameObject* manager, int32_t* out, int32_t hint);
void fn_UpdateHintDisplay(OBJ_tdst_GameObject* manager, int32_t request);
void fn_fGetHintMinDisplayTime(OBJ_tdst_GameObject* manager, float* out, int32_t hint);
void fn_bIsHintEmphasised(OBJ_tdst_GameObject* manager, int32_t* out, int32_t hint);

// Game-state bits (target: any object, the Global for the level scripts).
void fn_bGetGameStateBit(OBJ_tdst_GameObject* object, int32_t* out, int32_t bit);
void fn_SetGameStateBit(OBJ_tdst_GameObject* object, int32_t bit, int32_t flag);

// Questions about the hero (target: the hint manager object, only context).
void fn_bIsHeroClass4State1042(OBJ_tdst_GameObject* object, int32_t* out);
void fn_iGetHeroClass5State(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsHeroClass9State1091(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsHeroClass9State1092(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsHeroClass9State1093(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsHeroClass16State1601To1603(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsHeroClass18State1803To1806(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsHeroClass25State2501(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsHeroClass8(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsHeroState1501(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsHeroAction42(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsHeroInAction382Or383(OBJ_tdst_GameObject* object, int32_t* out);
void fn_iGetHeroClass7Mode(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsHeroLifeAtBound(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bAreHeroGaugesFull(OBJ_tdst_GameObject* object, int32_t* out);
void fn_iGetHeroHalfSteps(OBJ_tdst_GameObject* object, int32_t* out);
void fn_iGetHeroTankCount(OBJ_tdst_GameObject* object, int32_t* out);
void fn_iGetHeroFullTanks(OBJ_tdst_GameObject* object, int32_t* out);
void fn_iGetHeroIndicatorSize(OBJ_tdst_GameObject* object, int32_t* out);
// A hero procedure: 1 while player control is on and his mode is the one
// asked (any mode but 0 for mode 5).
void fn_bIsHeroInMode(OBJ_tdst_GameObject* hero, int32_t* out, int32_t mode);

// Combat and world questions (target: the hint manager object).
void fn_bCheckHeroSlowMotion(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bCheckHeroPowerActive(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bCheckHeroVariable108(OBJ_tdst_GameObject* object, int32_t* out);
// 1 engaged, 0 not in combat, -1 in combat with no engaged enemy counted.
void fn_iUpdateCombatState(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bUpdateCombatHintGate(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsMarkedObjectAhead(OBJ_tdst_GameObject* object, int32_t* out);

// Enemy and Combat_Manager values (target: the Combat_Manager, or the
// enemy for the second).
void fn_iGetEnemyVariable1320(OBJ_tdst_GameObject* object, int32_t* out, OBJ_tdst_GameObject* actor);
void fn_iGetVariable1320(OBJ_tdst_GameObject* enemy, int32_t* out);
void fn_iGetCombatManagerCounter1800(OBJ_tdst_GameObject* manager, int32_t* out);
// Raises the combat manager's counters 804 and 1800 by one (the enemies' scripts call it).
void fn_IncreaseCombatCounters(OBJ_tdst_GameObject* manager);
