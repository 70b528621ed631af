// The pad interface the engine and the scripts see: one pad, index 0, whose
// game action mask is built from the input manager once a frame.
#include "INOjoy.h"

#include "Math/MATHstruct.h"
#include "PCApp.h"
#include "PCClock.h"
#include "PCInputManager.h"

#include <algorithm>

uint32_t JoyActionMask = 0;
uint32_t JoyLastActionMask = 0;
uint32_t JoyEnableMask = 0xFFFFFFFF;

namespace
{
constexpr uint32_t PauseBit = 1u << 9;
constexpr uint32_t HoldBit = 1u << 2;
constexpr float HoldSeconds = 0.5f;
constexpr int32_t PauseSuppressedFrames = 10;
// How many frames a pause the game has not taken is asked again: a page that
// never closes on the pause must not hold the input for ever.
constexpr int32_t PauseRepeatFrames = 30;

// Action 2 is reported for at least HoldSeconds of real time: the start of
// the current hold, and a release seen during it that must show as one
// clear frame once the time is up.
float s_f_HoldStart = 0.0f;
bool s_b_Holding = false;
bool s_b_ForcedRelease = false;
int32_t s_l_SuppressedFrames = 0;
bool s_b_PauseRequest = false;
int32_t s_l_PauseRepeats = 0;
int32_t s_l_InputOption = 1;
int32_t s_l_AuxFlag = 1;
int32_t s_l_PauseBoxEnable = 0;

uint32_t ActionBit(int32_t bit)
{
    return 1u << (static_cast<uint32_t>(bit) & 31u);
}

// The game actions read each frame and the bit each sets: actions 4 and 5
// take bits 6 and 7, actions 6 and 7 bits 4 and 5.
struct ActionToBit
{
    uint32_t action;
    uint32_t bit;
};
constexpr ActionToBit g_actionBits[] = {{0, 0}, {1, 1},   {3, 3},   {6, 4},   {7, 5},   {4, 6},   {5, 7},  {8, 8},
                                        {9, 9}, {10, 10}, {11, 11}, {12, 12}, {15, 15}, {14, 14}, {13, 13}};

void HoldAction2(InputManagerPC& input)
{
    const float now = PCClock_GetRealSeconds();
    const bool pressed = input.GetActionValue(2) > 0.0f;
    if (s_b_Holding && now - s_f_HoldStart <= HoldSeconds)
    {
        JoyActionMask |= HoldBit;
        if (!pressed)
            s_b_ForcedRelease = true;
        return;
    }
    if (s_b_ForcedRelease)
    {
        s_b_ForcedRelease = false;
        s_b_Holding = false;
        return; // one clear frame, even when held again
    }
    s_b_Holding = pressed;
    if (pressed)
    {
        s_f_HoldStart = now;
        JoyActionMask |= HoldBit;
    }
}

void SendPause()
{
    JoyLastActionMask &= ~PauseBit; // a fresh press
    JoyActionMask = PauseBit;
    s_b_PauseRequest = false;
    s_l_SuppressedFrames = PauseSuppressedFrames;
}
} // namespace

void INO_JoyInit(void* window)
{
    InputManagerPC& input = InputManagerPC::Get();
    s_b_Holding = s_b_ForcedRelease = s_b_PauseRequest = false;
    s_l_PauseRepeats = 0;
    s_l_SuppressedFrames = 0;
    if (input.Init(static_cast<HWND>(window)))
    {
        input.SetDefaultBindings();
        JoyEnableMask = 0xFFFFFFFF;
        return;
    }
    input.Release();
    PCApp_SetErrorCode(1000);
    PCApp_Assert(0, "Libraries\\Sdk\\Sources\\INOut\\INOjoystick", 2637, "0", "Unable to initialize the input manager",
                 nullptr, 1);
}

void INO_JoyClose()
{
    InputManagerPC::Get().Release();
}

void INO_JoyUpdate()
{
    InputManagerPC& input = InputManagerPC::Get();
    input.Update();
    JoyLastActionMask = JoyActionMask;
    JoyActionMask = 0;
    for (const ActionToBit& a : g_actionBits)
        if (input.GetActionValue(a.action) > 0.0f)
            JoyActionMask |= 1u << a.bit;
    HoldAction2(input);
    JoyActionMask &= JoyEnableMask;
    if (s_l_SuppressedFrames > 0)
    {
        JoyActionMask = JoyLastActionMask = 0;
        --s_l_SuppressedFrames;
    }
    const PCInputHooks& hooks = input.Hooks();
    const bool underMenu = hooks.pfnb_GameUnderMenu && hooks.pfnb_GameUnderMenu();
    const bool gamePageOpen = hooks.pfnb_GamePageOpen && hooks.pfnb_GamePageOpen();
    if (s_b_PauseRequest)
        s_l_PauseRepeats = PauseRepeatFrames;
    else if (!gamePageOpen)
        s_l_PauseRepeats = 0;
    if (s_l_PauseRepeats > 0)
    {
        SendPause();
        s_l_PauseRepeats = gamePageOpen ? s_l_PauseRepeats - 1 : 0;
    }
    else if (underMenu)
        JoyActionMask = 0;
}

void INO_JoyFlush(int32_t)
{
    InputManagerPC::Get().ResetStates(false);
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

// Weak: a test program may stand in for the sticks.
[[gnu::weak]] void INO_JoyGetStick(int32_t pad, int32_t stick, MATH_tdst_Vector* out)
{
    *out = {0.0f, 0.0f, 0.0f};
    if (pad != 0 || (stick != 0 && stick != 1) || (JoyEnableMask & (1u << (24 + stick))) == 0)
        return;
    const InputManagerPC& input = InputManagerPC::Get();
    auto v = [&input](uint32_t action) { return input.GetActionValue(action); };
    if (stick == 0)
    {
        const float scale = input.GetMoveScale();
        out->x = std::clamp((v(38) - v(37)) * scale, -1.0f, 1.0f);
        out->y = std::clamp((v(39) - v(40)) * scale, -1.0f, 1.0f);
        return;
    }
    // Fast mouse motion may take the look stick past 1.
    out->x = v(41) - v(42) - input.GetMouseCameraX();
    out->y = v(43) - v(44) - input.GetMouseCameraY();
}

void INO_JoyRequestPause()
{
    s_b_PauseRequest = true;
}

void INO_JoySetOption(int32_t value)
{
    s_l_InputOption = value;
}

int32_t INO_JoyGetOption()
{
    return s_l_InputOption;
}

void INO_JoySetAuxFlag(int32_t value)
{
    s_l_AuxFlag = value;
}

void INO_JoySetPauseBoxEnable(int32_t value)
{
    s_l_PauseBoxEnable = value;
}
