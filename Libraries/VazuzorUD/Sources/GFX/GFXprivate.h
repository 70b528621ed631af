// What only the effect types and the effects core share (private).
#pragma once

#include <cstdint>

#include "DISdata.h"
#include "GEOmetric/GEOstruct.h"
#include "GFX.h"
#include "CAMera/VIEWhelpers.h"
#include "Math/MATHfloat.h"
#include "Math/MATHvector.h"
#include "PCClock.h"

// Pi and 2 pi as the effect types compute with them.
inline constexpr float GFX_C_Pi = 3.14159265f;
inline constexpr float GFX_C_TwoPi = 2.0f * GFX_C_Pi;

// Parameter descriptor bits; the low 12 bits are the field's byte position.
inline constexpr uint16_t GFX_C_ParamByte = 0x1000;
inline constexpr uint16_t GFX_C_ParamWord = 0x2000;
inline constexpr uint16_t GFX_C_ParamSetter = 0x4000;
inline constexpr uint16_t GFX_C_ParamOffset = 0x0FFF;

// Parameter kinds: float, integer, vector, object.
inline constexpr int32_t GFX_C_KindFloat = 0;
inline constexpr int32_t GFX_C_KindInt = 1;
inline constexpr int32_t GFX_C_KindVector = 2;
inline constexpr int32_t GFX_C_KindObject = 3;

struct GFX_tdst_ParamKind
{
    int32_t l_First;
    int32_t l_Count;
    const uint16_t* puw_Desc;
};

// One effect type: its constructor, draw, release, setters and parameters.
struct GFX_tdst_Type
{
    void* (*pfnp_Create)(OBJ_tdst_GameObject* owner);
    // 0 when the effect has finished.
    int32_t (*pfnl_Draw)(GFX_tdst_Effect* effect);
    void (*pfnv_Release)(GFX_tdst_Effect* effect);
    void (*pfnv_SetFloat)(void* data, int32_t param, float value);
    void (*pfnv_SetInt)(void* data, int32_t param, int32_t value);
    void (*pfnv_SetVector)(void* data, int32_t param, const MATH_tdst_Vector* value);
    GFX_tdst_ParamKind ast_Kind[4];
};

// Null for the types that do not exist (yet).
extern const GFX_tdst_Type* const GFX_gapst_Types[GFX_C_NbTypes];

// The effect types of each family.
extern const GFX_tdst_Type GFX_gst_MapType;
extern const GFX_tdst_Type GFX_gst_ObjectDisplayType;
extern const GFX_tdst_Type GFX_gst_TextBurstType;
extern const GFX_tdst_Type GFX_gst_SequencerType;
extern const GFX_tdst_Type GFX_gst_BeamType;
extern const GFX_tdst_Type GFX_gst_LightningType;
extern const GFX_tdst_Type GFX_gst_MotionStreakType;
extern const GFX_tdst_Type GFX_gst_RibbonType;
extern const GFX_tdst_Type GFX_gst_RingsType;
extern const GFX_tdst_Type GFX_gst_ShaftType;
extern const GFX_tdst_Type GFX_gst_PuffType;
extern const GFX_tdst_Type GFX_gst_SparksType;
extern const GFX_tdst_Type GFX_gst_StreaksType;
extern const GFX_tdst_Type GFX_gst_EmitterType;
extern const GFX_tdst_Type GFX_gst_DebrisType;
extern const GFX_tdst_Type GFX_gst_GlowType;
extern const GFX_tdst_Type GFX_gst_FlareType;
extern const GFX_tdst_Type GFX_gst_RaysType;
extern const GFX_tdst_Type GFX_gst_GridType;
extern const GFX_tdst_Type GFX_gst_FlashType;
extern const GFX_tdst_Type GFX_gst_FrameType;
extern const GFX_tdst_Type GFX_gst_WipeType;
extern const GFX_tdst_Type GFX_gst_PanelType;
extern const GFX_tdst_Type GFX_gst_FadeType;
extern const GFX_tdst_Type GFX_gst_OverlayType;

#define GFX_FIELD(record, field) static_cast<uint16_t>(__builtin_offsetof(record, field))

// Zeroed main-heap block; raises the memory exception when none is left.
void* GFX_p_AllocZero(uint64_t size);
void GFX_Free(void* p);
template <class T> T* GFX_New()
{
    return static_cast<T*>(GFX_p_AllocZero(sizeof(T)));
}

// The runtime's 15-bit generator as 0..1, and a + (b - a) times that.
inline float GFX_Rand01()
{
    return MTH_RandRange(0.0f, 1.0f);
}
inline float GFX_RandIn(float a, float b)
{
    return MTH_RandRange(a, b);
}

inline float GFX_FrameTime()
{
    return g_PCClock.m_f_FrameSeconds;
}

// Simulations that run only while the engine loop runs frames.
bool GFX_EngineRuns();

// Types that draw only while their owner is displayed; an effect without
// owner counts as displayed.
bool GFX_OwnerDisplayed(const GFX_tdst_Effect* effect);

// The shared geometry as the types write it.
GEO_tdst_Object* GFX_Geo();
// The colour array after its count.
uint32_t* GFX_Colours();
// Triangle t of element e: vertices (a, b, c) and UVs (ua, ub, uc).
void GFX_SetTriangle(int32_t e, int32_t t, int32_t a, int32_t b, int32_t c, int32_t ua, int32_t ub, int32_t uc);
// The four UVs (0,0), (1,0), (1,1), (0,1) at index uv.
void GFX_SetQuadUVs(int32_t uv);
// A quad of vertices v..v+3 as triangles (0,1,2) and (0,2,3) with the quad UVs at uv.
void GFX_SetQuadTriangles(int32_t e, int32_t t, int32_t v, int32_t uv);

// Draws the shared object with the draw mask changed for the draw; the mask
// is restored afterwards.
void GFX_DrawShared(uint32_t clearMask, uint32_t setMask);
inline constexpr uint32_t GFX_C_MaskClear = 0x20 | 0x100;
inline constexpr uint32_t GFX_C_MaskSet = 0x800;

// Camera axes and eye of the current display.
const VIEW_tdst_Camera* GFX_Camera();
inline const MATH_tdst_Vector* GFX_Eye()
{
    return &GFX_Camera()->st_Matrix.st_T;
}

// The eight camera-facing axis pairs, rebuilt from the camera.
struct GFX_tdst_Billboard
{
    MATH_tdst_Vector ast_Dir[8];
};
void GFX_BillboardAxes(GFX_tdst_Billboard* axes);
// A particle quad at vertex v: rotation byte r picks the pair.
void GFX_BillboardQuad(const GFX_tdst_Billboard* axes, int32_t v, const MATH_tdst_Vector* position, float size,
                       uint8_t rotation, uint32_t colour);

// Position of a point on segment AB nearest to P, the parameter clamped to 0..1.
void GFX_NearestOnSegment(MATH_tdst_Vector* out, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                          const MATH_tdst_Vector* p);
// The translation of an object's global matrix, or null.
const MATH_tdst_Vector* GFX_OwnerPosition(const GFX_tdst_Effect* effect);
// Viewport origin and size in pixels.
void GFX_Viewport(float* x, float* y, float* w, float* h);

// Glow operations the core calls.
bool GFX_GlowIsFading(const GFX_tdst_Effect* effect);
void GFX_GlowStartDying(GFX_tdst_Effect* effect);
void GFX_GlowEndFrameTest(GFX_tdst_Effect* effect);
// The list the drawing pass walks (glows remove themselves from it).
extern GFX_tdst_List* GFX_gpst_DrawnList;

// Effects of the cache: set it to an effect of a list.
void GFX_SetCurrent(GFX_tdst_List* list, GFX_tdst_Effect* effect);
