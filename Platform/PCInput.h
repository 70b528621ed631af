// The input services of the PC layer that other subsystems read.
#pragma once

#include <cstdint>

class PCReadBuffer;
class PCWriteBuffer;

// The display text of the button bound to the input action that the
// character names; never null.
const char* PCInput_GetButtonText(uint32_t character);

// The input manager's bindings as the local texts and profiles see them.
// The device and control bound to a slot (0 to 2) of an action; false when
// the slot is unbound.
bool PCInput_GetBinding(int32_t action, int32_t slot, uint8_t& device, uint8_t& control);
// The input chunk of a profile.
void PCInput_SaveData(PCWriteBuffer& writer);
void PCInput_LoadData(PCReadBuffer& reader);
