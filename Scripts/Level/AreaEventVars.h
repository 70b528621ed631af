// The variables of the area event scripts 1100, 1400, S140 and S163 and of
// the small event models 1500, 1300 and 4000: one table a model, with the
// roles the other description of each model gives as aliases.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Lays out the script variables of each area script and event model as compile-time tables. An
// entry gives a name, a byte offset, a type, an element count, the starting value in sixth place
// and the role alias last; some entries leave the tail out. A static_assert after each table stops
// the build when two entries claim the same bytes, and LEV_ul_Off turns a name into its offset.
// The same names recur at different offsets, so an offset is good only for the table it came from.
// The constant here is the starting value of the key variables.
inline constexpr uint32_t LEV_C_NoOwner = 0xFFFFFFFFu;

// An object takes 4 bytes here: the ten of mo_Spot fill 44 to 83 and mo_Hero follows at 84. The
// words at 0, 32 and 40 are named by no entry.
inline constexpr SCR_tdst_Var EventScript1100_Vars[] = {
    {"mi_RunBits", 4, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 8, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_OnWaitBits", 12, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mi_StepBits", 16, SCR_C_Int, 1, 0, 0, "progress flags"},
    {"mf_StepTime", 20, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mi_DoneBits", 24, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mf_StepTime2", 28, SCR_C_Float, 1, 0, 0, "timer B"},
    {"mk_owner", 36, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Spot", 44, SCR_C_Object, 10, 0, 0, "object list"},
    {"mo_Hero", 84, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 88, SCR_C_Object, 1, 0, 0, "companion"},
};
// One more object in mo_Spot would fill 84 to 87, over mo_Hero, and stop the build; the variables
// behind a list have to move when it grows.
static_assert(!SCR_b_VarsOverlap(EventScript1100_Vars), "two variables of the area script 1100 share bytes");

// Five words packed from 0 to 19, with no wait bits, step bits or timer. mi_DoneBits is at 8 here
// but at 24 in the 1100 table.
inline constexpr SCR_tdst_Var EventScript1400_Vars[] = {
    {"mi_RunBits", 0, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 4, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_DoneBits", 8, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mk_owner", 12, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Hero", 16, SCR_C_Object, 1, 0, 0, "hero"},
};
static_assert(!SCR_b_VarsOverlap(EventScript1400_Vars), "two variables of the area script 1400 share bytes");

// The first four words lie as in EventModel1300_Vars, and fn_EvS140Restore serves both models, so
// a saved word moved in one table must move in the other too. No run flags are listed, and
// AreaEventScripts.h declares no run procedure for S140.
inline constexpr SCR_tdst_Var EventScriptS140_Vars[] = {
    {"mi_OnBits", 0, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_OnWaitBits", 4, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mi_DoneBits", 8, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mk_owner", 12, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Hero", 16, SCR_C_Object, 1, 0, 0, "hero"},
};
static_assert(!SCR_b_VarsOverlap(EventScriptS140_Vars), "two variables of the area script S140 share bytes");

// The five objects of mo_Spot fill 28 to 47, right up to mo_Hero at 48. The word at 24 is named by
// no entry.
inline constexpr SCR_tdst_Var EventScriptS163_Vars[] = {
    {"mi_RunBits", 0, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 4, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_OnWaitBits", 8, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mi_DoneBits", 12, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mf_StepTime", 16, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mk_owner", 20, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Spot", 28, SCR_C_Object, 5, 0, 0, "object list"},
    {"mo_Hero", 48, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 52, SCR_C_Object, 1, 0, 0, "companion"},
};
static_assert(!SCR_b_VarsOverlap(EventScriptS163_Vars), "two variables of the area script S163 share bytes");

// Timers A and B are mf_StepTime2 and mf_StepTime3 here, because mf_StepTime holds the start of
// event 0's wait. In the 1100 table timer A is mf_StepTime, so check the alias as well as the name
// when carrying code from one script to the other.
inline constexpr SCR_tdst_Var EventScript3100_Vars[] = {
    {"mf_StepTime", 0, SCR_C_Float, 1, 0, 0, "start of event 0's wait"},
    {"mi_RunBits", 4, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 8, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_OnWaitBits", 16, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mi_StepBits", 20, SCR_C_Int, 1, 0, 0, "progress flags"},
    {"mf_StepTime2", 24, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mi_DoneBits", 28, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mf_StepTime3", 32, SCR_C_Float, 1, 0, 0, "timer B"},
    {"mi_On3Armed", 36, SCR_C_Int, 1, 0, 0, "event 3 before event 2"},
    {"mo_NotifyOn0", 40, SCR_C_Object, 1, 0, 0, "receiver of event 0's message"},
    {"mk_owner", 44, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Spot", 52, SCR_C_Object, 6, 0, 0, "object list"},
    {"mo_Hero", 76, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 80, SCR_C_Object, 1, 0, 0, "companion"},
};
static_assert(!SCR_b_VarsOverlap(EventScript3100_Vars), "two variables of the area script 3100 share bytes");

// mf_ReminderCount is a count kept as a float and has to be read and written as one; the bits of
// an int stored there would mean another number. Waiting run steps have bits of their own, apart
// from those of the on events.
inline constexpr SCR_tdst_Var EventScript7400_Vars[] = {
    {"mf_ReminderCount", 0, SCR_C_Float, 1, 0, 0, "event 2's reminders"},
    {"mi_RunBits", 4, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 8, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_RunWaitBits", 12, SCR_C_Int, 1, 0, 0, "run-update flags"},
    {"mi_OnWaitBits", 16, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mi_StepBits", 20, SCR_C_Int, 1, 0, 0, "progress flags"},
    {"mf_StepTime", 24, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mi_DoneBits", 28, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mk_owner", 32, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Spot", 40, SCR_C_Object, 1, 0, 0, "object list"},
    {"mo_Hero", 44, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 48, SCR_C_Object, 1, 0, 0, "companion"},
};
static_assert(!SCR_b_VarsOverlap(EventScript7400_Vars), "two variables of the area script 7400 share bytes");

// With no on flags in the table, only run steps can be recorded; AreaEventScripts.h likewise
// declares run, save and restore but no switch.
inline constexpr SCR_tdst_Var EventScript200_Vars[] = {
    {"mi_RunBits", 0, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mk_owner", 4, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Hero", 8, SCR_C_Object, 1, 0, 0, "hero"},
};
static_assert(!SCR_b_VarsOverlap(EventScript200_Vars), "two variables of the area script 200 share bytes");

// Progress bits are listed, but neither wait bits nor a timer. The three objects of mo_Spot fill
// 24 to 35.
inline constexpr SCR_tdst_Var EventScript7200_Vars[] = {
    {"mi_RunBits", 0, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 4, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_StepBits", 8, SCR_C_Int, 1, 0, 0, "progress flags"},
    {"mi_DoneBits", 12, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mk_owner", 16, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Spot", 24, SCR_C_Object, 3, 0, 0, "object list"},
    {"mo_Hero", 36, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 40, SCR_C_Object, 1, 0, 0, "companion"},
};
static_assert(!SCR_b_VarsOverlap(EventScript7200_Vars), "two variables of the area script 7200 share bytes");

// Has the names of the S163 table plus mi_StepBits, but not its offsets: mi_DoneBits is at 24 here
// and at 12 there.
inline constexpr SCR_tdst_Var EventScript7300_Vars[] = {
    {"mi_RunBits", 0, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 4, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_OnWaitBits", 12, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mi_StepBits", 16, SCR_C_Int, 1, 0, 0, "progress flags"},
    {"mf_StepTime", 20, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mi_DoneBits", 24, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mk_owner", 28, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Spot", 36, SCR_C_Object, 5, 0, 0, "object list"},
    {"mo_Hero", 56, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 60, SCR_C_Object, 1, 0, 0, "companion"},
};
static_assert(!SCR_b_VarsOverlap(EventScript7300_Vars), "two variables of the area script 7300 share bytes");

// One int (or float) a event rather than flag bits; nothing is saved.
inline constexpr SCR_tdst_Var EventScript2600_Vars[] = {
    {"mi_On", 4, SCR_C_Int, 6, 0, 0, "on"},
    {"mi_RunWait", 32, SCR_C_Int, 6, 0, 0, "run walk polled"},
    {"mf_FirstTime", 56, SCR_C_Float, 6, 0, 0, "time"},
    {"mi_Run", 116, SCR_C_Int, 6, 0, 0, "run"},
    {"mi_Wait", 144, SCR_C_Int, 6, 0, 0, "update"},
    {"mi_Done", 172, SCR_C_Int, 6, 0, 0, "ever-on"},
    {"mi_KeyedStepDone", 196, SCR_C_Int, 1, 0, 0, "set by event 2"},
    {"mf_StepTime", 200, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mo_Spot", 208, SCR_C_Object, 6, 0, 0, "object list"},
    {"mo_Hero", 232, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 236, SCR_C_Object, 1, 0, 0, "companion"},
    {"mi_WalkTurned", 240, SCR_C_Int, 1, 0, 0, "walk's second step started"},
};
// The lists of six hold one element per event, 4 bytes apart, so event 3's ever-on entry is at 172
// + 12 = 184. An index of 6 would land on mi_KeyedStepDone at 196, so event numbers must stay
// within 0 to 5.
static_assert(!SCR_b_VarsOverlap(EventScript2600_Vars), "two variables of the area script 2600 share bytes");

// Where the count, starting value or alias is left out, the member gets the default of
// SCR_tdst_Var. mk_WatchedSpawner is a second key beside the owner and starts at the same value,
// so neither starts out as key 0.
inline constexpr SCR_tdst_Var EventModel1500_Vars[] = {
    {"mi_RunBits", 0, SCR_C_Int},
    {"mi_OneLeftPlayed", 4, SCR_C_Int},
    {"mk_owner", 8, SCR_C_Int, 1, 0, LEV_C_NoOwner},
    {"mo_Hero", 12, SCR_C_Object},
    {"mk_WatchedSpawner", 16, SCR_C_Int, 1, 0, LEV_C_NoOwner},
    {"mo_Companion", 20, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(EventModel1500_Vars), "two variables of the event model 1500 share bytes");

// Only the first four words match the S140 table. mo_Hero is at 28 here and at 16 there, so code
// shared by the two models must not reach the hero through one fixed offset.
inline constexpr SCR_tdst_Var EventModel1300_Vars[] = {
    {"mi_OnBits", 0, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_OnWaitBits", 4, SCR_C_Int, 1, 0, 0, "follow-up bits"},
    {"mi_DoneBits", 8, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mk_owner", 12, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Hero", 28, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(EventModel1300_Vars), "two variables of the event model 1300 share bytes");

// One int a event rather than flag bits.
inline constexpr SCR_tdst_Var EventModel4000_Vars[] = {
    {"mi_On", 4, SCR_C_Int, 7, 0, 0, "on flag"},
    {"mi_EverOn", 36, SCR_C_Int, 7, 0, 0, "ever-on flag"},
    {"mo_Hero", 64, SCR_C_Object, 1, 0, 0, "speaker"},
};
// Seven ints per list: mi_On fills 4 to 31 and mi_EverOn 36 to 63. Event 6's ever-on flag is at
// 60, and one index further would be mo_Hero.
static_assert(!SCR_b_VarsOverlap(EventModel4000_Vars), "two variables of the event model 4000 share bytes");

// The chained areas S198, 2400 and 2200: each takes its event messages only
// while its bit of the Actor_Manager's flag word is set. The first-pass flag
// starts set, so the first message pass after a load finishes an errand the
// save interrupted.
inline constexpr SCR_tdst_Var EventScriptS198_Vars[] = {
    {"mf_StepTime4", 0, SCR_C_Float},
    {"mf_StepTime5", 4, SCR_C_Float},
    {"mi_RunBits", 8, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mf_StepTime6", 12, SCR_C_Float},
    {"mi_OnBits", 16, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mf_StepTime7", 20, SCR_C_Float},
    {"mf_StepTime8", 24, SCR_C_Float},
    {"mi_RunWaitBits", 28, SCR_C_Int, 1, 0, 0, "run-update flags"},
    {"mi_OnWaitBits", 32, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mf_StepTime2", 36, SCR_C_Float, 1, 0, 0, "timer B"},
    {"mf_StepTime", 40, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mf_StepTime3", 44, SCR_C_Float},
    {"mi_StepBits", 48, SCR_C_Int, 1, 0, 0, "progress flags"},
    {"mi_DoneBits", 52, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mo_NotifyOn8", 56, SCR_C_Object},
    {"mk_owner", 60, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Spot", 72, SCR_C_Object, 19, 0, 0, "object list"},
    {"mo_Hero", 148, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 152, SCR_C_Object, 1, 0, 0, "companion"},
};
// The timers' numbers do not follow their offsets: mf_StepTime is at 40, mf_StepTime2 at 36 and
// mf_StepTime4 at 0. Unlike 2400 and 2200, this table has no mi_ResumePending.
static_assert(!SCR_b_VarsOverlap(EventScriptS198_Vars), "two variables of the area script S198 share bytes");

// mi_ResumePending starts at 1; with a starting value of 0 the first pass would look as if it had
// been made already. The twenty objects of mo_Spot fill 56 to 135.
inline constexpr SCR_tdst_Var EventScript2400_Vars[] = {
    {"mi_Count26", 0, SCR_C_Int},
    {"mi_RunBits", 4, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 8, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_Count2", 12, SCR_C_Int},
    {"mi_RunWaitBits", 16, SCR_C_Int, 1, 0, 0, "run-update flags"},
    {"mi_OnWaitBits", 20, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mi_StepBits", 24, SCR_C_Int, 1, 0, 0, "progress flags"},
    {"mf_StepTime", 28, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mi_DoneBits", 32, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mf_StepTime2", 36, SCR_C_Float, 1, 0, 0, "timer B"},
    {"mk_owner", 44, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mi_ResumePending", 48, SCR_C_Int, 1, 0, 1, "first-pass flag"},
    {"mo_Spot", 56, SCR_C_Object, 20, 0, 0, "object list"},
    {"mo_Hero", 136, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 140, SCR_C_Object, 1, 0, 0, "companion"},
};
static_assert(!SCR_b_VarsOverlap(EventScript2400_Vars), "two variables of the area script 2400 share bytes");

// mf_RunValue is a float and mi_RunValue2 an int, so the two need different access in spite of
// their like names. As in the 2400 table, mi_ResumePending starts at 1.
inline constexpr SCR_tdst_Var EventScript2200_Vars[] = {
    {"mi_On2Count", 0, SCR_C_Int},
    {"mf_StepTime3", 4, SCR_C_Float},
    {"mi_On25Count", 8, SCR_C_Int},
    {"mi_RunBits", 12, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mf_RunValue", 16, SCR_C_Float},
    {"mi_OnBits", 20, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_RunValue2", 24, SCR_C_Int},
    {"mi_RunWaitBits", 28, SCR_C_Int, 1, 0, 0, "run-update flags"},
    {"mi_OnWaitBits", 32, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mi_StepBits", 36, SCR_C_Int, 1, 0, 0, "progress flags"},
    {"mf_StepTime", 40, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mi_DoneBits", 44, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mf_StepTime2", 48, SCR_C_Float, 1, 0, 0, "timer B"},
    {"mo_NotifyOn24", 52, SCR_C_Object},
    {"mk_owner", 56, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mi_ResumePending", 60, SCR_C_Int, 1, 0, 1, "first-pass flag"},
    {"mo_Spot", 68, SCR_C_Object, 15, 0, 0, "object list"},
    {"mo_Hero", 128, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 132, SCR_C_Object, 1, 0, 0, "companion"},
};
static_assert(!SCR_b_VarsOverlap(EventScript2200_Vars), "two variables of the area script 2200 share bytes");

// The two areas without a companion.
inline constexpr SCR_tdst_Var EventScript1200_Vars[] = {
    {"mi_RunBits", 0, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 4, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_OnWaitBits", 8, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mf_StepTime", 12, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mi_DoneBits", 16, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mk_owner", 20, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Hero", 24, SCR_C_Object, 1, 0, 0, "hero"},
};
// The 1200 table packs seven words from 0 to 27, with one timer and no object list.
static_assert(!SCR_b_VarsOverlap(EventScript1200_Vars), "two variables of the area script 1200 share bytes");

// mi_Flag has the role that other tables give to mi_OnWaitBits, as its alias shows, so look it up
// by its own name. From mf_StepTime at 12 onwards the offsets equal those of the 1200 table.
inline constexpr SCR_tdst_Var EventScript6200_Vars[] = {
    {"mi_Flag", 0, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mi_RunBits", 4, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 8, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mf_StepTime", 12, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mi_DoneBits", 16, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mk_owner", 20, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mo_Hero", 24, SCR_C_Object, 1, 0, 0, "hero"},
};
static_assert(!SCR_b_VarsOverlap(EventScript6200_Vars), "two variables of the area script 6200 share bytes");

// Each of the six flag sets has a low and a high word, 64 bits in all. The halves lie at no fixed
// distance: the run flags have high at 16 and low at 20, the ever-on flags high at 40 and low at
// 56. Look up each half by name.
inline constexpr SCR_tdst_Var EventScript2500_Vars[] = {
    {"mf_StepTime3", 0, SCR_C_Float, 1, 0, 0, "timer S1"},
    {"mf_StepTime4", 4, SCR_C_Float, 1, 0, 0, "timer S2"},
    {"mi_RunWaitBitsHigh", 8, SCR_C_Int, 1, 0, 0, "run-update flags, high"},
    {"mi_OnWaitBitsHigh", 12, SCR_C_Int, 1, 0, 0, "update flags, high"},
    {"mi_RunBitsHigh", 16, SCR_C_Int, 1, 0, 0, "run flags, high"},
    {"mi_RunBits", 20, SCR_C_Int, 1, 0, 0, "run flags, low"},
    {"mi_OnBitsHigh", 24, SCR_C_Int, 1, 0, 0, "on flags, high"},
    {"mi_OnBits", 28, SCR_C_Int, 1, 0, 0, "on flags, low"},
    {"mi_RunWaitBits", 32, SCR_C_Int, 1, 0, 0, "run-update flags, low"},
    {"mi_OnWaitBits", 36, SCR_C_Int, 1, 0, 0, "update flags, low"},
    {"mi_DoneBitsHigh", 40, SCR_C_Int, 1, 0, 0, "ever-on flags, high"},
    {"mi_StepBitsHigh", 44, SCR_C_Int, 1, 0, 0, "progress flags, high"},
    {"mi_StepBits", 48, SCR_C_Int, 1, 0, 0, "progress flags, low"},
    {"mf_StepTime", 52, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mi_DoneBits", 56, SCR_C_Int, 1, 0, 0, "ever-on flags, low"},
    {"mf_StepTime2", 60, SCR_C_Float, 1, 0, 0, "timer B"},
    {"mo_StateHolder", 64, SCR_C_Object, 1, 0, 0, "store object"},
    {"mo_NotifyOn20", 68, SCR_C_Object, 1, 0, 0, "first message-target object"},
    {"mk_owner", 72, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mi_ResumePending", 76, SCR_C_Int, 1, 0, 0, "first-pass flag"},
    {"mo_Spot", 84, SCR_C_Object, 30, 0, 0, "object list"},
    {"mo_Hero", 204, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 208, SCR_C_Object, 1, 0, 0, "companion"},
    {"mo_NotifyOn12", 212, SCR_C_Object, 1, 0, 0, "second message-target object"},
};
// The thirty objects of mo_Spot fill 84 to 203. mi_ResumePending starts at 0 here, unlike in 2400
// and 2200, so it is set only after code has set it.
static_assert(!SCR_b_VarsOverlap(EventScript2500_Vars), "two variables of the area script 2500 share bytes");

// The run-update flags are called mi_PollBits here and mi_RunWaitBits in the other tables that
// have them as one word. The chatter draw and interval are floats, with an object between them at
// 36.
inline constexpr SCR_tdst_Var EventScript3500_Vars[] = {
    {"mi_RunBits", 0, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 4, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_PollBits", 8, SCR_C_Int, 1, 0, 0, "run-update flags"},
    {"mi_OnWaitBits", 12, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mi_StepBits", 16, SCR_C_Int, 1, 0, 0, "progress flags"},
    {"mf_StepTime", 20, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mi_DoneBits", 24, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mf_StepTime2", 28, SCR_C_Float, 1, 0, 0, "timer B"},
    {"mf_ChatterDraw", 32, SCR_C_Float, 1, 0, 0, "last chatter draw"},
    {"mo_NotifyOn12", 36, SCR_C_Object, 1, 0, 0, "receiver of event 12's message"},
    {"mf_ChatterInterval", 40, SCR_C_Float, 1, 0, 0, "chatter interval"},
    {"mk_owner", 44, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mi_ResumePending", 48, SCR_C_Int, 1, 0, 0, "first-pass flag"},
    {"mo_Spot", 56, SCR_C_Object, 5, 0, 0, "object list"},
    {"mo_Hero", 76, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 80, SCR_C_Object, 1, 0, 0, "companion"},
    {"mo_NotifyRun2", 84, SCR_C_Object, 1, 0, 0, "receiver of run 2's message"},
};
static_assert(!SCR_b_VarsOverlap(EventScript3500_Vars), "two variables of the area script 3500 share bytes");

// mo_NotifyWait11 at 176 lies between the hero and the companion, so the companion is 8 bytes
// after the hero and not 4 as in the 6100 table. There is one timer only.
inline constexpr SCR_tdst_Var EventScript5100_Vars[] = {
    {"mf_StepTime", 0, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mi_RunBits", 4, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 8, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_RunWaitBits", 12, SCR_C_Int, 1, 0, 0, "run-update flags"},
    {"mi_OnWaitBits", 16, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mi_StepBits", 20, SCR_C_Int, 1, 0, 0, "progress flags"},
    {"mi_DoneBits", 24, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mo_NotifyOn24", 28, SCR_C_Object},
    {"mo_NotifyRun16", 32, SCR_C_Object},
    {"mo_NotifyOn7", 36, SCR_C_Object},
    {"mk_owner", 40, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mi_ResumePending", 44, SCR_C_Int, 1, 0, 0, "first-pass flag"},
    {"mo_Spot", 52, SCR_C_Object, 30, 0, 0, "object list"},
    {"mo_Hero", 172, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_NotifyWait11", 176, SCR_C_Object},
    {"mo_Companion", 180, SCR_C_Object, 1, 0, 0, "companion"},
    {"mo_NotifyOn22", 184, SCR_C_Object, 1, 0, 0, "receiver of event 22's message"},
};
static_assert(!SCR_b_VarsOverlap(EventScript5100_Vars), "two variables of the area script 5100 share bytes");

// The first entry is at 4, not 0. The timers skip from mf_StepTime2 to mf_StepTime5, which has an
// alias of its own, and the eleven objects of mo_Spot fill 52 to 95.
inline constexpr SCR_tdst_Var EventScript6100_Vars[] = {
    {"mf_StepTime5", 4, SCR_C_Float, 1, 0, 0, "stop timer"},
    {"mi_RunBits", 8, SCR_C_Int, 1, 0, 0, "run flags"},
    {"mi_OnBits", 12, SCR_C_Int, 1, 0, 0, "on flags"},
    {"mi_RunWaitBits", 16, SCR_C_Int, 1, 0, 0, "run-update flags"},
    {"mi_OnWaitBits", 20, SCR_C_Int, 1, 0, 0, "update flags"},
    {"mi_StepBits", 24, SCR_C_Int, 1, 0, 0, "progress flags"},
    {"mf_StepTime", 28, SCR_C_Float, 1, 0, 0, "timer A"},
    {"mi_DoneBits", 32, SCR_C_Int, 1, 0, 0, "ever-on flags"},
    {"mf_StepTime2", 36, SCR_C_Float, 1, 0, 0, "timer B"},
    {"mk_owner", 40, SCR_C_Int, 1, 0, LEV_C_NoOwner, "owner key"},
    {"mi_ResumePending", 44, SCR_C_Int, 1, 0, 0, "first-pass flag"},
    {"mo_Spot", 52, SCR_C_Object, 11, 0, 0, "object list"},
    {"mo_Hero", 96, SCR_C_Object, 1, 0, 0, "hero"},
    {"mo_Companion", 100, SCR_C_Object, 1, 0, 0, "companion"},
};
static_assert(!SCR_b_VarsOverlap(EventScript6100_Vars), "two variables of the area script 6100 share bytes");

// Being consteval, the name search runs while compiling and leaves only a number in the program. N
// is deduced from the table, so tables of different lengths work alike: mi_DoneBits gives 24 with
// EventScript1100_Vars and 8 with EventScript1400_Vars. The result is the kind of offset
// LEV_b_VarBit and LEV_SetBit take, and it has to be used on an object whose variables follow the
// same table.
template <uint32_t N> consteval uint32_t LEV_ul_Off(const SCR_tdst_Var (&vars)[N], std::string_view name)
{
    return SCR_Var(vars, name).ul_Offset;
}
