// The rope: a Verlet point chain with fixed segments; while held, its grip
// is placed by the swing oscillator and the points above it are laid out
// straight between the holder and the grip.
#include "MDFrope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "CVCRManager.h"
#include "LOAcursor.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "SOUNDbinding.h"

using namespace mdfv;

namespace
{
// Simulates a hanging rope as a chain of points with a fixed link length and lets callers grab,
// swing, turn and release it. MDF_Rope_Load and MDF_Rope_Reinit set up the points, and
// MDF_Rope_Apply runs a frame: it places the grip from the oscillator, collects accelerations,
// integrates, restores the link lengths and orients the objects. A point is either bare, with its
// own position, or stands for an object whose global matrix holds the position. Calls such as
// grab, push, hold and release mostly change point kinds, flags and the oscillator, and the next
// MDF_Rope_Apply acts on them.
constexpr float Pi = 3.14159265f;
constexpr float HalfPi = Pi / 2.0f;

bool Bare(uint32_t kind)
{
    return kind == MDF_C_RopePoint_FileBare || kind == MDF_C_RopePoint_Bare;
}

bool Released(const MDF_tdst_Rope* r)
{
    return (r->ul_Flags & MDF_C_Rope_Released) != 0;
}

// Fixed points, and the grip while somebody holds it, are not moved by the
// integration and the length constraint.
bool Pinned(const MDF_tdst_Rope* r, const MDF_tdst_RopePoint& p)
{
    return p.ul_Kind == MDF_C_RopePoint_Fixed || (p.ul_Kind == MDF_C_RopePoint_Grip && !Released(r));
}

// Scripts see the swing's sign reversed when exactly one of the plane-Y and
// mirrored bits is set.
float Signed(const MDF_tdst_Rope* r, float value)
{
    const bool y = (r->ul_Flags & MDF_C_Rope_PlaneY) != 0;
    const bool mirrored = (r->ul_Flags & MDF_C_Rope_Mirrored) != 0;
    // Negating twice restores the value, so the same function turns a script's direction inward
    // and a swing value outward.
    return y != mirrored ? -value : value;
}

MATH_tdst_Vector OwnerPos(const MDF_tdst_Rope* r)
{
    return OBJ_pst_GetGlobalMatrix(r->pst_Owner)->st_T;
}

MATH_tdst_Vector Position(MDF_tdst_RopePoint& p)
{
    const MATH_tdst_Vector* v = MDF_Rope_PointPos(&p);
    return v ? *v : p.st_OldPos;
}

// Keeps the object's 32-bit address as the raw bits of st_Place.y, with 0 for none. The word is no
// number then, and only a point that is not bare may carry it.
void SetObject(MDF_tdst_RopePoint* p, OBJ_tdst_GameObject* o)
{
    p->st_Place.y = std::bit_cast<float>(o ? host::Addr32(o) : 0u);
}

int32_t FirstGrip(const MDF_tdst_Rope* r)
{
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
        if (r->dst_Points[i].ul_Kind == MDF_C_RopePoint_Grip)
            return static_cast<int32_t>(i);
    return -1;
}

// A null object matches nothing: bare and unresolved points also report a null object and would be
// found by mistake.
MDF_tdst_RopePoint* PointOf(MDF_tdst_Rope* r, const OBJ_tdst_GameObject* o)
{
    for (uint32_t i = 0; o && i < r->ul_NumPoints; i++)
        if (MDF_RopePoint_Object(&r->dst_Points[i]) == o)
            return &r->dst_Points[i];
    return nullptr;
}

MDF_tdst_RopePoint* NewPoints(uint32_t n)
{
    return n ? static_cast<MDF_tdst_RopePoint*>(MDF_p_AllocZero(n * uint32_t{sizeof(MDF_tdst_RopePoint)})) : nullptr;
}

MDF_tdst_Rope* RopeOf(const MDF_tdst_Modifier* m)
{
    return static_cast<MDF_tdst_Rope*>(m->p_Data);
}

// The frame a swing or a turn pivots in: the owner's axes at the anchor.
MATH_tdst_Matrix PivotFrame(const MDF_tdst_Rope* r, const OBJ_tdst_GameObject* anchor)
{
    MATH_tdst_Matrix m = *OBJ_pst_GetGlobalMatrix(r->pst_Owner);
    if (anchor != r->pst_Owner)
    {
        m.st_T = OBJ_pst_GetGlobalMatrix(anchor)->st_T;
        m.ul_Type |= MATH_Cul_Translation;
    }
    return m;
}

// The swing angles from the grips, read on the owner's Y axis in the
// plane-Y swing, else on its X axis.
void SyncAngles(MDF_tdst_Rope* r)
{
    const MATH_tdst_Matrix* owner = OBJ_pst_GetGlobalMatrix(r->pst_Owner);
    const MATH_tdst_Vector& axis = (r->ul_Flags & MDF_C_Rope_PlaneY) ? owner->st_Y : owner->st_X;
    // V(d.y, -d.x, 0) is d crossed with the up axis, and its part along the swing axis is the sine
    // of the angle. With axis (1, 0, 0) and d = (0, 0.5, -0.866) this gives asin(0.5), about 0.52
    // rad. Rounding can push the sine past 1, hence the clamp before asin.
    auto angle = [&](const MATH_tdst_Vector& d)
    { return std::asin(std::clamp(Dot(V(d.y, -d.x, 0.0f), axis), -1.0f, 1.0f)); };
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
    {
        MDF_tdst_RopePoint& p = r->dst_Points[i];
        if (p.ul_Kind != MDF_C_RopePoint_Grip || !p.pst_Anchor)
            continue;
        const MATH_tdst_Vector a = OBJ_pst_GetGlobalMatrix(p.pst_Anchor)->st_T;
        r->o_Swing.m_fPrevPosition = angle(Unit(Sub(p.st_OldPos, a)));
        r->o_Swing.m_fPosition = angle(Unit(Sub(Position(p), a)));
        r->o_Swing.SyncPhase();
    }
}

// Looks every point's object up in the modifier's group.
void ResolvePoints(MDF_tdst_Modifier* m)
{
    MDF_tdst_Rope* r = RopeOf(m);
    r->ul_Flags |= MDF_C_Rope_ResetSpeeds;
    GRP_tdst_Group* group = MDF_GetGroup(m);
    if (!group)
        return;
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
    {
        MDF_tdst_RopePoint& p = r->dst_Points[i];
        if (p.ul_Kind == MDF_C_RopePoint_FileBare)
        {
            p.ul_Kind = MDF_C_RopePoint_Bare;
            continue;
        }
        if (p.ul_Kind == MDF_C_RopePoint_Bare)
            continue;
        OBJ_tdst_GameObject* o = MDF_GroupMember(group, MDF_RopePoint_Index(&p));
        SetObject(&p, o);
        if (o)
            p.st_OldPos = OBJ_pst_GetGlobalMatrix(o)->st_T;
    }
}

// Moves the grip on a circle about its anchor by the oscillator's angle. Does nothing while the
// rope is released or held, so the oscillator stands still as well. Without a plane flag the pivot
// stays unturned, and the grip hangs along the owner's negative Z.
void SwingStep(MDF_tdst_Rope* r, float dt)
{
    if ((r->ul_Flags & (MDF_C_Rope_Released | MDF_C_Rope_Held)) || !r->ul_NumPoints)
        return;
    bool updated = false;
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
    {
        MDF_tdst_RopePoint& p = r->dst_Points[i];
        if (p.ul_Kind != MDF_C_RopePoint_Grip)
            continue;
        if (!updated)
        {
            r->o_Swing.Update(dt);
            updated = true;
        }
        MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p);
        if (!p.pst_Anchor || !pos)
            continue;
        // The radius is measured from the current place, so the swing keeps whatever distance the
        // grip has from its anchor.
        const float b = Distance(OBJ_pst_GetGlobalMatrix(p.pst_Anchor)->st_T, *pos);
        // Remembers where the grip was, so that after a release Integrate carries it on at the
        // speed of the swing.
        p.st_OldPos = *pos;
        MATH_tdst_Matrix pivot = PivotFrame(r, p.pst_Anchor);
        if (r->ul_Flags & MDF_C_Rope_PlaneX)
            MATH_RotateLocalX(&pivot, r->o_Swing.m_fPosition);
        else if (r->ul_Flags & MDF_C_Rope_PlaneY)
            MATH_RotateLocalY(&pivot, r->o_Swing.m_fPosition);
        const MATH_tdst_Vector below = V(0.0f, 0.0f, -b);
        MATH_TransformPoint(pos, &pivot, &below);

        if (i > 0 && r->dst_Points[i - 1].ul_Kind == MDF_C_RopePoint_Taut)
        {
            for (uint32_t k = 1; k <= i && r->dst_Points[i - k].ul_Kind == MDF_C_RopePoint_Taut; k++)
            {
                MDF_tdst_RopePoint& t = r->dst_Points[i - k];
                t.st_OldPos = Position(t);
                // With b = 5 and a segment length of 1, the point next to the grip is aimed at z =
                // -4 and the one above it at -3. These are targets only; MDF_Rope_Apply blends
                // them in after the constraints.
                const MATH_tdst_Vector at = V(0.0f, 0.0f, static_cast<float>(k) * r->f_SegmentLength - b);
                MATH_TransformPoint(&t.st_Target, &pivot, &at);
            }
        }
        else if (i + 1 < r->ul_NumPoints && r->dst_Points[i + 1].ul_Kind == MDF_C_RopePoint_Taut)
        {
            MDF_tdst_RopePoint& t = r->dst_Points[i + 1];
            if (MATH_tdst_Vector* tp = MDF_Rope_PointPos(&t))
            {
                t.st_OldPos = *tp;
                const MATH_tdst_Vector at = V(0.0f, 0.0f, -b - r->f_SegmentLength);
                MATH_TransformPoint(tp, &pivot, &at);
            }
        }
    }
}

// Turns the owner, and the objects of points sharing the grip's anchor, by up to a quarter turn
// about the vertical through that anchor. The ramps at both ends are chosen by angle, not by time.
// A factor of 0 or less pauses the turn without ending it.
void TurnStep(MDF_tdst_Rope* r, float dt)
{
    if (!(r->ul_Flags & MDF_C_Rope_Turning) || !(r->f_TurnFactor > 0.0f))
        return;
    // Slowing down is skipped once it would bring the speed to 0.2 or below, so that the turn
    // keeps creeping towards its end and does not stall short of it.
    if (std::fabs(r->f_TurnAngle) < r->f_TurnRampAngle)
        r->f_TurnSpeed += dt * r->f_TurnAccel;
    else if (std::fabs(r->f_TurnAngle) > HalfPi - r->f_TurnRampAngle &&
             std::fabs(r->f_TurnSpeed - dt * r->f_TurnAccel) > 0.2f)
        r->f_TurnSpeed -= dt * r->f_TurnAccel;
    float step = dt * r->f_TurnSpeed * r->f_TurnFactor;
    r->f_TurnAngle += step;
    // The last step is cut so that the quarter turn ends exactly.
    if (r->f_TurnAngle > HalfPi)
    {
        step += HalfPi - r->f_TurnAngle;
        r->f_TurnAngle = HalfPi;
        r->ul_Flags &= ~MDF_C_Rope_Turning;
    }
    else if (r->f_TurnAngle < -HalfPi)
    {
        step -= r->f_TurnAngle + HalfPi;
        r->f_TurnAngle = -HalfPi;
        r->ul_Flags &= ~MDF_C_Rope_Turning;
    }
    const int32_t g = FirstGrip(r);
    OBJ_tdst_GameObject* anchor = g >= 0 ? r->dst_Points[g].pst_Anchor.Get() : nullptr;
    if (!anchor)
        return;
    const MATH_tdst_Matrix pivot = PivotFrame(r, anchor);
    MATH_tdst_Matrix inverse, rotated = pivot;
    MATH_InvertMatrix(&inverse, &pivot);
    MATH_RotateGlobalZ(&rotated, step);
    MATH_tdst_Matrix* owner = OBJ_pst_GetGlobalMatrix(r->pst_Owner);
    owner->st_X = rotated.st_X;
    owner->st_Y = rotated.st_Y;
    owner->st_Z = rotated.st_Z;
    owner->ul_Type |= MATH_Cul_Rotation;
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
    {
        MDF_tdst_RopePoint& p = r->dst_Points[i];
        OBJ_tdst_GameObject* o = MDF_RopePoint_Object(&p);
        if (p.pst_Anchor.Get() != anchor || !o || o == anchor)
            continue;
        MATH_tdst_Matrix local, turned;
        MATH_MulMatrix(&local, OBJ_pst_GetGlobalMatrix(o), &inverse);
        MATH_MulMatrix(&turned, &local, &rotated);
        *OBJ_pst_GetGlobalMatrix(o) = turned;
        MATH_tdst_Vector old;
        // The old position turns along too; otherwise Integrate would read the turn as speed.
        MATH_TransformPoint(&old, &inverse, &p.st_OldPos);
        MATH_TransformPoint(&p.st_OldPos, &rotated, &old);
    }
}

void Forces(MDF_tdst_Rope* r, float dt)
{
    const int32_t g = FirstGrip(r);
    const MATH_tdst_Vector gripPos = g >= 0 ? Position(r->dst_Points[g]) : V(0.0f, 0.0f, 0.0f);
    // The pull below the grip grows with the number of points there: 3 points at dt = 1/60 give
    // 960 * 3 / 60 = 48.
    const float pull = g >= 0 ? 960.0f * static_cast<float>(r->ul_NumPoints - 1 - uint32_t(g)) * dt : 0.0f;
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
    {
        MDF_tdst_RopePoint& p = r->dst_Points[i];
        MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p);
        if (p.ul_Kind == MDF_C_RopePoint_Fixed || !pos)
            continue;
        if (Released(r))
        {
            if (!p.pst_Anchor)
                continue;
            // A released point is drawn to the spot straight below its anchor at its present
            // distance, so it swings back rather than being pulled up.
            MATH_tdst_Vector rest = OBJ_pst_GetGlobalMatrix(p.pst_Anchor)->st_T;
            rest.z -= Distance(*pos, rest);
            p.st_Accel = Add(p.st_Accel, Add(Mul(Sub(rest, *pos), r->f_ReleaseStiffness), r->st_Gravity));
            // Moving the old position towards the current one takes away speed: a damping of 0.05
            // removes 5 percent per frame.
            p.st_OldPos = Add(p.st_OldPos, Mul(Sub(*pos, p.st_OldPos), r->f_ReleaseDamping));
            continue;
        }
        if (p.ul_Kind == MDF_C_RopePoint_Grip)
            continue;
        p.st_Accel = r->st_Gravity;
        if (g < 0)
            continue;
        if (int32_t(i) > g)
        {
            // The extra pull is full for a point above the grip's height and fades to nothing at
            // the reach below it. Two segments of length 1 past the grip the reach is 1.7, so at
            // dz = -0.85 half the pull is left.
            const float reach = 0.85f * static_cast<float>(int32_t(i) - g) * r->f_SegmentLength;
            const float dz = pos->z - gripPos.z;
            if (dz > 0.0f)
                p.st_Accel.z -= pull;
            else if (dz > -reach)
                p.st_Accel.z -= pull * (1.0f + dz / reach);
        }
        else if (p.pst_Anchor)
        {
            const MATH_tdst_Vector toAnchor = Unit(Sub(OBJ_pst_GetGlobalMatrix(p.pst_Anchor)->st_T, gripPos));
            p.st_Accel = Add(p.st_Accel, Mul(toAnchor, r->st_Gravity.z));
        }
    }
}

void Integrate(MDF_tdst_Rope* r, float dt)
{
    // Only the acceleration term is limited to 1/30 s, so a long frame does not throw points far
    // out. The speed is the plain difference of the last two positions: a point that went from 0.9
    // to 1.0 goes on to 1.1.
    const float dtc = std::min(dt, 0.033333335f);
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
    {
        MDF_tdst_RopePoint& p = r->dst_Points[i];
        MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p);
        if (Pinned(r, p) || !pos)
            continue;
        if (r->ul_Flags & MDF_C_Rope_ResetSpeeds)
            p.st_OldPos = *pos;
        const MATH_tdst_Vector next = Add(Sub(Mul(*pos, 2.0f), p.st_OldPos), Mul(p.st_Accel, dtc * dtc));
        p.st_OldPos = *pos;
        *pos = next;
        // Cleared because the released branch of Forces and MDF_Rope_AddPointAccel add to it.
        p.st_Accel = V(0.0f, 0.0f, 0.0f);
    }
    r->ul_Flags &= ~MDF_C_Rope_ResetSpeeds;
}

// One pass walks down from the owner and corrects each link to the segment length. A link 1.2 long
// with a segment of 1 has e = 0.2: two free ends move 0.1 each, a single free end moves the whole
// 0.2, two pinned ends stay. Correcting a link can disturb the one before it, which is why
// MDF_Rope_Apply makes several passes.
void Constrain(MDF_tdst_Rope* r)
{
    MATH_tdst_Vector ownerPos = OwnerPos(r);
    MATH_tdst_Vector* q = &ownerPos;
    bool qPinned = true;
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
    {
        MDF_tdst_RopePoint& p = r->dst_Points[i];
        MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p);
        if (!pos)
            continue;
        const bool pPinned = Pinned(r, p);
        const MATH_tdst_Vector d = Sub(*q, *pos);
        const float e = Length(d) - r->f_SegmentLength;
        const MATH_tdst_Vector u = Unit(d);
        if (qPinned)
        {
            if (!pPinned)
                *pos = Add(*pos, Mul(u, e));
        }
        else if (pPinned)
            *q = Sub(*q, Mul(u, e));
        else
        {
            *q = Sub(*q, Mul(u, e / 2.0f));
            *pos = Add(*pos, Mul(u, e / 2.0f));
        }
        q = pos;
        qPinned = pPinned;
    }
}

// Points each object's Z axis along the rope, away from the link before it, and takes the sideways
// axes from the owner's X, which keeps the pieces from twisting against each other. It needs the
// final positions, so it comes after the steps that move points.
void Orient(MDF_tdst_Rope* r)
{
    const MATH_tdst_Vector ownerX = OBJ_pst_GetGlobalMatrix(r->pst_Owner)->st_X;
    MATH_tdst_Vector link = OwnerPos(r);
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
    {
        MDF_tdst_RopePoint& p = r->dst_Points[i];
        const MATH_tdst_Vector pos = Position(p);
        if (OBJ_tdst_GameObject* o = MDF_RopePoint_Object(&p))
        {
            const MATH_tdst_Vector z = Unit(Sub(pos, link));
            const MATH_tdst_Vector y = Unit(Cross(z, ownerX));
            MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
            m->st_X = Cross(y, z);
            m->st_Y = y;
            m->st_Z = z;
            m->ul_Type |= MATH_Cul_Rotation;
        }
        link = pos;
    }
}

// Plays the swing sound once per pass through the bottom: l_SoundPlayId blocks a second start
// until the oscillator reports a turn. It runs before SwingStep and so sees the angles of the last
// frame. After a release it stops the sound once the grip has settled.
void Sound(MDF_tdst_Rope* r)
{
    Rope2D& s = r->o_Swing;
    if (Released(r))
    {
        if (r->l_SoundPlayId != -1 && MDF_Rope_IsGripSettled(r, 0.1f))
        {
            SOUND_StopPlay(r->l_SoundPlayId, 0.1f);
            r->l_SoundPlayId = -1;
        }
        return;
    }
    if (r->l_SoundPlayId == -1)
    {
        if (!(r->ul_Flags & MDF_C_Rope_Held) && s.m_fPosition != s.m_fPrevPosition && std::fabs(s.m_fPosition) < 0.08f)
            r->l_SoundPlayId = SOUND_PlayEventEx(1, r->pst_Owner, 2, MDF_C_Rope_SoundSwing, 0);
    }
    else if (s.m_bTurned)
        r->l_SoundPlayId = -1;
}
} // namespace

OBJ_tdst_GameObject* MDF_RopePoint_Object(const MDF_tdst_RopePoint* p)
{
    // In a bare point st_Place is a real position; read as an address, its y would give a wild
    // pointer.
    if (Bare(p->ul_Kind))
        return nullptr;
    return host::FromAddr32<OBJ_tdst_GameObject>(std::bit_cast<uint32_t>(p->st_Place.y));
}

uint32_t MDF_RopePoint_Index(const MDF_tdst_RopePoint* p)
{
    return std::bit_cast<uint32_t>(p->st_Place.x);
}

// The result points into the point itself or into the object's global matrix, so writing through
// it moves the object. Null means that a point which needs an object has none.
MATH_tdst_Vector* MDF_Rope_PointPos(MDF_tdst_RopePoint* p)
{
    if (Bare(p->ul_Kind))
        return &p->st_Place;
    OBJ_tdst_GameObject* o = MDF_RopePoint_Object(p);
    return o ? &OBJ_pst_GetGlobalMatrix(o)->st_T : nullptr;
}

void MDF_Rope_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source)
{
    auto* r = static_cast<MDF_tdst_Rope*>(MDF_p_AllocZero(sizeof(MDF_tdst_Rope)));
    if (const auto* s = static_cast<const MDF_tdst_Rope*>(source))
    {
        *r = *s;
        // The struct copy brought the source's array pointer; the copy gets its own array, since
        // each rope frees its points. Anchors and targets are left empty, and MDF_Rope_Reinit
        // hands out the anchors.
        r->dst_Points = NewPoints(s->ul_NumPoints);
        for (uint32_t i = 0; i < s->ul_NumPoints; i++)
        {
            const MDF_tdst_RopePoint& from = s->dst_Points[i];
            MDF_tdst_RopePoint& to = r->dst_Points[i];
            to.ul_Kind = from.ul_Kind;
            to.st_Place = from.st_Place;
            to.st_OldPos = from.st_OldPos;
            to.st_Accel = from.st_Accel;
        }
    }
    else
    {
        r->ul_Flags = MDF_C_Rope_ResetSpeeds;
        r->f_Reserved1 = 10.0f;
        r->f_Reserved2 = 0.5f;
        r->f_ReleaseDamping = 0.05f;
        r->f_ReleaseStiffness = 10.0f;
        r->l_SoundPlayId = -1;
        r->o_Swing = Rope2D{};
    }
    r->pst_Owner = owner;
    modifier->p_Data = r;
    modifier->ul_Flags |= MDF_C_Flag_WorldFrame;
    ResolvePoints(modifier);
    if (owner)
        r->st_OwnerOldPos = OwnerPos(r);
}

void MDF_Rope_Destroy(MDF_tdst_Modifier* modifier)
{
    if (MDF_tdst_Rope* r = RopeOf(modifier))
        nok::Free(r->dst_Points);
    MDF_FreeDataAndClear(modifier);
}

// Returns the bytes read. Newer versions put their extra fields in front, so each test guards one
// group, and an older block keeps the present values for the groups it lacks. A version 2 block
// goes straight from the version to f_Reserved1.
uint32_t MDF_Rope_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c)
{
    MDF_tdst_Rope* r = RopeOf(modifier);
    const uint32_t before = LOA_Cursor_Left(c);
    const uint32_t version = LOA_Cursor_Long(c);
    if (version >= 4)
    {
        r->o_Swing.m_fAmplitude = LOA_Cursor_Float(c);
        const float period = LOA_Cursor_Float(c);
        // Version 4 has the field but its value is replaced by 0.75; it is still read to keep the
        // cursor in place.
        r->o_Swing.m_fPeriod = version == 4 ? 0.75f : period;
    }
    if (version >= 3)
    {
        r->f_ReleaseDamping = LOA_Cursor_Float(c);
        r->f_ReleaseStiffness = LOA_Cursor_Float(c);
    }
    if (version >= 2)
    {
        r->f_Reserved1 = LOA_Cursor_Float(c);
        r->f_Reserved2 = LOA_Cursor_Float(c);
    }
    if (version >= 1)
    {
        r->f_SegmentLength = LOA_Cursor_Float(c);
        LOA_Cursor_Vector(c, &r->st_Gravity);
        r->f_Reserved3 = LOA_Cursor_Float(c);
        r->f_Reserved4 = LOA_Cursor_Float(c);
        r->ul_Flags = LOA_Cursor_Long(c);
        // Compared in 64 bits below: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
        // pass.
        const uint32_t n = LOA_Cursor_Long(c);
        // Every point takes 4 bytes at least.
        if (c->b_Short || uint64_t{n} * 4 > LOA_Cursor_Left(c))
            return MDF_RefuseBlock(c);
        nok::Free(r->dst_Points);
        r->dst_Points = NewPoints(n);
        r->ul_NumPoints = n;
        for (uint32_t i = 0; i < n; i++)
        {
            MDF_tdst_RopePoint& p = r->dst_Points[i];
            p.ul_Kind = LOA_Cursor_Long(c);
            if (p.ul_Kind != MDF_C_RopePoint_Bare)
                p.st_Place.x = std::bit_cast<float>(LOA_Cursor_Long(c));
        }
    }
    r->pst_Owner = modifier->pst_Owner;
    return before - LOA_Cursor_Left(c);
}

// Prepares the rope for a fresh run: objects looked up again, no speed or acceleration, kinds with
// bit 0x2 back to free, and the owner as anchor of all points but the fixed ones. Cutting the
// objects' father links is left to the next MDF_Rope_Apply through the flag.
void MDF_Rope_Reinit(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_Rope* r = RopeOf(modifier);
    if (!r || !r->pst_Owner)
        return;
    ResolvePoints(modifier);
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
    {
        MDF_tdst_RopePoint& p = r->dst_Points[i];
        if (p.ul_Kind == MDF_C_RopePoint_FileBare)
            p.ul_Kind = MDF_C_RopePoint_Bare;
        if (OBJ_tdst_GameObject* o = MDF_RopePoint_Object(&p))
            p.st_OldPos = OBJ_pst_GetGlobalMatrix(o)->st_T;
        p.st_Accel = V(0.0f, 0.0f, 0.0f);
        p.pst_Anchor = p.ul_Kind == MDF_C_RopePoint_Fixed ? nullptr : r->pst_Owner;
        if (p.ul_Kind & 0x2)
            p.ul_Kind = MDF_C_RopePoint_Free;
    }
    r->st_OwnerOldPos = OwnerPos(r);
    r->ul_Flags = (r->ul_Flags & ~(MDF_C_Rope_Turning | MDF_C_Rope_Held)) | MDF_C_Rope_ClearFathers;
    r->b_WasRewinding = 0;
    r->o_Swing.Clear();
}

void MDF_Rope_Apply(MDF_tdst_Modifier* modifier, void*)
{
    MDF_tdst_Rope* r = RopeOf(modifier);
    if (!r || !r->pst_Owner || MDF_b_Paused(modifier))
        return;
    if (CVCRManager::IsRewinding())
    {
        // The replay moves the objects: the rope only follows, nothing moves.
        r->b_WasRewinding = 1;
        for (uint32_t i = 0; i < r->ul_NumPoints; i++)
            r->dst_Points[i].st_OldPos = Position(r->dst_Points[i]);
        return;
    }
    const float dt = g_PCClock.m_f_FrameSeconds;
    if (r->b_WasRewinding && !Released(r))
        MDF_Rope_SyncSwing(r);

    // The owner's own movement is taken off the points. Their old positions stay, so Integrate
    // sees the shift as speed: an owner moving 0.1 along X gives a free point -0.1.
    const MATH_tdst_Vector moved = Sub(OwnerPos(r), r->st_OwnerOldPos);
    if (Length(moved) > 0.0f)
        for (uint32_t i = 0; i < r->ul_NumPoints; i++)
            if (MATH_tdst_Vector* pos = MDF_Rope_PointPos(&r->dst_Points[i]))
                *pos = Sub(*pos, moved);

    Sound(r);
    if (r->ul_Flags & MDF_C_Rope_ClearFathers)
    {
        for (uint32_t i = 0; i < r->ul_NumPoints; i++)
            if (OBJ_tdst_GameObject* o = MDF_RopePoint_Object(&r->dst_Points[i]))
                if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o))
                    h->pst_Father = nullptr;
        r->ul_Flags &= ~MDF_C_Rope_ClearFathers;
    }
    // The order matters: Forces needs the new grip position, Integrate uses up the accelerations,
    // and the constraint then repairs the lengths that the integration has changed.
    SwingStep(r, dt);
    if (!r->b_WasRewinding)
        TurnStep(r, dt);
    Forces(r, dt);
    Integrate(r, dt);
    for (int pass = 0; pass < 3; pass++)
        Constrain(r);
    if (r->ul_Flags & MDF_C_Rope_Collide)
        MDF_Rope_Collide(r);
    if (!Released(r))
        for (uint32_t i = 0; i < r->ul_NumPoints; i++)
        {
            MDF_tdst_RopePoint& p = r->dst_Points[i];
            MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p);
            // Halfway between the straight line and the simulated place: a target of 2 and a
            // position of 3 give 2.5.
            if (p.ul_Kind == MDF_C_RopePoint_Taut && MDF_RopePoint_Object(&p) && pos)
                *pos = Mul(Add(p.st_Target, *pos), 0.5f);
        }
    if (!r->b_WasRewinding)
        Orient(r);
    r->st_OwnerOldPos = OwnerPos(r);
    if (r->b_WasRewinding)
    {
        // In the first frame after a replay, current and previous positions change places, for the
        // swing and for the points. The next step then starts with their speed reversed.
        r->b_WasRewinding = 0;
        std::swap(r->o_Swing.m_fPosition, r->o_Swing.m_fPrevPosition);
        r->o_Swing.SyncPhase();
        for (uint32_t i = 0; i < r->ul_NumPoints; i++)
            if (MATH_tdst_Vector* pos = MDF_Rope_PointPos(&r->dst_Points[i]))
                std::swap(*pos, r->dst_Points[i].st_OldPos);
    }
}

void MDF_Rope_SyncSwing(MDF_tdst_Rope* r)
{
    r->ul_Flags &= ~MDF_C_Rope_Released;
    SyncAngles(r);
}

// Splits the push over the owner's X and Y axes. With no plane chosen yet, the stronger axis picks
// the swing plane and nothing turns. With a plane, a push along the swing only sets the mirrored
// bit, while one across it starts a quarter turn if the times allow.
void MDF_Rope_Push(MDF_tdst_Rope* r, const MATH_tdst_Vector* v, float turnTime, float rampTime)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(r->pst_Owner);
    const float a = Dot(*v, m->st_X), b = Dot(*v, m->st_Y);
    r->f_TurnFactor = 1.0f;
    auto mirror = [r](bool on)
    { r->ul_Flags = on ? (r->ul_Flags | MDF_C_Rope_Mirrored) : (r->ul_Flags & ~MDF_C_Rope_Mirrored); };
    bool positive;
    if (r->ul_Flags & MDF_C_Rope_PlaneY)
    {
        if (std::fabs(b) < std::fabs(a))
            return mirror(a < 0.0f);
        const bool mirrored = (r->ul_Flags & MDF_C_Rope_Mirrored) != 0;
        positive = (!mirrored && b > 0.0f) || (mirrored && b < 0.0f);
    }
    else if (r->ul_Flags & MDF_C_Rope_PlaneX)
    {
        if (std::fabs(a) < std::fabs(b))
            return mirror(b < 0.0f);
        const bool mirrored = (r->ul_Flags & MDF_C_Rope_Mirrored) != 0;
        positive = (mirrored && a > 0.0f) || (!mirrored && a < 0.0f);
    }
    else
    {
        if (std::fabs(b) < std::fabs(a))
        {
            r->ul_Flags = (r->ul_Flags | MDF_C_Rope_PlaneY) & ~MDF_C_Rope_PlaneX;
            mirror(a < 0.0f);
        }
        else
        {
            r->ul_Flags = (r->ul_Flags | MDF_C_Rope_PlaneX) & ~MDF_C_Rope_PlaneY;
            mirror(b < 0.0f);
        }
        return;
    }
    // A turn needs a ramp shorter than the turn: otherwise its acceleration
    // has no finite value.
    const float span = (turnTime - rampTime) * rampTime;
    if (!(span > 0.0f))
        return;
    r->ul_Flags |= MDF_C_Rope_Turning;
    r->f_TurnSpeed = 0.0f;
    r->f_TurnAngle = 0.0f;
    // The level speed is accel * rampTime, and the whole angle is accel * (turnTime - rampTime) *
    // rampTime, here pi / 2. With 1 s and a ramp of 0.25 s the acceleration is 8.38, the ramp
    // angle 0.26 and the level speed 2.09.
    r->f_TurnAccel = (positive ? HalfPi : -HalfPi) / span;
    r->f_TurnRampAngle = std::fabs(r->f_TurnAccel) * rampTime * rampTime / 2.0f;
}

// Makes the object's point the grip and frees the grips of others. A null object, or one that is
// not in the rope, only lets the present grips go. Clearing both plane flags first makes the push
// choose a plane anew; its zero times never start a turn.
void MDF_Rope_Grab(MDF_tdst_Rope* r, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* push)
{
    r->ul_Flags &= ~(MDF_C_Rope_PlaneY | MDF_C_Rope_PlaneX);
    MDF_Rope_Push(r, push, 0.0f, 0.0f);
    int32_t found = -1;
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
    {
        MDF_tdst_RopePoint& p = r->dst_Points[i];
        const bool mine = object && MDF_RopePoint_Object(&p) == object;
        if (p.ul_Kind == MDF_C_RopePoint_Grip)
        {
            if (mine)
            {
                found = -1;
                continue;
            }
            p.ul_Kind = MDF_C_RopePoint_Free;
            if (i > 0 && r->dst_Points[i - 1].ul_Kind == MDF_C_RopePoint_Taut)
                r->dst_Points[i - 1].ul_Kind = MDF_C_RopePoint_Free;
            else if (i + 1 < r->ul_NumPoints && r->dst_Points[i + 1].ul_Kind == MDF_C_RopePoint_Taut)
                r->dst_Points[i + 1].ul_Kind = MDF_C_RopePoint_Free;
        }
        else if ((p.ul_Kind == MDF_C_RopePoint_Free || p.ul_Kind == MDF_C_RopePoint_Taut) && mine)
        {
            p.ul_Kind = MDF_C_RopePoint_Free;
            found = static_cast<int32_t>(i);
        }
    }
    if (found >= 0 && r->dst_Points[found].pst_Anchor)
    {
        r->dst_Points[found].ul_Kind = MDF_C_RopePoint_Grip;
        for (int32_t i = 0; i < found; i++)
            r->dst_Points[i].ul_Kind = MDF_C_RopePoint_Taut;
    }
    SyncAngles(r);
}

void MDF_Rope_StartSwing(MDF_tdst_Rope* r, float direction)
{
    if (Released(r))
        MDF_Rope_SyncSwing(r);
    const float d = std::trunc(Signed(r, direction));
    // Converting a float outside the int32_t range is undefined, so large values become 1 or -1;
    // NaN fails the comparison and becomes 1.
    r->o_Swing.Start(std::fabs(d) < 2.0e9f ? static_cast<int32_t>(d) : (d < 0.0f ? -1 : 1), 5.5f);
}

void MDF_Rope_InitSwing(MDF_tdst_Rope* r, int32_t direction, float accelTime, float startFactor, float period)
{
    if (Released(r))
        MDF_Rope_SyncSwing(r);
    const int32_t d = Signed(r, 1.0f) < 0.0f ? (direction < 0 ? 1 : direction > 0 ? -1 : 0) : direction;
    r->o_Swing.Init(d, accelTime, startFactor, period);
    r->l_SoundPlayId = SOUND_PlayEventEx(1, r->pst_Owner, 2, MDF_C_Rope_SoundInit, 0);
}

// A hold freezes the grip: SwingStep returns early, and equal old and current positions leave it
// no speed. Without a grip there is nothing to hold and the flag stays clear.
void MDF_Rope_HoldSwing(MDF_tdst_Rope* r, int32_t hold)
{
    if (!hold)
    {
        r->ul_Flags &= ~MDF_C_Rope_Held;
        return;
    }
    const int32_t g = FirstGrip(r);
    if (g < 0)
        return;
    MDF_tdst_RopePoint& p = r->dst_Points[g];
    p.st_OldPos = Position(p);
    r->o_Swing.Reverse();
    r->ul_Flags |= MDF_C_Rope_Held;
}

// The grip keeps its kind but is no longer pinned, so it moves with the others and
// MDF_Rope_IsGripSettled can still find it. MDF_Rope_StartSwing and MDF_Rope_InitSwing take the
// rope up again through MDF_Rope_SyncSwing.
int32_t MDF_Rope_Release(MDF_tdst_Rope* r)
{
    r->o_Swing.Reset();
    r->ul_Flags |= MDF_C_Rope_Released;
    r->l_SoundPlayId = SOUND_PlayEventEx(1, r->pst_Owner, 2, MDF_C_Rope_SoundRelease, 0);
    return r->l_SoundPlayId;
}

void MDF_Rope_DetachAll(MDF_tdst_Rope* r)
{
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
        if (r->dst_Points[i].ul_Kind & 0x2)
            r->dst_Points[i].ul_Kind = MDF_C_RopePoint_Free;
    r->ul_Flags &= ~(MDF_C_Rope_PlaneY | MDF_C_Rope_PlaneX | MDF_C_Rope_Mirrored | MDF_C_Rope_Turning);
    r->o_Swing.Reset();
}

void MDF_Rope_AddPointAccel(MDF_tdst_Rope* r, const OBJ_tdst_GameObject* object, const MATH_tdst_Vector* accel)
{
    if (MDF_tdst_RopePoint* p = PointOf(r, object))
        p->st_Accel = Add(p->st_Accel, *accel);
}

OBJ_tdst_GameObject* MDF_Rope_GetPointAnchor(MDF_tdst_Rope* r, const OBJ_tdst_GameObject* object)
{
    const MDF_tdst_RopePoint* p = PointOf(r, object);
    return p ? p->pst_Anchor.Get() : nullptr;
}

// Returns 3 when the object's point or one after it is fixed, and 1 otherwise, also for an object
// that is not in the rope.
int32_t MDF_Rope_IsFixedBelow(MDF_tdst_Rope* r, const OBJ_tdst_GameObject* object)
{
    bool passed = false;
    for (uint32_t i = 0; i < r->ul_NumPoints; i++)
    {
        const MDF_tdst_RopePoint& p = r->dst_Points[i];
        passed = passed || (object && MDF_RopePoint_Object(&p) == object);
        if (passed && p.ul_Kind == MDF_C_RopePoint_Fixed)
            return 3;
    }
    return 1;
}

// Settled means that the grip lies closer than the distance to its old position, not that it is
// near its rest place.
int32_t MDF_Rope_IsGripSettled(MDF_tdst_Rope* r, float distance)
{
    const int32_t g = FirstGrip(r);
    if (!Released(r) || g < 0)
        return 0;
    MDF_tdst_RopePoint& p = r->dst_Points[g];
    return Distance(Position(p), p.st_OldPos) < distance ? 1 : 0;
}

float MDF_Rope_GetAnchorDistance(MDF_tdst_Rope* r, uint32_t point)
{
    if (point >= r->ul_NumPoints)
        return 0.0f;
    MDF_tdst_RopePoint& p = r->dst_Points[point];
    return p.pst_Anchor ? Distance(Position(p), OBJ_pst_GetGlobalMatrix(p.pst_Anchor)->st_T) : 0.0f;
}

float MDF_Rope_GetSwingSpeed(MDF_tdst_Rope* r)
{
    return Signed(r, r->o_Swing.GetSpeed(g_PCClock.m_f_FrameSeconds));
}

float MDF_Rope_GetSwingRatio(MDF_tdst_Rope* r)
{
    const Rope2D& s = r->o_Swing;
    // While the factor is below 1 the reach shrinks with it: amplitude 0.8 and factor 0.5 give
    // 0.4, and a position of 0.2 is then a ratio of 0.5.
    const float reach = s.m_fAmplitudeFactor < 1.0f ? s.m_fAmplitude * s.m_fAmplitudeFactor : s.m_fAmplitude;
    return reach != 0.0f ? Signed(r, s.m_fPosition / reach) : 0.0f;
}

float MDF_Rope_GetSwingAmplitude(MDF_tdst_Rope* r)
{
    return r->o_Swing.m_fAmplitude;
}

float MDF_Rope_GetSwingRamp(MDF_tdst_Rope* r)
{
    return r->o_Swing.m_fAmplitudeFactor;
}

uint32_t MDF_Rope_HasSwingTurned(MDF_tdst_Rope* r)
{
    return r->o_Swing.m_bTurned;
}

float MDF_Rope_GetTurnSpeed(MDF_tdst_Rope* r)
{
    return r->f_TurnSpeed;
}

void MDF_Rope_SetTurnFactor(MDF_tdst_Rope* r, float factor)
{
    r->f_TurnFactor = factor;
}

float MDF_Rope_GetLength(MDF_tdst_Rope* r)
{
    // The first segment hangs from the owner, so there are as many segments as points: 10 points
    // of 0.5 give 5.
    return static_cast<float>(r->ul_NumPoints) * r->f_SegmentLength;
}
