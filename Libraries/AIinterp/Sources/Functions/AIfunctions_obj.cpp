// Object built-ins: where an object stands and which way it faces, moving,
// turning and scaling it. Getters answer from a world matrix brought up to
// date from the father chain; setters that turn a child keep it in place
// relative to its father.
#include "AIfunctions_obj.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_vecops.h"
#include "AIobject.h"

#include "ANImain.h"
#include "COLpass.h"
#include "DYNmain.h"
#include "DYNstruct.h"
#include "Events/EVEtracks.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHquat.h"
#include "OBJBoundingvolume.h"
#include "OBJhierarchy.h"
#include "WORportal.h"
#include "WORstruct.h"

using namespace AI_VecOps;

namespace
{
void MarkDynaMoved(OBJ_tdst_GameObject* o)
{
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && o->pst_Base && o->pst_Base->pst_Dyna)
        o->pst_Base->pst_Dyna->ul_Flags |= DYN_C_Blocked;
}

void RefreshFromChain(OBJ_tdst_GameObject* o)
{
    if (!OBJ_pst_GetHierarchy(o))
        return;
    // Without a father the chain is the identity: the matrix stays.
    MATH_tdst_Matrix chain;
    if (OBJ_ComputeChainMatrix(o, &chain, 1))
        MTX_Copy(OBJ_pst_GetGlobalMatrix(o), &chain);
}

MATH_tdst_Matrix* Global(const OBJ_tdst_GameObject* o)
{
    return OBJ_pst_GetGlobalMatrix(o);
}

void UpdateReferences(OBJ_tdst_GameObject* o)
{
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_FlashMatrix)
        ANI_UpdateReferenceMatrices(o, 3);
}

// The world matrix of an object kept out of the world lists: its local
// matrices up to the first listed ancestor, then that one's global matrix.
void KeptOutWorldMatrix(const OBJ_tdst_GameObject* o, MATH_tdst_Matrix* out)
{
    const OBJ_tdst_GameObject* anchor = o;
    for (const OBJ_tdst_GameObject* cur = o; cur->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone;)
    {
        const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(cur);
        if (!h || !h->pst_Father)
        {
            anchor = o;
            break;
        }
        cur = h->pst_Father;
        anchor = cur;
    }
    MTX_SetIdentity(out);
    out->ul_Type = 0;
    for (const OBJ_tdst_GameObject* cur = o; cur != anchor; cur = OBJ_pst_GetHierarchy(cur)->pst_Father)
    {
        MATH_tdst_Matrix tmp;
        MATH_MulMatrix(&tmp, out, &OBJ_pst_GetHierarchy(cur)->st_LocalMatrix);
        MTX_Copy(out, &tmp);
    }
    MATH_tdst_Matrix tmp;
    MATH_MulMatrix(&tmp, out, Global(anchor));
    MTX_Copy(out, &tmp);
}

bool IsZero(const MATH_tdst_Vector* v)
{
    return v->x == 0.0f && v->y == 0.0f && v->z == 0.0f;
}

// A child turns in place relative to its father: refreshed from the chain
// first, its local matrix recomputed after with its local position kept.
// Out of line: the turn of an object without a father saves no registers.
template <class Orient> [[gnu::noinline]] void TurnChild(OBJ_tdst_GameObject* o, OBJ_tdst_Hierarchy* h, Orient orient)
{
    const MATH_tdst_Vector keep = h->st_LocalMatrix.st_T;
    RefreshFromChain(o);
    orient(Global(o));
    OBJ_ComputeLocalMatrix(o);
    h->st_LocalMatrix.st_T = keep;
}

// Turns the object with the orientation rule; a zero sight or up leaves it
// as it is (it has no direction). Without a father the chain leaves the
// matrix as it is and there is no local matrix to recompute. The rules hold
// the vectors' addresses by value: a turn without a father builds nothing
// to hand on.
template <class Orient> void Turn(OBJ_tdst_GameObject* o, Orient orient)
{
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    if (h && h->pst_Father)
        TurnChild(o, h, orient);
    else
        orient(Global(o));
    UpdateReferences(o);
}

// The share of an amount that an event track's event gives this frame:
// time run this frame over the event's duration; 1 outside events.
float EventShare()
{
    uint16_t frames;
    float time;
    if (!EVE_b_GetRunningEvent(&frames, &time) || frames == 0)
        return 1.0f;
    return time / (frames / 60.0f);
}

bool EventsPlaying()
{
    uint16_t frames;
    float time;
    return EVE_b_GetRunningEvent(&frames, &time);
}

using MatrixRotation = void (*)(MATH_tdst_Matrix*, float);

// Rotations of the global matrix (and of the reference matrix with it); a
// zero angle is skipped. A child is refreshed from its father first and its
// local matrix recomputed after; rotations about its own axes also keep its
// local translation exactly.
void Rotate(OBJ_tdst_GameObject* o, const MatrixRotation* rotations, const float* angles, int count, bool ownAxes)
{
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    MATH_tdst_Vector keep = {};
    if (h)
    {
        keep = h->st_LocalMatrix.st_T;
        RefreshFromChain(o);
    }
    MATH_tdst_Matrix* third = OBJ_pst_GetThirdMatrix(o);
    for (int i = 0; i < count; i++)
    {
        if (angles[i] == 0.0f)
            continue;
        rotations[i](Global(o), angles[i]);
        if (third)
            rotations[i](third, angles[i]);
    }
    if (h)
    {
        OBJ_ComputeLocalMatrix(o);
        if (ownAxes)
            h->st_LocalMatrix.st_T = keep;
    }
}

void RotateOne(OBJ_tdst_GameObject* o, MatrixRotation rotation, float angle, bool ownAxes)
{
    if (angle == 0.0f)
        return;
    const float a = angle * EventShare();
    Rotate(o, &rotation, &a, 1, ownAxes);
}

void RotateThree(OBJ_tdst_GameObject* o, const MatrixRotation* rotations, const MATH_tdst_Vector* angles, bool ownAxes)
{
    const float share = EventShare();
    const float a[3] = {angles->x * share, angles->y * share, angles->z * share};
    Rotate(o, rotations, a, 3, ownAxes);
}

constexpr MatrixRotation OwnAxes[3] = {MATH_RotateLocalX, MATH_RotateLocalY, MATH_RotateLocalZ};
constexpr MatrixRotation WorldAxes[3] = {MATH_RotateGlobalX, MATH_RotateGlobalY, MATH_RotateGlobalZ};

void AI_OBJSetPosFromObject(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source)
{
    if (!source)
        return;
    const bool child = OBJ_pst_GetHierarchy(o) != nullptr;
    if (child)
        OBJ_ComputeGlobalMatrix(source);
    OBJ_SetPosition(o, &Global(source)->st_T);
    if (child)
        OBJ_ComputeLocalMatrix(o);
    UpdateReferences(o);
}

void AI_OBJSetSightToObject(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other)
{
    if (!other)
        return;
    const MATH_tdst_Vector sight = Sub(Global(other)->st_T, Global(o)->st_T);
    const MATH_tdst_Vector up = {0.0f, 0.0f, 1.0f};
    if (IsZero(&sight))
        return;
    Turn(o, [&](MATH_tdst_Matrix* m) { MATH_SetSightUp(m, &sight, &up); });
}

// An object without a father answers from its global matrix.
const MATH_tdst_Matrix* LocalOrGlobal(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h ? &h->st_LocalMatrix : Global(o);
}

MATH_tdst_Vector* AI_OBJGetLocalPos(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    *out = LocalOrGlobal(o)->st_T;
    return out;
}

MATH_tdst_Vector* AI_OBJGetLocalSight(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    *out = Scaled(LocalOrGlobal(o)->st_Y, -1.0f);
    return out;
}

MATH_tdst_Vector* AI_OBJGetLocalHorizontal(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    *out = Unit(LocalOrGlobal(o)->st_X);
    return out;
}

MATH_tdst_Vector* AI_OBJGetLocalUp(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    *out = Unit(LocalOrGlobal(o)->st_Z);
    return out;
}

void AI_OBJRotateGlobalX(OBJ_tdst_GameObject* o, float angle)
{
    RotateOne(o, MATH_RotateGlobalX, angle, false);
}

void AI_OBJRotateGlobalY(OBJ_tdst_GameObject* o, float angle)
{
    RotateOne(o, MATH_RotateGlobalY, angle, false);
}

void AI_OBJRotateGlobal(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* angles)
{
    RotateThree(o, WorldAxes, angles, false);
}

void AI_OBJSetUniformScale(OBJ_tdst_GameObject* o, float scale)
{
    const bool child = OBJ_pst_GetHierarchy(o) != nullptr;
    if (child)
        OBJ_ComputeGlobalMatrix(o);
    MATH_SetUniformScale(Global(o), scale);
    if (o->pst_BV)
        OBJ_ComputeBV(o, 0, OBJ_C_BV_Current);
    if (child)
        OBJ_ComputeLocalMatrix(o);
}

MATH_tdst_Vector* AI_OBJGetScale(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    MATH_GetScale(out, Global(o));
    return out;
}

float AI_OBJGetMaxScale(OBJ_tdst_GameObject* o)
{
    return MATH_GetMaxScale(Global(o));
}

// The object's dynamics step and collision detection at once, and the
// responses to the reports they made.
void AI_OBJUpdateDynamicsNow(OBJ_tdst_GameObject* o)
{
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    if (!w)
        return;
    const uint32_t first = w->st_Collision.ul_NbReports;
    DYN_UpdateObject(o);
    COL_ObjectPass(o);
    DYN_ApplyCollisionReports(w, static_cast<int32_t>(first));
}
} // namespace

OBJ_tdst_GameObject* AI_OBJGetCurrent()
{
    return AI_gpst_CurrentGameObject;
}

MATH_tdst_Vector* AI_OBJGetPos(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)
    {
        MATH_tdst_Matrix m;
        KeptOutWorldMatrix(o, &m);
        *out = m.st_T;
        return out;
    }
    OBJ_ComputeGlobalMatrix(o);
    *out = Global(o)->st_T;
    return out;
}

void AI_OBJSetPos(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* position)
{
    if (o == AI_gapst_MainActors[0])
        WOR_gpst_ApproachedPortal = nullptr;
    // Without a father both matrix updates leave the matrices as they are.
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    const bool child = h && h->pst_Father;
    if (child)
        OBJ_ComputeGlobalMatrix(o);
    OBJ_SetPosition(o, position);
    if (child)
        OBJ_ComputeLocalMatrix(o);
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_FlashMatrix) && !EventsPlaying())
        UpdateReferences(o);
    MarkDynaMoved(o);
}

MATH_tdst_Vector* AI_OBJGetInitialPos(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    const MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(o);
    *out = (initial ? initial : Global(o))->st_T;
    return out;
}

void AI_OBJRestoreInitialMatrix(OBJ_tdst_GameObject* o)
{
    OBJ_RestoreInitialMatrix(o);
}

void AI_OBJSetMatrixFromObject(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source)
{
    if (!source)
        return;
    const bool child = OBJ_pst_GetHierarchy(o) != nullptr;
    if (child)
        OBJ_ComputeGlobalMatrix(source);
    OBJ_SetGlobalMatrix(o, Global(source));
    if (child)
        OBJ_ComputeLocalMatrix(o);
    UpdateReferences(o);
    MarkDynaMoved(o);
}

MATH_tdst_Vector* AI_OBJGetSight(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)
    {
        MATH_tdst_Matrix m;
        KeptOutWorldMatrix(o, &m);
        *out = Scaled(m.st_Y, -1.0f);
        return out;
    }
    RefreshFromChain(o);
    *out = Scaled(Global(o)->st_Y, -1.0f);
    return out;
}

void AI_OBJSetSight(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* sight)
{
    if (IsZero(sight))
        return;
    Turn(o, [sight](MATH_tdst_Matrix* m) { MATH_SetSightUp(m, sight, nullptr); });
}

void AI_OBJSetSightAndUp(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up)
{
    if (IsZero(sight) || IsZero(up))
        return;
    Turn(o, [sight, up](MATH_tdst_Matrix* m) { MATH_SetSightUp(m, sight, up); });
}

void AI_OBJSetUpAndSight(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up)
{
    if (IsZero(sight) || IsZero(up))
        return;
    Turn(o, [sight, up](MATH_tdst_Matrix* m) { MATH_SetUpSight(m, sight, up); });
}

void AI_OBJSetUp(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* up)
{
    if (IsZero(up))
        return;
    Turn(o, [up](MATH_tdst_Matrix* m) { MATH_SetUpSight(m, nullptr, up); });
}

MATH_tdst_Vector* AI_OBJGetUp(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    RefreshFromChain(o);
    *out = Unit(Global(o)->st_Z);
    return out;
}

MATH_tdst_Vector* AI_OBJGetHorizontal(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    RefreshFromChain(o);
    *out = Unit(Global(o)->st_X);
    return out;
}

MATH_tdst_Vector* AI_OBJGetInitialSight(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    OBJ_ComputeGlobalMatrix(o);
    if (const MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(o))
        *out = Scaled(initial->st_Y, -1.0f);
    return out;
}

// An object loaded without an initial matrix answers its own sight.
AI_tdst_Node* AI_EvalFunc_OBJGetInitialSight(AI_tdst_Node* node)
{
    OBJ_tdst_GameObject* o = AI_gpst_TargetGameObject;
    AI_ResetTarget();
    MATH_tdst_Vector out = Scaled(Global(o)->st_Y, -1.0f);
    AI_Vector::Push(*AI_OBJGetInitialSight(o, &out));
    return node + 1;
}

float AI_OBJGetSqrDist(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other)
{
    if (!other)
        return 0.0f;
    const MATH_tdst_Vector d = Sub(Global(other)->st_T, Global(o)->st_T);
    return Dot(d, d);
}

float AI_OBJGetSqrDistXY(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other)
{
    if (!other)
        return 0.0f;
    const MATH_tdst_Vector d = Sub(Global(other)->st_T, Global(o)->st_T);
    return d.x * d.x + d.y * d.y;
}

float AI_OBJGetDistanceInSightCone(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* point, float cosine,
                                   float distance, int32_t flat)
{
    const MATH_tdst_Matrix* m = Global(o);
    MATH_tdst_Vector d = Sub(*point, m->st_T);
    if (flat)
        d.z = 0.0f;
    const float length = Length(d);
    if (length > distance)
        return 0.0f;
    d = Unit(d);
    MATH_tdst_Vector sight = Scaled(m->st_Y, -1.0f);
    if (flat)
    {
        sight.z = 0.0f;
        sight = Unit(sight);
    }
    return Dot(sight, d) > cosine ? length : 0.0f;
}

void AI_OBJMove(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* offset)
{
    MATH_tdst_Matrix* m = Global(o);
    m->st_T = Add(m->st_T, Scaled(*offset, EventShare()));
    MarkDynaMoved(o);
}

void AI_OBJMoveLocal(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* offset)
{
    MATH_tdst_Matrix* m = Global(o);
    const MATH_tdst_Vector v = Scaled(*offset, EventShare());
    // The position in the object's axes (their transpose undoes a rotation),
    // moved, and turned back.
    const MATH_tdst_Vector local = Add({Dot(m->st_T, m->st_X), Dot(m->st_T, m->st_Y), Dot(m->st_T, m->st_Z)}, v);
    m->st_T = Add(Add(Scaled(m->st_X, local.x), Scaled(m->st_Y, local.y)), Scaled(m->st_Z, local.z));
    MarkDynaMoved(o);
}

void AI_OBJRotateX(OBJ_tdst_GameObject* o, float angle)
{
    RotateOne(o, MATH_RotateLocalX, angle, true);
}

void AI_OBJRotateY(OBJ_tdst_GameObject* o, float angle)
{
    RotateOne(o, MATH_RotateLocalY, angle, true);
}

void AI_OBJRotateLocalZ(OBJ_tdst_GameObject* o, float angle)
{
    RotateOne(o, MATH_RotateLocalZ, angle, true);
}

void AI_OBJRotateLocal(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* angles)
{
    RotateThree(o, OwnAxes, angles, true);
}

void AI_OBJRotateZ(OBJ_tdst_GameObject* o, float angle)
{
    RotateOne(o, MATH_RotateGlobalZ, angle, false);
}

void AI_OBJRotateAxis(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* axis, float angle)
{
    const bool child = OBJ_pst_GetHierarchy(o) != nullptr;
    if (child)
        RefreshFromChain(o);
    MATH_tdst_Matrix r{};
    MTX_SetIdentity(&r);
    MATH_MakeRotationAxisAngle(&r, axis, angle, nullptr, true);
    for (MATH_tdst_Matrix* m : {Global(o), OBJ_pst_GetThirdMatrix(o)})
    {
        if (!m)
            continue;
        MATH_tdst_Matrix turned;
        MATH_MulMatrix(&turned, &r, m);
        MTX_Copy(m, &turned);
    }
    if (child)
        OBJ_ComputeLocalMatrix(o);
}

void AI_OBJSetLocalMatrix(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* position,
                          const MATH_tdst_Vector* horizontal, const MATH_tdst_Vector* sight,
                          const MATH_tdst_Vector* up)
{
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    if (!h)
        return;
    MATH_tdst_Matrix* l = &h->st_LocalMatrix;
    l->st_T = *position;
    l->ul_Type |= MATH_Cul_Translation;
    l->st_X = *horizontal;
    l->st_Y = Scaled(*sight, -1.0f);
    l->st_Z = *up;
    MATH_UpdateFlags(l);
    OBJ_ComputeGlobalMatrix(o);
    if (MATH_tdst_Matrix* third = OBJ_pst_GetThirdMatrix(o))
        MTX_Copy(third, l);
}

void AI_OBJSetScale(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* scale)
{
    OBJ_SetScale(o, scale);
}

AI_FUNCTIONS_OBJPLACE(AI_DEFINE_EVALUATOR, AI_NO_ROW)
AI_FUNCTIONS_OBJMOVE(AI_DEFINE_EVALUATOR, AI_NO_ROW)
