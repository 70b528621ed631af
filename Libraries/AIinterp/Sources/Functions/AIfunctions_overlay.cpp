// Overlay effect component built-ins: the components in the numbered slots
// of an overlay effect named by its effect id, installed and then driven by
// flags, values, bytes and parameters. No overlay or an empty slot: the
// readers give 0 and the rest do nothing.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"

#include "GFXoverlay.h"

#include <cmath>

namespace
{
using Object = OBJ_tdst_GameObject;

int32_t AI_GFXOverlayGetCompFlags(Object* o, int32_t id, int32_t slot)
{
    return static_cast<int32_t>(GFX_OverlayGetCompFlags(o, id, slot));
}

// Set wins over clear.
void AI_GFXOverlaySetCompFlags(Object* o, int32_t id, int32_t slot, int32_t set, int32_t clear)
{
    GFX_OverlaySetCompFlags(o, id, slot, static_cast<uint32_t>(set), static_cast<uint32_t>(clear));
}

float AI_GFXOverlayGetCompValue(Object* o, int32_t id, int32_t slot)
{
    return GFX_OverlayGetCompValue(o, id, slot);
}

void AI_GFXOverlaySetCompValue(Object* o, int32_t id, int32_t slot, float value)
{
    GFX_OverlaySetCompValue(o, id, slot, value);
}

float AI_GFXOverlayGetCompValue2(Object* o, int32_t id, int32_t slot)
{
    return GFX_OverlayGetCompValue2(o, id, slot);
}

void AI_GFXOverlaySetCompValue2(Object* o, int32_t id, int32_t slot, float value)
{
    GFX_OverlaySetCompValue2(o, id, slot, value);
}

// A float argument truncated, as the bytes are taken.
int32_t Truncated(float v)
{
    if (!(std::fabs(v) < 2147483648.0f))
        return 0;
    return static_cast<int32_t>(v);
}

// The bytes come as floats, truncated; the middle one is clamped to 0-255
// and the others keep their low byte.
void AI_GFXOverlaySetCompBytes(Object* o, int32_t id, int32_t slot, float a, float b, float c)
{
    GFX_OverlaySetCompBytes(o, id, slot, Truncated(a), Truncated(b), Truncated(c));
}

void AI_GFXOverlayResetCompState(Object* o, int32_t id, int32_t slot)
{
    GFX_OverlayResetCompState(o, id, slot);
}

float AI_GFXOverlayGetCompParam(Object* o, int32_t id, int32_t slot)
{
    return GFX_OverlayGetCompParam(o, id, slot);
}

void AI_GFXOverlaySetCompParam(Object* o, int32_t id, int32_t slot, float value)
{
    GFX_OverlaySetCompParam(o, id, slot, value);
}

void AI_GFXOverlaySetCompParams4(Object* o, int32_t id, int32_t slot, float a, float b, float c, float d)
{
    GFX_OverlaySetCompParams4(o, id, slot, a, b, c, d);
}

void AI_GFXOverlaySetCompParams6(Object* o, int32_t id, int32_t slot, float x, float y, float w, float h, float main,
                                 float second)
{
    GFX_OverlaySetCompParams6(o, id, slot, x, y, w, h, Truncated(main), Truncated(second));
}

// The object components draw the target of the call.
void AI_GFXOverlayCreateObjectComp(Object* o, int32_t id, int32_t slot, int32_t flags)
{
    GFX_OverlayCreateObjectComp(o, id, slot, static_cast<uint32_t>(flags), o);
}

void AI_GFXOverlayCreateObjectCompB(Object* o, int32_t id, int32_t slot, int32_t flags)
{
    GFX_OverlayCreateObjectCompB(o, id, slot, static_cast<uint32_t>(flags), o);
}

void AI_GFXOverlayCreateObjectCompC(Object* o, int32_t id, int32_t slot, int32_t flags, int32_t c, int32_t d)
{
    GFX_OverlayCreateObjectCompC(o, id, slot, static_cast<uint32_t>(flags), o, static_cast<float>(c),
                                 static_cast<float>(d));
}

// The shaped components take the flag word, the rectangle and two
// material indexes.
void AI_GFXOverlayCreateShapeComp(Object* o, int32_t id, int32_t slot, int32_t flags, float x, float y, float w,
                                  float h, int32_t main, int32_t second)
{
    GFX_OverlayCreateShapeComp(o, id, slot, static_cast<uint32_t>(flags), x, y, w, h, main, second);
}

void AI_GFXOverlayCreateBarComp(Object* o, int32_t id, int32_t slot, int32_t flags, float x, float y, float w, float h,
                                int32_t main, int32_t second)
{
    GFX_OverlayCreateBarComp(o, id, slot, static_cast<uint32_t>(flags), x, y, w, h, main, second);
}

void AI_GFXOverlayCreateStepComp(Object* o, int32_t id, int32_t slot, int32_t flags, float x, float y, float w, float h,
                                 int32_t main, int32_t second)
{
    GFX_OverlayCreateStepComp(o, id, slot, static_cast<uint32_t>(flags), x, y, w, h, main, second);
}

void AI_GFXOverlayCreateImageComp(Object* o, int32_t id, int32_t slot, int32_t flags, float x, float y, float w,
                                  float h, int32_t main, int32_t second)
{
    GFX_OverlayCreateImageComp(o, id, slot, static_cast<uint32_t>(flags), x, y, w, h, main, second);
}
} // namespace

AI_FUNCTIONS_OVERLAY(AI_DEFINE_EVALUATOR, AI_NO_ROW)
