// Glow: a sprite of the glow material, brightness drawn at random between
// two levels every frame.
#include "MDFglow.h"

#include "DISdata.h"
#include "DRVservices.h"
#include "GameSettingsMgr.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "MATerial/MATdraw.h"
#include "MATerial/MATstruct.h"
#include "MDFnoise.h"
#include "MDFprivate.h"
#include "OBJstruct.h"
#include "Win32.h"

namespace
{
constexpr uint32_t c_ul_GlowCaps = 0x800000;

// Low and high start equal, so a glow left at its defaults doesn't flicker: its brightness is 255
// / 255 = 1 for every random number. The key 0xFFFFFFFF stands for no material, and MDF_Glow_Load
// makes no reference for it.
MDF_tdst_Glow Defaults()
{
    MDF_tdst_Glow g{};
    g.ul_Enabled = 1;
    g.f_ProbeSize = 0.3f;
    g.f_Size = 4.0f;
    g.f_Low = g.f_High = 255.0f;
    g.f_CameraOffset = 1.0f;
    g.ul_MaterialKey = 0xFFFFFFFFu;
    return g;
}

MDF_tdst_Glow* Data(const MDF_tdst_Modifier* modifier)
{
    return static_cast<MDF_tdst_Glow*>(modifier->p_Data);
}

// Only the point is allocated. The sprite, its element and the entry live in the glow's block and
// point at one another there, so a byte copy of the block would still point into the source.
// MDF_Glow_Create clears the sprite for that reason and Draw builds it on first use.
void MDF_Glow_BuildSprite(MDF_tdst_Glow* g)
{
    auto* point = static_cast<MATH_tdst_Vector*>(MDF_p_AllocZero(sizeof(MATH_tdst_Vector)));
    g->dst_SpritePoints = point;
    g->st_Sprite = {};
    g->st_Sprite.l_NbPoints = 1;
    g->st_Sprite.dst_Point = point;
    g->st_Sprite.l_NbSpritesElements = 1;
    g->st_Sprite.dst_SpritesElements = &g->st_SpriteElement;
    // Point 0, size factor 1.0: the entry's high half holds the factor's high 16 bits.
    g->st_SpriteEntry = {0, 0x3F80};
    g->st_SpriteElement = {};
    g->st_SpriteElement.l_NbPoints = 1;
    g->st_SpriteElement.dst_Points = &g->st_SpriteEntry;
    MDF_Glow_SetSpriteSize(g, 1.0f);
    const float ratio = 1.0f;
    std::memcpy(&g->st_SpriteElement.ul_Value4, &ratio, 4);
}

// The material's single form, the one whose colour and first layer the
// draw changes; null for none or another kind.
MTL_tdst_Material* SingleMaterial(const MDF_tdst_Glow* g)
{
    GOBJ_tdst_Object* m = g->pst_Material.Get();
    return m && GOBJ_ul_GetType(m) == GOBJ_C_Type_Material ? reinterpret_cast<MTL_tdst_Material*>(m) : nullptr;
}

// Scales one 8-bit channel and leaves it at its own bit position. Colour 0x804020 with shift 8 and
// factor 1.5 takes 0x40 = 64, makes it 96 and returns 0x6000. The clamp to 0..255 keeps a bright
// factor from spilling into the next channel.
uint32_t Scaled(uint32_t colour, int shift, float f)
{
    const float v = float((colour >> shift) & 0xFF) * f;
    const uint32_t c = v >= 255.0f ? 255u : (v > 0.0f ? uint32_t(v) : 0u);
    return c << shift;
}

// Serves both ways of drawing. For the driver, the sprite size set beforehand and the given
// intensity count; otherwise the size comes from f_Size and the point is moved towards the camera.
void Draw(MDF_tdst_Modifier* modifier, float intensity, bool forDriver)
{
    MDF_tdst_Glow* g = Data(modifier);
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    OBJ_tdst_GameObject* owner = modifier->pst_Owner;
    if (!g || !d || !owner)
        return;
    MSTK_tdst_MatrixStack* stack = &d->st_MatrixStack;
    if (!MSTK_PushMultiply(stack, OBJ_pst_GetGlobalMatrix(owner)))
        return;
    d->pst_CurrentMatrix = stack->pst_Top;
    d->st_Driver.pfnl_SetWorldMatrix(stack->pst_Top.Get());
    if (!g->dst_SpritePoints)
        MDF_Glow_BuildSprite(g);
    MATH_tdst_Vector& point = g->dst_SpritePoints[0];
    // The centre is copied afresh at every draw, since the camera offset below is added in place
    // and would otherwise pile up from frame to frame.
    point = g->st_Centre;
    if (!forDriver)
    {
        MDF_Glow_SetSpriteSize(g, g->f_Size * 0.5f);
        const MATH_tdst_Vector& at = OBJ_pst_GetGlobalMatrix(owner)->st_T;
        const MATH_tdst_Vector& eye = d->st_Camera.st_Matrix.st_T;
        MATH_tdst_Vector toward{eye.x - at.x, eye.y - at.y, eye.z - at.z};
        MDF_NormalizeOrZero(&toward, &toward);
        point = {point.x + toward.x * g->f_CameraOffset, point.y + toward.y * g->f_CameraOffset,
                 point.z + toward.z * g->f_CameraOffset};
    }
    // A new random number at each draw makes the flicker. The intensity is ignored outside the
    // driver's draw.
    const float f = MDF_Glow_f_Brightness(g, host::Rand(), forDriver) * (forDriver ? intensity : 1.0f);

    MTL_tdst_Material* m = SingleMaterial(g);
    uint32_t savedColour = 0;
    MTL_tdst_Layer* savedNext = nullptr;
    // The material is changed in place for this one draw, so its colour and layer chain are
    // remembered here and put back after it.
    if (m)
    {
        savedColour = m->ul_Color;
        // Only the first layer is drawn.
        if (MTL_tdst_Layer* first = m->pst_FirstLayer.Get())
        {
            savedNext = first->pst_Next.Get();
            first->pst_Next = nullptr;
        }
        // The three low channels are scaled alike, which keeps the hue until one of them clamps;
        // the top byte is zero during the draw.
        m->ul_Color = Scaled(savedColour, 16, f) | Scaled(savedColour, 8, f) | Scaled(savedColour, 0, f);
    }
    d->pst_CurrentPoints = g->dst_SpritePoints;
    // The sprite's point and colour are looked up in the current geometry: make it the sprite's own.
    void* const keptGeometry = d->pst_CurrentGeometry.Get();
    d->pst_CurrentGeometry = &g->st_Sprite;
    MTL_DrawSpriteElement(&g->st_Sprite, g->pst_Material.Get(), &g->st_SpriteElement);
    d->pst_CurrentGeometry = keptGeometry;
    // A non-null savedNext implies that the first layer exists, as it was read from there.
    if (m)
    {
        m->ul_Color = savedColour;
        if (savedNext)
            m->pst_FirstLayer->pst_Next = savedNext;
    }
    MSTK_Drop(stack);
}
} // namespace

// Apply and Unapply test this with opposite outcomes, so the option decides which of the two
// brings the glow to the screen.
bool MDF_b_GlowOption()
{
    const GameSettingsMgr& s = GameSettingsMgr::Get();
    return s.GetEffectSwitch(6) && (s.GetHardwareCaps() & c_ul_GlowCaps);
}

void MDF_Glow_SetSpriteSize(MDF_tdst_Glow* glow, float size)
{
    // The element keeps the size as the raw bits of a float in an integer word; memcpy moves them
    // without a numeric conversion.
    std::memcpy(&glow->st_SpriteElement.ul_Value3, &size, 4);
}

float MDF_Glow_f_SpriteSize(const MDF_tdst_Glow* glow)
{
    float size;
    std::memcpy(&size, &glow->st_SpriteElement.ul_Value3, 4);
    return size;
}

// With bounds 100 and 200, r = 0 gives 100 / 255, about 0.39, and r = 32767 gives about 0.78. For
// the driver with the option on, the bounds become 150 and 255 (300 is clamped), so the range is
// about 0.59 to 1.
float MDF_Glow_f_Brightness(const MDF_tdst_Glow* glow, int32_t r, bool forDriver)
{
    float low = glow->f_Low, high = glow->f_High;
    if (forDriver && MDF_b_GlowOption())
    {
        low = low * 1.5f > 255.0f ? 255.0f : low * 1.5f;
        high = high * 1.5f > 255.0f ? 255.0f : high * 1.5f;
    }
    return (low + float(r) / 32767.0f * (high - low)) / 255.0f;
}

void MDF_Glow_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source)
{
    MDF_tdst_Glow* g = MDF_NewData(source, Defaults());
    modifier->pst_Owner = owner;
    modifier->p_Data = g;
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    // A new glow starts enabled, whatever the block it was made from says.
    g->ul_Enabled = 1;
    // A copy builds a sprite of its own.
    g->st_Sprite = {};
    // Keeping the source's pointer would make two glows draw with one point and free it twice.
    g->dst_SpritePoints = nullptr;
}

// The point is the sprite's one separate allocation and goes first, while the block that holds its
// pointer still exists.
void MDF_Glow_Destroy(MDF_tdst_Modifier* modifier)
{
    if (MDF_tdst_Glow* g = Data(modifier))
        if (g->dst_SpritePoints)
            nok::Free(g->dst_SpritePoints.Get());
    MDF_FreeDataAndClear(modifier);
}

// Blocks of version 2 or lower carry two extra words, which are read and dropped to keep the later
// fields aligned. The result is the number of bytes consumed, 40 for newer blocks and 48 for older
// ones, or 0 when the block was too short; in that case the material isn't referenced.
uint32_t MDF_Glow_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_Glow* g = Data(modifier);
    const uint32_t before = LOA_Cursor_Left(cursor);
    const uint32_t version = LOA_Cursor_Long(cursor);
    g->f_ProbeSize = LOA_Cursor_Float(cursor);
    if (version <= 2)
        LOA_Cursor_Long(cursor);
    g->f_Size = LOA_Cursor_Float(cursor);
    if (version <= 2)
        LOA_Cursor_Long(cursor);
    g->f_CameraOffset = LOA_Cursor_Float(cursor);
    g->st_Centre.x = LOA_Cursor_Float(cursor);
    g->st_Centre.y = LOA_Cursor_Float(cursor);
    g->st_Centre.z = LOA_Cursor_Float(cursor);
    g->f_Low = LOA_Cursor_Float(cursor);
    g->f_High = LOA_Cursor_Float(cursor);
    g->ul_MaterialKey = LOA_Cursor_Long(cursor);
    g->pst_Material = nullptr;
    if (cursor->b_Short)
        return 0;
    if (g->ul_MaterialKey != 0xFFFFFFFFu)
        LOA_MakeFileRef(g->ul_MaterialKey, LOA_SlotOf(&g->pst_Material), GOBJ_LoadCallback, 1);
    return before - LOA_Cursor_Left(cursor);
}

// Nothing is drawn here: the glow is handed to the manager, and MDF_Glow_DrawForDriver does the
// drawing.
void MDF_Glow_Apply(MDF_tdst_Modifier* modifier, void*)
{
    const MDF_tdst_Glow* g = Data(modifier);
    if (g && g->ul_Enabled && MDF_b_GlowOption())
        PCGlowMgr::AddGlow(modifier);
}

void MDF_Glow_Unapply(MDF_tdst_Modifier* modifier, void*)
{
    if (!MDF_b_GlowOption())
        Draw(modifier, 1.0f, false);
}

void MDF_Glow_DrawForDriver(MDF_tdst_Modifier* modifier, float intensity)
{
    Draw(modifier, intensity, true);
}

// The work goes through the type's own callback, so unlike SingleMaterial this isn't limited to
// the single form. A type without the callback adds nothing.
void MDF_Glow_CollectTextures(MDF_tdst_Modifier* modifier, uint8_t* textureMap)
{
    const MDF_tdst_Glow* g = Data(modifier);
    GOBJ_tdst_Object* m = g ? g->pst_Material.Get() : nullptr;
    if (m && m->pst_Type && m->pst_Type->pfn_MarkTextures)
        m->pst_Type->pfn_MarkTextures(m, textureMap, m);
}
