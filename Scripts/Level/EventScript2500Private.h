// What the two files of the area event script 2500 share: its layout (every
// flag set a word pair: bit n of the low word for n below 32, bit n - 32 of
// the high word above), the readers and setters of its words, its run table
// and run 19's body, which the resume replays.
#pragma once

#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "EventBits.h"
#include "EventScript.h"

#include <array>

namespace ev2500
{
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript2500_Vars, name);
}
inline constexpr uint32_t TimerS1 = Off("mf_StepTime3"), TimerS2 = Off("mf_StepTime4"), TimerA = Off("mf_StepTime"),
                          TimerB = Off("mf_StepTime2"), Spot0 = Off("mo_Spot");
// The type of the messages sent to the two message targets.
inline constexpr int32_t Notice = 206;

inline constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_DoneBits")}, {Off("mi_OnWaitBits")}, {Off("mi_RunWaitBits")},
                                               {Off("mi_RunBits")},  {Off("mi_StepBits")},   {TimerA, true},
                                               {TimerB, true}};
inline constexpr LEV_tdst_SavedWord StoreSaved[] = {
    {Off("mi_DoneBitsHigh")}, {Off("mi_OnWaitBitsHigh")}, {Off("mi_RunWaitBitsHigh")},
    {Off("mi_RunBitsHigh")},  {Off("mi_StepBitsHigh")},   {TimerS1, true},
    {TimerS2, true}};
inline constexpr auto Spots = LEV_ListOffsets<30>(Spot0);

consteval LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l = LEV_st_AreaLayout(EventScript2500_Vars, "EventScript2500", 2500, 45, 25);
    l.b_SetsGlobalFlag = true;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 7;
    l.pul_Spots = Spots.data();
    l.ul_SpotCount = Spots.size();
    l.ul_Store = Off("mo_StateHolder");
    l.pst_StoreSaved = StoreSaved;
    l.ul_StoreSavedCount = 7;
    return l;
}
inline constexpr LEV_tdst_EventLayout Layout = MakeLayout();
LEV_AREA_READERS(Layout)

inline void SetStep(OBJ_tdst_GameObject* self, int32_t n, bool set)
{
    fn_SetEventBit48_44(self, n, set ? 1 : 0);
}
// Run-update bits go up to 24: all in the low word.
inline void SetRunWait(OBJ_tdst_GameObject* self, int32_t n, bool set)
{
    fn_SetEventBit32(self, n, set ? 1 : 0);
}
inline void SetOnWait(OBJ_tdst_GameObject* self, int32_t n, bool set)
{
    fn_SetEventBit36_12(self, n, set ? 1 : 0);
}

void fn_Ev2500Run19(OBJ_tdst_GameObject* self);
extern const LEV_tdst_RunBodies Runs[25];
} // namespace ev2500
