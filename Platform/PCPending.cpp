// Operations of the PC layer that are not built yet.
#include "INOjoy.h"
#include "Math/MATHstruct.h"
#include "PCApp.h"

// No input device exists yet: no action is ever pressed, the masks stay as
// the scripts set them and the sticks rest.
uint32_t JoyActionMask = 0;
uint32_t JoyLastActionMask = 0;
uint32_t JoyEnableMask = 0xFFFFFFFF;
void INO_JoyInit(void*) {}
void INO_JoyUpdate() {}
void INO_JoyClose() {}

namespace
{
uint32_t ActionBit(int32_t bit)
{
    return 1u << (static_cast<uint32_t>(bit) & 31u);
}
int32_t s_i_InputOption = 1;
} // namespace

void INO_JoyFlush(int32_t)
{
    JoyActionMask = JoyLastActionMask = 0;
}
int32_t INO_JoyPressed(int32_t pad, int32_t bit)
{
    return pad == 0 && (JoyActionMask & ActionBit(bit)) ? 1 : 0;
}
int32_t INO_JoyJustPressed(int32_t pad, int32_t bit)
{
    return pad == 0 && (JoyActionMask & ActionBit(bit)) && !(JoyLastActionMask & ActionBit(bit)) ? 1 : 0;
}
int32_t INO_JoyJustReleased(int32_t pad, int32_t bit)
{
    return pad == 0 && !(JoyActionMask & ActionBit(bit)) && (JoyLastActionMask & ActionBit(bit)) ? 1 : 0;
}
// Weak: a test program may stand in for the devices' sticks.
[[gnu::weak]] void INO_JoyGetStick(int32_t, int32_t, MATH_tdst_Vector* out)
{
    *out = {0.0f, 0.0f, 0.0f};
}
void INO_JoySetOption(int32_t value)
{
    s_i_InputOption = value;
}
int32_t INO_JoyGetOption()
{
    return s_i_InputOption;
}
void INO_JoySetAuxFlag(int32_t) {}
void INO_JoySetPauseBoxEnable(int32_t) {}


// The input devices come with the PC layer's input: until then no button is
// bound, so none has a text.
#include "PCInput.h"

const char* PCInput_GetButtonText(uint32_t)
{
    return "";
}

// The data archive reader comes with the PC layer's archive: until then the
// archive holds nothing and every file falls back to the folder.
#include "PCDataArchive.h"

PCDataArchive::PCDataArchive(const char*, bool) {}
PCDataArchive::~PCDataArchive() = default;
void PCDataArchive::Close() {}

// The local text settings file is not read yet: every text is missing.
#include "PCLocalSettings.h"

bool PCLocalSettings::Load()
{
    return true;
}
const char* PCLocalSettings::GetText(const char*, const char*) const
{
    return " ";
}

// No profile is read or written yet: the settings keep their defaults.
#include "PCHD.h"

void PCHD_LoadDefaultProfile() {}
void PCHD_LoadSafeProfile() {}
void PCHD_SaveDefaultProfile() {}

// No input manager exists until the input devices do.
InputManagerPC* InputManagerPC::GetInstance()
{
    return nullptr;
}
void InputManagerPC::ResetStates(bool) {}
PCDeviceKeyboard* InputManagerPC::GetKeyboard()
{
    return nullptr;
}
void PCDeviceKeyboard::OnKeyUp(uint32_t) {}
bool PCDeviceKeyboard::IsTextEntry() const
{
    return false;
}
