// Cloth: the block, binding the points, and the step of each display pass.
#include "MDFcloth.h"

#include <cstring>

#include "COLstruct.h"
#include "LOAcursor.h"
#include "MDFarrays.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "MDFwind.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "base/memory/Allocator.h"

using namespace mdfv;

namespace
{
// Bounds of the frame time taken into a step, in seconds. The upper bound sits just under the
// default, so a clamped frame time never exceeds c_f_DefaultDt.
constexpr float c_f_MinDt = 0.004999999888f;
constexpr float c_f_MaxDt = 0.0333333015f;
constexpr float c_f_DefaultDt = 0.033333335f;

MDF_tdst_Cloth* Data(MDF_tdst_Modifier* modifier)
{
    return static_cast<MDF_tdst_Cloth*>(modifier->p_Data);
}

// A point the simulation may move: bound to a matrix translation and not pinned. Testing this
// first also makes it valid to dereference pst_Pos.
bool Free(const MDF_tdst_ClothPoint& p)
{
    return p.pst_Pos && !(p.ul_Flags & MDF_C_ClothPoint_Fixed);
}

// Clears the counts along with the pointers, so loops over the cloth find nothing and a second
// call does nothing.
void FreeArrays(MDF_tdst_Cloth* c)
{
    void* const arrays[] = {c->dst_Points, c->dst_Links, c->dst_Planes};
    for (void* p : arrays)
        if (p)
            nok::Free(p);
    c->dst_Points = nullptr;
    c->dst_Links = nullptr;
    c->dst_Planes = nullptr;
    c->ul_NumPoints = c->ul_NumLinks = c->ul_NumPlanes = 0;
}

// Values of a cloth made without a source. A smoothing factor of 1 makes the step follow the
// clamped frame time at once, and the identity matrix stands in until MDF_Cloth_Apply computes the
// owner's inverse.
MDF_tdst_Cloth Defaults(OBJ_tdst_GameObject* owner)
{
    MDF_tdst_Cloth c{};
    c.pst_Owner = owner;
    c.ul_OuterIterations = 2;
    c.ul_LinkIterations = 2;
    c.st_Gravity = V(0.0f, 0.0f, -5.0f);
    c.f_DtSmoothing = 1.0f;
    c.f_NoiseScaleU = c.f_NoiseScaleV = 0.8f;
    c.f_NoiseSpeedU = c.f_NoiseSpeedV = 1.2f;
    c.f_FrictionSlow = 0.5f;
    c.f_FrictionSlide = 0.95f;
    c.f_SmoothedDt = c_f_DefaultDt;
    MTX_SetIdentity(&c.st_InvOwner);
    return c;
}

// The translation of the owner's additional matrix, null past them.
MATH_tdst_Vector* AddMatrixTranslation(const OBJ_tdst_GameObject* owner, uint32_t index)
{
    const OBJ_tdst_AddMatrices* a = owner->pst_Base->pst_AddMatrices.Get();
    if (!a || index >= a->ul_Count || !a->p_Array)
        return nullptr;
    // The flag tells how the array is laid out: entries that hold a pointer to a matrix, which may
    // be null, or the matrices themselves in place.
    if (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer)
    {
        MATH_tdst_Matrix* m = reinterpret_cast<OBJ_tdst_AddPosition*>(a->p_Array.Get())[index].pst_Matrix.Get();
        return m ? &m->st_T : nullptr;
    }
    return &reinterpret_cast<MATH_tdst_Matrix*>(a->p_Array.Get())[index].st_T;
}

// Must hold before AddMatrixTranslation is called, since that dereferences pst_Base without a
// test.
bool HasAddMatrices(const OBJ_tdst_GameObject* o)
{
    return o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) && o->pst_Base &&
           o->pst_Base->pst_AddMatrices;
}

// Turns a direction by st_InvOwner, so the result depends on MDF_Cloth_Apply having refreshed that
// matrix in this pass.
MATH_tdst_Vector LocalDirection(const MDF_tdst_Cloth* c, const MATH_tdst_Vector& v)
{
    MATH_tdst_Vector out;
    MATH_TransformVector(&out, &c->st_InvOwner, &v);
    return out;
}

// Adds this pass's wind to each free point, varied over the cloth by a noise field that is sampled
// at the point's U and V and scrolls with time.
void Wind(MDF_tdst_Cloth* c, float h)
{
    OBJ_tdst_GameObject* o = c->pst_Owner;
    MATH_tdst_Vector w{};
    const bool withSource =
        o && o->pst_Extended &&
        MDF_WindSources_GetWind(MDF_WindSources_GetTable(), o, o->pst_Extended->pst_WindSlot.Get(), &w) != 0;
    if (withSource)
    {
        // With a wind source, st_WindMin is no lower bound but a scale per axis on the source's
        // wind: a local wind of (4, 0, 2) with a scale of (0.5, 1, 1) becomes (2, 0, 2).
        w = LocalDirection(c, w);
        w = V(w.x * c->st_WindMin.x, w.y * c->st_WindMin.y, w.z * c->st_WindMin.z);
    }
    else if (std::memcmp(&c->st_WindMin, &c->st_WindMax, sizeof c->st_WindMin) == 0)
        return;
    // Used without a source only, where the noise picks a place between the two bounds.
    const MATH_tdst_Vector span = Sub(c->st_WindMax, c->st_WindMin);
    for (uint32_t i = 0; i < c->ul_NumPoints; i++)
    {
        MDF_tdst_ClothPoint& p = c->dst_Points[i];
        if (!Free(p))
            continue;
        const float at[2] = {c->f_NoiseOffsetU + c->f_NoiseScaleU * p.f_U,
                             c->f_NoiseOffsetV + c->f_NoiseScaleV * p.f_V};
        // Moves noise from -1..1 to 0..1. Without a source, noise of 0 gives n = 0.5, so bounds of
        // (0, 0, 0) and (4, 0, 0) add a wind of (2, 0, 0).
        const float n = (MDF_Noise2D(&MATH_gst_NoiseTables, at) + 1.0f) * 0.5f;
        p.st_Wind = Add(p.st_Wind, withSource ? Mul(w, n) : Add(c->st_WindMin, Mul(span, n)));
    }
    c->f_NoiseOffsetU += h * c->f_NoiseSpeedU;
    c->f_NoiseOffsetV += h * c->f_NoiseSpeedV;
    // Keeps the offset small enough for a float to still register the tiny step added each pass,
    // about 0.04 at the default speed and the longest step.
    if (c->f_NoiseOffsetU > 512.0f)
        c->f_NoiseOffsetU -= 512.0f;
    if (c->f_NoiseOffsetV > 512.0f)
        c->f_NoiseOffsetV -= 512.0f;
}

// Sums gravity, wind and outside force into the acceleration that Integrate reads next.
void Accelerations(MDF_tdst_Cloth* c)
{
    const MATH_tdst_Vector g = LocalDirection(c, c->st_Gravity);
    for (uint32_t i = 0; i < c->ul_NumPoints; i++)
    {
        MDF_tdst_ClothPoint& p = c->dst_Points[i];
        if (!Free(p))
            continue;
        p.st_Accel = Add(g, Add(p.st_Wind, p.st_Force));
        // Wind and force are accumulators for one pass. Left uncleared, they would build up, as
        // Wind adds to what is there.
        p.st_Wind = p.st_Force = V(0.0f, 0.0f, 0.0f);
    }
}

// Moves the points by Verlet integration: no speed is stored, it is implied by the distance
// between the position and st_Prev. Pinned points are instead carried along with the father.
void Integrate(MDF_tdst_Cloth* c, float h)
{
    OBJ_tdst_GameObject* o = c->pst_Owner;
    const bool reset = (c->ul_Flags & MDF_C_Cloth_ResetSpeeds) != 0;
    OBJ_tdst_Hierarchy* hierarchy =
        (c->ul_Flags & MDF_C_Cloth_NoFatherFollow) || !o ? nullptr : OBJ_pst_GetHierarchy(o);
    OBJ_tdst_GameObject* father = hierarchy ? hierarchy->pst_FatherInit.Get() : nullptr;
    MATH_tdst_Matrix follow;
    // Builds the placement that the local matrix gives under the father, expressed in the owner's
    // space. Orthonormalizing removes scale, so pinned points are turned and moved but not
    // stretched.
    if (hierarchy && father)
    {
        MATH_tdst_Matrix f;
        MATH_MulMatrix(&f, &hierarchy->st_LocalMatrix, OBJ_pst_GetGlobalMatrix(father));
        MATH_MulMatrix(&follow, &f, &c->st_InvOwner);
        MATH_Orthonormalize(&follow);
        // The father is read from pst_FatherInit above, so clearing this link does not stop the
        // next pass from finding it.
        hierarchy->pst_Father = nullptr;
    }
    const float h2 = h * h;
    for (uint32_t i = 0; i < c->ul_NumPoints; i++)
    {
        MDF_tdst_ClothPoint& p = c->dst_Points[i];
        if (!p.pst_Pos)
            continue;
        if (p.ul_Flags & MDF_C_ClothPoint_Fixed)
        {
            // Without a father to follow, a pinned point stays wherever its matrix puts it.
            if (!(hierarchy && father))
                continue;
            // For a pinned point st_Prev is its rest place, not its last position. It is
            // transformed afresh each pass and must not be overwritten outside a reset, or the
            // follow matrix would pile up on itself.
            if (reset)
                p.st_Prev = *p.pst_Pos;
            MATH_TransformPoint(p.pst_Pos, &follow, &p.st_Prev);
            continue;
        }
        // Equal positions mean zero speed, so the first step after binding moves by acceleration
        // alone.
        if (reset)
            p.st_Prev = *p.pst_Pos;
        // Next position = 2 * pos - prev + accel * h * h. With pos 1.0, prev 0.9, accel -5 and h
        // 1/30, that is 1.1 - 0.0056 = 1.0944. The old position is saved first because st_Prev
        // takes it afterwards.
        const MATH_tdst_Vector pos = *p.pst_Pos;
        *p.pst_Pos = Add(Sub(Mul(pos, 2.0f), p.st_Prev), Mul(p.st_Accel, h2));
        p.st_Prev = pos;
    }
    c->ul_Flags &= ~MDF_C_Cloth_ResetSpeeds;
}

// Pulls each link back to its rest length, one after another. A later link disturbs those already
// solved, which is why MDF_Cloth_Apply repeats the whole sweep.
void Links(MDF_tdst_Cloth* c)
{
    for (uint32_t i = 0; i < c->ul_NumLinks; i++)
    {
        const MDF_tdst_ClothLink& l = c->dst_Links[i];
        MDF_tdst_ClothPoint& a = c->dst_Points[l.ul_A];
        MDF_tdst_ClothPoint& b = c->dst_Points[l.ul_B];
        if (!a.pst_Pos || !b.pst_Pos)
            continue;
        const MATH_tdst_Vector d = Sub(*b.pst_Pos, *a.pst_Pos);
        const float l2 = Dot(d, d);
        // Two points at the same place give no direction to push along, and the division by the
        // length would fail.
        if (l2 == 0.0f)
            continue;
        const float len = std::sqrt(l2);
        if (len == 0.0f)
            continue;
        const bool aFixed = (a.ul_Flags & MDF_C_ClothPoint_Fixed) != 0;
        const bool bFixed = (b.ul_Flags & MDF_C_ClothPoint_Fixed) != 0;
        if (aFixed || bFixed)
        {
            // The end that is not pinned takes the whole correction: with rest 1 and length 1.5, k
            // is 1/3 and the point moves 0.5 along the link.
            const float k = (len - l.f_Rest) / len;
            if (aFixed)
                *b.pst_Pos = Sub(*b.pst_Pos, Mul(d, k));
            else
                *a.pst_Pos = Add(*a.pst_Pos, Mul(d, k));
            continue;
        }
        // Two free ends share the correction: with rest 1 and length 1.5, k is 1/6 and each moves
        // 0.25 towards the other. A link that is too short gives a negative k and pushes them
        // apart.
        const float k = (len - l.f_Rest) * 0.5f / len;
        *a.pst_Pos = Add(*a.pst_Pos, Mul(d, k));
        *b.pst_Pos = Sub(*b.pst_Pos, Mul(d, k));
    }
}

void Planes(MDF_tdst_Cloth* c)
{
    for (uint32_t k = 0; k < c->ul_NumPlanes; k++)
    {
        const MDF_tdst_ClothPlane& pl = c->dst_Planes[k];
        for (uint32_t i = 0; i < c->ul_NumPoints; i++)
        {
            MDF_tdst_ClothPoint& p = c->dst_Points[i];
            if (!Free(p))
                continue;
            // Signed distance to the plane, which relies on a normal of unit length; loading does
            // not normalize it. With normal (0, 0, 1) and f_D 2, a point at z 1.5 gives -0.5 and
            // is lifted to z 2.
            const float m = Dot(pl.st_Normal, *p.pst_Pos) - pl.f_D;
            if (m >= 0.0f)
                continue;
            *p.pst_Pos = Add(*p.pst_Pos, Mul(pl.st_Normal, -m));
            MDF_Cloth_Friction(c, &p, pl.st_Normal);
        }
    }
}

// Tests the cloth against the objects in the owner's overlap list; without collision data or a
// list there is nothing to do.
void Collisions(MDF_tdst_Cloth* c)
{
    OBJ_tdst_GameObject* o = c->pst_Owner;
    if ((c->ul_Flags & MDF_C_Cloth_NoCollisions) || !o || !o->pst_Extended || !o->pst_Extended->pst_Col)
        return;
    const COL_tdst_OverlapList* list = o->pst_Extended->pst_Col->pst_Overlap.Get();
    if (!list || !list->ppst_Objects)
        return;
    // The count is held to the list's capacity so the loop cannot run past it.
    const uint32_t n = list->ul_Count < COL_C_OverlapCapacity ? list->ul_Count : COL_C_OverlapCapacity;
    for (uint32_t i = 0; i < n; i++)
    {
        // Entries are 32-bit values. Zero, and values whose two low bits are 01, are skipped
        // before the rest are turned into pointers.
        const uint32_t raw = list->ppst_Objects.Get()[i].Raw();
        if (!raw || (raw & 3) == 1)
            continue;
        OBJ_tdst_GameObject* other = host::FromAddr32<OBJ_tdst_GameObject>(raw);
        // The last object hit in list order is the one remembered.
        if (other != o && MDF_Cloth_CollideObject(c, other))
            c->pst_LastContact = other;
    }
}

// Null for a null object, one without extended data or one without a cloth, so the entry points
// below need only a single test.
MDF_tdst_Modifier* FirstCloth(OBJ_tdst_GameObject* object)
{
    return object && object->pst_Extended ? MDF_FindModifier(object, 18, MDF_C_Find_ByOrdinal, 0) : nullptr;
}
} // namespace

// Slows a point in contact by drawing st_Prev towards the position, which shrinks the implied
// speed. The tangential part only selects the factor; the factor then scales the whole
// displacement.
void MDF_Cloth_Friction(const MDF_tdst_Cloth* cloth, MDF_tdst_ClothPoint* point, const MATH_tdst_Vector& normal)
{
    const MATH_tdst_Vector v = Sub(*point->pst_Pos, point->st_Prev);
    const MATH_tdst_Vector t = Sub(v, Mul(normal, Dot(v, normal)));
    // The threshold is a slide of 0.01 per step. With the defaults, a slide of 0.02 keeps 95% of
    // its motion, while one of 0.005 keeps half and soon comes to rest.
    const float k = Dot(t, t) > 0.0001f ? cloth->f_FrictionSlide : cloth->f_FrictionSlow;
    point->st_Prev = Add(*point->pst_Pos, Mul(Sub(point->st_Prev, *point->pst_Pos), k));
}

void MDF_Cloth_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source)
{
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    auto* c = MDF_NewData<MDF_tdst_Cloth>(source, Defaults(owner));
    modifier->p_Data = c;
    // Set again because a block copied from a source carries the source's owner and contact.
    c->pst_Owner = owner;
    c->pst_LastContact = nullptr;
    if (source)
    {
        // The copy owns its arrays and binds them to its own owner.
        c->dst_Points = MDF_CopyArray(c->dst_Points, c->ul_NumPoints);
        c->dst_Links = MDF_CopyArray(c->dst_Links, c->ul_NumLinks);
        c->dst_Planes = MDF_CopyArray(c->dst_Planes, c->ul_NumPlanes);
        // The copied pointers lead into the matrices of the source's points. They must be cleared,
        // since binding leaves a point unchanged when its group member is missing.
        for (uint32_t i = 0; i < c->ul_NumPoints; i++)
            c->dst_Points[i].pst_Pos = nullptr;
    }
    MDF_Cloth_BindPoints(modifier);
}

void MDF_Cloth_Destroy(MDF_tdst_Modifier* modifier)
{
    // The arrays go first, as their pointers are lost with the block.
    if (MDF_tdst_Cloth* c = Data(modifier))
        FreeArrays(c);
    MDF_FreeDataAndClear(modifier);
}

// Reads the cloth in file order and returns the bytes consumed, or 0 when the arrays are cut
// short. Points come out unbound, so MDF_Cloth_BindPoints has to run before they can move.
uint32_t MDF_Cloth_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_Cloth* c = Data(modifier);
    const uint32_t before = LOA_Cursor_Left(cursor);
    c->pst_Owner = modifier->pst_Owner;
    LOA_Cursor_Long(cursor, LOA_ReadFlag_EditorOnly);
    const uint32_t version = LOA_Cursor_Long(cursor);
    if (version == 0 || cursor->b_Short)
        return before - LOA_Cursor_Left(cursor);
    if (version == 3)
        c->ul_Flags = LOA_Cursor_Long(cursor);
    // Counts of passes from the file are kept to what a frame can run.
    c->ul_OuterIterations = LOA_Cursor_Long(cursor);
    c->ul_LinkIterations = LOA_Cursor_Long(cursor);
    if (c->ul_OuterIterations > MDF_C_Cloth_MaxIterations)
        c->ul_OuterIterations = MDF_C_Cloth_MaxIterations;
    if (c->ul_LinkIterations > MDF_C_Cloth_MaxIterations)
        c->ul_LinkIterations = MDF_C_Cloth_MaxIterations;
    // The counts stay in locals until the size check has passed; until then the block's own counts
    // must keep matching the arrays it holds.
    const uint32_t numPoints = LOA_Cursor_Long(cursor);
    const uint32_t numLinks = LOA_Cursor_Long(cursor);
    const uint32_t numPlanes = LOA_Cursor_Long(cursor);
    LOA_Cursor_Vector(cursor, &c->st_Gravity);
    c->f_DtSmoothing = LOA_Cursor_Float(cursor);
    LOA_Cursor_Vector(cursor, &c->st_WindMin);
    LOA_Cursor_Vector(cursor, &c->st_WindMax);
    float* fields[] = {&c->f_NoiseScaleU, &c->f_NoiseScaleV, &c->f_NoiseSpeedU, &c->f_NoiseSpeedV};
    for (float* f : fields)
        *f = LOA_Cursor_Float(cursor);
    if (version >= 2)
    {
        c->f_FrictionSlow = LOA_Cursor_Float(cursor);
        c->f_FrictionSlide = LOA_Cursor_Float(cursor);
    }
    // The arrays must be there whole before anything is allocated.
    if (!LOA_Cursor_Has(cursor, 16ull * numPoints + 12ull * numLinks + 16ull * numPlanes))
        return 0;
    // A block loaded again gives up its former arrays before the new ones take their place.
    FreeArrays(c);
    c->ul_NumPoints = numPoints;
    c->ul_NumLinks = numLinks;
    c->ul_NumPlanes = numPlanes;
    if (numPoints)
        c->dst_Points = static_cast<MDF_tdst_ClothPoint*>(MDF_p_AllocZero(numPoints * sizeof(MDF_tdst_ClothPoint)));
    if (numLinks)
        c->dst_Links = static_cast<MDF_tdst_ClothLink*>(MDF_p_AllocZero(numLinks * sizeof(MDF_tdst_ClothLink)));
    if (numPlanes)
        c->dst_Planes = static_cast<MDF_tdst_ClothPlane*>(MDF_p_AllocZero(numPlanes * sizeof(MDF_tdst_ClothPlane)));
    for (uint32_t i = 0; i < numPoints; i++)
    {
        MDF_tdst_ClothPoint& p = c->dst_Points[i];
        p.ul_Flags = LOA_Cursor_Long(cursor);
        p.ul_Index = LOA_Cursor_Long(cursor);
        p.f_U = LOA_Cursor_Float(cursor);
        p.f_V = LOA_Cursor_Float(cursor);
    }
    bool linksGood = true;
    for (uint32_t i = 0; i < numLinks; i++)
    {
        MDF_tdst_ClothLink& l = c->dst_Links[i];
        l.ul_A = LOA_Cursor_Long(cursor);
        l.ul_B = LOA_Cursor_Long(cursor);
        l.f_Rest = LOA_Cursor_Float(cursor);
        // Links indexes dst_Points with these values unchecked, so both must be below the point
        // count. The loop reads on after a bad link and the verdict falls once everything is read.
        linksGood &= l.ul_A < numPoints && l.ul_B < numPoints;
    }
    for (uint32_t i = 0; i < numPlanes; i++)
    {
        LOA_Cursor_Vector(cursor, &c->dst_Planes[i].st_Normal);
        c->dst_Planes[i].f_D = LOA_Cursor_Float(cursor);
    }
    // A link to a point the cloth does not have refuses the block.
    if (!linksGood)
    {
        FreeArrays(c);
        return MDF_RefuseBlock(cursor);
    }
    return before - LOA_Cursor_Left(cursor);
}

// Points each cloth point at the translation it drives, in a group member's global matrix or in
// one of the owner's additional matrices. The simulation then writes straight into those matrices,
// so they must stay in place until the next binding. Returns 0 when there is neither a group nor
// additional matrices.
int32_t MDF_Cloth_BindPoints(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_Cloth* c = Data(modifier);
    OBJ_tdst_GameObject* owner = c ? c->pst_Owner : nullptr;
    if (!owner)
        return 0;
    const GRP_tdst_Group* group = MDF_GetGroup(modifier);
    if (!group && !HasAddMatrices(owner))
        return 0;
    // Makes the next Integrate start without speed.
    c->ul_Flags |= MDF_C_Cloth_ResetSpeeds;
    for (uint32_t i = 0; i < c->ul_NumPoints; i++)
    {
        MDF_tdst_ClothPoint& p = c->dst_Points[i];
        if (group)
        {
            // A missing member leaves the point as it was.
            if (OBJ_tdst_GameObject* member = MDF_GroupMember(group, p.ul_Index))
                p.pst_Pos = &OBJ_pst_GetGlobalMatrix(member)->st_T;
        }
        else
            p.pst_Pos = AddMatrixTranslation(owner, p.ul_Index);
        // A point left unbound is passed over by every later step.
        if (!p.pst_Pos)
            continue;
        p.st_Prev = *p.pst_Pos;
        p.st_Wind = p.st_Force = p.st_Accel = V(0.0f, 0.0f, 0.0f);
    }
    return 1;
}

// Runs one step: forces, integration, then repeated correction of planes, collisions and links.
void MDF_Cloth_Apply(MDF_tdst_Modifier* modifier, void*)
{
    MDF_tdst_Cloth* c = Data(modifier);
    if (MDF_b_Paused(modifier) || !c || !c->pst_Owner || !c->ul_NumPoints)
        return;
    c->pst_LastContact = nullptr;
    float dtc = g_PCClock.m_f_FrameSeconds;
    dtc = dtc < c_f_MinDt ? c_f_MinDt : (dtc > c_f_MaxDt ? c_f_MaxDt : dtc);
    // Blends the clamped frame time into the running one, so a sudden change of frame rate does
    // not jolt the points. With a factor of 0.5, a running 0.0333 and a frame of 0.010 give about
    // 0.0217.
    c->f_SmoothedDt = (1.0f - c->f_DtSmoothing) * c->f_SmoothedDt + c->f_DtSmoothing * dtc;
    // A factor between 0 and 1 cannot pass this cap, but the factor comes from the file unchecked.
    const float h = c->f_SmoothedDt > c_f_DefaultDt ? c_f_DefaultDt : c->f_SmoothedDt;
    // Has to come before the steps below: wind, gravity and the following of the father all use
    // this inverse.
    MATH_InvertMatrix(&c->st_InvOwner, OBJ_pst_GetGlobalMatrix(c->pst_Owner));
    Wind(c, h);
    Accelerations(c);
    Integrate(c, h);
    for (uint32_t k = 0; k < c->ul_OuterIterations; k++)
    {
        Planes(c);
        Collisions(c);
        for (uint32_t j = 0; j < c->ul_LinkIterations; j++)
            Links(c);
    }
    // Solving links can drag points back into an obstacle, so the pass ends with contacts, and
    // planes have the last word.
    Collisions(c);
    Planes(c);
}

// Binds the points anew and puts them at rest. The noise and time values are reset even when
// nothing could be bound, and the smoothing factor becomes 0.5 whatever was loaded.
void MDF_Cloth_Reinit(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_Cloth* c = Data(modifier);
    if (!c)
        return;
    if (MDF_Cloth_BindPoints(modifier))
        for (uint32_t i = 0; i < c->ul_NumPoints; i++)
            if (MDF_tdst_ClothPoint& p = c->dst_Points[i]; p.pst_Pos)
            {
                p.st_Prev = *p.pst_Pos;
                p.st_Accel = p.st_Wind = p.st_Force = V(0.0f, 0.0f, 0.0f);
            }
    c->f_NoiseOffsetU = c->f_NoiseOffsetV = 0.0f;
    c->f_SmoothedDt = c_f_DefaultDt;
    c->f_DtSmoothing = 0.5f;
}

float MDF_Cloth_GetAgitation(OBJ_tdst_GameObject* object)
{
    MDF_tdst_Modifier* m = FirstCloth(object);
    const MDF_tdst_Cloth* c = m ? Data(m) : nullptr;
    const float dt = g_PCClock.m_f_FrameSeconds;
    if (!c || dt <= 0.0f)
        return 0.0f;
    float sum = 0.0f;
    uint32_t count = 0;
    for (uint32_t i = 0; i < c->ul_NumPoints; i++)
        if (Free(c->dst_Points[i]))
        {
            sum += Distance(*c->dst_Points[i].pst_Pos, c->dst_Points[i].st_Prev);
            count++;
        }
    // A cloth whose points are all fixed does not move.
    return count ? sum / static_cast<float>(count) / (dt * dt) : 0.0f;
}

// Both vectors are read only when the object has a cloth. While a wind source acts on the object,
// min serves as the scale of its wind and max has no effect.
void MDF_Cloth_SetWind(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* min, const MATH_tdst_Vector* max)
{
    if (MDF_tdst_Modifier* m = FirstCloth(object))
    {
        Data(m)->st_WindMin = *min;
        Data(m)->st_WindMax = *max;
    }
}

// The contact belongs to the last step that ran: a paused cloth keeps its former one, as
// MDF_Cloth_Apply returns before clearing it.
OBJ_tdst_GameObject* MDF_Cloth_GetLastContact(OBJ_tdst_GameObject* object)
{
    MDF_tdst_Modifier* m = FirstCloth(object);
    return m ? Data(m)->pst_LastContact : nullptr;
}

void MDF_Cloth_ReinitFirst(OBJ_tdst_GameObject* object)
{
    if (MDF_tdst_Modifier* m = FirstCloth(object))
        MDF_Cloth_Reinit(m);
}
