// Verlet chain: the block, binding the members and the step of each
// display pass.
#include "MDFverlet.h"

#include "CVCRManager.h"
#include "LOAcursor.h"
#include "MDFnoise.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "PCClock.h"

using namespace mdfv;

namespace
{
// Simulates a hanging chain by Verlet steps that write straight into the global matrices of its
// members. Load fills in the settings and member indices, and Reinit has to follow it, because its
// call to Bind turns those indices into object and matrix pointers. Apply then takes off the
// owner's move, sums accelerations, steps the positions, pulls the links back to length and turns
// the members. No speed is stored: it is the gap between a position and its old position, so
// writing one without the other changes the speed.
constexpr int c_i_ConstraintPasses = 5;

MDF_tdst_VerletChain* Data(MDF_tdst_Modifier* modifier)
{
    return static_cast<MDF_tdst_VerletChain*>(modifier->p_Data);
}

MATH_tdst_Vector& Pos(MDF_tdst_VerletChain* c, uint32_t i)
{
    return c->apst_Matrices[i]->st_T;
}

// Objects of the chain: up to the first empty slot.
uint32_t Count(const MDF_tdst_VerletChain* c)
{
    // The count comes from the file, so it is held to the array size here as well as in Reinit.
    // With slots 0 and 1 bound, 2 empty and 3 bound, the result is 2.
    const uint32_t n = c->ul_NumObjects < MDF_C_Verlet_MaxObjects ? c->ul_NumObjects : MDF_C_Verlet_MaxObjects;
    uint32_t i = 0;
    while (i < n && c->apst_Objects[i] && c->apst_Matrices[i])
        i++;
    return i;
}

// The global matrix through the chain of fathers, when there is one.
void ChainMatrix(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Matrix m;
    if (OBJ_ComputeChainMatrix(o, &m, 1))
        MTX_Copy(OBJ_pst_GetGlobalMatrix(o), &m);
}

// An object past the first empty slot gives -1 too, and its weights and impulses are then dropped.
int32_t IndexOf(const MDF_tdst_VerletChain* c, const OBJ_tdst_GameObject* o)
{
    for (uint32_t i = 0, n = Count(c); i < n; i++)
        if (c->apst_Objects[i] == o)
            return static_cast<int32_t>(i);
    return -1;
}

// A clock reading of zero becomes 1/60 s, which keeps the division in AddImpulse finite.
float FrameTime()
{
    const float dt = g_PCClock.m_f_FrameSeconds;
    return dt != 0.0f ? dt : 0.016666668f;
}

// Builds each member's axes from its link to the one before and that one's X axis, which keeps the
// roll steady down the chain. With X at (1, 0, 0) and a member straight below, Z is (0, 0, -1), Y
// is (0, -1, 0) and X comes out as (1, 0, 0) again.
void Orient(MDF_tdst_VerletChain* c, uint32_t n)
{
    const MATH_tdst_Matrix* q = OBJ_pst_GetGlobalMatrix(c->pst_Anchor);
    for (uint32_t i = 0; i < n; i++)
    {
        MATH_tdst_Matrix* m = c->apst_Matrices[i];
        MATH_tdst_Vector x, y, z, t;
        if (c->ul_Flags & MDF_C_Verlet_YAlongChain)
        {
            t = Sub(q->st_T, m->st_T);
            MDF_NormalizeOrZero(&y, &t);
            t = Cross(q->st_X, y);
            MDF_NormalizeOrZero(&z, &t);
        }
        else
        {
            t = Sub(m->st_T, q->st_T);
            MDF_NormalizeOrZero(&z, &t);
            t = Cross(z, q->st_X);
            MDF_NormalizeOrZero(&y, &t);
        }
        x = Cross(y, z);
        m->st_X = x;
        m->st_Y = y;
        m->st_Z = z;
        m->ul_Type |= MATH_Cul_Rotation;
        OBJ_ComputeLocalMatrix(c->apst_Objects[i]);
        // The next member reads the axes just written, so the walk has to start at the anchor.
        q = m;
    }
}
} // namespace

void MDF_VerletChain_Bind(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_VerletChain* c = Data(modifier);
    // Set before the group test, so the speeds are reset even when there is no group and the old
    // pointers stay.
    c->ul_Flags |= MDF_C_Verlet_ResetSpeeds;
    const GRP_tdst_Group* group = MDF_GetGroup(modifier);
    if (!group)
        return;
    for (uint32_t i = 0; i < MDF_C_Verlet_MaxObjects; i++)
    {
        OBJ_tdst_GameObject* o = MDF_GroupMember(group, c->al_MemberIndex[i]);
        c->apst_Objects[i] = o;
        c->apst_Matrices[i] = o ? OBJ_pst_GetGlobalMatrix(o) : nullptr;
    }
    // With -1, or an index that finds no member, the anchor stays what Create or Load made it: the
    // owner.
    if (c->l_AnchorIndex != -1)
        if (OBJ_tdst_GameObject* anchor = MDF_GroupMember(group, c->l_AnchorIndex))
            c->pst_Anchor = anchor;
}

void MDF_VerletChain_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source)
{
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    auto* c = static_cast<MDF_tdst_VerletChain*>(MDF_p_AllocZero(sizeof(MDF_tdst_VerletChain)));
    modifier->p_Data = c;
    if (source)
        *c = *static_cast<const MDF_tdst_VerletChain*>(source);
    else
    {
        c->l_Reserved = -1;
        c->l_AnchorIndex = -1;
        for (uint32_t i = 0; i < MDF_C_Verlet_MaxObjects; i++)
            c->al_MemberIndex[i] = static_cast<int32_t>(i);
    }
    c->pst_Owner = c->pst_Anchor = owner;
    c->st_OwnerOldPos = owner ? OBJ_pst_GetGlobalMatrix(owner)->st_T : V(0.0f, 0.0f, 0.0f);
    // A copied block still holds the object slots of its source; Reinit binds it to its own group.
    if (!source)
        MDF_VerletChain_Bind(modifier);
}

// Returns the bytes read, or 0 when the data ran out after the version. Version 0 leaves the
// settings as Create made them.
uint32_t MDF_VerletChain_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_VerletChain* c = Data(modifier);
    const uint32_t before = LOA_Cursor_Left(cursor);
    c->pst_Owner = c->pst_Anchor = modifier->pst_Owner;
    LOA_Cursor_Long(cursor, LOA_ReadFlag_EditorOnly);
    const uint32_t version = LOA_Cursor_Long(cursor);
    if (version == 0 || cursor->b_Short)
        return before - LOA_Cursor_Left(cursor);
    c->f_SegmentLength = LOA_Cursor_Float(cursor);
    // Version 1 stores only the vertical part of gravity, one float instead of three.
    if (version == 1)
        c->st_Gravity = V(0.0f, 0.0f, LOA_Cursor_Float(cursor));
    else
        LOA_Cursor_Vector(cursor, &c->st_Gravity);
    c->f_Reserved3 = LOA_Cursor_Float(cursor);
    c->f_FloorZ = LOA_Cursor_Float(cursor);
    c->f_Reserved2 = LOA_Cursor_Float(cursor);
    c->f_Reserved1 = LOA_Cursor_Float(cursor);
    c->ul_Flags = LOA_Cursor_Long(cursor);
    c->ul_NumObjects = LOA_Cursor_Long(cursor);
    c->l_AnchorIndex = static_cast<int32_t>(LOA_Cursor_Long(cursor));
    for (uint32_t i = 0; i < MDF_C_Verlet_MaxObjects; i++)
        c->al_MemberIndex[i] = static_cast<int32_t>(LOA_Cursor_Long(cursor));
    return cursor->b_Short ? 0 : before - LOA_Cursor_Left(cursor);
}

void MDF_VerletChain_Reinit(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_VerletChain* c = Data(modifier);
    if (!c)
        return;
    if (c->ul_NumObjects > MDF_C_Verlet_MaxObjects)
        c->ul_NumObjects = MDF_C_Verlet_MaxObjects;
    for (uint32_t i = 0; i < MDF_C_Verlet_MaxObjects; i++)
        c->ast_Accel[i] = c->ast_Weight[i] = c->ast_Impulse[i] = V(0.0f, 0.0f, 0.0f);
    MDF_VerletChain_Bind(modifier);
    // Starts the owner's motion from here, so the first Apply does not see a jump from an older
    // place.
    if (c->pst_Owner)
        c->st_OwnerOldPos = OBJ_pst_GetGlobalMatrix(c->pst_Owner)->st_T;
    c->b_WasRewinding = 0;
    c->ul_Flags &= ~MDF_C_Verlet_PlaneSpring;
}

void MDF_VerletChain_Apply(MDF_tdst_Modifier* modifier, void*)
{
    MDF_tdst_VerletChain* c = Data(modifier);
    if (!c || !c->pst_Owner || !c->pst_Anchor)
        return;
    const uint32_t n = Count(c);
    float dt = FrameTime();
    if (CVCRManager::IsRewinding())
    {
        // No step is made during a rewind. Old positions follow the current ones, so no speed
        // builds up.
        c->b_WasRewinding = 1;
        for (uint32_t i = 0; i < n; i++)
            c->ast_OldPos[i] = Pos(c, i);
        return;
    }
    MATH_tdst_Vector saved[MDF_C_Verlet_MaxObjects];
    const bool wasRewinding = c->b_WasRewinding != 0;
    if (wasRewinding)
    {
        dt *= CVCRManager::m_f_RewindSpeed;
        for (uint32_t i = 0; i < n; i++)
            saved[i] = Pos(c, i);
    }
    ChainMatrix(c->pst_Owner);
    const MATH_tdst_Vector owner = OBJ_pst_GetGlobalMatrix(c->pst_Owner)->st_T;
    // The owner's move is taken off the current positions only, so it also enters the speed of the
    // members.
    const MATH_tdst_Vector d = Sub(owner, c->st_OwnerOldPos);
    if (Length(d) > 0.0f)
        for (uint32_t i = 0; i < n; i++)
            Pos(c, i) = Sub(Pos(c, i), d);
    if (c->pst_Anchor != c->pst_Owner)
        ChainMatrix(c->pst_Anchor);

    for (uint32_t i = 0; i < n; i++)
    {
        // Weight, gravity and impulse are all accelerations; no mass is involved. The impulse is
        // cleared once used.
        c->ast_Accel[i] = Add(Add(c->ast_Weight[i], c->st_Gravity), c->ast_Impulse[i]);
        c->ast_Impulse[i] = V(0.0f, 0.0f, 0.0f);
        if (!(c->ul_Flags & MDF_C_Verlet_PlaneSpring))
            continue;
        const MATH_tdst_Vector& nrm = c->st_PlaneNormal;
        const MATH_tdst_Vector motion = Sub(Pos(c, i), c->ast_OldPos[i]);
        // Halves the motion along the normal by moving the old position, which damps the spring.
        c->ast_OldPos[i] = Sub(Pos(c, i), Sub(motion, Mul(nrm, 0.5f * Dot(nrm, motion))));
        const float t = Dot(nrm, Sub(Pos(c, i), owner));
        const float k = std::fabs(t) > 7.0f ? 100.0f : 10.0f;
        // Read by the next pass, since this pass has already summed its acceleration. At 2 units
        // from the plane through the owner the pull back is 20, at 8 units it is 800.
        c->ast_Impulse[i] = Sub(c->ast_Weight[i], Mul(nrm, k * t));
    }

    const float dt2 = dt * dt;
    for (uint32_t i = 0; i < n; i++)
    {
        if (c->ul_Flags & MDF_C_Verlet_ResetSpeeds)
            c->ast_OldPos[i] = Pos(c, i);
        const MATH_tdst_Vector p = Pos(c, i);
        // New position is 2p - old + a * dt2. With p 10, old 9.9, a -36 and dt 1/60 that is 20 -
        // 9.9 - 0.01 = 10.09.
        Pos(c, i) = Add(Sub(Mul(p, 2.0f), c->ast_OldPos[i]), Mul(c->ast_Accel[i], dt2));
        c->ast_OldPos[i] = p;
    }
    c->ul_Flags &= ~MDF_C_Verlet_ResetSpeeds;

    MATH_tdst_Vector& anchor = OBJ_pst_GetGlobalMatrix(c->pst_Anchor)->st_T;
    // Mending one link disturbs its neighbours, so the whole chain is gone over several times. The
    // floor comes first in a pass, so the links have the last word.
    for (int pass = 0; pass < c_i_ConstraintPasses; pass++)
    {
        for (uint32_t i = 0; i < n; i++)
            if (Pos(c, i).z < c->f_FloorZ)
                Pos(c, i).z = c->f_FloorZ;
        for (uint32_t i = 0; i < n; i++)
        {
            MATH_tdst_Vector& prev = i == 0 ? anchor : Pos(c, i - 1);
            MATH_tdst_Vector& obj = Pos(c, i);
            const MATH_tdst_Vector r = Sub(prev, obj);
            const float len = Length(r);
            const MATH_tdst_Vector u = len > 0.0f ? Mul(r, 1.0f / len) : V(0.0f, 0.0f, 0.0f);
            const float e = len - c->f_SegmentLength;
            // The anchor does not give way, so the first member takes the whole error. Elsewhere
            // both ends share it: length 2 and a gap of 3 move each by 0.5.
            if (i == 0)
                obj = Add(obj, Mul(u, e));
            else
            {
                prev = Sub(prev, Mul(u, e * 0.5f));
                obj = Add(obj, Mul(u, e * 0.5f));
            }
        }
    }
    Orient(c, n);
    c->st_OwnerOldPos = OBJ_pst_GetGlobalMatrix(c->pst_Owner)->st_T;
    if (wasRewinding)
    {
        c->b_WasRewinding = 0;
        for (uint32_t i = 0; i < n; i++)
        {
            // The first step after a rewind ends with the result as old position and the members
            // back where they began, so the next step sets off in the opposite direction.
            c->ast_OldPos[i] = Pos(c, i);
            Pos(c, i) = saved[i];
        }
    }
}

// Adds up over calls and stays in force until ClearWeights or Reinit.
void MDF_VerletChain_AddWeight(MDF_tdst_VerletChain* chain, OBJ_tdst_GameObject* object, float weight)
{
    const int32_t i = IndexOf(chain, object);
    if (i >= 0)
        chain->ast_Weight[i].z -= weight;
}

// Calls add up until the next Apply. Speed 6 at 1/60 s gives acceleration 360, which moves the
// member 360 / 3600 = 0.1 in that step.
void MDF_VerletChain_AddImpulse(MDF_tdst_VerletChain* chain, OBJ_tdst_GameObject* object,
                                const MATH_tdst_Vector* impulse)
{
    const int32_t i = IndexOf(chain, object);
    // A change of speed v in one step: v over the step's time.
    if (i >= 0)
        chain->ast_Impulse[i] = Add(chain->ast_Impulse[i], Mul(*impulse, 1.0f / FrameTime()));
}

void MDF_VerletChain_AddImpulseAndWeight(MDF_tdst_VerletChain* chain, OBJ_tdst_GameObject* object,
                                         const MATH_tdst_Vector* impulse, float weight)
{
    MDF_VerletChain_AddImpulse(chain, object, impulse);
    MDF_VerletChain_AddWeight(chain, object, weight);
}

void MDF_VerletChain_ClearWeights(MDF_tdst_VerletChain* chain)
{
    for (uint32_t i = 0; i < chain->ul_NumObjects && i < MDF_C_Verlet_MaxObjects; i++)
        chain->ast_Weight[i] = V(0.0f, 0.0f, 0.0f);
}
