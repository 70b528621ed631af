// Ripple surfaces: integer wave simulation over the plane's texture.
#include "MDFripple.h"

#include <cmath>
#include <initializer_list>

#include "DISdata.h"
#include "GEOstruct.h"
#include "LOAcursor.h"
#include "MATerial/MATdraw.h"
#include "MATerial/MATstruct.h"
#include "MDFarrays.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "TEXlist.h"
#include "VISstruct.h"

// Runs a height-field wave over a texture-sized grid and turns its slopes into pixels for the
// display driver. MDF_Ripple_Unapply puts a ripple on the global list, marks it drawn and reads
// its plane and texture from the owner's material. Objects press into the listed fields through
// MDF_Ripple_DisturbFromObject, and MDF_Ripple_StepAll advances the drawn ripples and unlinks
// those not drawn since the last step. Buffers are made on the first step that has a texture and
// dropped when the image texture changes, so a ripple can be listed without any.
uint32_t MDF_gaul_RippleRamp[256];

namespace
{
using namespace mdfv;

MDF_tdst_Ripple* g_pst_Ripples = nullptr;

MDF_tdst_Ripple* Data(const MDF_tdst_Modifier* modifier)
{
    return static_cast<MDF_tdst_Ripple*>(modifier->p_Data);
}

// Maps a shade byte to a pixel over two periods of a sine: 128, the flat shade, falls on a zero
// and gives alpha 0. Shade 138 gives sin 0.471, so alpha 120 and grey 6. Up to 128 the grey stays
// 0, so only one slope direction brightens.
void BuildRamp()
{
    for (uint32_t b = 0; b < 256; b++)
    {
        const float x = float(b) * 12.566371f / 256.0f;
        const float s = std::sin(x);
        const uint32_t alpha = uint32_t(std::fabs(s) * 255.0f);
        const uint32_t g = b <= 128 ? 0u : uint32_t(s * s * s * s * 128.0f);
        MDF_gaul_RippleRamp[b] = alpha << 24 | g << 16 | g << 8 | g;
    }
}

// A and B share one allocation with the shade bytes behind them, and each step swaps the two
// pointers. The lower address is therefore the start of the block and the one to free; puc_Shade
// must not be freed by itself.
void FreeBuffers(MDF_tdst_Ripple* r)
{
    if (r->pw_A || r->pw_B)
        nok::Free(r->pw_A && (!r->pw_B || r->pw_A < r->pw_B) ? r->pw_A : r->pw_B);
    if (r->pul_Colours)
        nok::Free(r->pul_Colours);
    r->pw_A = r->pw_B = nullptr;
    r->puc_Shade = nullptr;
    r->pul_Colours = nullptr;
}

void FreeMask(MDF_tdst_Ripple* r)
{
    if (r->puc_MaskRows)
        nok::Free(r->puc_MaskRows);
    if (r->puc_MaskCells)
        nok::Free(r->puc_MaskCells);
    r->puc_MaskRows = r->puc_MaskCells = nullptr;
    r->ul_MaskRows = r->ul_MaskCells = 0;
}

void Unlink(MDF_tdst_Ripple* r)
{
    for (MDF_tdst_Ripple** p = &g_pst_Ripples; *p; p = &(*p)->pst_Next)
        if (*p == r)
        {
            *p = r->pst_Next;
            break;
        }
    r->pst_Next = nullptr;
    r->ul_State &= ~MDF_C_Ripple_Listed;
}

// Buffers of the image texture's size; false when there is none to take.
bool MakeBuffers(MDF_tdst_Ripple* r)
{
    const TEX_tdst_TextureRecord* t = TEX_GetTexture(r->uw_ImageTexture);
    if (!t || t->w_Width < 3 || t->w_Height < 3)
        return false;
    r->l_Width = t->w_Width;
    r->l_Height = t->w_Height;
    const uint64_t cells = uint64_t(r->l_Width) * uint64_t(r->l_Height);
    // The heap's blocks are below 4 GB: a field too large for one is not made.
    if (cells * 5 > 0x7FFFFFFFu)
        return false;
    // One block holds both height buffers and the shades: for 64 by 64 cells it is 20480 bytes,
    // with B at byte 8192 and the shades at 16384.
    auto* base = static_cast<uint8_t*>(MDF_p_AllocZero(uint32_t(cells * 5)));
    r->pw_A = reinterpret_cast<int16_t*>(base);
    r->pw_B = r->pw_A + cells;
    r->puc_Shade = base + 4 * cells;
    r->pul_Colours = static_cast<uint32_t*>(MDF_p_AllocZero(uint32_t(cells * 4)));
    return true;
}

// Holds the masked cells of buffer A at 0; a count or column past the
// arrays or the row is not followed.
void ApplyMask(MDF_tdst_Ripple* r)
{
    // A mask fits only a texture of its own height; with another row count it is ignored.
    if (r->ul_MaskRows != uint32_t(r->l_Height) || !r->puc_MaskRows)
        return;
    uint32_t cell = 0;
    // Row counts {2, 0, 1} with columns {3, 5, 4} hold columns 3 and 5 of row 0 and column 4 of
    // row 2. The cell index also moves on past a column outside the row, which keeps later rows in
    // step with their columns.
    for (int32_t y = 0; y < r->l_Height; y++)
        for (uint32_t j = 0; j < r->puc_MaskRows[y] && cell < r->ul_MaskCells; j++, cell++)
            if (r->puc_MaskCells[cell] < r->l_Width)
                r->pw_A[y * r->l_Width + r->puc_MaskCells[cell]] = 0;
}
} // namespace

MDF_tdst_Ripple* MDF_pst_RippleList()
{
    return g_pst_Ripples;
}

bool MDF_b_RipplesListed()
{
    return g_pst_Ripples != nullptr;
}

void MDF_Ripple_InitData(MDF_tdst_Ripple* data)
{
    *data = {};
    BuildRamp();
}

void MDF_Ripple_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source)
{
    auto* r = static_cast<MDF_tdst_Ripple*>(MDF_p_AllocZero(sizeof(MDF_tdst_Ripple)));
    modifier->p_Data = r;
    if (!source)
    {
        MDF_Ripple_InitData(r);
        return;
    }
    // A copy holds its own mask and starts without buffers, outside the list.
    *r = *static_cast<const MDF_tdst_Ripple*>(source);
    // The struct copy above left the source's pointers here; they are replaced so that each ripple
    // frees only its own arrays.
    r->puc_MaskRows = MDF_CopyArray(r->puc_MaskRows, r->ul_MaskRows);
    r->puc_MaskCells = MDF_CopyArray(r->puc_MaskCells, r->ul_MaskCells);
    r->pw_A = r->pw_B = nullptr;
    r->puc_Shade = nullptr;
    r->pul_Colours = nullptr;
    r->pst_Next = nullptr;
    r->ul_State &= ~(MDF_C_Ripple_Listed | MDF_C_Ripple_Drawn);
    r->pst_Owner = owner;
}

void MDF_Ripple_Destroy(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_Ripple* r = Data(modifier);
    if (!r)
        return;
    // The list holds bare pointers, so the ripple must leave it before its memory goes.
    if (r->ul_State & MDF_C_Ripple_Listed)
        Unlink(r);
    FreeBuffers(r);
    FreeMask(r);
    MDF_FreeDataAndClear(modifier);
}

// Returns the number of bytes read, or 0 when the data runs short. The first long is read and
// dropped; a second long of 0 means that there is no mask and the block ends after 8 bytes.
// Otherwise the row bytes and the cell bytes follow, each after its count.
uint32_t MDF_Ripple_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_Ripple* r = Data(modifier);
    FreeBuffers(r);
    FreeMask(r);
    MDF_Ripple_InitData(r);
    r->pst_Owner = modifier->pst_Owner;
    const uint32_t before = LOA_Cursor_Left(cursor);
    LOA_Cursor_Long(cursor);
    if (LOA_Cursor_Long(cursor) == 0)
        return cursor->b_Short ? 0 : 8;
    const uint32_t rows = LOA_Cursor_Long(cursor);
    if (!LOA_Cursor_Has(cursor, rows))
        return 0;
    r->puc_MaskRows = MDF_CopyArray(reinterpret_cast<const uint8_t*>(cursor->pc_Cur), rows);
    r->ul_MaskRows = r->puc_MaskRows ? rows : 0;
    LOA_Cursor_Skip(cursor, rows);
    const uint32_t cells = LOA_Cursor_Long(cursor);
    if (!LOA_Cursor_Has(cursor, cells))
        return 0;
    r->puc_MaskCells = MDF_CopyArray(reinterpret_cast<const uint8_t*>(cursor->pc_Cur), cells);
    r->ul_MaskCells = r->puc_MaskCells ? cells : 0;
    LOA_Cursor_Skip(cursor, cells);
    return before - LOA_Cursor_Left(cursor);
}

void MDF_Ripple_Unapply(MDF_tdst_Modifier* modifier, void*)
{
    MDF_tdst_Ripple* r = Data(modifier);
    if (!r)
        return;
    // Drawing the same ripple twice before a step must not link it twice, which would close the
    // list into a loop.
    if (!(r->ul_State & MDF_C_Ripple_Listed))
    {
        r->pst_Next = g_pst_Ripples;
        g_pst_Ripples = r;
        r->ul_State |= MDF_C_Ripple_Listed;
    }
    r->ul_State |= MDF_C_Ripple_Drawn;
    MDF_Ripple_UpdateFromMaterial(r, modifier->pst_Owner);
}

// Builds the world-space edges U and V of the texture from the owner's axes or, for a generated
// mode, from the planar UV matrix combined with the owner's. Without a generated mode the default
// case keeps the earlier U and V.
void MDF_Ripple_PlaneFromLayer(MDF_tdst_Ripple* r, MTL_tdst_Layer* layer, OBJ_tdst_GameObject* owner)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(owner);
    const uint32_t mode = layer->uw_GenParams;
    const bool generated = (mode & 0xC0) != 0;
    MATH_tdst_Matrix rm{};
    if (!generated)
        MATH_BakeScale(&rm, m);
    else
    {
        MATH_tdst_Matrix g{};
        MTL_GetPlanarUVMatrix(DISP_gpst_Current, owner, mode, &g);
        MATH_MulMatrix(&rm, m, &g);
    }
    r->st_Origin = m->st_T;
    switch (MTL_ul_GenAxes(mode))
    {
    case 0:
        r->st_U = rm.st_Y;
        r->st_V = rm.st_Z;
        break;
    case 1:
        r->st_U = rm.st_X;
        r->st_V = rm.st_Z;
        break;
    case 2:
        r->st_U = rm.st_X;
        r->st_V = rm.st_Y;
        break;
    default:
        if (generated)
        {
            r->st_U = Mul(Sub(rm.st_X, rm.st_Y), 0.70710677f);
            r->st_V = Mul(Sub(Sub(rm.st_Z, rm.st_X), rm.st_Y), 0.57735026f);
        }
        break;
    }
    float u, v;
    std::memcpy(&u, &layer->ul_UWord, 4);
    std::memcpy(&v, &layer->ul_VWord, 4);
    if ((u == 1.0f && v == 1.0f) || layer->ul_UWord == 0 || layer->ul_VWord == 0)
        return;
    float p[6];
    MTL_ComputeLayerUVMatrix(layer, p);
    const float a = p[0] * p[0] + p[2] * p[2], b = p[1] * p[1] + p[3] * p[3];
    if (a == 0.0f || b == 0.0f)
        return;
    // Dividing each column by its squared length inverts the layer's matrix when the two columns
    // are perpendicular. With p[0] = 2 and p[2] = 0, a is 4 and p[0] becomes 0.5, so a texture
    // repeated twice gets a U half as long.
    p[0] /= a;
    p[2] /= a;
    p[1] /= b;
    p[3] /= b;
    const MATH_tdst_Vector U = Add(Mul(r->st_U, p[0]), Mul(r->st_V, p[2]));
    const MATH_tdst_Vector V = Add(Mul(r->st_U, p[1]), Mul(r->st_V, p[3]));
    r->st_U = U;
    r->st_V = V;
    r->st_Origin = Sub(Sub(r->st_Origin, Mul(U, p[4])), Mul(V, p[5]));
}

void MDF_Ripple_UpdateFromMaterial(MDF_tdst_Ripple* r, OBJ_tdst_GameObject* owner)
{
    const VIS_tdst_Visual* visual = owner ? OBJ_pst_GetVisual(owner) : nullptr;
    GOBJ_tdst_Object* material = visual ? visual->pst_Material.Get() : nullptr;
    if (material && GOBJ_ul_GetType(material) == GOBJ_C_Type_MultiMaterial)
    {
        const auto* multi = reinterpret_cast<const MTL_tdst_MultiMaterial*>(material);
        if (multi->l_NbMaterials < 1 || !multi->dpst_Material)
            return;
        const uint32_t last = uint32_t(multi->l_NbMaterials - 1);
        // A sub-material that failed to load is null: no address is formed through it.
        MTL_tdst_Material* sub = multi->dpst_Material[r->ul_SubMaterial < last ? r->ul_SubMaterial : last];
        material = sub ? &sub->st_Header : nullptr;
    }
    if (!material || GOBJ_ul_GetType(material) != GOBJ_C_Type_Material)
        return;
    MTL_tdst_Layer* layer = reinterpret_cast<MTL_tdst_Material*>(material)->pst_FirstLayer.Get();
    if (!layer)
        return;
    for (uint32_t i = 0; i < r->ul_Layer && layer->pst_Next; i++)
        layer = layer->pst_Next.Get();
    if (MTL_ul_UVSource(layer->ul_Flags) == 6)
        MDF_Ripple_PlaneFromLayer(r, layer, owner);
    int32_t t = layer->w_Texture;
    if (t < 0)
        return;
    if (const TEX_tdst_TextureRecord* rec = TEX_GetTexture(t); rec && (rec->uw_Flags & TEX_C_Palettised))
    {
        // A palettised record leads to two textures: its own index becomes the target of the new
        // pixels, and its w_Height is used as the index of the image texture that gives the field
        // its size.
        r->uw_TargetTexture = uint16_t(t);
        t = int16_t(rec->w_Height);
        if (t < 0)
            return;
    }
    if ((r->ul_State & MDF_C_Ripple_HasTexture) && t != r->uw_ImageTexture)
        FreeBuffers(r);
    r->uw_ImageTexture = uint16_t(t);
    if (TEX_TextureExists(t))
        r->ul_State |= MDF_C_Ripple_HasTexture;
}

void MDF_Ripple_Step(MDF_tdst_Ripple* r)
{
    if (!(r->ul_State & MDF_C_Ripple_HasTexture))
        return;
    if (!r->pw_A && !MakeBuffers(r))
        return;
    ApplyMask(r);
    const int32_t w = r->l_Width, h = r->l_Height;
    int16_t* a = r->pw_A;
    int16_t* b = r->pw_B;
    for (int16_t* buffer : {a, b})
    {
        std::memset(buffer, 0, size_t(w) * 2);
        std::memset(buffer + size_t(h - 1) * size_t(w), 0, size_t(w) * 2);
    }
    for (int32_t y = 1; y <= h - 2; y++)
    {
        for (int32_t x = 1; x <= w - 2; x++)
        {
            const int32_t i = y * w + x;
            // a holds the field before b, and half the sum of b's four neighbours minus a gives
            // the next one. With neighbours of 256 and a at 0 that is 512; the next line takes off
            // about 1/256 as damping and leaves 510.
            int32_t v = ((b[i - 1] + b[i + 1] + b[i - w] + b[i + w]) >> 1) - a[i];
            v -= v >> 8;
            a[i] = int16_t(v < -MDF_C_RippleMaxHeight ? -MDF_C_RippleMaxHeight
                                                      : (v > MDF_C_RippleMaxHeight ? MDF_C_RippleMaxHeight : v));
        }
        a[y * w + w - 1] = b[y * w + w - 1] = 0;
        a[(y + 1) * w] = b[(y + 1) * w] = 0;
    }
    // a now holds the newest field and becomes B, while the one before it becomes A. The shades
    // below are thus taken from the field one step behind the newest.
    r->pw_A = b;
    r->pw_B = a;
    // The last cell has no right neighbour in its buffer: it shades as flat.
    const int32_t cells = w * h;
    const int16_t* s = r->pw_A;
    for (int32_t i = 0; i < cells; i++)
    {
        const int32_t next = i + 1 < cells ? s[i + 1] : s[i];
        // Two neighbours of equal height give shade 128. A drop of 640 to the right gives 640 / 64
        // - 128 = -118, which is 138 as a byte; steep slopes wrap around the ramp.
        const uint8_t shade = uint8_t((((s[i] - next) >> 6) - 128) & 0xFF);
        r->puc_Shade[i] = shade;
        r->pul_Colours[i] = MDF_gaul_RippleRamp[shade];
    }
    if (DISP_tdst_DisplayData* d = DISP_gpst_Current)
    {
        MDF_tdst_RippleRequest request{r->pul_Colours, r->uw_TargetTexture};
        d->st_Driver.pfnl_Request(MDF_C_RippleRequest, reinterpret_cast<uintptr_t>(&request));
    }
}

void MDF_Ripple_StepAll()
{
    for (MDF_tdst_Ripple* r = g_pst_Ripples; r;)
    {
        // Read before the step, because Unlink clears pst_Next.
        MDF_tdst_Ripple* next = r->pst_Next;
        if (r->ul_State & MDF_C_Ripple_Drawn)
        {
            MDF_Ripple_Step(r);
            r->ul_State = (r->ul_State & ~MDF_C_Ripple_Drawn) | MDF_C_Ripple_Stepped;
        }
        else
            Unlink(r);
        r = next;
    }
}

// Presses the points of an object that lie close to a ripple's plane into its field. The plane is
// brought into the object's space, which saves moving every point to the world. pst_CurrentPoints
// must hold the points of the given geometry.
void MDF_Ripple_DisturbFromObject(OBJ_tdst_GameObject* object, GEO_tdst_Object* geometry)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (!object || !geometry || !d || !d->pst_CurrentPoints || geometry->l_NbPoints <= 0)
        return;
    if (!(object->ul_IdentityFlags & 0x5))
        return;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(object);
    if (m->ul_Type & 8)
        return;
    MATH_tdst_Matrix inverse{};
    MATH_InvertMatrix(&inverse, m);
    const MATH_tdst_Vector* points = d->pst_CurrentPoints.Get();
    for (MDF_tdst_Ripple* r = g_pst_Ripples; r; r = r->pst_Next)
    {
        if (!r->pw_A || r->pst_Owner == object)
            continue;
        MATH_tdst_Vector origin, u, v;
        MATH_TransformPoint(&origin, &inverse, &r->st_Origin);
        MATH_TransformVector(&u, &inverse, &r->st_U);
        MATH_TransformVector(&v, &inverse, &r->st_V);
        const float lu = Dot(u, u), lv = Dot(v, v);
        if (lu == 0.0f || lv == 0.0f)
            continue;
        // Scaling by 1 / length squared makes the dot product run from 0 to 1 along the edge, so
        // pu and pv are fractions of the field's width and height.
        const MATH_tdst_Vector n = Unit(Cross(v, u)), us = Mul(u, 1.0f / lu), vs = Mul(v, 1.0f / lv);
        float su = 0.0f, sv = 0.0f;
        int32_t count = 0;
        for (int32_t i = 0; i < geometry->l_NbPoints; i++)
        {
            const MATH_tdst_Vector dp = Sub(points[i], origin);
            const float dn = Dot(dp, n), pu = Dot(dp, us), pv = Dot(dp, vs);
            if (dn * dn < 0.02f && pu > 0.0f && pu < 1.0f && pv > 0.0f && pv < 1.0f)
            {
                su += pu;
                sv += pv;
                count++;
            }
        }
        if (!count)
            continue;
        const int32_t w = r->l_Width, h = r->l_Height;
        const int32_t x = int32_t(float(w) * (su / float(count))), y = int32_t(float(h) * (sv / float(count)));
        // Four nested squares add up: a cell in the inner 3 by 3 gets 4 * 256 = 1024, one in the
        // outermost ring of the 9 by 9 gets 256. A and B take opposite signs, which sets the field
        // moving. Cells past an edge wrap to the opposite side.
        for (int32_t radius = 1; radius <= 4; radius++)
            for (int32_t k = -radius; k <= radius; k++)
                for (int32_t i = -radius; i <= radius; i++)
                {
                    const int32_t c = ((x + i) % w + w) % w, row = ((y + k) % h + h) % h;
                    r->pw_A[row * w + c] = int16_t(r->pw_A[row * w + c] + 256);
                    r->pw_B[row * w + c] = int16_t(r->pw_B[row * w + c] - 256);
                }
    }
}
