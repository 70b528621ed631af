// The sample's event relay: a script object that passes the type-2
// messages it gets (a sector's event on, off or run, which carry no event
// number) on to its target with its own event number, so a sector of the
// Training world can drive one event of an area script. A plain switch-on
// (type 110, what a spawner sends its listeners when its count is done)
// goes on as the event's on.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr int32_t TrainingEventRelay_C_MsgSwitchOn = 110;

inline constexpr SCR_tdst_Var TrainingEventRelay_Vars[] = {
    {"mo_Target", 0, SCR_C_Object, 1, 0, 0, "the area script"},
    {"mi_Param", 4, SCR_C_Int, 1, 0, 0, "the event number sent"},
};
static_assert(!SCR_b_VarsOverlap(TrainingEventRelay_Vars), "two event-relay variables share bytes");
