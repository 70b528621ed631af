// The overlay effect (type 24): its record and type row, the flash of its
// components, and the operations scripts drive its slots with.
#include <cmath>

#include "GFXoverlay.h"
#include "GFXprivate.h"
#include "OBJstruct.h"
#include "VISstruct.h"
#include "WORstruct.h"

namespace
{
// Runs an overlay's components, both per frame and on behalf of scripts. A draw first advances the
// flash of each filled slot, then draws the components flagged as drawn. Script operations find
// the overlay by identifier in the current world, then the component by slot, and quietly do
// nothing or return zero when either is absent. Slots own their components, which are deleted on
// replacement or when the effect is released.
void* GFX_CreateOverlay(OBJ_tdst_GameObject*)
{
    return GFX_New<GFX_tdst_Overlay>();
}

int32_t GFX_DrawOverlay(GFX_tdst_Effect* e)
{
    auto* o = static_cast<GFX_tdst_Overlay*>(e->p_Data.Get());
    // Hidden components are updated too, so a flash runs out even while its component is not
    // drawn.
    for (Ptr32<GFX_OverlayComp>& c : o->apst_Comp)
        if (c)
            c->UpdateFlash();
    // Without a material of its own the overlay's cells index its owner's
    // material, as the screen panel's do.
    VIS_tdst_Visual* shared = GFX_gpst_SharedObject ? OBJ_pst_GetVisual(GFX_gpst_SharedObject) : nullptr;
    const VIS_tdst_Visual* owner = e->pst_Owner ? OBJ_pst_GetVisual(e->pst_Owner) : nullptr;
    // An effect with its own material, or an owner without one, leaves the shared visual
    // untouched.
    const bool borrowed = shared && !e->pst_Material && owner && owner->pst_Material;
    if (borrowed)
        shared->pst_Material = owner->pst_Material;
    for (Ptr32<GFX_OverlayComp>& c : o->apst_Comp)
        if (c && (c->ul_Flags & GFX_C_Comp_Drawn))
            c->Draw(o);
    // Ends the loan, so later users of the shared object do not find this owner's material on it.
    if (borrowed)
        shared->pst_Material = nullptr;
    return 1;
}

void GFX_ReleaseOverlay(GFX_tdst_Effect* e)
{
    auto* o = static_cast<GFX_tdst_Overlay*>(e->p_Data.Get());
    for (Ptr32<GFX_OverlayComp>& c : o->apst_Comp)
    {
        delete c.Get();
        c = nullptr;
    }
}

constexpr uint16_t kOverlayFloat[2] = {GFX_FIELD(GFX_tdst_Overlay, f_Stored), GFX_FIELD(GFX_tdst_Overlay, f_Alpha)};
constexpr uint16_t kOverlayVector[1] = {GFX_FIELD(GFX_tdst_Overlay, st_Position)};

// The overlay of the current world with that identifier, looked up in the
// list its range names.
GFX_tdst_Overlay* GFX_FindOverlay(int32_t id)
{
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    if (!w)
        return nullptr;
    // The low 16 bits choose the list, while the full identifier goes to the lookup: 1023 is in
    // the fixed list, 1024 in the dynamic one, 2048 in the high one, and -1 becomes 65535, also
    // high.
    const uint16_t u = static_cast<uint16_t>(id);
    GFX_tdst_List* list = u < 1024 ? &w->pst_GfxFixedList : (u < 2048 ? &w->pst_GfxDynamicList : &w->pst_GfxHighList);
    GFX_tdst_Effect* e = GFX_Select(list, id);
    // The type check must come before the cast, since effects of other types keep different data
    // behind the same pointer.
    return e && e->c_Type == GFX_C_Overlay ? static_cast<GFX_tdst_Overlay*>(e->p_Data.Get()) : nullptr;
}

GFX_OverlayComp* GFX_FindComp(int32_t id, int32_t n)
{
    if (n < 0 || n >= GFX_C_OverlaySlots)
        return nullptr;
    GFX_tdst_Overlay* o = GFX_FindOverlay(id);
    return o ? o->apst_Comp[n].Get() : nullptr;
}

uint8_t GFX_ClampByte(int32_t v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
} // namespace

const GFX_tdst_Type GFX_gst_OverlayType = {
    GFX_CreateOverlay,
    GFX_DrawOverlay,
    GFX_ReleaseOverlay,
    nullptr,
    nullptr,
    nullptr,
    {{24000, 2, kOverlayFloat}, {}, {24200, 1, kOverlayVector}, {}},
};

void GFX_OverlayComp::UpdateFlash()
{
    // Flash and shine flags set without a restart are cleared here on the next draw, so a script
    // must also start the flash.
    if (!st_Flash.m_b_Running)
    {
        uc_FlashAlpha = 0;
        ul_Flags &= ~(GFX_C_Comp_Flash | GFX_C_Comp_Shine);
        return;
    }
    // 510 a second covers 255 in half a second: a frame of 1/30 s gives a step of 17, and 15 such
    // frames reach full alpha.
    const int32_t step = static_cast<int32_t>(std::lround(GFX_FrameTime() * 510.0f));
    if (g_PCClock.m_ll_FrameClockMicroseconds - ll_FlashStart < 500000)
    {
        // Summed in 32 bits so that 250 + 17 stops at 255 instead of wrapping round to 11.
        const int32_t a = uc_FlashAlpha + step;
        uc_FlashAlpha = static_cast<uint8_t>(a > 255 ? 255 : a);
        return;
    }
    const int32_t a = uc_FlashAlpha - step;
    // Reaching zero counts as finished: 10 - 17 falls through to the reset below, which clears the
    // flags before this frame's drawing.
    if (a > 0)
    {
        uc_FlashAlpha = static_cast<uint8_t>(a);
        return;
    }
    st_Flash = PCStopwatch();
    uc_FlashAlpha = 0;
    ul_Flags &= ~(GFX_C_Comp_Flash | GFX_C_Comp_Shine);
}

// The flash alpha is left as it is, so a restart in mid-flash climbs on from the current
// brightness rather than jumping to zero.
void GFX_OverlayComp::RestartFlash()
{
    st_Flash.Restart();
    ll_FlashStart = g_PCClock.m_ll_FrameClockMicroseconds;
}

uint32_t GFX_OverlayPassColour(float overlayAlpha, uint32_t pass, uint32_t colour)
{
    const float f = overlayAlpha * 255.0f;
    const uint32_t a = f <= 0.0f ? 0u : (f >= 255.0f ? 255u : static_cast<uint32_t>(f));
    // A pass of 255 multiplies by 256 so that full strength loses nothing in the shift. An overlay
    // alpha of 0.5 gives a = 127, and with pass and colour both 255 the result is 127, where a
    // plain 255 would give 126. Pass and colour must lie in 0-255 for the alpha to fit its byte.
    const uint32_t d = pass == 255 ? a * 256 : a * pass;
    const uint32_t alpha = colour == 255 ? d >> 8 : (d * colour) >> 16;
    // Alpha 127 halves to 63 in each colour channel, giving 0x7F3F3F3F.
    return (alpha << 24) | ((alpha >> 1) * 0x010101u);
}

// A result of 0 can mean either no flags or no such component.
uint32_t GFX_OverlayGetCompFlags(OBJ_tdst_GameObject*, int32_t id, int32_t n)
{
    GFX_OverlayComp* c = GFX_FindComp(id, n);
    return c ? c->ul_Flags : 0;
}

void GFX_OverlaySetCompFlags(OBJ_tdst_GameObject*, int32_t id, int32_t n, uint32_t set, uint32_t clear)
{
    // Clearing comes first, so a bit given in both masks ends up set.
    if (GFX_OverlayComp* c = GFX_FindComp(id, n))
        c->ul_Flags = set | (c->ul_Flags & ~clear);
}

float GFX_OverlayGetCompValue(OBJ_tdst_GameObject*, int32_t id, int32_t n)
{
    GFX_OverlayComp* c = GFX_FindComp(id, n);
    return c ? c->f_Value : 0.0f;
}

void GFX_OverlaySetCompValue(OBJ_tdst_GameObject*, int32_t id, int32_t n, float value)
{
    if (GFX_OverlayComp* c = GFX_FindComp(id, n))
        c->f_Value = value;
}

float GFX_OverlayGetCompValue2(OBJ_tdst_GameObject*, int32_t id, int32_t n)
{
    GFX_OverlayComp* c = GFX_FindComp(id, n);
    return c ? c->f_Value2 : 0.0f;
}

void GFX_OverlaySetCompValue2(OBJ_tdst_GameObject*, int32_t id, int32_t n, float value)
{
    if (GFX_OverlayComp* c = GFX_FindComp(id, n))
        c->f_Value2 = value;
}

void GFX_OverlaySetCompBytes(OBJ_tdst_GameObject*, int32_t id, int32_t n, int32_t flashMaterial, int32_t colour,
                             int32_t highlightMaterial)
{
    GFX_OverlayComp* c = GFX_FindComp(id, n);
    if (!c)
        return;
    // Material indices are truncated, which lets a script pass -1 to get 255, the index that draws
    // nothing. The colour is clamped instead, so 300 becomes 255 and not 44.
    c->uc_FlashMaterial = static_cast<uint8_t>(flashMaterial);
    c->uc_Colour = GFX_ClampByte(colour);
    c->uc_HighlightMaterial = static_cast<uint8_t>(highlightMaterial);
}

void GFX_OverlayResetCompState(OBJ_tdst_GameObject*, int32_t id, int32_t n)
{
    if (GFX_OverlayComp* c = GFX_FindComp(id, n))
        c->RestartFlash();
}

// Dispatches to the component's kind; object components keep the base version and return 0.
float GFX_OverlayGetCompParam(OBJ_tdst_GameObject*, int32_t id, int32_t n)
{
    GFX_OverlayComp* c = GFX_FindComp(id, n);
    return c ? c->GetParam() : 0.0f;
}

void GFX_OverlaySetCompParam(OBJ_tdst_GameObject*, int32_t id, int32_t n, float value)
{
    if (GFX_OverlayComp* c = GFX_FindComp(id, n))
        c->SetParam(value);
}

// Image components take these as their UV rectangle; the other kinds inherit an empty version and
// ignore the call.
void GFX_OverlaySetCompParams4(OBJ_tdst_GameObject*, int32_t id, int32_t n, float a, float b, float c, float d)
{
    if (GFX_OverlayComp* comp = GFX_FindComp(id, n))
        comp->SetParams4(a, b, c, d);
}

void GFX_OverlaySetCompParams6(OBJ_tdst_GameObject*, int32_t id, int32_t n, float x, float y, float w, float h,
                               int32_t main, int32_t second)
{
    if (GFX_OverlayComp* c = GFX_FindComp(id, n))
        c->SetParams6(x, y, w, h, main, second);
}

// Ownership of comp passes to this function whatever the outcome, so the caller must not delete
// it. A null comp empties the slot.
void GFX_OverlayInstallComp(OBJ_tdst_GameObject*, int32_t id, int32_t n, GFX_OverlayComp* comp)
{
    GFX_tdst_Overlay* o = n >= 0 && n < GFX_C_OverlaySlots ? GFX_FindOverlay(id) : nullptr;
    if (!o)
    {
        delete comp;
        return;
    }
    // Reinstalling the component already in the slot must stop here, or the delete below would
    // destroy the object about to be stored.
    if (o->apst_Comp[n].Get() == comp)
        return;
    delete o->apst_Comp[n].Get();
    o->apst_Comp[n] = comp;
}

namespace
{
template <class T, class... Args> GFX_OverlayComp* GFX_Install(int32_t id, int32_t n, Args... args)
{
    // Tested before installing, because a rejected component is already deleted by the time the
    // install returns and its pointer must not be handed out.
    const bool kept = n >= 0 && n < GFX_C_OverlaySlots && GFX_FindOverlay(id);
    GFX_OverlayComp* c = new T(args...);
    GFX_OverlayInstallComp(nullptr, id, n, c);
    return kept ? c : nullptr;
}
} // namespace

GFX_OverlayComp* GFX_OverlayCreateObjectComp(OBJ_tdst_GameObject*, int32_t id, int32_t n, uint32_t flags,
                                             OBJ_tdst_GameObject* object)
{
    return GFX_Install<GFX_OverlayObjectComp>(id, n, flags, object);
}

// The value is this kind's alpha factor and starts at 0, so the layers that take the factor stay
// transparent until a script sets it.
GFX_OverlayComp* GFX_OverlayCreateObjectFadeComp(OBJ_tdst_GameObject*, int32_t id, int32_t n, uint32_t flags,
                                                 OBJ_tdst_GameObject* object)
{
    return GFX_Install<GFX_OverlayObjectFadeComp>(id, n, flags, object);
}

// The value blends the UV offset between the ends: from 0.2, to 0.6 and value 0.5 give 0.4.
GFX_OverlayComp* GFX_OverlayCreateObjectScrollComp(OBJ_tdst_GameObject*, int32_t id, int32_t n, uint32_t flags,
                                                   OBJ_tdst_GameObject* object, float from, float to)
{
    return GFX_Install<GFX_OverlayObjectScrollComp>(id, n, flags, object, from, to);
}

// A new bar has value 0, which puts its fill end at 0.03 of the width, the end of the left cap.
GFX_OverlayComp* GFX_OverlayCreateBarComp(OBJ_tdst_GameObject*, int32_t id, int32_t n, uint32_t flags, float x, float y,
                                          float w, float h, int32_t main, int32_t second)
{
    return GFX_Install<GFX_OverlayBarComp>(id, n, flags, x, y, w, h, main, second);
}

// The parameter picks the image: 2 draws the top half with material main + 2 when there is no
// second material.
GFX_OverlayComp* GFX_OverlayCreateStepComp(OBJ_tdst_GameObject*, int32_t id, int32_t n, uint32_t flags, float x,
                                           float y, float w, float h, int32_t main, int32_t second)
{
    return GFX_Install<GFX_OverlayStepComp>(id, n, flags, x, y, w, h, main, second);
}

// Builds the radial fill, which draws nothing while its value is 0.
GFX_OverlayComp* GFX_OverlayCreateShapeComp(OBJ_tdst_GameObject*, int32_t id, int32_t n, uint32_t flags, float x,
                                            float y, float w, float h, int32_t main, int32_t second)
{
    return GFX_Install<GFX_OverlayPieComp>(id, n, flags, x, y, w, h, main, second);
}

// Starts with the full 0 to 1 UV rectangle; the second material appears once the value is above 0.
GFX_OverlayComp* GFX_OverlayCreateImageComp(OBJ_tdst_GameObject*, int32_t id, int32_t n, uint32_t flags, float x,
                                            float y, float w, float h, int32_t main, int32_t second)
{
    return GFX_Install<GFX_OverlayImageComp>(id, n, flags, x, y, w, h, main, second);
}
