// Map (type 16): a quad on the screen, turned with the camera's heading or
// laid in screen mode, whose material layers scroll with tracked objects and
// whose map texture palette colours map regions by a bit per palette slot.
#include <cmath>
#include <cstring>

#include "DISplay/DISpending.h"
#include "GFXprivate.h"
#include "MATerial/MATstruct.h"
#include "OBJstruct.h"
#include "TEXture/TEXlist.h"
#include "WORfile.h"
#include "WORstruct.h"

namespace
{
constexpr int32_t GFX_C_MapTracked = 16;
constexpr int32_t GFX_C_MapColours = 24; // three sets of eight: A, B and on
constexpr float GFX_C_MapPulse = 2.0f;
// Marks that no slot is pulsing. The pulse code adds 1 to the value and needs a result below 32,
// so 0 to 30 can blink.
constexpr uint8_t GFX_C_MapNoPulse = 255;

// Hidden, FadingIn and FadingOut exclude one another; with none of them set the map is fully
// shown. GFX_MapState keeps this by clearing the three together.
enum GFX_MapFlags : uint32_t
{
    GFX_C_MapCaptured = 0x01,
    GFX_C_MapBlink = 0x02,
    GFX_C_MapHidden = 0x04,
    GFX_C_MapFadingIn = 0x08,
    GFX_C_MapFadingOut = 0x10,
    GFX_C_MapSetA = 0x20,
    GFX_C_MapScreen = 0x40,
};
constexpr uint32_t GFX_C_MapShowState = GFX_C_MapHidden | GFX_C_MapFadingIn | GFX_C_MapFadingOut;

// Layer bits the map edits.
constexpr uint32_t GFX_C_LayerKind = 0xE000; // bits 13-15
constexpr uint32_t GFX_C_LayerWrap = 0xB0000;
constexpr uint32_t GFX_C_LayerWrapScreen = 0x40000;
// Palette flags of a palette the map can rewrite.
constexpr uint16_t GFX_C_PaletteRewritable = 0x08;

// aul_Colours and aw_Marker are copies taken from the material by GFX_MapCapture and put back by
// GFX_ReleaseMap, since drawing overwrites the originals. Entry i of apst_Tracked belongs with
// entry i of aul_TrackValue, and entry 0 is the object the map is centred on. l_CachedBits holds
// the bits last written to the palette.
struct GFX_tdst_Map
{
    MATH_tdst_Vector st_Corner1;
    MATH_tdst_Vector st_Corner2;
    MATH_tdst_Vector st_Origin;
    MATH_tdst_Vector st_Size;
    MATH_tdst_Vector st_MarkerOffset;
    MATH_tdst_Vector st_Screen1;
    MATH_tdst_Vector st_Screen2;
    float f_Zoom;
    float f_BlinkPeriod;
    float f_FadeTime;
    float f_FadeTimer;
    int32_t l_PaletteBits;
    uint8_t uc_Rotation;
    uint8_t uc_PulseSlot;
    uint16_t uw_Pad;
    int32_t l_CachedBits;
    Ptr32<OBJ_tdst_GameObject> apst_Tracked[GFX_C_MapTracked];
    uint32_t aul_TrackValue[GFX_C_MapTracked];
    int32_t l_NbTracked;
    int16_t aw_Marker[GFX_C_MapTracked];
    uint32_t aul_Colours[GFX_C_MapColours];
    float f_BlinkTimer;
    float f_PulseTimer;
    uint32_t ul_Flags;
};

void* GFX_CreateMap(OBJ_tdst_GameObject*)
{
    auto* m = GFX_New<GFX_tdst_Map>();
    m->f_FadeTime = 0.2f;
    m->l_PaletteBits = -1;
    m->uc_PulseSlot = GFX_C_MapNoPulse;
    m->l_CachedBits = -1;
    m->f_PulseTimer = GFX_C_MapPulse;
    // A new map is hidden and shows nothing until parameter 16100 or 16102 starts a fade in.
    m->ul_Flags = GFX_C_MapHidden | GFX_C_MapSetA;
    return m;
}

void GFX_MapState(GFX_tdst_Map* m, uint32_t state)
{
    m->ul_Flags = (m->ul_Flags & ~GFX_C_MapShowState) | state;
}

// Does nothing for a map that is shown or already fading in. A fade out is turned round without a
// jump: with a fade time of 0.2 and 0.15 left the scale is 0.75, and the new timer of 0.05 gives 1
// - 0.05 / 0.2 = 0.75 again.
void GFX_MapShow(GFX_tdst_Map* m)
{
    if (m->ul_Flags & GFX_C_MapHidden)
    {
        m->f_FadeTimer = m->f_FadeTime;
        GFX_MapState(m, GFX_C_MapFadingIn);
    }
    else if (m->ul_Flags & GFX_C_MapFadingOut)
    {
        m->f_FadeTimer = m->f_FadeTime - m->f_FadeTimer;
        GFX_MapState(m, GFX_C_MapFadingIn);
    }
}

// The mirror of GFX_MapShow; repeated calls during a fade out do not restart it.
void GFX_MapHide(GFX_tdst_Map* m)
{
    if (m->ul_Flags & (GFX_C_MapHidden | GFX_C_MapFadingOut))
        return;
    // A fade in turns back from where it stands.
    m->f_FadeTimer = (m->ul_Flags & GFX_C_MapFadingIn) ? m->f_FadeTime - m->f_FadeTimer : m->f_FadeTime;
    GFX_MapState(m, GFX_C_MapFadingOut);
}

void GFX_SetMapInt(void* data, int32_t param, int32_t value)
{
    auto* m = static_cast<GFX_tdst_Map*>(data);
    switch (param)
    {
    case 16100:
        // Values other than 0 and 1 are ignored.
        if (value == 1)
            GFX_MapShow(m);
        else if (value == 0)
            GFX_MapHide(m);
        break;
    case 16101:
        // A nonzero value picks set B for regions whose bit is off. The cache is set to -1 so that
        // the next draw finds a difference from any other bits and rewrites the palette.
        if (value)
            m->ul_Flags &= ~GFX_C_MapSetA;
        else
            m->ul_Flags |= GFX_C_MapSetA;
        m->l_CachedBits = -1;
        break;
    case 16102:
        // 0 enters screen mode and fades the map in if it was hidden. 1 leaves screen mode and
        // hides the map at once, without a fade, and does nothing if the map was not in that mode.
        if (value == 0)
        {
            m->ul_Flags |= GFX_C_MapScreen;
            GFX_MapShow(m);
        }
        else if (value == 1 && (m->ul_Flags & GFX_C_MapScreen))
        {
            m->ul_Flags &= ~GFX_C_MapScreen;
            GFX_MapState(m, GFX_C_MapHidden);
        }
        break;
    default:
        break;
    }
}

// The layers of the map's material: 0 the base, 1 the map, 2 on the markers.
MTL_tdst_Layer* GFX_MapLayer(MTL_tdst_Material* material, int32_t n)
{
    MTL_tdst_Layer* l = material->pst_FirstLayer;
    for (; l && n > 0; n--)
        l = l->pst_Next;
    return l;
}

// The palette of a layer's texture, or null.
TEX_tdst_Palette* GFX_LayerPalette(const MTL_tdst_Layer* layer)
{
    const TEX_tdst_TextureRecord* t = layer && layer->w_Texture >= 0 ? TEX_GetTexture(layer->w_Texture) : nullptr;
    if (!t || !(t->uw_Flags & TEX_C_Palettised))
        return nullptr;
    TEX_tdst_Palette* p = TEX_GetPalette(t->w_Width);
    return p && p->pul_Colours ? p : nullptr;
}

// Has to run before the first GFX_MapPalette. The three colour sets sit in palette slots 0, 1 and
// 2 of eight colours each, and the rewrite overwrites slots 1 and up. The captured flag is set
// even if a palette or layer was missing, so this is not tried again at each draw.
void GFX_MapCapture(GFX_tdst_Map* m, MTL_tdst_Material* material)
{
    MTL_tdst_Layer* map = GFX_MapLayer(material, 1);
    if (const TEX_tdst_Palette* p = GFX_LayerPalette(map))
        if (TEX_PaletteSize(p) >= sizeof(m->aul_Colours))
            std::memcpy(m->aul_Colours, p->pul_Colours.Get(), sizeof(m->aul_Colours));
    int32_t i = 0;
    // The marker textures come from the layers after the map layer, at most 16 of them, and are
    // later picked by index from aw_Marker.
    for (MTL_tdst_Layer* l = map ? map->pst_Next.Get() : nullptr; l && i < GFX_C_MapTracked; l = l->pst_Next, i++)
        m->aw_Marker[i] = l->w_Texture;
    m->ul_Flags |= GFX_C_MapCaptured;
}

// Returns eight colours: the on set at 16, or for off regions set A at 0 or set B at 8.
const uint32_t* GFX_MapSet(const GFX_tdst_Map* m, bool on)
{
    if (on)
        return m->aul_Colours + 16;
    return (m->ul_Flags & GFX_C_MapSetA) ? m->aul_Colours : m->aul_Colours + 8;
}

// Rewrites palette slots 1-31 from the bits, with the pulsing slot blinking.
void GFX_MapPalette(GFX_tdst_Map* m, MTL_tdst_Layer* map)
{
    const bool differ = m->l_PaletteBits != m->l_CachedBits;
    // Nothing changed and nothing pulses, so the palette is left alone. Resetting the timer here
    // gives the next pulse its full length.
    if (!differ && m->uc_PulseSlot == GFX_C_MapNoPulse)
    {
        m->f_PulseTimer = GFX_C_MapPulse;
        return;
    }
    TEX_tdst_Palette* p = GFX_LayerPalette(map);
    // The loop below writes up to colour 255, which is why a 16-colour palette is refused.
    if (p && (p->uw_Flags & GFX_C_PaletteRewritable) && !(p->uw_Flags & TEX_C_Palette16))
    {
        m->l_CachedBits = m->l_PaletteBits;
        uint32_t* colours = p->pul_Colours;
        const uint32_t bits = static_cast<uint32_t>(m->l_PaletteBits);
        // Bit k - 1 drives slot k, so bits = 5 puts the on colours in slots 1 and 3 and the off
        // colours in the rest. Slot 0 is left as it is.
        for (int32_t k = 1; k < 32; k++)
            std::memcpy(colours + 8 * k, GFX_MapSet(m, (bits >> (k - 1)) & 1), 8 * sizeof(uint32_t));
        if (m->uc_PulseSlot != GFX_C_MapNoPulse)
        {
            // The pulsing region is first written like the others, then covered with the off
            // colours at the blink's peaks. The threshold rises from 0 to 1 as the timer runs from
            // 2 to 0, so the off phases get shorter: at 1.125 the threshold is 0.44 and the sine
            // 1, which shows off. When the timer runs out, the colours just written stand.
            const int32_t slot = m->uc_PulseSlot + 1;
            m->f_PulseTimer -= GFX_FrameTime();
            if (m->f_PulseTimer < 0.0f)
            {
                m->f_PulseTimer = GFX_C_MapPulse;
                m->uc_PulseSlot = GFX_C_MapNoPulse;
            }
            else if (slot < 32 &&
                     1.0f - m->f_PulseTimer / GFX_C_MapPulse < std::fabs(std::sin(m->f_PulseTimer * 4.0f * GFX_C_Pi)))
                std::memcpy(colours + 8 * slot, GFX_MapSet(m, false), 8 * sizeof(uint32_t));
        }
        // Sent after the colours are in place, so that the reload picks up the new ones.
        DISP_gpst_Current->st_Driver.pfnl_Request(DISP_C_Request_ReloadPalette,
                                                  static_cast<uintptr_t>(static_cast<uint16_t>(map->w_Texture)));
    }
    // Without a usable palette set A is shown by the layer's colour kind.
    const uint32_t kind = (m->l_PaletteBits != m->l_CachedBits && (m->ul_Flags & GFX_C_MapSetA)) ? 7 : 4;
    // The kind fills bits 13 to 15: 4 gives 0x8000 and 7 gives 0xE000. After a successful rewrite
    // the cache equals the bits, so the kind is 4.
    map->ul_Flags = (map->ul_Flags & ~GFX_C_LayerKind) | (kind << 13);
}

void GFX_LayerOffsets(MTL_tdst_Layer* l, float u, float v)
{
    MTL_SetLayerUVOffset(&l->ul_UWord, u);
    MTL_SetLayerUVOffset(&l->ul_VWord, v);
}

// The low four bits of the value choose one of the captured marker textures and 0x10 marks a
// blinking one: 0x13 is marker 3, blinking. The disabled bit has to be cleared because
// GFX_MapLayers sets it on layers it did not need or blinked off.
void GFX_LayerMarker(MTL_tdst_Layer* l, const GFX_tdst_Map* m, uint32_t value, float u, float v)
{
    l->w_Texture = m->aw_Marker[value & 15];
    l->ul_Flags &= ~MTL_C_Layer_Disabled;
    GFX_LayerOffsets(l, u, v);
}

// 1 - (p - origin) / size on x and y: where p lies on the map texture.
void GFX_MapUV(const GFX_tdst_Map* m, const OBJ_tdst_GameObject* o, float* u, float* v)
{
    static constexpr MATH_tdst_Vector kNowhere = {0.0f, 0.0f, 0.0f};
    const MATH_tdst_Vector& p = o ? OBJ_pst_GetGlobalMatrix(o)->st_T : kNowhere;
    *u = 1.0f - (p.x - m->st_Origin.x) / m->st_Size.x;
    *v = 1.0f - (p.y - m->st_Origin.y) / m->st_Size.y;
}

// Sets the scroll of the map layer and gives the tracked objects their marker layers. In screen
// mode the map stays still and the first object's marker moves over it; otherwise the first object
// stays in the middle and the map and the other markers move.
void GFX_MapLayers(GFX_tdst_Map* m, MTL_tdst_Material* material)
{
    MTL_tdst_Layer* map = GFX_MapLayer(material, 1);
    MTL_tdst_Layer* marker = map ? map->pst_Next.Get() : nullptr;
    if (!map)
        return;
    float u, v;
    GFX_MapUV(m, m->apst_Tracked[0], &u, &v);
    const MATH_tdst_Vector& off = m->st_MarkerOffset;
    MTL_tdst_Layer* rest;
    if (m->ul_Flags & GFX_C_MapScreen)
    {
        // Screen mode shows the whole texture once, at scale 1 and offset 0. Only the first
        // tracked object gets a marker, because the remaining layers are disabled at the end.
        map->ul_Flags = (map->ul_Flags & ~GFX_C_LayerWrap) | GFX_C_LayerWrapScreen;
        MTL_SetLayerUVScale(&map->ul_UWord, 1.0f);
        MTL_SetLayerUVScale(&map->ul_VWord, 1.0f);
        GFX_LayerOffsets(map, 0.0f, 0.0f);
        if (!marker)
            return;
        GFX_LayerMarker(marker, m, m->aul_TrackValue[0], off.x - u, off.y - v);
        rest = marker->pst_Next;
    }
    else
    {
        // Puts the first object in the middle of the quad: u = 0.75 with a zoom of 0.5 gives an
        // offset of 1.0. The zoom is a divisor here and must not be zero.
        const float mu = u / m->f_Zoom - 0.5f, mv = v / m->f_Zoom - 0.5f;
        GFX_LayerOffsets(map, mu, mv);
        if (!marker)
            return;
        GFX_LayerMarker(marker, m, m->aul_TrackValue[0], off.x - 0.5f, off.y - 0.5f);
        rest = marker->pst_Next;
        for (int32_t i = 1; i < m->l_NbTracked && rest; i++, rest = rest->pst_Next)
        {
            const uint32_t value = m->aul_TrackValue[i];
            // A blinking marker is switched off during half of the blink. The layer is still used
            // up, so the objects after it keep their own layers.
            if (!(m->ul_Flags & GFX_C_MapBlink) && (value & 0x10))
            {
                rest->ul_Flags |= MTL_C_Layer_Disabled;
                continue;
            }
            float qu, qv;
            GFX_MapUV(m, m->apst_Tracked[i], &qu, &qv);
            // An object at the same place as the first one has qu equal to u, so this reduces to
            // off.x - 0.5, the same offset as the centre marker.
            GFX_LayerMarker(rest, m, value, mu - qu / m->f_Zoom + off.x, mv - qv / m->f_Zoom + off.y);
        }
    }
    // Switches off the layers left over, including those of objects no longer tracked.
    for (; rest; rest = rest->pst_Next)
        rest->ul_Flags |= MTL_C_Layer_Disabled;
}

// The heading of the camera in x and y, normalised; false without one.
bool GFX_MapHeading(float* hx, float* hy)
{
    const WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    MATH_tdst_Vector a;
    if (w && w->pst_View)
        VEC_Scale(&a, &w->pst_View->st_CameraMatrix.st_Y, -1.0f);
    else
        a = GFX_Camera()->st_Matrix.st_Z;
    const float l = std::sqrt(a.x * a.x + a.y * a.y);
    // A camera looking straight up or down has no heading. Written this way round, the test also
    // catches a NaN length.
    if (!(l > 0.0f))
        return false;
    *hx = a.x / l;
    *hy = a.y / l;
    return true;
}

// The four corners in pixels; false when there is nothing to draw.
bool GFX_MapCorners(const GFX_tdst_Map* m, float xy[4][2])
{
    float ox, oy, w, h;
    GFX_Viewport(&ox, &oy, &w, &h);
    const bool screen = (m->ul_Flags & GFX_C_MapScreen) != 0;
    const MATH_tdst_Vector& a = screen ? m->st_Screen1 : m->st_Corner1;
    const MATH_tdst_Vector& b = screen ? m->st_Screen2 : m->st_Corner2;
    const float x0 = ox + a.x * w, y0 = oy + a.y * h, x1 = ox + b.x * w, y1 = oy + b.y * h;
    // In the order of the UVs (1,0), (0,0), (0,1), (1,1).
    const float rect[4][2] = {{x1, y0}, {x0, y0}, {x0, y1}, {x1, y1}};
    if (screen)
    {
        // Each step of uc_Rotation moves the corners on by one, a quarter turn; the mask wraps
        // values of 4 and above.
        for (int32_t i = 0; i < 4; i++)
        {
            xy[i][0] = rect[(i + m->uc_Rotation) & 3][0];
            xy[i][1] = rect[(i + m->uc_Rotation) & 3][1];
        }
        return true;
    }
    float hx, hy;
    if (!GFX_MapHeading(&hx, &hy))
        return false;
    // Turning in pixels, after scaling by the viewport, keeps the quad's shape when the viewport
    // is not square. A heading of (0,1) leaves the corners as they are, and (1,0) turns (dx, dy)
    // into (-dy, dx).
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    for (int32_t i = 0; i < 4; i++)
    {
        const float dx = rect[i][0] - cx, dy = rect[i][1] - cy;
        xy[i][0] = cx + dx * hy - dy * hx;
        xy[i][1] = cy + dx * hx + dy * hy;
    }
    return true;
}

// The fade's scale of the corners about the centre.
float GFX_MapFade(GFX_tdst_Map* m)
{
    if (!(m->ul_Flags & (GFX_C_MapFadingIn | GFX_C_MapFadingOut)))
        return 1.0f;
    m->f_FadeTimer -= GFX_FrameTime();
    float e = m->f_FadeTimer / m->f_FadeTime;
    if (m->ul_Flags & GFX_C_MapFadingOut)
    {
        if (e < 0.0f)
        {
            GFX_MapState(m, GFX_C_MapHidden);
            e = 0.0f;
        }
        return e;
    }
    if (m->f_FadeTimer < 0.0f)
    {
        GFX_MapState(m, 0);
        return 1.0f;
    }
    return 1.0f - e;
}

// Anything but a plain material, null included, gives null, and GFX_DrawMap then draws nothing.
MTL_tdst_Material* GFX_SingleMaterial(GOBJ_tdst_Object* material)
{
    return material && GOBJ_ul_GetType(material) == GOBJ_C_Type_Material
               ? reinterpret_cast<MTL_tdst_Material*>(material)
               : nullptr;
}

// Captures the material's original state, places the quad, then edits the palette and the layers
// before the draw call that uses them. A map with no tracked object is not drawn, since the scroll
// depends on the first one.
int32_t GFX_DrawMap(GFX_tdst_Effect* e)
{
    auto* m = static_cast<GFX_tdst_Map*>(e->p_Data.Get());
    MTL_tdst_Material* material = GFX_SingleMaterial(e->pst_Material);
    if (!material || !e->pst_Owner || m->l_NbTracked < 1)
        return 1;
    // Done before the hidden check, so a map that has not been shown yet is captured too.
    if (!(m->ul_Flags & GFX_C_MapCaptured))
        GFX_MapCapture(m, material);
    if (m->ul_Flags & GFX_C_MapHidden)
        return 1;
    float xy[4][2];
    if (!GFX_MapCorners(m, xy))
        return 1;
    // Runs after the corners are known to exist, so a fade stands still while the camera has no
    // heading.
    const float k = GFX_MapFade(m);
    const float cx = (xy[0][0] + xy[1][0] + xy[2][0] + xy[3][0]) * 0.25f;
    const float cy = (xy[0][1] + xy[1][1] + xy[2][1] + xy[3][1]) * 0.25f;

    GFX_ReserveMesh(4, 4, 2, 0);
    GEO_tdst_Object* g = GFX_Geo();
    const VIEW_tdst_Camera* camera = GFX_Camera();
    static constexpr GEO_tdst_UV kUV[4] = {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int32_t i = 0; i < 4; i++)
    {
        // Shrinks the corners towards their centre by the fade scale. The depth comes from
        // st_Corner1 in both modes, and the pixel is then turned back into a world point, as the
        // shared geometry expects.
        const MATH_tdst_Vector pixel = {cx + (xy[i][0] - cx) * k, cy + (xy[i][1] - cy) * k, m->st_Corner1.z};
        VIEW_ScreenToWorld(camera, &g->dst_Point.Get()[i], &pixel);
        g->dst_UV.Get()[i] = kUV[i];
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    GFX_SetTriangle(0, 0, 0, 1, 2, 0, 1, 2);
    GFX_SetTriangle(0, 1, 0, 2, 3, 0, 2, 3);

    m->f_BlinkTimer -= GFX_FrameTime();
    // A blink period of 0 flips the flag at nearly every frame, as the timer then restarts at 0.
    if (m->f_BlinkTimer < 0.0f)
    {
        m->f_BlinkTimer = m->f_BlinkPeriod;
        m->ul_Flags ^= GFX_C_MapBlink;
    }
    if (MTL_tdst_Layer* map = GFX_MapLayer(material, 1))
        GFX_MapPalette(m, map);
    GFX_MapLayers(m, material);
    g->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawShared(GFX_C_MaskClear, GFX_C_MaskSet);
    return 1;
}

// Gives the map texture its palette and the marker layers their textures back.
void GFX_ReleaseMap(GFX_tdst_Effect* e)
{
    auto* m = static_cast<GFX_tdst_Map*>(e->p_Data.Get());
    MTL_tdst_Material* material = GFX_SingleMaterial(e->pst_Material);
    // Without a capture the stored copies hold nothing from this material and must not be written
    // into it.
    if (!(m->ul_Flags & GFX_C_MapCaptured) || !material)
        return;
    MTL_tdst_Layer* map = GFX_MapLayer(material, 1);
    if (TEX_tdst_Palette* p = GFX_LayerPalette(map))
        if (TEX_PaletteSize(p) >= sizeof(m->aul_Colours))
            std::memcpy(p->pul_Colours.Get(), m->aul_Colours, sizeof(m->aul_Colours));
    int32_t i = 0;
    for (MTL_tdst_Layer* l = map ? map->pst_Next.Get() : nullptr; l && i < GFX_C_MapTracked; l = l->pst_Next, i++)
        l->w_Texture = m->aw_Marker[i];
    // Clearing the captured flag keeps a second release from writing again and lets a later draw
    // capture afresh.
    m->ul_Flags = 0;
}

constexpr uint16_t kMapFloat[4] = {GFX_FIELD(GFX_tdst_Map, f_Zoom), GFX_FIELD(GFX_tdst_Map, f_BlinkPeriod),
                                   GFX_FIELD(GFX_tdst_Map, f_FadeTime), GFX_FIELD(GFX_tdst_Map, f_FadeTimer)};
// 16100 to 16102 go to GFX_SetMapInt. 16103 to 16105 store the palette bits, rotation and pulse
// slot, which the next draw reads.
constexpr uint16_t kMapInt[6] = {GFX_C_ParamSetter,
                                 GFX_C_ParamSetter,
                                 GFX_C_ParamSetter,
                                 GFX_FIELD(GFX_tdst_Map, l_PaletteBits),
                                 static_cast<uint16_t>(GFX_FIELD(GFX_tdst_Map, uc_Rotation) | GFX_C_ParamByte),
                                 static_cast<uint16_t>(GFX_FIELD(GFX_tdst_Map, uc_PulseSlot) | GFX_C_ParamByte)};
constexpr uint16_t kMapVector[7] = {GFX_FIELD(GFX_tdst_Map, st_Corner1),      GFX_FIELD(GFX_tdst_Map, st_Corner2),
                                    GFX_FIELD(GFX_tdst_Map, st_Origin),       GFX_FIELD(GFX_tdst_Map, st_Size),
                                    GFX_FIELD(GFX_tdst_Map, st_MarkerOffset), GFX_FIELD(GFX_tdst_Map, st_Screen1),
                                    GFX_FIELD(GFX_tdst_Map, st_Screen2)};
} // namespace

const GFX_tdst_Type GFX_gst_MapType = {
    GFX_CreateMap,
    GFX_DrawMap,
    GFX_ReleaseMap,
    nullptr,
    GFX_SetMapInt,
    nullptr,
    {{16000, 4, kMapFloat}, {16100, 6, kMapInt}, {16200, 7, kMapVector}, {}},
};

// Mode 0 sets the object the map is centred on, 1 adds another and -1 removes one. An unknown id
// or an effect of another type is ignored.
void GFX_MapTrack(GFX_tdst_List* list, int32_t id, OBJ_tdst_GameObject* object, int32_t mode, int32_t value)
{
    GFX_tdst_Effect* e = GFX_FindById(list, id);
    if (!e || e->c_Type != GFX_C_Map)
        return;
    auto* m = static_cast<GFX_tdst_Map*>(e->p_Data.Get());
    if (mode == 0)
    {
        if (m->l_NbTracked < 1)
            m->l_NbTracked = 1;
        m->apst_Tracked[0] = object;
        m->aul_TrackValue[0] = static_cast<uint32_t>(value);
    }
    else if (mode == 1)
    {
        // A full list drops the new object. Adding to an empty list fills entry 0, so that object
        // becomes the centre.
        if (m->l_NbTracked >= GFX_C_MapTracked)
            return;
        m->apst_Tracked[m->l_NbTracked] = object;
        m->aul_TrackValue[m->l_NbTracked++] = static_cast<uint32_t>(value);
    }
    else if (mode == -1)
    {
        for (int32_t i = 0; i < m->l_NbTracked; i++)
            if (m->apst_Tracked[i].Get() == object)
            {
                // The last entry fills the gap, so the order is not kept; removing entry 0 makes
                // the last object the new centre. Only the first match goes, so an object added
                // twice stays once.
                const int32_t last = --m->l_NbTracked;
                m->apst_Tracked[i] = m->apst_Tracked[last];
                m->aul_TrackValue[i] = m->aul_TrackValue[last];
                return;
            }
    }
}

// Makes each map in the list rewrite its palette at its next visible draw, unless its bits are
// themselves -1. A null list is accepted.
void GFX_InvalidateMapPalettes(GFX_tdst_List* list)
{
    for (GFX_tdst_Effect* e = list ? list->Get() : nullptr; e; e = e->pst_Next)
        if (e->c_Type == GFX_C_Map)
            static_cast<GFX_tdst_Map*>(e->p_Data.Get())->l_CachedBits = -1;
}

// Wraps the first effect in a local list head, because GFX_InvalidateMapPalettes takes a pointer
// to a list.
void GFX_ResetPaletteIndexes(GFX_tdst_Effect* list)
{
    GFX_tdst_List head = list;
    GFX_InvalidateMapPalettes(&head);
}

void GFX_PrepareWorldLists(WOR_tdst_World* world)
{
    WOR_InvalidateEffectPalettes(world);
}
