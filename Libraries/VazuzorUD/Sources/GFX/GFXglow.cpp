// Glows, lens flares and light rays: light sources made visible, dimmed
// where the light is covered.
#include "GFXprivate.h"
#include "LIGht/CLRops.h"
#include "Math/MATHmatrix.h"

namespace
{
// The low bits are settings. From GFX_C_GlowOccluded up the bits are run state, except
// GFX_C_GlowRings, which is set at creation and selects the nine-square drawing. The light rays
// further down reuse GFX_C_GlowTest and GFX_C_GlowOccluded in their own ul_Flags, so those two
// values cannot be changed for glows alone.
enum GFX_GlowFlags : uint32_t
{
    GFX_C_GlowSizeByVis = 0x1,
    GFX_C_GlowColourByVis = 0x2,
    GFX_C_GlowShrink = 0x4,
    GFX_C_GlowTest = 0x8,
    GFX_C_GlowTestMoving = 0x10,
    GFX_C_GlowFades = 0x20,
    GFX_C_GlowFour = 0x100,
    GFX_C_GlowNine = 0x200,
    GFX_C_GlowOccluded = 0x1000000,
    GFX_C_GlowRings = 0x2000000,
    GFX_C_GlowDying = 0x4000000,
    GFX_C_GlowEndFrameCovered = 0x8000000,
};
constexpr uint32_t GFX_C_LightMaskClear = 0x20 | 0x100 | 0x1000000;
constexpr uint32_t GFX_C_RequestDepth = 27;

// f_Visibility is the fade state, from 1 down to 0, that drawing reads; f_VisibleFraction keeps
// the result of the last sampling. st_Position is the light that gets tested, and st_Offset is
// added only for drawing. The parameter tables reach these fields by their offsets.
struct GFX_tdst_Glow
{
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Offset;
    float f_Size;
    uint32_t ul_Flags;
    float f_Visibility;
    float f_FadeTime;
    float f_Spread;
    float f_VisibleFraction;
    MATH_tdst_Vector st_LastTested;
    int32_t l_Material;
    uint32_t ul_Colour;
    uint32_t ul_Colour2;
};

// The glow has to stay the first member: GFX_GlowOf and GFX_DrawGlow treat a flare's data as a
// glow, and the ring branch casts the same pointer back to a flare.
struct GFX_tdst_Flare
{
    GFX_tdst_Glow st_Glow;
    float af_Stored[9];
    float af_RingSize[9];
    int32_t al_RingMaterial[9];
    uint32_t aul_RingColour[9];
};

constexpr float GFX_C_FlareStored[9] = {-0.15f, 0.0f, 0.25f, 0.4f, 0.5f, 0.625f, 0.7f, 0.8f, 1.0f};
constexpr float GFX_C_RingSizes[9] = {0.06f, 0.15f, 0.3f, 0.07f, 0.06f, 0.11f, 0.03f, 0.06f, 0.04f};
constexpr int32_t GFX_C_RingMaterials[9] = {3, 2, 1, 3, 0, 4, 4, 4, 4};
constexpr uint32_t GFX_C_RingColours[9] = {0xFF009999, 0xFF006666, 0xFF005050, 0xFF005050, 0xFF005050,
                                           0xFF008080, 0xFF009999, 0xFF006666, 0xFF003333};

GFX_tdst_Glow* GFX_GlowOf(const GFX_tdst_Effect* e)
{
    return static_cast<GFX_tdst_Glow*>(e->p_Data.Get());
}

void GFX_InitGlow(GFX_tdst_Glow* g, uint32_t flags)
{
    g->f_Size = 0.5f;
    g->ul_Flags = flags;
    g->f_FadeTime = 3.0f;
    g->ul_Colour = 0xFFFFFFFFu;
}

void* GFX_CreateGlow(OBJ_tdst_GameObject*)
{
    auto* g = GFX_New<GFX_tdst_Glow>();
    // 0x100000E is GlowOccluded plus GlowColourByVis, GlowShrink and GlowTest. Starting as
    // occluded means that a light covered at its first draw does not begin a fade from full
    // brightness.
    GFX_InitGlow(g, 0x100000E);
    return g;
}

void* GFX_CreateFlare(OBJ_tdst_GameObject*)
{
    auto* f = GFX_New<GFX_tdst_Flare>();
    // The same flags as a plain glow plus GlowRings (0x2000000), without which GFX_DrawGlow would
    // draw a flare as one square.
    GFX_InitGlow(&f->st_Glow, 0x300000E);
    for (int32_t i = 0; i < 9; i++)
    {
        f->af_Stored[i] = GFX_C_FlareStored[i];
        f->af_RingSize[i] = GFX_C_RingSizes[i];
        f->al_RingMaterial[i] = GFX_C_RingMaterials[i];
        f->aul_RingColour[i] = GFX_C_RingColours[i];
    }
    return f;
}

// The left and top edges count as inside, the right and bottom edges do not: with x = 0 and w =
// 640, a point at 639.5 passes and one at 640 fails.
bool GFX_InViewport(const MATH_tdst_Vector* s)
{
    float x, y, w, h;
    GFX_Viewport(&x, &y, &w, &h);
    return s->x >= x && s->x < x + w && s->y >= y && s->y < y + h;
}

// One sample in camera space: the depth read-back request for its screen
// point, then the visibility rule. Camera space looks along +z (the camera
// conventions of the matrix stack), so a sample in front of the eye is the
// one that can be seen; the driver answers nothing that would say otherwise.
bool GFX_SampleVisible(const MATH_tdst_Vector* cameraPoint)
{
    // Depth is checked before projecting, because a perspective divide by a negative depth would
    // mirror a point behind the eye into the viewport.
    if (cameraPoint->z <= 0.0f)
        return false;
    MATH_tdst_Vector s;
    VIEW_ProjectPoints(&s, cameraPoint, 1, GFX_Camera());
    if (!GFX_InViewport(&s))
        return false;
    DISP_gpst_Current->st_Driver.pfnl_Request(GFX_C_RequestDepth, reinterpret_cast<uintptr_t>(&s));
    return true;
}

// Uses the display's current matrix when one is set and falls back to the camera's view matrix
// otherwise.
void GFX_ToCamera(MATH_tdst_Vector* out, const MATH_tdst_Vector* world)
{
    const MATH_tdst_Matrix* m = DISP_gpst_Current->pst_CurrentMatrix;
    MATH_TransformPoint(out, m ? m : &GFX_Camera()->st_ViewMatrix, world);
}

// The light position of a glow: relative to the owner with effect flag 0x100.
void GFX_GlowPosition(const GFX_tdst_Effect* e, const GFX_tdst_Glow* g, MATH_tdst_Vector* l)
{
    *l = g->st_Position;
    if (e->uw_Flags & GFX_C_OwnerRelative)
        if (const MATH_tdst_Vector* o = GFX_OwnerPosition(e))
            VEC_AddTo(l, o);
}

// Works from the view matrix alone, and only for a perspective camera; with any other camera the
// answer is false and the depth check in GFX_SampleVisible is what remains.
bool GFX_Behind(const MATH_tdst_Vector* world)
{
    MATH_tdst_Vector p;
    MATH_TransformPoint(&p, &GFX_Camera()->st_ViewMatrix, world);
    return (GFX_Camera()->ul_Flags & VIEW_C_Perspective) && p.z <= 0.0f;
}

// 1 when the light is covered.
int32_t GFX_GlowOcclusionTest(const GFX_tdst_Effect* e, GFX_tdst_Glow* g)
{
    MATH_tdst_Vector l;
    GFX_GlowPosition(e, g, &l);
    // Without GlowTestMoving, a light that jumped since the last test counts as covered for this
    // test. The limit is on the squared distance, so 0.2 means a move of about 0.45 units. Setting
    // GlowOccluded and zero visibility here makes GFX_DrawGlow skip the fade: it finds the glow
    // already occluded, subtracts from 0 and draws nothing.
    if (!(g->ul_Flags & GFX_C_GlowTestMoving))
    {
        MATH_tdst_Vector old = g->st_LastTested, dl;
        // Stored before the distance check, so a light that jumps once and then rests passes this
        // check at the next test.
        g->st_LastTested = l;
        VEC_Sub(&dl, &l, &old);
        if (VEC_Dot(&dl, &dl) > 0.2f)
        {
            g->ul_Flags |= GFX_C_GlowOccluded;
            g->f_Visibility = 0.0f;
            return 1;
        }
    }
    // A light behind the eye is also cut off at once instead of fading, by the same pair of
    // assignments as a jump.
    if (GFX_Behind(&l))
    {
        g->ul_Flags |= GFX_C_GlowOccluded;
        g->f_Visibility = 0.0f;
        return 1;
    }
    MATH_tdst_Vector p;
    GFX_ToCamera(&p, &l);
    // With neither sample pattern set, the light's own point decides. A covered result here leaves
    // GlowOccluded and f_Visibility alone, so GFX_DrawGlow can run its normal fade.
    if (!(g->ul_Flags & (GFX_C_GlowFour | GFX_C_GlowNine)))
    {
        if (!GFX_SampleVisible(&p))
            return 1;
        g->f_VisibleFraction = 1.0f;
        return 0;
    }
    // The entries are steps from the previous sample, not positions. Summed up, the four visit the
    // corners (-0.5,-0.5), (0.5,-0.5), (0.5,0.5) and (-0.5,0.5); the nine walk a 3 by 3 grid row
    // by row, turning back at the ends, from (-1,-1) to (1,1). Reordering or dropping an entry
    // moves the samples after it.
    static constexpr float kFour[4][2] = {{-0.5f, -0.5f}, {1, 0}, {0, 1}, {-1, 0}};
    static constexpr float kNine[9][2] = {{-1, -1}, {1, 0}, {1, 0}, {0, 1}, {-1, 0}, {-1, 0}, {0, 1}, {1, 0}, {1, 0}};
    // GlowFour wins when both pattern flags are set.
    const bool four = (g->ul_Flags & GFX_C_GlowFour) != 0;
    const int32_t n = four ? 4 : 9;
    const float weight = four ? 0.25f : 0.1111f;
    float sum = 0.0f;
    for (int32_t i = 0; i < n; i++)
    {
        const float* step = four ? kFour[i] : kNine[i];
        p.x += step[0] * g->f_Spread;
        p.y += step[1] * g->f_Spread;
        if (GFX_SampleVisible(&p))
            sum += weight;
    }
    g->f_VisibleFraction = sum;
    // Covered means that no sample was visible; one visible sample out of four gives a fraction of
    // 0.25 and the light still counts as seen. The exact comparison works because sum stays at its
    // initial 0 unless a weight was added.
    return sum == 0.0f;
}

// Writes four points and four colours from index v on, so the caller must have reserved them. The
// square faces the camera because it is spanned by the camera's X and Y axes, and s is half its
// side. The corners run around the square: -X-Y, +X-Y, +X+Y, -X+Y.
void GFX_GlowSquare(int32_t v, const MATH_tdst_Vector* centre, float s, uint32_t colour)
{
    const VIEW_tdst_Camera* c = GFX_Camera();
    MATH_tdst_Vector r, u, rpu, rmu;
    VEC_Scale(&r, &c->st_Matrix.st_X, s);
    VEC_Scale(&u, &c->st_Matrix.st_Y, s);
    VEC_Add(&rpu, &r, &u);
    VEC_Sub(&rmu, &r, &u);
    MATH_tdst_Vector* pt = GFX_Geo()->dst_Point.Get() + v;
    VEC_Sub(&pt[0], centre, &rpu);
    VEC_Add(&pt[1], centre, &rmu);
    VEC_Add(&pt[2], centre, &rpu);
    VEC_Sub(&pt[3], centre, &rmu);
    uint32_t* col = GFX_Colours() + v;
    col[0] = col[1] = col[2] = col[3] = colour;
}

// Serves glows and flares. It first settles the visibility, then places the square in front of the
// eye and fills the shared geometry. The visibility step comes before the check for lights behind
// the eye, so a fade keeps running while the light is off screen.
int32_t GFX_DrawGlow(GFX_tdst_Effect* e)
{
    GFX_tdst_Glow* g = GFX_GlowOf(e);
    // Removal takes the effect out of the drawn list by its id, and both removal paths return
    // straight afterwards without touching e or g again.
    const bool dying = (g->ul_Flags & GFX_C_GlowDying) != 0;
    // A hidden owner drops the visibility to 0 with no fade, and a dying glow is removed at once.
    if (!GFX_OwnerDisplayed(e))
    {
        g->ul_Flags |= GFX_C_GlowOccluded;
        g->f_Visibility = 0.0f;
        if (dying)
            GFX_RemoveById(GFX_gpst_DrawnList, e->uw_Id);
        return 1;
    }
    bool covered = false;
    // While the effect list is being drawn, the answer comes from the flag left by
    // GFX_GlowEndFrameTest; otherwise the test runs here. Without GlowTest the light counts as
    // uncovered.
    if (g->ul_Flags & GFX_C_GlowTest)
        covered = (DISP_gpst_Current->ul_DisplayFlags & DISP_C_DrawEffectList)
                      ? (g->ul_Flags & GFX_C_GlowEndFrameCovered) != 0
                      : GFX_GlowOcclusionTest(e, g) != 0;
    // A dying glow fades out whether or not its light is covered.
    if (covered || dying)
    {
        // The first covered frame only marks the glow and starts at visibility 1, so it still
        // draws at full strength. Later frames subtract the frame time over f_FadeTime: with a
        // fade time of 3 and a frame time of 0.05, that is 1/60 per frame. A fade time of zero or
        // less ends it immediately and also avoids the division.
        if (!(g->ul_Flags & GFX_C_GlowOccluded))
        {
            g->ul_Flags |= GFX_C_GlowOccluded;
            g->f_Visibility = g->f_FadeTime > 0.0f ? 1.0f : 0.0f;
        }
        else if (g->f_FadeTime > 0.0f)
            g->f_Visibility -= GFX_FrameTime() / g->f_FadeTime;
        else
            g->f_Visibility = 0.0f;
        if (g->f_Visibility <= 0.0f)
        {
            if (dying)
                GFX_RemoveById(GFX_gpst_DrawnList, e->uw_Id);
            return 1;
        }
    }
    else
    {
        // An uncovered light returns to full visibility in one step; only the way out is gradual.
        g->ul_Flags &= ~GFX_C_GlowOccluded;
        g->f_Visibility = 1.0f;
    }

    float s = 0.2f * g->f_Size;
    if (g->ul_Flags & GFX_C_GlowSizeByVis)
        s *= g->f_Visibility;
    MATH_tdst_Vector p, rel, centre;
    GFX_GlowPosition(e, g, &p);
    VEC_AddTo(&p, &g->st_Offset);
    const MATH_tdst_Vector* eye = GFX_Eye();
    VEC_Sub(&rel, &p, eye);
    // Depth along the camera's Z axis, not the distance to the eye. It is the divisor below.
    const float d = VEC_Dot(&rel, &GFX_Camera()->st_Matrix.st_Z);
    // A light level with or behind the eye has no place on the screen.
    if (d <= 0.0f)
        return 1;
    // Moves the light along its line of sight to depth 1, where it keeps its place on the screen.
    // At that fixed depth s gives a constant screen size, and GlowShrink brings back the
    // perspective by dividing by d: f_Size 0.5 gives s = 0.1, which at depth 4 becomes 0.025.
    VEC_AddScaled(&centre, eye, &rel, 1.0f / d);
    if (g->ul_Flags & GFX_C_GlowShrink)
        s /= d;
    // At visibility 1 the stored colour is used unblended.
    const bool blend = (g->ul_Flags & GFX_C_GlowColourByVis) && g->f_Visibility != 1.0f;

    // The type is checked along with the flag because only a flare's data is large enough for the
    // ring arrays read below.
    if (e->c_Type == GFX_C_Flare && (g->ul_Flags & GFX_C_GlowRings))
    {
        const auto* f = reinterpret_cast<const GFX_tdst_Flare*>(g);
        // Nine squares of four points make 36. They share one set of four UVs, and each square is
        // its own element so that it can carry its own sub-material.
        GFX_ReserveSharedGeometry(36, 4, 9, 2, 1);
        GFX_SetQuadUVs(0);
        for (int32_t i = 0; i < 9; i++)
        {
            // Rings fade towards 0, while the single square below fades from ul_Colour to
            // ul_Colour2.
            const uint32_t c = blend ? CLR_Blend(0, f->aul_RingColour[i], g->f_Visibility) : f->aul_RingColour[i];
            GFX_GlowSquare(4 * i, &centre, s * f->af_RingSize[i], c);
            GFX_ReserveElementTriangles(i, 2);
            GFX_Geo()->dst_Element[i].l_SubMaterial = f->al_RingMaterial[i];
            GFX_SetQuadTriangles(i, 0, 4 * i, 0);
        }
    }
    else
    {
        GFX_ReserveMesh(4, 4, 2, 1);
        GFX_SetQuadUVs(0);
        GFX_GlowSquare(0, &centre, s, blend ? CLR_Blend(g->ul_Colour2, g->ul_Colour, g->f_Visibility) : g->ul_Colour);
        GFX_SetQuadTriangles(0, 0, 0, 0);
        GFX_Geo()->dst_Element[0].l_SubMaterial = g->l_Material;
    }
    GFX_DrawShared(GFX_C_LightMaskClear, GFX_C_MaskSet);
    return 1;
}

// These tables are indexed by parameter number minus the base given in the type record: 4001 is
// f_FadeTime, 4102 is ul_Colour and 4201 is st_Offset. Reordering an entry therefore changes which
// number sets which field.
constexpr uint16_t kGlowFloat[3] = {GFX_FIELD(GFX_tdst_Glow, f_Size), GFX_FIELD(GFX_tdst_Glow, f_FadeTime),
                                    GFX_FIELD(GFX_tdst_Glow, f_Spread)};
constexpr uint16_t kGlowInt[4] = {static_cast<uint16_t>(GFX_FIELD(GFX_tdst_Glow, ul_Flags) | GFX_C_ParamWord),
                                  GFX_FIELD(GFX_tdst_Glow, l_Material), GFX_FIELD(GFX_tdst_Glow, ul_Colour),
                                  GFX_FIELD(GFX_tdst_Glow, ul_Colour2)};
constexpr uint16_t kGlowVector[2] = {GFX_FIELD(GFX_tdst_Glow, st_Position), GFX_FIELD(GFX_tdst_Glow, st_Offset)};

struct GFX_tdst_FlareParams
{
    uint16_t auw_Float[21];
    uint16_t auw_Int[19];
};
// Builds the flare's tables at compile time. Floats 0-2 are the glow's, 3-11 af_Stored and 12-20
// the ring sizes; integers 0-1 are flags and material, 2-10 the ring materials and 11-18 the
// colours of rings 0 to 7. So 4102 is the first ring's material on a flare but ul_Colour on a
// glow. The 4 * i steps rely on the array elements being four bytes wide.
constexpr GFX_tdst_FlareParams GFX_MakeFlareParams()
{
    GFX_tdst_FlareParams p{};
    for (int32_t i = 0; i < 3; i++)
        p.auw_Float[i] = kGlowFloat[i];
    for (int32_t i = 0; i < 9; i++)
    {
        p.auw_Float[3 + i] = static_cast<uint16_t>(GFX_FIELD(GFX_tdst_Flare, af_Stored) + 4 * i);
        p.auw_Float[12 + i] = static_cast<uint16_t>(GFX_FIELD(GFX_tdst_Flare, af_RingSize) + 4 * i);
        p.auw_Int[2 + i] = static_cast<uint16_t>(GFX_FIELD(GFX_tdst_Flare, al_RingMaterial) + 4 * i);
    }
    for (int32_t i = 0; i < 8; i++)
        p.auw_Int[11 + i] = static_cast<uint16_t>(GFX_FIELD(GFX_tdst_Flare, aul_RingColour) + 4 * i);
    p.auw_Int[0] = kGlowInt[0];
    p.auw_Int[1] = kGlowInt[1];
    return p;
}
constexpr GFX_tdst_FlareParams kFlare = GFX_MakeFlareParams();
} // namespace

// The type check comes first, so a flare answers false even with GlowFades set, and data of other
// effect types is not read as a glow.
bool GFX_GlowIsFading(const GFX_tdst_Effect* e)
{
    return e->c_Type == GFX_C_Glow && (GFX_GlowOf(e)->ul_Flags & GFX_C_GlowFades);
}

// Only marks the glow. GFX_DrawGlow does the fading and takes the effect off the drawn list, so a
// marked glow has to go on being drawn for it to disappear.
void GFX_GlowStartDying(GFX_tdst_Effect* e)
{
    GFX_GlowOf(e)->ul_Flags |= GFX_C_GlowDying;
}

// Stores the cover test for a later GFX_DrawGlow that runs with DISP_C_DrawEffectList set. With a
// hidden owner the old answer stays, which does no harm because GFX_DrawGlow checks the owner
// before it reads the flag.
void GFX_GlowEndFrameTest(GFX_tdst_Effect* e)
{
    GFX_tdst_Glow* g = GFX_GlowOf(e);
    if (!(g->ul_Flags & GFX_C_GlowTest) || !GFX_OwnerDisplayed(e))
        return;
    g->ul_Flags &= ~GFX_C_GlowEndFrameCovered;
    if (GFX_GlowOcclusionTest(e, g))
        g->ul_Flags |= GFX_C_GlowEndFrameCovered;
}

// The zero entry closes the list of parameter ranges; each range gives its first number, its
// length and its table.
const GFX_tdst_Type GFX_gst_GlowType = {
    GFX_CreateGlow,
    GFX_DrawGlow,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    {{4000, 3, kGlowFloat}, {4100, 4, kGlowInt}, {4200, 2, kGlowVector}, {}},
};

const GFX_tdst_Type GFX_gst_FlareType = {
    GFX_CreateFlare,
    GFX_DrawGlow,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    {{4000, 21, kFlare.auw_Float}, {4100, 19, kFlare.auw_Int}, {4200, 2, kGlowVector}, {}},
};

// ---------------------------------------------------------------------------
// Light rays (type 18).

namespace
{
constexpr int32_t GFX_C_MaxRays = 128;
// Shares its value with GFX_C_GlowShrink, but in a ray effect's flags it means that st_Position is
// used unchanged as the centre.
constexpr uint32_t GFX_C_RaysAsGiven = 0x4;

// Everything random about a ray is fixed when it is built, so the rays hold still between frames.
// f_Fraction says how far the ray lies from uc_Sector towards uc_Next.
struct GFX_tdst_Ray
{
    float f_Cos, f_Sin, f_Length, f_Width, f_Fraction;
    uint8_t uc_Sector, uc_Next;
};

// ast_Ray holds built results, with l_NbRays of them valid. The jitter, length, width and count
// settings act only through GFX_BuildRays, while f_Extent, f_Spread, f_TimeConstant, f_Distance
// and the colour are read at each draw. In ul_Mask, bits 0-7 mark covered sectors and bit 8 the
// covered centre.
struct GFX_tdst_Rays
{
    MATH_tdst_Vector st_Position;
    float f_JitterA, af_LengthA[2], af_WidthA[2];
    float f_JitterB, af_LengthB[2], af_WidthB[2];
    float f_Extent;
    float f_Spread;
    float f_TimeConstant;
    float f_Distance;
    int32_t l_Count;
    uint32_t ul_Colour;
    uint32_t ul_Flags;
    uint8_t uc_AllCovered;
    int32_t l_NbRays;
    float af_Sector[8];
    uint32_t ul_Mask;
    MATH_tdst_Vector st_LastCentre;
    GFX_tdst_Ray ast_Ray[GFX_C_MaxRays];
};

// Splits the circle into eight sectors of 45 degrees. An angle of 1.0 radian gives a = 1.27, so
// sector 1, next 2 and fraction 0.27. The masks with 7 wrap both sector numbers past a full turn.
void GFX_MakeRay(GFX_tdst_Ray* r, float angle, const float* length, const float* width)
{
    // The cast below truncates towards zero, so a negative angle would land in sector 0 with a
    // negative fraction.
    if (angle < 0.0f)
        angle += 2.0f * GFX_C_Pi;
    const float a = angle / (GFX_C_Pi / 4.0f);
    const int32_t whole = static_cast<int32_t>(a);
    r->uc_Sector = static_cast<uint8_t>(whole & 7);
    r->uc_Next = static_cast<uint8_t>((whole + 1) & 7);
    r->f_Fraction = a - static_cast<float>(whole);
    r->f_Cos = MTH_FastCos(angle);
    r->f_Sin = MTH_FastSin(angle);
    r->f_Length = GFX_RandIn(length[0], length[1]);
    r->f_Width = GFX_RandIn(width[0], width[1]);
}

void GFX_BuildRays(GFX_tdst_Rays* r)
{
    // Rays are made in pairs, so an odd count is rounded down: 33 becomes 32. Counts below 2 give
    // no rays, and anything above 128 is cut to the array's size.
    int32_t n = r->l_Count & ~1;
    n = n > GFX_C_MaxRays ? GFX_C_MaxRays : (n < 1 ? 0 : n);
    r->l_NbRays = n;
    const int32_t pairs = n / 2;
    for (int32_t k = 0; k < pairs; k++)
    {
        // The pairs are spread evenly: 32 rays make 16 pairs, 22.5 degrees apart. Each pair has
        // one ray from the A ranges and one from the B ranges, with separate jitter around the
        // same base angle.
        const float base = static_cast<float>(k) * 2.0f * GFX_C_Pi / static_cast<float>(pairs);
        GFX_MakeRay(&r->ast_Ray[2 * k], base + GFX_RandIn(-r->f_JitterA, r->f_JitterA), r->af_LengthA, r->af_WidthA);
        GFX_MakeRay(&r->ast_Ray[2 * k + 1], base + GFX_RandIn(-r->f_JitterB, r->f_JitterB), r->af_LengthB,
                    r->af_WidthB);
    }
}

void* GFX_CreateRays(OBJ_tdst_GameObject*)
{
    auto* r = GFX_New<GFX_tdst_Rays>();
    r->f_JitterA = 0.2f;
    r->af_LengthA[0] = 10.0f;
    r->af_LengthA[1] = 15.0f;
    r->af_WidthA[0] = 1.0f;
    r->af_WidthA[1] = 2.0f;
    r->f_JitterB = 0.2f;
    r->af_LengthB[0] = 2.0f;
    r->af_LengthB[1] = 4.0f;
    r->af_WidthB[0] = 2.0f;
    r->af_WidthB[1] = 3.0f;
    r->f_Extent = 3.0f;
    r->f_Spread = 1.0f;
    r->f_TimeConstant = 0.1f;
    r->f_Distance = 10.0f;
    r->l_Count = 32;
    // 12 is RaysAsGiven (4) plus GlowTest (8).
    r->ul_Flags = 12;
    // With the cover test on, the sectors start dark and ease in; without it they start fully lit.
    const float start = (r->ul_Flags & GFX_C_GlowTest) ? 0.0f : 1.0f;
    for (float& v : r->af_Sector)
        v = start;
    GFX_BuildRays(r);
    return r;
}

// Parameter 18100 rebuilds the rays whatever its value is. Send it after changing the count
// (18101) or a jitter, length or width, since those have no effect on rays already built.
void GFX_SetRaysInt(void* data, int32_t param, int32_t)
{
    if (param == 18100)
        GFX_BuildRays(static_cast<GFX_tdst_Rays*>(data));
}

void GFX_RaysCoverTest(GFX_tdst_Rays* r)
{
    // Moves the previous result into the upper half and leaves the low bits clear, which means
    // uncovered until a test below says otherwise. An effect without GlowTest therefore shows
    // every sector.
    r->ul_Mask <<= 16;
    if (r->uc_AllCovered)
    {
        r->ul_Mask |= 511;
        return;
    }
    if (!(r->ul_Flags & GFX_C_GlowTest))
        return;
    if (GFX_Behind(&r->st_Position))
    {
        r->ul_Flags |= GFX_C_GlowOccluded;
        r->ul_Mask += 511;
        return;
    }
    r->ul_Flags &= ~GFX_C_GlowOccluded;
    MATH_tdst_Vector p;
    GFX_ToCamera(&p, &r->st_Position);
    if (!GFX_SampleVisible(&p))
        r->ul_Mask |= 0x100;
    // Steps from one sample to the next, as in the glow patterns. Summed up they run around a
    // circle: (1,0), (0.7,0.7), (0,1), (-0.7,0.7) and so on. Sample i thus lies at i times 45
    // degrees, matching the sector numbers of GFX_MakeRay.
    static constexpr float kSteps[8][2] = {{1, 0},         {-0.3f, 0.7f}, {-0.7f, 0.3f}, {-0.7f, -0.3f},
                                           {-0.3f, -0.7f}, {0.3f, -0.7f}, {0.7f, -0.3f}, {0.7f, 0.3f}};
    for (int32_t i = 0; i < 8; i++)
    {
        p.x += kSteps[i][0] * r->f_Spread;
        p.y += kSteps[i][1] * r->f_Spread;
        if (!GFX_SampleVisible(&p))
            r->ul_Mask |= 1u << i;
    }
}

// Runs the cover test, eases the eight sector brightnesses towards it, colours the rays from the
// sectors and draws one triangle for each ray that is not black. A light behind the eye returns
// early, with the sector values left as they were.
int32_t GFX_DrawRays(GFX_tdst_Effect* e)
{
    auto* r = static_cast<GFX_tdst_Rays*>(e->p_Data.Get());
    GFX_RaysCoverTest(r);
    if (r->ul_Flags & GFX_C_GlowOccluded)
        return 1;
    const MATH_tdst_Vector* eye = GFX_Eye();
    MATH_tdst_Vector centre = r->st_Position;
    // Without RaysAsGiven the centre is put f_Distance away from the eye in the light's direction,
    // so the rays keep their screen size however far the light is.
    if (!(r->ul_Flags & GFX_C_RaysAsGiven))
    {
        MATH_tdst_Vector dir;
        VEC_Sub(&dir, &r->st_Position, eye);
        VEC_SetLength(&dir, &dir, r->f_Distance);
        VEC_Add(&centre, eye, &dir);
    }
    const float moved = VEC_Distance(&centre, &r->st_LastCentre);
    r->st_LastCentre = centre;
    const uint32_t low = r->ul_Mask & 0xFF;
    // f is the divisor of the easing step, so a larger f means a slower change. While the light is
    // partly covered and moving, the speed follows the movement relative to the sample spread;
    // otherwise it follows time. A time constant of 0.1 and a frame time of 0.02 give f = 5,
    // closing a fifth of the gap per frame.
    const float f =
        (moved > 0.0f && low != 0 && low != 255) ? r->f_Spread / moved : r->f_TimeConstant / GFX_FrameTime();
    uint32_t sector[8];
    bool any = false;
    for (int32_t k = 0; k < 8; k++)
    {
        auto vis = [r](int32_t i) { return (r->ul_Mask & (1u << (i & 7))) ? 0.0f : 1.0f; };
        // A sector counts twice and its two neighbours once each, so a covered sector between two
        // clear ones gets 0.5. Index k + 7 is the sector before k after wrapping.
        float w = (2.0f * vis(k) + vis(k + 7) + vis(k + 1)) / 4.0f;
        if (r->ul_Mask & 0x100)
            w *= 0.5f;
        float& v = r->af_Sector[k];
        v = f > 0.0f ? v + (w - v) / f : w;
        // An f below 1 overshoots the target, and this clamp keeps the blend factor in range.
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        sector[k] = CLR_Blend(0, r->ul_Colour, v);
        any |= sector[k] != 0;
    }
    if (!any)
        return 1;

    uint32_t colour[GFX_C_MaxRays];
    int32_t drawn = 0;
    for (int32_t i = 0; i < r->l_NbRays; i++)
    {
        const GFX_tdst_Ray& ray = r->ast_Ray[i];
        // Mixing the two nearest sectors by the ray's position between them avoids a visible step
        // at sector borders.
        colour[i] = CLR_Blend(sector[ray.uc_Sector], sector[ray.uc_Next], ray.f_Fraction);
        drawn += colour[i] != 0;
    }
    if (!drawn)
        return 1;
    // Reserves for the counted rays, so the loop below must skip exactly the rays that were not
    // counted, by the same test for a zero colour.
    GFX_ReserveMesh(3 * drawn, 3, drawn, 1);
    GEO_tdst_UV* uv = GFX_Geo()->dst_UV.Get();
    uv[0] = {0.5f, 0.0f};
    uv[1] = {0.0f, 1.0f};
    uv[2] = {1.0f, 1.0f};
    const VIEW_tdst_Camera* c = GFX_Camera();
    int32_t v = 0;
    for (int32_t i = 0; i < r->l_NbRays; i++)
    {
        if (!colour[i])
            continue;
        const GFX_tdst_Ray& ray = r->ast_Ray[i];
        // d is the ray's direction in the camera plane and p is at right angles to it. The
        // triangle's point lies one length behind the centre and its wide end f_Extent lengths
        // beyond it: length 10 with extent 3 spans from -10 to 30 along d, and is twice f_Width
        // wide at the end.
        MATH_tdst_Vector d, p, tip;
        VEC_Scale(&d, &c->st_Matrix.st_X, ray.f_Cos);
        VEC_AddScaled(&d, &d, &c->st_Matrix.st_Y, ray.f_Sin);
        VEC_Scale(&p, &c->st_Matrix.st_X, ray.f_Sin);
        VEC_AddScaled(&p, &p, &c->st_Matrix.st_Y, -ray.f_Cos);
        MATH_tdst_Vector* pt = GFX_Geo()->dst_Point.Get() + v;
        VEC_AddScaled(&pt[0], &centre, &d, -ray.f_Length);
        VEC_AddScaled(&tip, &centre, &d, r->f_Extent * ray.f_Length);
        VEC_AddScaled(&pt[1], &tip, &p, -ray.f_Width);
        VEC_AddScaled(&pt[2], &tip, &p, ray.f_Width);
        uint32_t* col = GFX_Colours() + v;
        col[0] = col[1] = col[2] = colour[i];
        GFX_SetTriangle(0, v / 3, v, v + 1, v + 2, 0, 1, 2);
        v += 3;
    }
    GFX_Geo()->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawShared(GFX_C_LightMaskClear, GFX_C_MaskSet);
    return 1;
}

constexpr uint16_t kRaysFloat[14] = {GFX_FIELD(GFX_tdst_Rays, f_JitterA),      GFX_FIELD(GFX_tdst_Rays, af_LengthA[0]),
                                     GFX_FIELD(GFX_tdst_Rays, af_LengthA[1]),  GFX_FIELD(GFX_tdst_Rays, af_WidthA[0]),
                                     GFX_FIELD(GFX_tdst_Rays, af_WidthA[1]),   GFX_FIELD(GFX_tdst_Rays, f_JitterB),
                                     GFX_FIELD(GFX_tdst_Rays, af_LengthB[0]),  GFX_FIELD(GFX_tdst_Rays, af_LengthB[1]),
                                     GFX_FIELD(GFX_tdst_Rays, af_WidthB[0]),   GFX_FIELD(GFX_tdst_Rays, af_WidthB[1]),
                                     GFX_FIELD(GFX_tdst_Rays, f_Extent),       GFX_FIELD(GFX_tdst_Rays, f_Spread),
                                     GFX_FIELD(GFX_tdst_Rays, f_TimeConstant), GFX_FIELD(GFX_tdst_Rays, f_Distance)};
// The first entry is a setter, so 18100 goes to GFX_SetRaysInt; 18101 to 18104 are count, colour,
// flags and the all-covered byte.
constexpr uint16_t kRaysInt[5] = {GFX_C_ParamSetter, GFX_FIELD(GFX_tdst_Rays, l_Count),
                                  GFX_FIELD(GFX_tdst_Rays, ul_Colour), GFX_FIELD(GFX_tdst_Rays, ul_Flags),
                                  static_cast<uint16_t>(GFX_FIELD(GFX_tdst_Rays, uc_AllCovered) | GFX_C_ParamByte)};
constexpr uint16_t kRaysVector[1] = {GFX_FIELD(GFX_tdst_Rays, st_Position)};
} // namespace

const GFX_tdst_Type GFX_gst_RaysType = {
    GFX_CreateRays,
    GFX_DrawRays,
    nullptr,
    nullptr,
    GFX_SetRaysInt,
    nullptr,
    {{18000, 14, kRaysFloat}, {18100, 5, kRaysInt}, {18200, 1, kRaysVector}, {}},
};
