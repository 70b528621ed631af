// The skin block of a geometry and the matrices its points are bound to.
#include "GEOskin.h"

#include <cstring>

#include "DISdata.h"
#include "DISwork.h"
#include "DRVservices.h"
#include "GEOpacked.h"
#include "GEOstruct.h"
#include "LOAcursor.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "TEXture/TEXprivate.h"
#include "VISstruct.h"

// Bytes of an entry before its weights: bone number, weight count, offset matrix.
static constexpr uint32_t GEO_C_BoneHead = 4 + sizeof(MATH_tdst_Matrix);

// The skin is hung on the geometry before it is filled, and each count is stored only after its
// array exists, so a block that fails halfway leaves something GEOM_FreeSkin can walk. An empty
// skin still takes 4 bytes, which keeps 0 free to mean failure.
uint32_t GEOM_LoadSkin(LOA_tdst_Cursor* c, GEO_tdst_Object* g)
{
    const char* start = c->pc_Cur;
    if (!LOA_Cursor_Has(c, 4))
        return 0;
    auto* skin = static_cast<GEO_tdst_Skin*>(TEX_p_AllocZero(sizeof(GEO_tdst_Skin)));
    g->p_Skin = skin;
    skin->uw_Word = LOA_Cursor_Short(c);
    const uint16_t n = LOA_Cursor_Short(c);
    // The least room n entries can take, checked before the table is allocated from that count.
    if (uint64_t{n} * GEO_C_BoneHead > LOA_Cursor_Left(c))
        return 0;
    skin->dpst_Bones = static_cast<Ptr32<GEO_tdst_SkinBone>*>(TEX_p_AllocZero(n * sizeof(Ptr32<GEO_tdst_SkinBone>)));
    skin->uw_NbBones = n;
    // Entries are stored from the last slot to the first.
    for (int32_t i = n - 1; i >= 0; i--)
    {
        // Weights of the entries already read used bytes that the first check did not count, so
        // each head is checked again.
        if (!LOA_Cursor_Has(c, GEO_C_BoneHead))
            return 0;
        auto* b = static_cast<GEO_tdst_SkinBone*>(TEX_p_AllocZero(sizeof(GEO_tdst_SkinBone)));
        skin->dpst_Bones[i] = b;
        b->uw_Bone = LOA_Cursor_Short(c);
        const uint16_t w = LOA_Cursor_Short(c);
        LOA_Cursor_Matrix(c, &b->st_Offset);
        if (!w)
            continue;
        if (4ull * w > LOA_Cursor_Left(c))
            return 0;
        // Three weights allocate 28 bytes: 12 for the words and 16 zero bytes behind them.
        b->dul_Weights = static_cast<uint32_t*>(TEX_p_AllocZero(4u * w + 16u));
        b->uw_NbWeights = w;
        for (uint32_t k = 0; k < w; k++)
        {
            const uint32_t word = LOA_Cursor_Long(c);
            // GEOM_SkinArrays indexes its point arrays without a test of its own and relies on
            // this one. Word 0x3F800005 names point 5, so it needs at least 6 points; the signed
            // compare also rejects every index when the count is negative.
            if (static_cast<int64_t>(GEO_ul_WeightPoint(word)) >= g->l_NbPoints)
                return 0;
            b->dul_Weights[k] = word;
        }
    }
    return static_cast<uint32_t>(c->pc_Cur - start);
}

// Also takes a partly loaded skin: slots that were not reached are null and are skipped.
void GEOM_FreeSkin(GEO_tdst_Skin* skin)
{
    if (!skin)
        return;
    if (skin->dpst_Bones)
        for (uint32_t i = 0; i < skin->uw_NbBones; i++)
            if (GEO_tdst_SkinBone* b = skin->dpst_Bones[i])
            {
                nok::Free(b->dul_Weights.Get());
                nok::Free(b);
            }
    nok::Free(skin->dpst_Bones.Get());
    nok::Free(skin);
}

bool GEO_ReadSkin(GEO_tdst_Object* g, LOA_tdst_Cursor* c)
{
    return GEOM_LoadSkin(c, g) != 0;
}

void GEO_FreeSkin(GEO_tdst_Object* g)
{
    GEOM_FreeSkin(static_cast<GEO_tdst_Skin*>(g->p_Skin.Get()));
    // Cleared so that a second call finds null and frees nothing.
    g->p_Skin = nullptr;
}

// Points are row vectors here, so negating x in all four rows negates the x of the transformed
// point: with identity axes and a translation of 2, a point at x = 1 lands at -3 instead of 3.
void MTX_MulMirrored(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* bone, const MATH_tdst_Matrix* m)
{
    // A mirrored copy: the bone matrix is shared and keeps its signs.
    MATH_tdst_Matrix b = *bone;
    b.st_X.x = -b.st_X.x;
    b.st_Y.x = -b.st_Y.x;
    b.st_Z.x = -b.st_Z.x;
    b.st_T.x = -b.st_T.x;
    // After the sign change even identity axes hold -1 in X.x, so the matrix has to be marked as
    // having a rotation.
    b.ul_Type |= MATH_Cul_Rotation;
    MATH_MulMatrix(out, &b, m);
}

// The matrix the bone number names among the object's additional matrices.
static void GEO_AddMatrix(const OBJ_tdst_GameObject* o, uint32_t bone, MATH_tdst_Matrix* out)
{
    // Identity is the answer for each early return below, so a bone without a usable matrix adds
    // nothing to its offset.
    MTX_SetIdentity(out);
    const OBJ_tdst_AddMatrices* am = nullptr;
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) && o->pst_Base)
        am = o->pst_Base->pst_AddMatrices;
    if (!am || !am->p_Array || bone >= am->ul_Count)
        return;
    // The flag selects the layout of the same array: whole matrices in place, or records that
    // refer to an object or a matrix elsewhere.
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer))
    {
        *out = reinterpret_cast<const MATH_tdst_Matrix*>(am->p_Array.Get())[bone];
        return;
    }
    const OBJ_tdst_AddPosition* p = reinterpret_cast<const OBJ_tdst_AddPosition*>(am->p_Array.Get()) + bone;
    const OBJ_tdst_GameObject* named = p->pst_Object;
    if (p->ul_Value == 0xFFFFFFFFu || (named && (named->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer)))
    {
        if (!named || !named->pst_Matrices || !o->pst_Matrices)
            return;
        // The named object's global matrix times the inverse of this object's gives its placement
        // in this object's space. With translations only, an object at x = 5 seen from one at x =
        // 2 gives 3.
        MATH_tdst_Matrix inverse = {};
        MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(o));
        MATH_MulMatrix(out, OBJ_pst_GetGlobalMatrix(named), &inverse);
    }
    else if (p->pst_Matrix)
        *out = *p->pst_Matrix;
}

// A point goes through the entry's own offset first and then through the additional matrix;
// mirroring is applied between the two.
void GEOM_BoneMatrix(const OBJ_tdst_GameObject* o, const GEO_tdst_SkinBone* b, bool mirror, MATH_tdst_Matrix* out)
{
    MATH_tdst_Matrix m = {};
    GEO_AddMatrix(o, b->uw_Bone, &m);
    if (mirror)
        MTX_MulMirrored(out, &b->st_Offset, &m);
    else
        MATH_MulMatrix(out, &b->st_Offset, &m);
}

static bool GEO_b_Mirrored(const OBJ_tdst_GameObject* o)
{
    const VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    return v && (v->ul_DrawMask & GEO_C_DrawMask_Mirror);
}

void GEOM_ComputeBoneMatrices(const OBJ_tdst_GameObject* o, const GEO_tdst_Object* g, MATH_tdst_Matrix* out,
                              uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
    {
        out[i] = {};
        // Every slot is filled before the skin is looked at, so a geometry without a skin still
        // returns usable matrices.
        MTX_SetIdentity(&out[i]);
    }
    const GEO_tdst_Skin* skin = static_cast<const GEO_tdst_Skin*>(g->p_Skin.Get());
    if (!skin)
        return;
    const bool mirror = GEO_b_Mirrored(o);
    for (uint32_t i = 0; i < skin->uw_NbBones; i++)
    {
        const GEO_tdst_SkinBone* b = skin->dpst_Bones[i];
        // The slot is the bone number, not the entry's place: entry 0 with bone 7 fills out[7].
        // When two entries share a bone, the later one stays.
        if (b && b->uw_NbWeights && b->uw_Bone < count)
            GEOM_BoneMatrix(o, b, mirror, &out[b->uw_Bone]);
    }
}

// Adds each entry's weighted share to the destination, so the caller must clear it first and must
// not pass the source array as destination. A point bound with weight 0.75 to a place at x = 4 and
// 0.25 to one at x = 8 ends at 5. A point no entry names gets nothing added.
void GEOM_SkinArrays(const OBJ_tdst_GameObject* o, const GEO_tdst_Object* g, bool mirror, const MATH_tdst_Vector* src,
                     MATH_tdst_Vector* dst)
{
    const GEO_tdst_Skin* skin = static_cast<const GEO_tdst_Skin*>(g->p_Skin.Get());
    if (!skin)
        return;
    for (int32_t i = skin->uw_NbBones - 1; i >= 0; i--)
    {
        const GEO_tdst_SkinBone* b = skin->dpst_Bones[i];
        if (!b || !b->uw_NbWeights)
            continue;
        MATH_tdst_Matrix bone = {}, m = {};
        GEOM_BoneMatrix(o, b, mirror, &bone);
        MATH_BakeScale(&m, &bone);
        // Without rotation or scale the point is used as it is and just the translation is added.
        const bool full = MATH_b_HasRotScale(&m);
        for (uint32_t k = 0; k < b->uw_NbWeights; k++)
        {
            const uint32_t word = b->dul_Weights[k];
            const float w = GEO_f_Weight(word);
            const MATH_tdst_Vector& p = src[GEO_ul_WeightPoint(word)];
            MATH_tdst_Vector& d = dst[GEO_ul_WeightPoint(word)];
            MATH_tdst_Vector t = p;
            if (full)
                t = {p.x * m.st_X.x + p.y * m.st_Y.x + p.z * m.st_Z.x, p.x * m.st_X.y + p.y * m.st_Y.y + p.z * m.st_Z.y,
                     p.x * m.st_X.z + p.y * m.st_Y.z + p.z * m.st_Z.z};
            d.x += w * (t.x + m.st_T.x);
            d.y += w * (t.y + m.st_T.y);
            d.z += w * (t.z + m.st_T.z);
        }
    }
}

// True means that the current points now lie in the work buffer. The driver path returns false
// because it moves no points on the processor.
bool GEOM_SkinPoints(OBJ_tdst_GameObject* o, GEO_tdst_Object* g)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    const auto* skin = static_cast<const GEO_tdst_Skin*>(g->p_Skin.Get());
    if (!d || !skin || !(d->ul_CurrentDrawMask & GEO_C_DrawMask_Skin) ||
        !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix))
        return false;
    const bool mirror = GEO_b_Mirrored(o);
    const auto* packed = static_cast<const GEO_tdst_PackedBuffers*>(g->p_PackedBuffers.Get());
    if (packed && packed->ul_Format == GEO_C_Format_HardSkin)
    {
        // The driver skins: it gets one matrix a bone entry.
        for (int32_t i = skin->uw_NbBones - 1; i >= 0; i--)
        {
            const GEO_tdst_SkinBone* b = skin->dpst_Bones[i];
            if (!b || !b->uw_NbWeights)
                continue;
            MATH_tdst_Matrix m = {};
            GEOM_BoneMatrix(o, b, mirror, &m);
            // The driver's slot is the entry's index, unlike GEOM_ComputeBoneMatrices, which uses
            // the bone number.
            PCVertexShaderState::SetBoneMatrix(static_cast<uint32_t>(i), &m);
        }
        // Entries without weights are counted too, since skipping them above does not renumber the
        // others.
        PCVertexShaderState::SetBoneCount(skin->uw_NbBones);
        return false;
    }
    // The count is bounded before the clear and the skinning write that many vectors into the work
    // buffer.
    if (g->l_NbPoints <= 0 || g->l_NbPoints > DISP_C_WorkVertices || !g->dst_Point)
        return false;
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    // The second point area holds the points of an earlier deformation.
    MATH_tdst_Vector* first = w->ast_SkinPoints;
    MATH_tdst_Vector* second = w->ast_SkinNormals;
    // Read before the flag is set below. The first skinning goes from the geometry's points to the
    // first area; a further one starts from that result and needs the second area, because the
    // sums cannot be built over their own source.
    const bool again = (d->ul_PassFlags & GEO_C_Pass_Skinned) != 0;
    const MATH_tdst_Vector* src = again ? first : g->dst_Point.Get();
    MATH_tdst_Vector* dst = again ? second : first;
    const auto n = static_cast<size_t>(g->l_NbPoints);
    std::memset(dst, 0, n * sizeof(MATH_tdst_Vector));
    GEOM_SkinArrays(o, g, mirror, src, dst);
    // Copied back so that the current points are in the first area after either route, as the pass
    // flag promises.
    if (again)
        std::memcpy(first, dst, n * sizeof(MATH_tdst_Vector));
    d->ul_PassFlags |= GEO_C_Pass_Skinned;
    d->pst_CurrentPoints = first;
    return true;
}

void GEOM_DeformForDraw(OBJ_tdst_GameObject* o, GEO_tdst_Object* g)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    bool deformed = g->p_Skin && GEOM_SkinPoints(o, g);
    // A geometry skinned on the driver keeps its points.
    if (g->ul_DrawType == GEO_C_Format_HardSkin)
        deformed = false;
    // Normals are also rebuilt when this call skinned nothing, if the draw mask asks for them and
    // the pass flag shows that the current points were skinned before.
    if (deformed || ((d->ul_CurrentDrawMask & GEO_C_DrawMask_PointNormals) && (d->ul_PassFlags & GEO_C_Pass_Skinned)))
        GEOM_ComputePointNormals(g, d->pst_CurrentPoints);
}
