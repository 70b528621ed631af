// Pad input built-ins: the game action mask and the sticks that the input
// layer builds once a frame, read as they stand.
#include "AIfunctions_ino.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "INOjoy.h"

namespace
{
// The one pad there is.
constexpr int32_t ActivePad = 0;

int32_t AI_INOPadQuery(int32_t)
{
    return 0;
}

// The enable mask is seen inverted, as a disable mask: the previous one is
// the answer, so that passing it back restores it.
int32_t AI_INOSetDisableMask(int32_t, int32_t mask)
{
    const uint32_t previous = JoyEnableMask;
    JoyEnableMask = ~static_cast<uint32_t>(mask);
    return static_cast<int32_t>(~previous);
}

void AI_INOPadNoOp2(uint32_t, uint32_t) {}
void AI_INOPadNoOp3(uint32_t, uint32_t, uint32_t) {}

int32_t AI_INOQuery()
{
    return 0;
}

void AI_INOSetUnusedFlag(int32_t value)
{
    INO_JoySetAuxFlag(value);
}
} // namespace

int32_t AI_INOIsActivePad(int32_t pad)
{
    return (pad & 0xFF) == ActivePad ? 1 : 0;
}

int32_t AI_INOIsPressed(int32_t pad, int32_t action)
{
    return INO_JoyPressed(pad, action) ? 255 : 0;
}

int32_t AI_INOIsJustPressed(int32_t pad, int32_t action)
{
    return INO_JoyJustPressed(pad, action) ? 1 : 0;
}

int32_t AI_INOIsJustReleased(int32_t pad, int32_t action)
{
    return INO_JoyJustReleased(pad, action) ? 1 : 0;
}

MATH_tdst_Vector* AI_INOGetMoveStick(int32_t pad, MATH_tdst_Vector* out)
{
    INO_JoyGetStick(pad, 0, out);
    return out;
}

MATH_tdst_Vector* AI_INOGetLookStick(int32_t pad, MATH_tdst_Vector* out)
{
    INO_JoyGetStick(pad, 1, out);
    return out;
}

void AI_INOFlush(int32_t pad)
{
    INO_JoyFlush(pad);
}

void AI_INOSetOption(int32_t value)
{
    INO_JoySetOption(value);
}

int32_t AI_INOGetOption()
{
    return INO_JoyGetOption();
}

void AI_INOSetPauseBoxEnable(int32_t value)
{
    INO_JoySetPauseBoxEnable(value);
}

AI_FUNCTIONS_INO(AI_DEFINE_EVALUATOR, AI_NO_ROW)
