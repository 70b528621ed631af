// Operations of the PC layer that are not built yet.
#include "INOjoy.h"
#include "Math/MATHstruct.h"
#include "PCApp.h"
#include "PCMovie.h"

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

// Set by a fatal start-up or device failure; none can happen yet.
int32_t PCApp_ErrorCode = 0;

// The movie player does not exist: no movie is ever active.
bool VIDEO_IsActive()
{
    return false;
}
bool VIDEO_IsDrivenByThread()
{
    return false;
}
void VIDEO_Update() {}

// The input manager comes with the PC layer's input: until then no slot is
// bound and a profile's input chunk is empty; reading one changes nothing.
// Weak: a test program may stand in for the bindings.
#include "PCInput.h"

[[gnu::weak]] bool PCInput_GetBinding(int32_t, int32_t, uint8_t&, uint8_t&)
{
    return false;
}
[[gnu::weak]] void PCInput_SaveData(PCWriteBuffer&) {}
[[gnu::weak]] void PCInput_LoadData(PCReadBuffer&) {}

// No movie plays until the movie player exists.
#include "PCVideo.h"
int32_t VIDEO_gi_Playing = 0;

// The program's start-up owns the error code, the working folder and safe
// mode. Until it exists these are weak, so its definitions replace them.
#include <unistd.h>

[[gnu::weak]] void PCApp_SetErrorCode(int32_t code)
{
    PCApp_ErrorCode = code;
}
[[gnu::weak]] const char* PCApp_GetWorkDir()
{
    static char s_ac_Dir[256];
    if (!getcwd(s_ac_Dir, sizeof s_ac_Dir))
        s_ac_Dir[0] = '\0';
    return s_ac_Dir;
}
[[gnu::weak]] bool PCApp_IsSafeMode()
{
    return false;
}
