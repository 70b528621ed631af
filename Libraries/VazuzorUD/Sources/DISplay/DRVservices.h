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

// The driver's full-screen effects, one slot per identifier 0-24; each slot
// has numbered float parameters whose meaning is the driver's.
typedef int32_t ScreenEffectId;
inline constexpr int32_t c_l_ScreenEffectCount = 25;

struct DISP_tdst_DisplayData;

// One tap of the filter: weight and offset in source texels.
struct PCFilterTap
{
    float f_Weight, f_DU, f_DV;
};

class PCAfterEffectsMgr
{
public:
    // Once: targets made, slots filled, slots 21 and 22 on.
    static void Init(IDirect3DDevice9* device, DISP_tdst_DisplayData* display);
    static void Enable(ScreenEffectId effect, bool on);
    static bool IsEnabled(ScreenEffectId effect);
    static float GetParam(ScreenEffectId effect, int32_t param);
    static void SetParam(ScreenEffectId effect, int32_t param, float value);
    static void EnableAndSetParam(ScreenEffectId effect, bool on, int32_t param, float value);
    // Every switched-on effect its option allows, at the end of the frame.
    static void ApplyAll();
    // The states every effect starts from; the frame is copied into A once a frame (or when forced).
    static void BeginEffect(bool force);
    // The back buffer into the surface, scaled.
    static void CopyBackBuffer(IDirect3DSurface9* surface);
    // A screen quad in pixels with the engine colour and four texture rectangles (u0, v0, u1, v1).
    static void DrawQuad(float x0, float y0, float x1, float y1, uint32_t colour, const float (*rects)[4]);
    // Weighted sum of shifted copies of the source, four taps a pass.
    static void Filter(IDirect3DTexture9* target, UINT width, UINT height, IDirect3DTexture9* source,
                       UINT sourceWidth, UINT sourceHeight, const PCFilterTap* taps, int32_t count, float bias,
                       float uExtent, float vExtent);
    static void OnLostDevice();
    static void OnResetDevice();
    static void Close();
    // The three 512 x 512 targets (A: the frame before effects).
    static IDirect3DTexture9* GetTexture(int32_t n);
    static IDirect3DSurface9* GetSurface(int32_t n);
    static bool IsCreated();
    // Told of every switch and parameter the slots are given, whatever the
    // effect keeps of it (null: none).
    struct Observer
    {
        void (*pfn_Enable)(ScreenEffectId effect, bool on);
        void (*pfn_SetParam)(ScreenEffectId effect, int32_t param, float value);
    };
    static void SetObserver(const Observer* observer);
};

// Whether the video options let the slot's effect run.
bool IsScreenEffectAllowed(ScreenEffectId effect);

// The driver's passes after a view's world and effects, each run when its
// option and the device allow: the glow mask, the occlusion-tested halos, the
// water surfaces; then the end of the view applies the screen effects.
void PCAfterEffectPass_Draw();
void PCGlowPass_Draw();
void PCRender_DrawRegisteredObjects();
void PCGraphics_EndView(DISP_tdst_DisplayData* display);

// Projected shadows: 32 states for the owners of shadow modifiers; each frame
// the casters are drawn into the 16 shadow targets, the receivers collected,
// and at the end the targets are projected onto the receivers.
class ShadowMgr
{
public:
    static constexpr int32_t MaxShadowStates = 32;
    static constexpr int32_t MaxReceivers = 512;

    static void SetDevice(IDirect3DDevice9* device);
    // One of the 32 states for the owner of a shadow modifier, its parameters
    // kept with it; a 33rd stops with an assertion.
    static void CreateShadow(OBJ_tdst_GameObject* owner, void* parameters);
    // The owner's state casts in this frame (and its target is cleared first).
    static void SetActive(OBJ_tdst_GameObject* owner);
    // Forgets last frame's active marks before the modifiers set them again.
    static void ClearFrameList();
    static void DestroyShadow(OBJ_tdst_GameObject* owner);
    // The first free shadow target for the state, or -1 (told) when all 16 are taken.
    static int32_t AssignShadowTextureIndex(int32_t state);
    static void RenderCaster(OBJ_tdst_GameObject* object, GEO_tdst_Object* geometry);
    static void AddReceiver(OBJ_tdst_GameObject* object);
    static void DrawShadows();
    // Whether the owner has a state, and whether it casts in this frame.
    static bool HasShadow(const OBJ_tdst_GameObject* owner);
    static bool IsEnabled(const OBJ_tdst_GameObject* owner);
    // Shadow quality above 0 and R5G6B5 render targets available.
    static bool AreShadowsAllowed();
    static int32_t GetReceiverCount();
    // The projection the owner's caster was last drawn with (16 floats, by rows).
    static bool GetProjection(const OBJ_tdst_GameObject* owner, float* out);
};

// Wave-grid cells: a two-row strip mesh with its points, and a resting cell
// as one quad (x0, x1, y0, y1, then the heights z00, z01, z10, z11).
void DrawStripRows(GEO_tdst_Object* mesh, const MATH_tdst_Vector* points);
void DrawHeightQuad(const float* cell);

// Water surfaces: the water objects of a frame are registered instead of
// drawn, then drawn together after the world, refracting a copy of the frame
// masked to where water lies.
class PCWaterRenderer
{
public:
    static constexpr int32_t c_l_MaxObjects = 10;

    static void SetDevice(IDirect3DDevice9* device);
    // The mask target, when the water option and shaders allow it.
    static void CreateTarget();
    static void Release();
    static void ClearList();
    // Ignored past 10 objects in a frame.
    static void Register(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
    static bool IsRegistered(const OBJ_tdst_GameObject* object);
    static void Draw();
    static int32_t GetCount();
    // The water option on, and pixel and vertex shaders 1.1.
    static bool IsAllowed();
    static IDirect3DSurface9* GetMaskTarget();
};

struct MDF_tdst_Modifier;
// The driver's glow pass: glows registered for the frame are drawn by it
// through MDF_Glow_DrawForDriver.
class PCGlowMgr
{
public:
    static void AddGlow(MDF_tdst_Modifier* glow);
};
