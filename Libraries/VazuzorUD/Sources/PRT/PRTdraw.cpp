// The type's draw callback: once a display frame it steps the simulation,
// then draws the live particles as sprites of the effects' scratch geometry
// or as copies of the particle object.
#include "CAMera/MSTKstack.h"
#include "DISplay/DISwork.h"
#include "DISplay/SORTlist.h"
#include "GFX/GFXprivate.h"
#include "LIGht/CLRops.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJstruct.h"
#include "PRTprivate.h"
#include "VISstruct.h"

namespace
{
constexpr uint32_t PRT_C_SpriteMaskClear = 0x04000000 | 0x120;
constexpr uint32_t PRT_C_SpriteMaskSet = 0x800;
constexpr uint32_t PRT_C_SortedPass = 0x10000;

// Life fraction, colour and size factor of a particle by its phase.
uint32_t PRT_Colour(const PRT_tdst_Generator* g, const PRT_tdst_Particle* p, float* sizeFactor)
{
    float t = p->f_Life * p->f_InvLife;
    // Written so that a NaN fails the first test and becomes 0 rather than spreading into colours
    // and sizes.
    t = t >= 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f;
    const uint32_t f = g->ul_Flags;
    float k = 1.0f;
    uint32_t c;
    switch (p->ul_Flags & PRT_C_PhaseMask)
    {
    case PRT_C_PhaseBirth:
        // Birth passes the reverse of the life fraction: at t = 0.25 the blend gets 0.75, where
        // the other phases pass t itself.
        c = CLR_Blend(g->ul_BirthColour, g->ul_MainColour, 1.0f - t);
        if (f & PRT_C_BirthColourByLife)
            c = CLR_Scale(c, 1.0f - t);
        if (f & PRT_C_BirthSizeByLife)
            k *= 1.0f - t;
        break;
    case PRT_C_PhaseMain:
        c = CLR_Blend(g->ul_EndColour, g->ul_MainColour, t);
        break;
    // Takes the fade phase and the unused value 3, so c is set on each path.
    default:
        c = CLR_Blend(g->ul_FadeColour, g->ul_EndColour, t);
        if (f & PRT_C_FadeColourByLife)
            c = CLR_Scale(c, t);
        if (f & PRT_C_SizeByLife)
            k *= t;
        // The two size flags multiply when both are set: t = 0.25 with a growth of 2 gives 0.25 *
        // 2.5 = 0.625.
        if (f & PRT_C_SizeGrows)
            k *= (1.0f - t) * g->f_Growth + 1.0f;
        break;
    }
    *sizeFactor = k;
    return c;
}

const MATH_tdst_Vector* PRT_MatrixAxis(const MATH_tdst_Matrix* m, uint8_t choice)
{
    // Choices other than 1 and 2 give Z, zero included, so the caller must have ruled out zero as
    // "no choice" first.
    return choice == 1 ? &m->st_X : (choice == 2 ? &m->st_Y : &m->st_Z);
}

// Writes four UVs a frame, so GFX_ReserveMesh must have made room for them. Rows count down from v
// = 1: in a 4 by 2 atlas frame 5 covers u 0.25 to 0.5 and v 0.5 to 0. The limit of 128 matches the
// one in PRT_DrawAsSprites.
void PRT_SpriteUVs(const PRT_tdst_Generator* g)
{
    const uint32_t cols = g->uc_AtlasColumns, rows = g->uc_AtlasRows;
    GEO_tdst_UV* uv = GFX_Geo()->dst_UV.Get();
    for (uint32_t r = 0, f = 0; r < rows; r++)
        for (uint32_t c = 0; c < cols && f < 128; c++, f++, uv += 4)
        {
            const float u0 = static_cast<float>(c) / static_cast<float>(cols);
            const float u1 = static_cast<float>(c + 1) / static_cast<float>(cols);
            const float v0 = 1.0f - static_cast<float>(r) / static_cast<float>(rows);
            const float v1 = 1.0f - static_cast<float>(r + 1) / static_cast<float>(rows);
            uv[0] = {u0, v0};
            uv[1] = {u1, v0};
            uv[2] = {u1, v1};
            uv[3] = {u0, v1};
        }
}

void PRT_TurnAxes(uint32_t word, MATH_tdst_Vector* a, MATH_tdst_Vector* b)
{
    // The top ten bits pick one of 1024 sine entries, so a turn below 1/1024 of a circle leaves
    // the axes as they are.
    const uint32_t i = word >> 22;
    if (!i)
        return;
    // The cosine is the sine a quarter turn, 256 entries, further on; the mask wraps it, so entry
    // 900 reads 132.
    const float s = MATH_gaf_SinTable[i], c = MATH_gaf_SinTable[(i + 256) & 1023];
    // Both inputs are copied because a is overwritten before b is worked out from the old pair.
    const MATH_tdst_Vector x = *a, y = *b;
    *a = {x.x * c + y.x * s, x.y * c + y.y * s, x.z * c + y.z * s};
    *b = {y.x * c - x.x * s, y.y * c - x.y * s, y.z * c - x.z * s};
}

float PRT_Angle(uint32_t word)
{
    // The upper 16 bits cover one full turn: 0x40000000 gives 16384 / 65536 of it, a quarter turn.
    // This keeps more bits than the sprite path.
    return static_cast<float>(word >> 16) * (2.0f * PRT_C_Pi / 65536.0f);
}

void PRT_Step(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g, PRT_tdst_Instance* in, const DISP_tdst_DisplayData* d)
{
    // Without display data the number always differs from the last one, so each such call steps
    // the simulation.
    const uint32_t frame = d ? d->ul_FrameCounter : in->ul_LastFrame + 1;
    if (in->ul_LastFrame == frame)
        return;
    if (GFX_EngineRuns() && !(g->ul_Flags & PRT_C_Frozen) && !(o->ul_StatusFlags & OBJ_C_StatusFlag_ExcludedUntilReset))
    {
        const float dt = GFX_FrameTime();
        if (!(g->ul_Flags & PRT_C_NoUpdate))
            PRT_Update(o, g, in, dt, 0);
        if ((g->ul_Flags & PRT_C_On) && !(g->ul_Flags & PRT_C_NoEmission))
            PRT_Emit(o, g, in, dt, 0, 0);
    }
    // Set even when the engine is halted or the generator frozen, so a later draw in the same
    // frame does not step it either.
    in->ul_LastFrame = frame;
}
} // namespace

void PRT_SpriteAxes(const PRT_tdst_Generator* g, const PRT_tdst_Set* s, MATH_tdst_Vector* a, MATH_tdst_Vector* b)
{
    const MATH_tdst_Matrix* m = &s->st_Matrix;
    const uint8_t c0 = g->auc_AxisChoice[0], c1 = g->auc_AxisChoice[1];
    // An explicit pair wins over the flags. With neither, the camera's X and Y turn the sprites to
    // face the view, and without a current display the world's X and Y stand in.
    if (c0 && c1 && c0 != c1)
    {
        *a = *PRT_MatrixAxis(m, c0);
        *b = *PRT_MatrixAxis(m, c1);
    }
    else if (g->ul_Flags & PRT_C_AxesYZ)
    {
        *a = m->st_Y;
        *b = m->st_Z;
    }
    else if (g->ul_Flags & PRT_C_AxesXZ)
    {
        *a = m->st_X;
        *b = m->st_Z;
    }
    else if (g->ul_Flags & PRT_C_AxesXY)
    {
        *a = m->st_X;
        *b = m->st_Y;
    }
    else if (DISP_gpst_Current)
    {
        *a = GFX_Camera()->st_Matrix.st_X;
        *b = GFX_Camera()->st_Matrix.st_Y;
    }
    else
    {
        *a = {1.0f, 0.0f, 0.0f};
        *b = {0.0f, 1.0f, 0.0f};
    }
}

void PRT_DrawAsSprites(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g, PRT_tdst_Instance* in)
{
    const uint32_t n = PRT_CountLive(in);
    if (!n || !DISP_gpst_Current)
        return;
    // A particle shows one of the first 128 frames at most.
    int32_t frames = g->uc_AtlasColumns * g->uc_AtlasRows;
    frames = frames > 128 ? 128 : frames;
    // Ten particles with 16 frames need 40 points, 64 UVs, 20 triangles and one element. UVs go by
    // frame, not by particle, as sprites showing the same frame share them.
    GFX_ReserveMesh(static_cast<int32_t>(4 * n), 4 * frames, static_cast<int32_t>(2 * n), 1);
    PRT_SpriteUVs(g);
    MATH_tdst_Vector* pt = GFX_Geo()->dst_Point.Get();
    uint32_t* colour = GFX_Colours();
    // Runs on across the sets, so their quads lie one after another in the scratch mesh and
    // together fill exactly the room reserved for n.
    int32_t q = 0;
    for (int32_t i = 0; i < in->l_NbSets; i++)
    {
        const PRT_tdst_Set* s = &in->dst_Sets[i];
        MATH_tdst_Vector axis1, axis2;
        PRT_SpriteAxes(g, s, &axis1, &axis2);
        for (uint32_t k = 0; k < s->uw_NbLive; k++, q++)
        {
            const PRT_tdst_Particle* p = &s->dst_Particles[k];
            float factor;
            const uint32_t c = PRT_Colour(g, p, &factor);
            MATH_tdst_Vector a, b;
            VEC_Scale(&a, &axis1, p->f_Size * factor);
            VEC_Scale(&b, &axis2, ((g->ul_Flags & PRT_C_Square) ? p->f_Size : p->f_Size2) * factor);
            PRT_TurnAxes(p->ul_Rotation, &a, &b);
            MATH_tdst_Vector* v = pt + 4 * q;
            // The corners go round as -a-b, +a-b, +a+b, -a+b, the order in which PRT_SpriteUVs
            // writes its four UVs. Changing one order without the other would twist the picture.
            VEC_Sub(&v[0], &p->st_Pos, &a);
            VEC_SubFrom(&v[0], &b);
            VEC_Add(&v[1], &p->st_Pos, &a);
            VEC_SubFrom(&v[1], &b);
            VEC_Add(&v[2], &p->st_Pos, &a);
            VEC_AddTo(&v[2], &b);
            VEC_Sub(&v[3], &p->st_Pos, &a);
            VEC_AddTo(&v[3], &b);
            colour[4 * q] = colour[4 * q + 1] = colour[4 * q + 2] = colour[4 * q + 3] = c;
            int32_t f = static_cast<int32_t>((p->ul_Flags & PRT_C_FrameMask) >> PRT_C_FrameShift);
            // A frame number beyond the atlas shows the last frame, so 20 of 16 becomes 15 and no
            // unwritten UVs are used.
            f = f < frames ? f : frames - 1;
            GFX_SetQuadTriangles(0, 2 * q, 4 * q, 4 * f);
        }
    }
    GFX_Geo()->dst_Element[0].l_SubMaterial = 0;
    VIS_tdst_Visual* shared = OBJ_pst_GetVisual(GFX_gpst_SharedObject);
    const VIS_tdst_Visual* own = OBJ_pst_GetVisual(o);
    // The shared object borrows the material for this one draw; a generator object without a
    // visual draws with none.
    shared->pst_Material = own ? own->pst_Material.Get() : nullptr;
    GFX_DrawShared(PRT_C_SpriteMaskClear, PRT_C_SpriteMaskSet);
    // The material is the generator object's, not the scratch object's.
    shared->pst_Material = nullptr;
}

namespace
{
// The colours a particle object is drawn with: its point count, then one
// colour a point, lent to its visual as unlit instance colours.
uint32_t* PRT_gpul_ObjectColours;
// Counts points and leaves out the leading count word, so room for 100 points is a block of 404
// bytes.
uint32_t PRT_gul_ObjectColourRoom;

uint32_t* PRT_ObjectColours(const GOBJ_tdst_Object* geo)
{
    // The cast below is valid for geometry alone. For other types the null result makes the caller
    // keep the object's own colours and lighting.
    if (GOBJ_ul_GetType(geo) != GOBJ_C_Type_Geometry)
        return nullptr;
    const int32_t n = reinterpret_cast<const GEO_tdst_Object*>(geo)->l_NbPoints;
    if (n <= 0)
        return nullptr;
    if (PRT_gul_ObjectColourRoom < static_cast<uint32_t>(n))
    {
        PRT_Free(PRT_gpul_ObjectColours);
        PRT_gpul_ObjectColours = static_cast<uint32_t*>(PRT_p_AllocZero(4 * (static_cast<uint32_t>(n) + 1)));
        PRT_gul_ObjectColourRoom = static_cast<uint32_t>(n);
    }
    // Written on each call because the buffer only grows: a smaller object reuses a larger block
    // and must not inherit its count.
    PRT_gpul_ObjectColours[0] = static_cast<uint32_t>(n);
    return PRT_gpul_ObjectColours;
}
} // namespace

void PRT_DrawAsObjects(OBJ_tdst_GameObject*, PRT_tdst_Generator* g, PRT_tdst_Instance* in)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    OBJ_tdst_GameObject* po = g->pst_ParticleObject;
    VIS_tdst_Visual* pv = po ? OBJ_pst_GetVisual(po) : nullptr;
    GOBJ_tdst_Object* geo = pv ? pv->pst_Object.Get() : nullptr;
    if (!d || !geo || !geo->pst_Type || !geo->pst_Type->pfn_Draw)
        return;
    // Other users of the particle object share this visual, so both fields are saved here and put
    // back after the loop.
    const Ptr32<uint32_t> ownColours = pv->pul_InstanceColours;
    const uint32_t ownMask = pv->ul_DrawMask;
    uint32_t* colours = PRT_ObjectColours(geo);
    if (colours)
    {
        pv->pul_InstanceColours = colours;
        pv->ul_DrawMask |= DISP_C_Mask_NoLights;
    }
    for (int32_t i = 0; i < in->l_NbSets; i++)
    {
        const PRT_tdst_Set* s = &in->dst_Sets[i];
        for (uint32_t k = 0; k < s->uw_NbLive; k++)
        {
            const PRT_tdst_Particle* p = &s->dst_Particles[k];
            float factor;
            const uint32_t c = PRT_Colour(g, p, &factor);
            const float size = p->f_Size * factor;
            // Skips particles shrunk to almost nothing before a nearly singular matrix is built
            // for them.
            if (size < 0.0001f)
                continue;
            MATH_tdst_Matrix m{};
            MATH_MakeRotationZ(&m, PRT_Angle(p->ul_Rotation), true);
            if (s->dul_Rotations)
            {
                MATH_RotateLocalX(&m, PRT_Angle(s->dul_Rotations[2 * k]));
                MATH_RotateLocalY(&m, PRT_Angle(s->dul_Rotations[2 * k + 1]));
            }
            // The position is set after the local turns, so the copy spins about its own origin;
            // the type bit then marks the matrix as having a translation.
            m.st_T = p->st_Pos;
            m.ul_Type |= MATH_Cul_Translation;
            MATH_SetUniformScale(&m, size);
            // A failed push leaves the loop before MSTK_Drop, which must pair with a successful
            // one. It ends this set; the next set still tries.
            if (!MSTK_PushMultiply(&d->st_MatrixStack, &m))
                break;
            if (colours)
                for (uint32_t v = 1; v <= colours[0]; v++)
                    colours[v] = c;
            d->pst_CurrentMatrix = d->st_MatrixStack.pst_Top;
            d->st_Driver.pfnl_SetWorldMatrix(d->pst_CurrentMatrix);
            d->pst_CurrentGameObject = po;
            geo->pst_Type->pfn_Draw(po);
            MSTK_Drop(&d->st_MatrixStack);
        }
    }
    pv->pul_InstanceColours = ownColours;
    pv->ul_DrawMask = ownMask;
    // After the last drop the display and driver still hold a copy's matrix, so both are set back
    // to the top of the stack.
    d->pst_CurrentMatrix = d->st_MatrixStack.pst_Top;
    d->st_Driver.pfnl_SetWorldMatrix(d->pst_CurrentMatrix);
}

void PRT_Draw(OBJ_tdst_GameObject* o)
{
    PRT_tdst_Generator* g = PRT_GetGenerator(o);
    if (!g)
        return;
    if (!(g->ul_Flags & PRT_C_On))
    {
        o->uc_ControlFlags |= OBJ_C_ControlFlag_GeneratorIdle;
        return;
    }
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    // A transparent generator is queued here and neither stepped nor drawn; that waits for a call
    // that gets past this test.
    if (d && !(d->ul_PassFlags & DISP_C_Pass_AllInOne) && (g->ul_Flags & PRT_C_Transparent))
    {
        // Queued with the view matrix: particle positions are world positions.
        const float depth = d->pst_CurrentMatrix ? d->pst_CurrentMatrix->st_T.z : 0.0f;
        const Ptr32<MATH_tdst_Matrix> current = d->pst_CurrentMatrix;
        d->pst_CurrentMatrix = &d->st_MatrixStack.ast_Stack[0];
        SORT_QueueObjectAtDepth(d, o, depth);
        d->pst_CurrentMatrix = current;
        return;
    }
    PRT_tdst_Instance* in = PRT_ObjectInstance(o, g);
    if (!in)
        return;
    // Comes before the display level test, so particles keep moving while the object is not
    // displayed.
    PRT_Step(o, g, in, d);
    if (!o->uc_DisplayLevel)
        return;
    if (d && PRT_CountLive(in))
    {
        const uint32_t mask = d->ul_CurrentDrawMask, pass = d->ul_PassFlags;
        // Read before the next line changes the pass flags, and kept because the save and the
        // restore must be done or skipped together.
        const bool sorted = (d->ul_PassFlags & PRT_C_SortedPass) != 0;
        d->ul_PassFlags |= DISP_C_Pass_Sorted;
        // Particle positions are already in world space, so the object's own matrices must not
        // apply to them a second time.
        if (!sorted)
            MSTK_SaveAndReset(&d->st_MatrixStack);
        d->pst_CurrentMatrix = d->st_MatrixStack.pst_Top;
        d->st_Driver.pfnl_SetWorldMatrix(d->pst_CurrentMatrix);
        if ((g->ul_Flags & PRT_C_AsObjects) && g->pst_ParticleObject)
            PRT_DrawAsObjects(o, g, in);
        else
            PRT_DrawAsSprites(o, g, in);
        d->ul_CurrentDrawMask = mask;
        d->ul_PassFlags = pass;
        if (!sorted)
        {
            MSTK_Restore(&d->st_MatrixStack);
            d->pst_CurrentMatrix = d->st_MatrixStack.pst_Top;
            d->st_Driver.pfnl_SetWorldMatrix(d->pst_CurrentMatrix);
        }
    }
    // Runs after the drawing, which still reads the sets, and also when no particle is live, so
    // emptied sets can go.
    PRT_RemoveFinishedSets(g, in);
}
