// Position spring, chain follow and inertial tilt.
#include "MDFspring.h"

#include "CVCRManager.h"
#include "LOAcursor.h"
#include "MDFnoise.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "MDFwind.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHquat.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "PCClock.h"

using namespace mdfv;

namespace
{
// Lets objects trail behind what carries them: a spring on the position, a row of links behind a
// head, and a tilt of the Z axis. Each Apply compares the pose left from the frame before with the
// one the hierarchy asks for now, moves part of the way by the frame time and stores the result in
// the local matrix of an object that has a father. The rest pose is taken beforehand, by Create,
// Setup or Reinit. Without a father the spring and the tilt do nothing, and the chain needs a
// valid head.
OBJ_tdst_GameObject* Father(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = o && o->pst_Base ? OBJ_pst_GetHierarchy(o) : nullptr;
    return h ? h->pst_Father.Get() : nullptr;
}

// Brings the global matrix up to date from the hierarchy; if that cannot be computed, the old one
// stays.
void ChainMatrix(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Matrix m;
    if (OBJ_ComputeChainMatrix(o, &m, 1))
        MTX_Copy(OBJ_pst_GetGlobalMatrix(o), &m);
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

MATH_tdst_Vector UnitOrZero(const MATH_tdst_Vector& v)
{
    MATH_tdst_Vector out;
    MDF_NormalizeOrZero(&out, &v);
    return out;
}

// Takes the present local position as the place of rest, so it must run while the object stands
// there. Without a father the offset is left alone.
void SpringRestOffset(MDF_tdst_PositionSpring* s, const OBJ_tdst_GameObject* owner)
{
    if (Father(owner))
        s->st_RestOffset = OBJ_pst_GetHierarchy(owner)->st_LocalMatrix.st_T;
}
} // namespace

// Position spring.

void MDF_PositionSpring_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source)
{
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    MDF_tdst_PositionSpring d{};
    d.f_Stiffness = 10.0f;
    d.f_Damping = 0.1f;
    d.f_WindFactor = 5.0f;
    d.st_BoxMin = V(-2.0f, 0.0f, 0.0f);
    d.st_BoxMax = V(2.0f, 2.0f, 2.0f);
    d.st_Gravity = V(0.0f, 0.0f, -10.0f);
    auto* s = MDF_NewData<MDF_tdst_PositionSpring>(source, d);
    // Only a fresh spring measures its rest place here; one made from a source goes by the data it
    // was given until Reinit.
    if (!source)
        SpringRestOffset(s, owner);
    modifier->p_Data = s;
}

// Measures the rest place again and drops the history, which the next Apply fills anew. The data
// must exist, as it is used without a test.
void MDF_PositionSpring_Reinit(MDF_tdst_Modifier* modifier)
{
    auto* s = static_cast<MDF_tdst_PositionSpring*>(modifier->p_Data);
    SpringRestOffset(s, modifier->pst_Owner);
    s->ul_State = 0;
}

uint32_t MDF_PositionSpring_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* s = static_cast<MDF_tdst_PositionSpring*>(modifier->p_Data);
    const uint32_t before = LOA_Cursor_Left(cursor);
    LOA_Cursor_Long(cursor, LOA_ReadFlag_EditorOnly);
    const uint32_t mode = LOA_Cursor_Long(cursor);
    // Mode 0 has no fields and leaves the present values. Any other mode reads up to the gravity,
    // and only mode 2 goes on to the wind factor.
    if (mode != 0)
    {
        s->f_Stiffness = LOA_Cursor_Float(cursor);
        s->f_Damping = LOA_Cursor_Float(cursor);
        LOA_Cursor_Vector(cursor, &s->st_BoxMin);
        LOA_Cursor_Vector(cursor, &s->st_BoxMax);
        LOA_Cursor_Vector(cursor, &s->st_Gravity);
        if (mode == 2)
            s->f_WindFactor = LOA_Cursor_Float(cursor);
    }
    return before - LOA_Cursor_Left(cursor);
}

void MDF_PositionSpring_Apply(MDF_tdst_Modifier* modifier, void*)
{
    auto* s = static_cast<MDF_tdst_PositionSpring*>(modifier->p_Data);
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    OBJ_tdst_GameObject* father = Father(o);
    if (MDF_b_Paused(modifier) || !s || !father)
        return;
    const MATH_tdst_Matrix* f = OBJ_pst_GetGlobalMatrix(father);
    MATH_tdst_Matrix* g = OBJ_pst_GetGlobalMatrix(o);
    if (s->ul_State == 0)
    {
        // With all positions equal, the first step carries no movement over from before.
        s->st_LastTarget = s->st_PosBeforeLast = s->st_LastPos = g->st_T;
        s->ul_State = 1;
    }
    const float dt = g_PCClock.m_f_FrameSeconds;
    // A frame without time moves nothing.
    if (dt <= 0.0f)
        return;
    MATH_tdst_Vector t;
    MATH_TransformPoint(&t, f, &s->st_RestOffset);
    MATH_tdst_Matrix fi;
    MATH_InvertMatrix(&fi, f);
    const float sign = CVCRManager::IsRewinding() ? -1.0f : 1.0f;
    // Both are steps over one frame and not speeds: d is that of the target, v that of the object.
    // The sign turns them round while time runs backwards.
    const MATH_tdst_Vector d = Mul(Sub(t, s->st_LastTarget), sign);
    const MATH_tdst_Vector v = Mul(Sub(s->st_LastPos, s->st_PosBeforeLast), sign);
    // The object's velocity relative to the target; the damping uses just its part along the
    // spring.
    const MATH_tdst_Vector a0 = Mul(Sub(v, d), 1.0f / dt);
    const MATH_tdst_Vector ext = Sub(s->st_LastPos, t);
    const float l = Length(ext);
    MATH_tdst_Vector e = V(0.0f, 0.0f, 0.0f);
    MATH_tdst_Vector a = s->st_Gravity;
    // The pull points back along the stretch: stiffness 10 and a length of 0.5 give 5 towards the
    // target, damping aside. At zero length there is no direction to divide out, so e stays zero
    // and no pull is added.
    if (l > 0.0f)
    {
        e = Mul(ext, 1.0f / l);
        a = Sub(a, Mul(e, s->f_Stiffness * l + s->f_Damping * Dot(e, a0)));
    }
    OBJ_tdst_GameObject* listed = OBJ_GetFirstListedAncestor(o);
    MATH_tdst_Vector w;
    if (listed && listed->pst_Extended &&
        MDF_WindSources_GetWind(MDF_WindSources_GetTable(), listed, listed->pst_Extended->pst_WindSlot.Get(), &w))
        a = Add(a, Mul(w, s->f_WindFactor * sign));
    // Of the last step only the part along the spring carries on, so sideways swing dies at once.
    // The acceleration counts with the square of the frame time: 10 over 0.1 seconds moves 10 *
    // 0.01 = 0.1.
    const MATH_tdst_Vector x = Add(Add(s->st_LastPos, Mul(e, Dot(e, v))), Mul(a, dt * dt));
    MATH_tdst_Vector xl;
    MATH_TransformPoint(&xl, &fi, &x);
    // The box lies in the father's space and is measured from the father's origin, not from the
    // rest place. With the default limits a local x of 3 becomes 2 and a z of -1 becomes 0.
    xl = V(Clamp(xl.x, s->st_BoxMin.x, s->st_BoxMax.x), Clamp(xl.y, s->st_BoxMin.y, s->st_BoxMax.y),
           Clamp(xl.z, s->st_BoxMin.z, s->st_BoxMax.z));
    MATH_TransformPoint(&g->st_T, f, &xl);
    OBJ_pst_GetHierarchy(o)->st_LocalMatrix.st_T = xl;
    // The older position has to be saved before the newer one is overwritten. It is the clamped
    // place that is remembered, so an object held by the box does not build up speed behind its
    // wall.
    s->st_PosBeforeLast = s->st_LastPos;
    s->st_LastTarget = t;
    s->st_LastPos = g->st_T;
}

// Chain follow.

void MDF_ChainFollow_Setup(MDF_tdst_Modifier* modifier)
{
    auto* c = static_cast<MDF_tdst_ChainFollow*>(modifier->p_Data);
    // Stays null on each early return below, which keeps Apply from using links that are missing
    // or only partly filled in.
    c->pst_Head = nullptr;
    // A count from the file past the slots is cut to them.
    if (c->ul_NumLinks > MDF_C_ChainFollow_MaxLinks)
        c->ul_NumLinks = MDF_C_ChainFollow_MaxLinks;
    const GRP_tdst_Group* group = MDF_GetGroup(modifier);
    if (c->ul_NumLinks < 2 || !group)
        return;
    for (uint32_t n = 0; n < c->ul_NumLinks; n++)
    {
        c->apst_Links[n] = MDF_GroupMember(group, c->aul_LinkIndex[n]);
        if (!c->apst_Links[n])
            return;
        // All links go back to their initial pose before the first distance is taken; measured in
        // the same loop, a length would depend on a neighbour not yet restored.
        OBJ_RestoreInitialMatrix(c->apst_Links[n]);
    }
    c->pst_Head = c->apst_Links[0];
    for (uint32_t n = 1; n < c->ul_NumLinks; n++)
        c->af_RestLength[n] = Distance(OBJ_pst_GetGlobalMatrix(c->apst_Links[n - 1])->st_T,
                                       OBJ_pst_GetGlobalMatrix(c->apst_Links[n])->st_T);
}

void MDF_ChainFollow_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    modifier->p_Data = MDF_NewData<MDF_tdst_ChainFollow>(source, {});
    // A fresh chain has no links yet, so this leaves it without a head; it can run only after a
    // Load and a Reinit.
    if (!source)
        MDF_ChainFollow_Setup(modifier);
}

void MDF_ChainFollow_Reinit(MDF_tdst_Modifier* modifier)
{
    MDF_ChainFollow_Setup(modifier);
}

uint32_t MDF_ChainFollow_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* c = static_cast<MDF_tdst_ChainFollow*>(modifier->p_Data);
    const uint32_t before = LOA_Cursor_Left(cursor);
    LOA_Cursor_Long(cursor, LOA_ReadFlag_EditorOnly);
    const uint32_t count = LOA_Cursor_Long(cursor);
    c->ul_NumLinks = count < MDF_C_ChainFollow_MaxLinks ? count : MDF_C_ChainFollow_MaxLinks;
    c->f_TurnRate = LOA_Cursor_Float(cursor);
    c->f_LengthRate = LOA_Cursor_Float(cursor);
    c->f_TurnRateStep = LOA_Cursor_Float(cursor);
    // The file holds an index for each slot whatever the count says, so all are read to leave the
    // cursor at the end of the block.
    for (uint32_t& index : c->aul_LinkIndex)
        index = LOA_Cursor_Long(cursor);
    return before - LOA_Cursor_Left(cursor);
}

void MDF_ChainFollow_Apply(MDF_tdst_Modifier* modifier, void*)
{
    auto* c = static_cast<MDF_tdst_ChainFollow*>(modifier->p_Data);
    if (!c || !c->pst_Head || c->ul_NumLinks < 2)
        return;
    const float dt = g_PCClock.m_f_FrameSeconds;
    // The head comes first, because each link is placed from the one before it and must see this
    // frame's pose.
    ChainMatrix(c->pst_Head);
    float extra = 0.0f;
    // The share of the present length that is kept: 0 makes the links rigid, 1 leaves the stretch
    // alone.
    const float b = Clamp(dt * c->f_LengthRate, 0.0f, 1.0f);
    for (uint32_t n = 1; n < c->ul_NumLinks; n++)
    {
        OBJ_tdst_GameObject* link = c->apst_Links[n];
        MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(link);
        const MATH_tdst_Matrix* prev = OBJ_pst_GetGlobalMatrix(c->apst_Links[n - 1]);
        const MATH_tdst_Vector fromSight = Mul(m->st_Y, -1.0f), toSight = Mul(prev->st_Y, -1.0f);
        MATH_tdst_Vector sight;
        MATH_InterpolateDirection(&fromSight, &toSight, dt * c->f_TurnRate, &sight);
        const MATH_tdst_Vector off = Sub(m->st_T, prev->st_T);
        const float current = Length(off);
        // The direction a straight chain would take: the head's Z axis for the first link, and for
        // the others the line through the two links before.
        const MATH_tdst_Vector r0 = n == 1 ? OBJ_pst_GetGlobalMatrix(c->apst_Links[0])->st_Z
                                           : Sub(prev->st_T, OBJ_pst_GetGlobalMatrix(c->apst_Links[n - 2])->st_T);
        const MATH_tdst_Vector r = Mul(UnitOrZero(r0), c->af_RestLength[n]);
        MATH_tdst_Vector up;
        MATH_InterpolateDirection(&off, &r, (extra + c->f_TurnRate) * dt, &up);
        // The turn rate changes from link to link but never drops below zero. A rate of 4 with a
        // step of -1.5 gives the links 4, 2.5, 1 and then 0.
        extra += c->f_TurnRateStep;
        if (extra + c->f_TurnRate < 0.0f)
            extra = -c->f_TurnRate;
        // With b at 0.6, a rest length of 1 and a present length of 2 this gives 0.4 + 1.2 = 1.6.
        const float length = (1.0f - b) * c->af_RestLength[n] + b * current;
        OBJ_SetSightAndUp(link, &sight, &up);
        m->st_T = Add(prev->st_T, Mul(UnitOrZero(up), length));
        if (OBJ_tdst_GameObject* father = Father(link))
        {
            MATH_tdst_Matrix fi;
            MATH_InvertMatrix(&fi, OBJ_pst_GetGlobalMatrix(father));
            MATH_tdst_Matrix& local = OBJ_pst_GetHierarchy(link)->st_LocalMatrix;
            // Brings the new pose into the father's space as that father stands now. A father that
            // is itself a link must therefore come earlier in the chain.
            MATH_MulMatrix(&local, m, &fi);
            MATH_Orthonormalize(&local);
        }
    }
}

// Inertial tilt.

void MDF_InertialTilt_Setup(MDF_tdst_Modifier* modifier)
{
    auto* t = static_cast<MDF_tdst_InertialTilt*>(modifier->p_Data);
    // The father doubles as the switch for Apply: while it is null the tilt rests.
    t->pst_Father = Father(modifier->pst_Owner);
    if (t->pst_Father)
        t->st_RestZ = OBJ_pst_GetHierarchy(modifier->pst_Owner)->st_LocalMatrix.st_Z;
}

void MDF_InertialTilt_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    auto* t = MDF_NewData<MDF_tdst_InertialTilt>(source, {});
    modifier->p_Data = t;
    if (!source)
        MDF_InertialTilt_Setup(modifier);
    // It starts working at the first Reinit.
    t->pst_Father = nullptr;
}

void MDF_InertialTilt_Reinit(MDF_tdst_Modifier* modifier)
{
    MDF_InertialTilt_Setup(modifier);
}

uint32_t MDF_InertialTilt_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* t = static_cast<MDF_tdst_InertialTilt*>(modifier->p_Data);
    const uint32_t before = LOA_Cursor_Left(cursor);
    LOA_Cursor_Long(cursor, LOA_ReadFlag_EditorOnly);
    LOA_Cursor_Long(cursor);
    for (float& rate : t->af_ReturnRate)
        rate = LOA_Cursor_Float(cursor);
    LOA_Cursor_Long(cursor);
    // Puts the tilt to rest until Reinit has measured the rest axis again.
    t->pst_Father = nullptr;
    return before - LOA_Cursor_Left(cursor);
}

void MDF_InertialTilt_Apply(MDF_tdst_Modifier* modifier, void*)
{
    auto* t = static_cast<MDF_tdst_InertialTilt*>(modifier->p_Data);
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    if (!t || !t->pst_Father || !Father(o))
        return;
    const float dt = g_PCClock.m_f_FrameSeconds;
    MATH_tdst_Matrix* g = OBJ_pst_GetGlobalMatrix(o);
    // The pose from before must be saved here, since ChainMatrix overwrites it and the lag is the
    // difference between the two.
    const MATH_tdst_Matrix kept = *g;
    ChainMatrix(o);
    // Sees the old tip of the Z axis from the new origin. With Z at (0, 0, 1) and a move of 0.5
    // along x this is (-0.5, 0, 1), about (-0.45, 0, 0.89) at unit length, so the object leans
    // back against its movement.
    MATH_tdst_Vector s = UnitOrZero(Add(kept.st_Z, Sub(kept.st_T, g->st_T)));
    MATH_InverseTransformVector(&s, OBJ_pst_GetGlobalMatrix(t->pst_Father), &s);
    const float* sv = &s.x;
    const float* rest = &t->st_RestZ.x;
    MATH_tdst_Vector z;
    float* zv = &z.x;
    for (int i = 0; i < 3; i++)
    {
        // Each axis of the father's space has its own rate. A share of 0 keeps the lean and 1 goes
        // straight to rest; the clamp stops a long frame from overshooting.
        const float k = Clamp(dt * t->af_ReturnRate[i], 0.0f, 1.0f);
        zv[i] = (1.0f - k) * sv[i] + k * rest[i];
    }
    MATH_tdst_Matrix& local = OBJ_pst_GetHierarchy(o)->st_LocalMatrix;
    local.st_Z = UnitOrZero(z);
    // The other axes are rebuilt around the tilted Z, with the old X as a guide, so that the three
    // stay at right angles. Y must come first, because the new X is made from it.
    local.st_Y = UnitOrZero(Cross(local.st_Z, local.st_X));
    local.st_X = UnitOrZero(Cross(local.st_Y, local.st_Z));
    local.ul_Type |= MATH_Cul_Rotation;
}
