// The overlay effect (type 24): a screen panel of up to 64 components, each a
// small object that draws one element of an interface display, and the
// operations by which scripts build and drive it.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "PCClock.h"
#include "Ptr32.h"

struct OBJ_tdst_GameObject;
struct MTL_tdst_Layer;
class GFX_OverlayComp;

inline constexpr int32_t GFX_C_OverlaySlots = 64;

// Component flags shared by every kind.
inline constexpr uint32_t GFX_C_Comp_Drawn = 0x1;
inline constexpr uint32_t GFX_C_Comp_Flash = 0x10000;
inline constexpr uint32_t GFX_C_Comp_Shine = 0x20000;
// Object components.
inline constexpr uint32_t GFX_C_Comp_Rotate = 0x10;
inline constexpr uint32_t GFX_C_Comp_AllLayers = 0x100;
inline constexpr uint32_t GFX_C_Comp_DepthScale = 0x3000;
// Shape components.
inline constexpr uint32_t GFX_C_Comp_RotateUV = 0x10;
inline constexpr uint32_t GFX_C_Comp_NoGlow = 0x1000;

// Material index byte that draws nothing.
inline constexpr uint8_t GFX_C_NoMaterial = 255;

struct GFX_tdst_Overlay
{
    MATH_tdst_Vector st_Position; // x, y viewport fractions; z the depth of object components
    float f_Stored;
    float f_Alpha;
    Ptr32<GFX_OverlayComp> apst_Comp[GFX_C_OverlaySlots];
};
// The data of an overlay effect (type 24).
using GFX_tdst_OverlayEffect = GFX_tdst_Overlay;

class GFX_OverlayComp
{
public:
    explicit GFX_OverlayComp(uint32_t flags) : ul_Flags(flags) {}
    virtual ~GFX_OverlayComp() = default;
    virtual void Draw(GFX_tdst_Overlay* overlay) = 0;
    virtual float GetParam() { return 0.0f; }
    virtual void SetParam(float) {}
    virtual void SetParams4(float, float, float, float) {}
    virtual void SetParams6(float, float, float, float, int32_t, int32_t) {}

    // Ramps the flash alpha up for half a second and down again.
    void UpdateFlash();
    // Starts the flash's half second from this frame.
    void RestartFlash();

    uint32_t ul_Flags;
    float f_Value = 0.0f;
    float f_Value2 = 0.0f;
    uint8_t uc_Colour = 255;
    uint8_t uc_FlashAlpha = 0;
    uint8_t uc_HighlightMaterial = GFX_C_NoMaterial;
    uint8_t uc_FlashMaterial = GFX_C_NoMaterial;
    PCStopwatch st_Flash;
    // The frame clock when the flash started: its half second counts the
    // frames' own time, so a run on a steady frame clock flashes the same
    // however long the wall clock takes between its frames.
    int64_t ll_FlashStart = 0;
};

// A game object shown on the screen.
class GFX_OverlayObjectComp : public GFX_OverlayComp
{
public:
    GFX_OverlayObjectComp(uint32_t flags, OBJ_tdst_GameObject* object) : GFX_OverlayComp(flags), pst_Object(object) {}
    void Draw(GFX_tdst_Overlay* overlay) override;
    // Run on the layers that take the alpha factor.
    virtual void LayerHook(MTL_tdst_Layer*) {}
    virtual float AlphaFactor() { return 1.0f; }

    Ptr32<OBJ_tdst_GameObject> pst_Object;
};

class GFX_OverlayObjectFadeComp : public GFX_OverlayObjectComp
{
public:
    using GFX_OverlayObjectComp::GFX_OverlayObjectComp;
    float AlphaFactor() override { return f_Value; }
};

class GFX_OverlayObjectScrollComp : public GFX_OverlayObjectComp
{
public:
    GFX_OverlayObjectScrollComp(uint32_t flags, OBJ_tdst_GameObject* object, float from, float to)
        : GFX_OverlayObjectComp(flags, object), f_From(from), f_To(to)
    {
    }
    void LayerHook(MTL_tdst_Layer* layer) override;

    float f_From;
    float f_To;
};

// The pixel rectangle of a shape and the overlay's alpha for one draw.
struct GFX_tdst_ShapeFrame
{
    float f_X0, f_Y0, f_W, f_H;
    float f_Alpha;          // overlay alpha, 0..1
    uint32_t ul_MainColour; // 0x808080 with the overlay alpha
};

// A flat shape in viewport fractions relative to the overlay position.
class GFX_OverlayShapeComp : public GFX_OverlayComp
{
public:
    GFX_OverlayShapeComp(uint32_t flags, float x, float y, float w, float h, int32_t main, int32_t second)
        : GFX_OverlayComp(flags)
    {
        GFX_OverlayShapeComp::SetParams6(x, y, w, h, main, second);
    }
    void Draw(GFX_tdst_Overlay* overlay) override;
    float GetParam() override { return f_Param; }
    void SetParam(float v) override { f_Param = v; }
    void SetParams6(float x, float y, float w, float h, int32_t main, int32_t second) override;
    // Writes the shape at pixel positions (depth 1) into the shared
    // geometry; the vertex count, 0 for nothing to draw.
    virtual int32_t Build(const GFX_tdst_ShapeFrame* frame) = 0;
    virtual void FlashPass(const GFX_tdst_ShapeFrame*) {}
    virtual void SecondPass(const GFX_tdst_ShapeFrame*) {}
    virtual void GlowPass(const GFX_tdst_ShapeFrame*) {}

    float f_X = 0.0f, f_Y = 0.0f, f_Width = 0.0f, f_Height = 0.0f;
    float f_Param = 0.0f;
    uint8_t uc_MainMaterial = GFX_C_NoMaterial;
    uint8_t uc_SecondMaterial = GFX_C_NoMaterial;
    float af_Extra[4] = {};
};

// A bar filled from the left, with caps at both ends and a shine at the fill end.
class GFX_OverlayBarComp : public GFX_OverlayShapeComp
{
public:
    GFX_OverlayBarComp(uint32_t flags, float x, float y, float w, float h, int32_t main, int32_t second);
    int32_t Build(const GFX_tdst_ShapeFrame* frame) override;
    void FlashPass(const GFX_tdst_ShapeFrame* frame) override;
    void SecondPass(const GFX_tdst_ShapeFrame* frame) override;
    void GlowPass(const GFX_tdst_ShapeFrame* frame) override;

private:
    void Strip(int32_t quads);
    float FillEnd() const;
    int32_t l_FillPair = 0; // vertex pair at the fill end
    int32_t l_FilledQuads = 0;
    bool b_Shine = false;
};

// An image of material index main + step.
class GFX_OverlayStepComp : public GFX_OverlayShapeComp
{
public:
    using GFX_OverlayShapeComp::GFX_OverlayShapeComp;
    int32_t Build(const GFX_tdst_ShapeFrame* frame) override;
    void FlashPass(const GFX_tdst_ShapeFrame* frame) override;
    void SecondPass(const GFX_tdst_ShapeFrame* frame) override;
    void GlowPass(const GFX_tdst_ShapeFrame* frame) override;
    // The step drawn: the parameter plus 0.3 truncated, 0 outside 0-15.
    int32_t Step() const;

private:
    void Elements();
    bool b_Glow = false;
};

// A radial fill: the value is the filled fraction of a turn from the top.
class GFX_OverlayPieComp : public GFX_OverlayShapeComp
{
public:
    using GFX_OverlayShapeComp::GFX_OverlayShapeComp;
    int32_t Build(const GFX_tdst_ShapeFrame* frame) override;
    void GlowPass(const GFX_tdst_ShapeFrame* frame) override;

private:
    int32_t l_Vertices = 0;
};

// One textured quad with a UV rectangle.
class GFX_OverlayImageComp : public GFX_OverlayShapeComp
{
public:
    GFX_OverlayImageComp(uint32_t flags, float x, float y, float w, float h, int32_t main, int32_t second);
    void SetParams4(float left, float top, float right, float bottom) override;
    int32_t Build(const GFX_tdst_ShapeFrame* frame) override;
    void SecondPass(const GFX_tdst_ShapeFrame* frame) override;
    void GlowPass(const GFX_tdst_ShapeFrame* frame) override;
};

// The colour of the flash and glow passes: the overlay alpha, a pass byte
// and the colour byte give the alpha; red, green and blue are half of it.
uint32_t GFX_OverlayPassColour(float overlayAlpha, uint32_t pass, uint32_t colour);

// Operations on slot n (0-63) of the overlay with that identifier in the
// current world; nothing (or 0) without such an overlay or component. The
// owner object is not used.
uint32_t GFX_OverlayGetCompFlags(OBJ_tdst_GameObject* owner, int32_t id, int32_t n);
void GFX_OverlaySetCompFlags(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, uint32_t set, uint32_t clear);
float GFX_OverlayGetCompValue(OBJ_tdst_GameObject* owner, int32_t id, int32_t n);
void GFX_OverlaySetCompValue(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, float value);
float GFX_OverlayGetCompValue2(OBJ_tdst_GameObject* owner, int32_t id, int32_t n);
void GFX_OverlaySetCompValue2(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, float value);
void GFX_OverlaySetCompBytes(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, int32_t flashMaterial, int32_t colour,
                             int32_t highlightMaterial);
// Starts a flash.
void GFX_OverlayResetCompState(OBJ_tdst_GameObject* owner, int32_t id, int32_t n);
float GFX_OverlayGetCompParam(OBJ_tdst_GameObject* owner, int32_t id, int32_t n);
void GFX_OverlaySetCompParam(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, float value);
void GFX_OverlaySetCompParams4(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, float a, float b, float c, float d);
void GFX_OverlaySetCompParams6(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, float x, float y, float w, float h,
                               int32_t main, int32_t second);
// The overlay takes the component (destroying the one in the slot); without
// the overlay or with a slot outside 0-63 the component is destroyed.
void GFX_OverlayInstallComp(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, GFX_OverlayComp* comp);

// Creators: a new component installed in slot n; the component, or null
// when it was not installed.
GFX_OverlayComp* GFX_OverlayCreateObjectComp(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, uint32_t flags,
                                             OBJ_tdst_GameObject* object);
GFX_OverlayComp* GFX_OverlayCreateObjectFadeComp(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, uint32_t flags,
                                                 OBJ_tdst_GameObject* object);
GFX_OverlayComp* GFX_OverlayCreateObjectScrollComp(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, uint32_t flags,
                                                   OBJ_tdst_GameObject* object, float from, float to);
// The second and third object-component kinds as scripts name them.
inline GFX_OverlayComp* GFX_OverlayCreateObjectCompB(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, uint32_t flags,
                                                     OBJ_tdst_GameObject* object)
{
    return GFX_OverlayCreateObjectFadeComp(owner, id, n, flags, object);
}
inline GFX_OverlayComp* GFX_OverlayCreateObjectCompC(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, uint32_t flags,
                                                     OBJ_tdst_GameObject* object, float from, float to)
{
    return GFX_OverlayCreateObjectScrollComp(owner, id, n, flags, object, from, to);
}
GFX_OverlayComp* GFX_OverlayCreateBarComp(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, uint32_t flags, float x,
                                          float y, float w, float h, int32_t main, int32_t second);
GFX_OverlayComp* GFX_OverlayCreateStepComp(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, uint32_t flags, float x,
                                           float y, float w, float h, int32_t main, int32_t second);
GFX_OverlayComp* GFX_OverlayCreateShapeComp(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, uint32_t flags, float x,
                                            float y, float w, float h, int32_t main, int32_t second);
GFX_OverlayComp* GFX_OverlayCreateImageComp(OBJ_tdst_GameObject* owner, int32_t id, int32_t n, uint32_t flags, float x,
                                            float y, float w, float h, int32_t main, int32_t second);
