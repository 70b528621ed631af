// The driver objects the library calls directly, beside the driver table:
// vertex-shader state, render-state cache, streams, the deferred list and
// shadows.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "PCRenderStateCache.h"
#include "PCStream.h"
#include "PCVertexShaderState.h"

struct OBJ_tdst_GameObject;
struct GEO_tdst_Object;
struct MTL_tdst_Layer;
struct VIS_tdst_SharedRecord;

class PCDeviceStates
{
public:
    static void DeferObject(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
    static int32_t IsDeferred(const OBJ_tdst_GameObject* object);
};

// The driver's full-screen effects, one slot per identifier 0-24; each slot
// has numbered float parameters whose meaning is the driver's.
typedef int32_t ScreenEffectId;
inline constexpr int32_t c_l_ScreenEffectCount = 25;

class PCAfterEffectsMgr
{
public:
    static void Enable(ScreenEffectId effect, bool on);
    static bool IsEnabled(ScreenEffectId effect);
    static float GetParam(ScreenEffectId effect, int32_t param);
    static void SetParam(ScreenEffectId effect, int32_t param, float value);
};

struct DISP_tdst_DisplayData;
// The driver's end-of-view render-state pass.
void PCGraphics_EndView(DISP_tdst_DisplayData* display);

class ShadowMgr
{
public:
    static void ViewPass();
    static void AddCaster(OBJ_tdst_GameObject* object);
    static void DrawShadowOf(OBJ_tdst_GameObject* object, GEO_tdst_Object* geometry);
    // One of the 32 shadow states for the owner of a shadow modifier, its
    // parameters kept with it; a 33rd stops with an assertion.
    static void CreateShadow(OBJ_tdst_GameObject* owner, void* parameters);
    // The owner's state casts in this frame.
    static void EnableShadow(OBJ_tdst_GameObject* owner);
    // Empties the list of states that cast in this frame.
    static void ClearFrameList();
    static void ReleaseShadow(OBJ_tdst_GameObject* owner);
    // Whether the owner has a state, and whether it casts in this frame.
    static bool HasShadow(const OBJ_tdst_GameObject* owner);
    static bool IsEnabled(const OBJ_tdst_GameObject* owner);
};

// Wave-grid cells: a two-row strip mesh with its points, and a resting cell
// as one quad (x0, x1, y0, y1, then the heights z00, z01, z10, z11).
void DrawStripRows(GEO_tdst_Object* mesh, const MATH_tdst_Vector* points);
void DrawHeightQuad(const float* cell);

// The water objects registered in a frame for the driver's water pass.
class PCWaterRenderer
{
public:
    static void ClearList();
};

struct MDF_tdst_Modifier;
// The driver's glow pass: glows registered for the frame are drawn by it
// through MDF_Glow_DrawForDriver.
class PCGlowMgr
{
public:
    static void AddGlow(MDF_tdst_Modifier* glow);
};
