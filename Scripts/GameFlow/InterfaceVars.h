// The game interface manager's variables, the hero variables it reads, and
// the effects and component slots of its display.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Describes the memory the interface manager works on: its own variables and the hero variables it
// reads are rows of name, offset and type, looked up by name through Interface_Var and
// Interface_HeroVar. The keys, effects and component slots beside them say which objects and
// display parts those values belong to. The offsets are the layout itself, so a row must not be
// moved to another offset without moving the data too.
enum : uint32_t
{
    Interface_C_ManagerKey = 0x0e00027f,
    Interface_C_HeroKey = 0xcc000431,
    Interface_C_IOManagerKey = 0xb60024a9,
};

// Sound events of the display.
enum : uint32_t
{
    Interface_C_SndHeartbeat = 0xf0060062,
    Interface_C_SndHeartbeatEnd = 0xf0060064,
    Interface_C_SndSecondLifeRose = 0xf00e000a,
    Interface_C_SndTanksRose = 0xf00e0003,
    Interface_C_SndStepsRose = 0xf00e0002,
    Interface_C_SndStepsFull = 0xf00e0001,
};

// Graphic effects: the overlay, the companion gauge, and the hint display
// that the hint manager owns.
enum : int32_t
{
    Interface_C_OverlayEffect = 20,
    Interface_C_CompanionGauge = 21,
    Interface_C_HintEffect = 111,
    Interface_C_SoundGroup = 2,
};

// Component slots of the overlay.
enum : int32_t
{
    Interface_C_RewindGauge = 0,
    Interface_C_LifeBar = 1,
    Interface_C_RewindImage = 2,
    Interface_C_Indicator = 3,
    // Ten slots lie from here to the tank fills and ten more from there to the step counter,
    // matching Interface_C_Cells. The frame and the fill of one tank are thus 10 apart, as slots 4
    // and 14 are. A larger cell count would run into the next group.
    Interface_C_TankFrames = 4,
    Interface_C_TankFills = 14,
    Interface_C_StepCounter = 24,
    Interface_C_HalfStep = 25,
    Interface_C_StepCells = 26,
    Interface_C_Cells = 10,
};

// Kept as raw bits because the table holds its initial values as integers. Timers start negative
// so that time 0 remains a valid start.
inline constexpr uint32_t Interface_C_Unset = 0xbf800000; // -1.0f

// Initial values matter where 0 has a meaning of its own: the display state starts at 2, which is
// Waiting, and the heartbeat handle at -1, which is no sound.
inline constexpr SCR_tdst_Var Interface_Vars[] = {
    {"mi_CompanionGaugeId", 0, SCR_C_Int},
    {"mi_HideCount", 4, SCR_C_Int},
    {"mi_Life", 8, SCR_C_Int},
    {"mi_GaugeMode", 12, SCR_C_Int},
    {"mi_SecondLife", 16, SCR_C_Int},
    {"mi_StepCounter", 20, SCR_C_Int},
    {"mt_FadeInDuration", 24, SCR_C_Float, 1, 0, 0, "mf_DisplayDuration"},
    {"mi_FullTanks", 28, SCR_C_Int},
    {"mi_DisplayState", 32, SCR_C_Int, 1, 0, 2},
    {"mi_GaugesEnabled", 36, SCR_C_Int},
    {"mi_TankCount", 40, SCR_C_Int},
    {"mt_ActivationStart", 48, SCR_C_Float, 1, 0, Interface_C_Unset},
    {"mi_HeartbeatPlay", 52, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mt_ShowHold", 56, SCR_C_Float},
    {"mi_Steps", 60, SCR_C_Int},
    {"mt_ShowStart", 64, SCR_C_Float, 1, 0, Interface_C_Unset},
    {"mi_StepCapacity", 68, SCR_C_Int},
    {"mt_FadeOutDuration", 72, SCR_C_Float},
    {"mt_HeartbeatPeriod", 76, SCR_C_Float, 1, 0, Interface_C_Unset},
    {"mi_IndicatorSize", 80, SCR_C_Int},
    {"mi_Changing", 84, SCR_C_Int},
    {"mt_FadeInStart", 88, SCR_C_Float, 1, 0, Interface_C_Unset, "mt_DisplayStart"},
    {"mt_LastBlink", 92, SCR_C_Float, 1, 0, Interface_C_Unset},
    {"mo_Companion", 96, SCR_C_Object},
    {"mf_FrameTime", 100, SCR_C_Float},
    {"mi_CompanionCount", 104, SCR_C_Int},
    {"mi_OverlayId", 108, SCR_C_Int},
    {"mi_ShowTrigger", 112, SCR_C_Int},
};
// Offsets are typed by hand, so a clash stops the build instead of letting two variables overwrite
// each other.
static_assert(!SCR_b_VarsOverlap(Interface_Vars), "two interface variables share bytes");

// The hero variables the display reads (offsets of the hero's model).
inline constexpr SCR_tdst_Var Interface_HeroVars[] = {
    {"mi_ShowTrigger", 108, SCR_C_Int},        {"mi_LifePoints", 412, SCR_C_Int},
    {"mi_HasPowerItem", 1916, SCR_C_Int},      {"mi_RewindCharges", 1964, SCR_C_Int},
    {"mi_StepCounter", 2056, SCR_C_Int},       {"mi_IndicatorSize", 2220, SCR_C_Int},
    {"mi_PowerUnits", 3240, SCR_C_Int},        {"mf_GaugeTenths", 3276, SCR_C_Float},
    {"mi_GaugeStartSeconds", 3356, SCR_C_Int}, {"mi_PowerTanks", 3364, SCR_C_Int},
    {"mi_ShowRequest", 3652, SCR_C_Int},       {"mi_MaxLifePoints", 4600, SCR_C_Int},
    {"mi_PowerUnitsMax", 4652, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Interface_HeroVars), "two hero variables share bytes");

// Being constexpr, the lookup can be done while compiling; the IF_ macros rely on that and leave
// no name search at run time.
constexpr const SCR_tdst_Var& Interface_Var(std::string_view name)
{
    return SCR_Var(Interface_Vars, name);
}

constexpr const SCR_tdst_Var& Interface_HeroVar(std::string_view name)
{
    return SCR_Var(Interface_HeroVars, name);
}
