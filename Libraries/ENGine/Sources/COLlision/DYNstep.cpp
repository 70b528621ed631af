// The per-frame dynamics step: forces, friction, speed limits, the move, the
// path constraint and the turn towards the motion.
#include <cmath>
#include <cstddef>

#include "AItime.h"
#include "ANImain.h"
#include "COLstruct.h"
#include "COLvec.h"
#include "DYNmain.h"
#include "ENGloop.h"
#include "Math/MATHcurve.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "OBJhierarchy.h"
#include "OBJtables.h"
#include "PCClock.h"
#include "WORstruct.h"

using namespace colv;

namespace
{
// Returns null for an object without a father. The identity flag is asked first, so the hierarchy
// record is not read without it.
OBJ_tdst_GameObject* FatherOf(const OBJ_tdst_GameObject* o)
{
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) || !o->pst_Base || !o->pst_Base->pst_Hierarchy)
        return nullptr;
    return o->pst_Base->pst_Hierarchy->pst_Father;
}

DYN_tdst_Dyna* DynaOf(const OBJ_tdst_GameObject* o)
{
    return o->pst_Base ? o->pst_Base->pst_Dyna.Get() : nullptr;
}

// The flag alone is not enough: DYN_UpdateObject copies the force out of pst_Forces without
// another test, so the record has to be part of the condition.
bool IsKinematic(const DYN_tdst_Dyna* dyna, uint32_t flags)
{
    return (flags & DYN_C_Kinematic) && dyna->pst_Forces;
}

// The global matrix whose translation the record moves.
MATH_tdst_Matrix* MatrixOf(const DYN_tdst_Dyna* dyna)
{
    // Steps back from the translation to the matrix around it. This holds only while pst_Position
    // points at the st_T of a real MATH_tdst_Matrix; a free-standing vector would give a wrong
    // address.
    auto* t = reinterpret_cast<char*>(dyna->pst_Position.Get());
    return reinterpret_cast<MATH_tdst_Matrix*>(t - offsetof(MATH_tdst_Matrix, st_T));
}

// p = P - (P - p) exp(-c dt) with P = F / c: the exact step of dp/dt = F - c p.
float DampedStep(float p, float f, float c, float decay)
{
    // From p = 0 with f = 10, c = 2 and a step of 0.5, the terminal value is 5, decay is 0.368 and
    // the result about 1.84. With positive c even a long step only nears 5 and does not pass it. c
    // must not be zero.
    const float terminal = f / c;
    return terminal - (terminal - p) * decay;
}

void CopyPreviousZoneMatrix(OBJ_tdst_GameObject* o)
{
    if (!o->pst_Extended || !o->pst_Extended->pst_Col || !o->pst_Extended->pst_Col->pst_Zones)
        return;
    MATH_tdst_Matrix* previous = o->pst_Extended->pst_Col->pst_Zones->pst_PreviousMatrix;
    MATH_tdst_Matrix* global = OBJ_pst_GetGlobalMatrix(o);
    // The previous matrix may be the global one itself; then there is nothing to copy.
    if (previous && previous != global)
        MTX_Copy(previous, global);
}
} // namespace

// Without a forces record the momentum takes st_Force as it stands. With one, st_Force is rebuilt
// from the record on each call, so a value written to it beforehand is lost.
void DYN_ApplyForces(DYN_tdst_Dyna* dyna, float dt, uint32_t flags)
{
    DYN_tdst_Forces* forces = (flags & DYN_C_ForcesRecord) ? dyna->pst_Forces.Get() : nullptr;
    if (!forces)
    {
        if (flags & DYN_C_ApplyForce)
            dyna->st_Momentum = Add(dyna->st_Momentum, Mul(dyna->st_Force, dt));
        return;
    }
    MATH_tdst_Vector f = {0.0f, 0.0f, 0.0f};
    if (!(flags & DYN_C_NoForce2))
        f = Add(f, forces->st_Force2);
    if (!(flags & DYN_C_NoForce))
        f = Add(f, forces->st_Force);
    // No inverse mass, no finite weight: such an object keeps its momentum.
    if (!(flags & DYN_C_NoGravity) && dyna->f_InvMass != 0.0f)
        f = Add(f, Mul(forces->st_Gravity, 1.0f / dyna->f_InvMass));
    // Stored before the friction branch because DYN_ApplyLocalFriction reads the force from the
    // record and not from a parameter.
    dyna->st_Force = f;

    if (flags & DYN_C_LocalFriction)
    {
        // With the local flag set and all three factors tiny, control goes to the plain step at
        // the end; the uniform friction below belongs to objects without the flag.
        if (std::fabs(forces->f_Friction) > 0.0001f || std::fabs(forces->f_FrictionY) > 0.0001f ||
            std::fabs(forces->f_FrictionZ) > 0.0001f)
        {
            DYN_ApplyLocalFriction(dyna, dt);
            return;
        }
    }
    // Friction acts through the speed: without inverse mass there is none,
    // and the damped step would divide by zero.
    else if (std::fabs(forces->f_Friction) >= 0.0001f && dyna->f_InvMass != 0.0f)
    {
        // Friction opposes the speed, which is momentum times inverse mass, so the rate on the
        // momentum is the product of the two factors.
        const float c = forces->f_Friction * dyna->f_InvMass;
        const float decay = std::exp(-c * dt);
        MATH_tdst_Vector& p = dyna->st_Momentum;
        p = V(DampedStep(p.x, f.x, c, decay), DampedStep(p.y, f.y, c, decay), DampedStep(p.z, f.z, c, decay));
        return;
    }
    dyna->st_Momentum = Add(dyna->st_Momentum, Mul(f, dt));
}

void DYN_ApplyLocalFriction(DYN_tdst_Dyna* dyna, float dt)
{
    const DYN_tdst_Forces* forces = dyna->pst_Forces;
    const MATH_tdst_Matrix* m = MatrixOf(dyna);
    MATH_tdst_Vector f, p;
    // Force and momentum go into the object's own axes, where each axis has its own friction, and
    // the momentum is turned back at the end.
    MATH_InverseTransformVector(&f, m, &dyna->st_Force);
    MATH_InverseTransformVector(&p, m, &dyna->st_Momentum);
    const float k[3] = {forces->f_Friction, forces->f_FrictionY, forces->f_FrictionZ};
    for (int i = 0; i < 3; i++)
    {
        // An axis without friction has no terminal value, as F / c would divide by zero; it takes
        // the plain step while the others are still damped.
        if (std::fabs(k[i]) < 1e-7f || dyna->f_InvMass == 0.0f)
            At(p, i) += At(f, i) * dt;
        else
        {
            const float c = dyna->f_InvMass * k[i];
            At(p, i) = DampedStep(At(p, i), At(f, i), c, std::exp(-dt * c));
        }
    }
    MATH_TransformVectorNoScale(&dyna->st_Momentum, m, &p);
}

// Splits the speed into a part along gravity and a part across it and caps each alone. With
// gravity along -Z, 5 across and 20 along, (6, 8, -30) becomes (3, 4, -20).
void DYN_ApplySpeedLimits(DYN_tdst_Dyna* dyna)
{
    const MATH_tdst_Vector v = Mul(dyna->st_Momentum, dyna->f_InvMass);
    MATH_tdst_Vector u;
    const bool hasGravity = dyna->pst_Forces && !IsZero(dyna->pst_Forces->st_Gravity);
    // Without a gravity direction there is nothing to split along: the limit
    // across gravity holds for the whole speed.
    if (dyna->f_MaxSpeed == dyna->f_MaxVerticalSpeed || !hasGravity)
    {
        const float length = Len(v);
        // Scaling the momentum itself needs no division by the inverse mass, so this branch also
        // holds for an object that has none.
        if (length > dyna->f_MaxSpeed)
            dyna->st_Momentum = Mul(dyna->st_Momentum, dyna->f_MaxSpeed / length);
        return;
    }
    u = Unit(dyna->pst_Forces->st_Gravity);
    const float along = Dot(v, u);
    MATH_tdst_Vector vv = Mul(u, along);
    MATH_tdst_Vector vh = Sub(v, vv);
    bool changed = false;
    const float across = Len(vh);
    if (across > dyna->f_MaxSpeed)
    {
        vh = Mul(vh, dyna->f_MaxSpeed / across);
        changed = true;
    }
    // The limit holds for rising as well as falling; dividing by the absolute value keeps the
    // direction.
    if (std::fabs(along) > dyna->f_MaxVerticalSpeed)
    {
        vv = Mul(vv, dyna->f_MaxVerticalSpeed / std::fabs(along));
        changed = true;
    }
    // Rewritten only after a cut, so an object within its limits keeps its exact momentum. With
    // limits of zero or more, a cut needs some speed and so an inverse mass other than zero, which
    // the division relies on.
    if (changed)
        dyna->st_Momentum = Mul(Add(vh, vv), 1.0f / dyna->f_InvMass);
}

void DYN_FollowSegment(DYN_tdst_Constraint* c, MATH_tdst_Vector* position)
{
    // position is both input and output, so the query point is copied first.
    const MATH_tdst_Vector query = *position;
    MATH_ClosestPointOnSegment(position, &query, &c->st_Point1, &c->st_Point2);
    c->st_Axis = Unit(Sub(c->st_Point2, c->st_Point1));
}

void DYN_FollowCorner(DYN_tdst_Constraint* c, MATH_tdst_Vector* position)
{
    const MATH_tdst_Vector query = *position;
    MATH_tdst_Vector tangent;
    MATH_ClosestPointOnParabola(position, &tangent, &query, &c->st_Point1, &c->st_Point3, &c->st_Point2, c->f_Rounding);
    // The axis is the tangent at the nearest point of the curve, so it changes as the object moves
    // round the corner and has to be renewed after each move.
    c->st_Axis = Unit(tangent);
}

void DYN_ApplyConstraint(DYN_tdst_Dyna* dyna)
{
    DYN_tdst_Constraint* c = dyna->pst_Constraint;
    MATH_tdst_Vector* position = dyna->pst_Position;
    if (!c || c->uc_Kind == 0)
        return;
    // Kind 1 is the segment and each other nonzero kind the corner. Either one first puts the
    // position on the path and renews the axis, which the momentum below is projected on.
    if (c->uc_Kind == 1)
        DYN_FollowSegment(c, position);
    else
        DYN_FollowCorner(c, position);
    const MATH_tdst_Vector v = Mul(dyna->st_Momentum, dyna->f_InvMass);
    // Also guards the division below: without inverse mass the speed is zero and the function ends
    // here.
    if (IsSmall(v, 0.0001f))
        return;
    // Only the part along the path survives: on axis (1, 0, 0) a speed of (3, 4, 0) becomes (3, 0,
    // 0).
    const MATH_tdst_Vector along = Mul(c->st_Axis, Dot(v, c->st_Axis));
    dyna->st_Momentum = Mul(along, 1.0f / dyna->f_InvMass);
}

void DYN_Integrate(OBJ_tdst_GameObject* object, DYN_tdst_Dyna* dyna, float dt, uint32_t flags,
                   const MATH_tdst_Vector* vOld)
{
    MATH_tdst_Vector* position = dyna->pst_Position;
    const MATH_tdst_Vector p0 = *position;
    const MATH_tdst_Vector vNew = Mul(dyna->st_Momentum, dyna->f_InvMass);
    // The mean of the old and new speed gives the exact path under a constant force: from 0 to -10
    // in one second the object moves by -5, not -10.
    const MATH_tdst_Vector v = vOld ? Mul(Add(vNew, *vOld), 0.5f) : vNew;
    // For a kinematic object the speed is already the displacement of this frame, so it is not
    // multiplied by dt.
    MATH_tdst_Vector d = IsKinematic(dyna, flags) ? v : Mul(v, dt);

    if ((flags & DYN_C_Constraint) && dyna->pst_Constraint)
    {
        const MATH_tdst_Vector& axis = dyna->pst_Constraint->st_Axis;
        // Uses the axis left by the previous step; DYN_ApplyConstraint renews it after the move.
        // While the axis is still near zero the move is left whole, and the projection onto the
        // path corrects the position.
        if (!IsSmall(axis, 0.0001f))
            d = Mul(axis, Dot(d, axis));
        *position = Add(*position, d);
        DYN_ApplyConstraint(dyna);
    }
    else
    {
        *position = Add(*position, d);
        // Past the target, the way back to it points against the move. From 9 with a move of 2 and
        // the target at 10, the object reaches 11, (10 - 11) * 2 is negative, and it is put at 10.
        if ((dyna->ul_Flags & DYN_C_StopAtTarget) && Dot(Sub(dyna->st_Target, *position), d) < 0.0f)
        {
            // The move is shortened to what was really covered, since it is used again below. The
            // momentum is not changed by the stop.
            d = Sub(dyna->st_Target, p0);
            *position = dyna->st_Target;
        }
    }

    if (const OBJ_tdst_GameObject* father = FatherOf(object))
        MATH_InverseTransformVector(&d, OBJ_pst_GetGlobalMatrix(father), &d);
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)
        ANI_ShiftReferences(object, &d, 3);
}

// Rates for exp(factor * dt), the share of the old direction that is kept. They must be negative
// for the sight to near the motion: with dt = 0.1 they keep about 0.90, 0.74 and 0.37.
float DYN_gaf_TurnFactors[3] = {-1.0f, -3.0f, -10.0f};

void DYN_InitFactors()
{
    DYN_gaf_TurnFactors[DYN_C_TurnSlow] = -1.0f;
    DYN_gaf_TurnFactors[DYN_C_TurnMedium] = -3.0f;
    DYN_gaf_TurnFactors[DYN_C_TurnFast] = -10.0f;
}

void DYN_OrientToSpeed(OBJ_tdst_GameObject* object, DYN_tdst_Dyna* dyna, uint32_t flags, float dt)
{
    const MATH_tdst_Vector& momentum = dyna->st_Momentum;
    // So small a momentum gives no steady direction; the object keeps its facing. The test is on
    // momentum, so a heavy object turns at lower speeds than a light one.
    if (IsSmall(momentum, 0.01f))
        return;
    // Takes bits 10 and 11 of the flags: 0 turns at once, 1 fast, 2 at medium rate and 3 slowly.
    const uint32_t mode = (flags / 0x400) & 3;
    MATH_tdst_Vector sight = momentum;
    if (mode != 0)
    {
        const MATH_tdst_Vector u = Unit(momentum);
        MATH_tdst_Vector s;
        OBJ_GetSight(object, &s);
        const float factor =
            mode == 1 ? DYN_gaf_TurnFactors[DYN_C_TurnFast]
                      : (mode == 2 ? DYN_gaf_TurnFactors[DYN_C_TurnMedium] : DYN_gaf_TurnFactors[DYN_C_TurnSlow]);
        sight = Add(u, Mul(Sub(s, u), std::exp(factor * dt)));
    }
    if (!(flags & DYN_C_KeepUp))
    {
        OBJ_SetSight(object, &sight);
        return;
    }
    // Without gravity the world's up stays up.
    MATH_tdst_Vector up = V(0.0f, 0.0f, 1.0f);
    if (dyna->pst_Forces && !IsZero(dyna->pst_Forces->st_Gravity))
        up = Mul(Unit(dyna->pst_Forces->st_Gravity), -1.0f);
    // A sight along up leaves no heading to derive, so a zero vector is handed on in its place.
    if (DYN_IsParallel(&sight, &up))
        sight = V(0.0f, 0.0f, 0.0f);
    OBJ_SetSightAndUp(object, &sight, &up);
}

// Runs one step in a fixed order: forces, limits, move, facing, rotation. The move needs the
// limited momentum, and the rotation starts from the position the move has left.
void DYN_UpdateObject(OBJ_tdst_GameObject* object)
{
    DYN_tdst_Dyna* dyna = DynaOf(object);
    if (!dyna)
        return;
    const uint32_t flags = dyna->ul_Flags;
    if (!(flags & DYN_C_Active))
        return;
    float dt = g_PCClock.m_f_FrameSeconds;
    if (flags & DYN_C_UnscaledTime)
    {
        // Takes the global time factor back out. The clock is changed as well, so that code called
        // during the step and reading it sees the same time; the end of the function multiplies
        // the factor back in.
        dt /= AI_TIMEGetGlobalFactor();
        g_PCClock.m_f_FrameSeconds = dt;
    }
    const bool hasFather = FatherOf(object) != nullptr;
    // The step moves the global matrix, so it is first brought up to date with the father. The
    // local one is computed from it at the end; without that, the next update from the father
    // would undo the move.
    if (hasFather)
        OBJ_ComputeGlobalMatrix(object);

    // Taken before the forces change the momentum, because DYN_Integrate averages the speeds of
    // both ends of the step.
    const MATH_tdst_Vector vOld = Mul(dyna->st_Momentum, dyna->f_InvMass);
    const bool kinematic = IsKinematic(dyna, flags);
    const uint32_t allOff = DYN_C_NoGravity | DYN_C_NoForce | DYN_C_NoForce2;
    if (!(flags & DYN_C_NoForces))
    {
        if (kinematic)
            dyna->st_Momentum = dyna->pst_Forces->st_Force;
        else if ((flags & allOff) != allOff)
            DYN_ApplyForces(dyna, dt, flags);
    }
    if (!kinematic)
        DYN_ApplySpeedLimits(dyna);
    // A kinematic momentum is set afresh from the force each time, so averaging it with the old
    // one would blur the given displacement.
    const bool newSpeedOnly = (dyna->ul_Flags & DYN_C_NewSpeedOnly) || kinematic;
    DYN_Integrate(object, dyna, dt, flags, newSpeedOnly ? nullptr : &vOld);
    if (flags & DYN_C_OrientToSpeed)
        DYN_OrientToSpeed(object, dyna, flags, dt);
    if ((flags & DYN_C_Rotation) && dyna->pst_Rotation)
    {
        // The torque has to enter before the cap, and the cap has to come before the turn, or one
        // frame could turn with more than the maximum.
        DYN_IntegrateTorque(object, dyna, dt);
        DYN_LimitAngularMomentum(dyna);
        DYN_Rotate(object, dyna, dt);
    }
    if (hasFather)
        OBJ_ComputeLocalMatrix(object);
    if (dyna->ul_Flags & DYN_C_UnscaledTime)
        g_PCClock.m_f_FrameSeconds *= AI_TIMEGetGlobalFactor();
}

void DYN_WorldPass(WOR_tdst_World* world)
{
    // Kept because DYN_UpdateObject may rescale the clock. Each object starts again from this
    // value, so rounding from one does not reach the next.
    const float frameSeconds = g_PCClock.m_f_FrameSeconds;
    const TAB_tdst_Table* table = &world->st_DynaTable;
    // The marks are compared with this count, which rises at the end of the pass, so they need no
    // clearing between passes.
    const int32_t parity = world->l_DynaParity;
    for (uint32_t i = 0; i < TAB_EndIndex(table); i++)
    {
        const TAB_tdst_PairElem* elem = TAB_PairTable_First(table) + i;
        if (TAB_IsFreeOrEmpty(elem->ul_Ptr))
            continue;
        OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(elem->ul_Ptr);
        if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Present))
            continue;
        g_PCClock.m_f_FrameSeconds = frameSeconds;

        const OBJ_tdst_GameObject* father = FatherOf(o);
        const bool hasZones = (o->ul_IdentityFlags & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE)) != 0;
        if ((ENG_gi_AfterLoad && hasZones) ||
            (father && father->pst_Extended && (father->pst_Extended->uw_FlagsA & 0x20)))
            CopyPreviousZoneMatrix(o);

        // An object may have been handled already as the father of an earlier entry.
        if (OBJ_IsPassDone(o, parity, OBJ_C_Mark_DynaPass))
            continue;
        OBJ_tdst_GameObject* current = o;
        bool climbed = false;
        // Climbs to the highest father reachable without crossing one already done, as children
        // take their global matrix from a father that must have moved first. For a chain A, B, C
        // with only C in the table, the entry is visited three times: A, B, then C.
        for (OBJ_tdst_GameObject* f = FatherOf(current); f && !OBJ_IsPassDone(f, parity, OBJ_C_Mark_DynaPass);
             f = FatherOf(current))
        {
            current = f;
            climbed = true;
        }
        // Marked even when there is no dynamics record or it is kept out of the pass. Otherwise
        // the repeated entry would climb to the same father again without end.
        OBJ_MarkPassDone(current, parity, OBJ_C_Mark_DynaPass);
        const DYN_tdst_Dyna* dyna = DynaOf(current);
        if (dyna && !(dyna->ul_Flags & DYN_C_NotInWorldPass))
            DYN_UpdateObject(current);
        if (climbed)
            i--; // the same entry again: its father is done now
    }
    g_PCClock.m_f_FrameSeconds = frameSeconds;
    world->l_DynaParity++;
}
