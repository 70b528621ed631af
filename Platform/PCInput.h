// The input services of the PC layer that other subsystems read.
#pragma once

#include <cstdint>

// The display text of the button bound to the input action that the
// character names; never null.
const char* PCInput_GetButtonText(uint32_t character);

// The keyboard and the input manager as the window procedure reaches them.
class PCDeviceKeyboard
{
public:
    // A key released while the keyboard takes text from window messages.
    void OnKeyUp(uint32_t virtualKey);
    bool IsTextEntry() const;
};

class InputManagerPC
{
public:
    // Null while no input manager exists.
    static InputManagerPC* GetInstance();
    void ResetStates(bool keepPointerState);
    PCDeviceKeyboard* GetKeyboard();
};
