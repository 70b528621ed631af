// Recorded events of the rewind recorder: the kinds of recorded state and
// the capture of a sample into the block of the event just appended.
#pragma once

#include "EVEtracks.h"

#include <cstdint>

// Kinds of recorded-state events (type 0x1000), the second word of a block.
enum : uint16_t
{
    EVE_C_Recorded_Action = 1,
    EVE_C_Recorded_Player = 2,
    EVE_C_Recorded_Dynamics = 3,
    EVE_C_Recorded_Hierarchy = 4,
    EVE_C_Recorded_Rope = 5,
    EVE_C_Recorded_Springs = 6,
    EVE_C_Recorded_Blend = 7,
    EVE_C_Recorded_Secondary = 8,
    EVE_C_Recorded_HierarchyKey = 9,
    EVE_C_Recorded_Instancer = 16,
};

// The object's position (key flags 1) or rotation (0x10) into a key block.
void EVE_CaptureKeys(OBJ_tdst_GameObject* object, uint8_t* block);
// The play position of each of the object's own tracks.
void EVE_CaptureSnapshot(OBJ_tdst_GameObject* object, uint8_t* block);
// The state of the block's kind.
void EVE_CaptureRecorded(OBJ_tdst_GameObject* object, uint8_t* block);
