// Key data of key events: the layout of a key block, and the key frames
// applied to the driven object (Bezier points, slerped rotations).
#include "EVEprivate.h"

#include "ANImain.h"
#include "ENGloop.h"
#include "MATHmatrix.h"
#include "MATHquat.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"

#include <cstring>

namespace
{
// Points stored in a key set: a compressed translation keeps one.
uint32_t PointCount(uint16_t keyFlags)
{
    const uint32_t degree = keyFlags & EVE_C_KeyFlag_Degree;
    return (degree && keyFlags >= 0x0800) ? 1 : degree;
}

bool HasRotation(uint16_t keyFlags)
{
    return !(keyFlags & EVE_C_KeyFlag_Degree) && (keyFlags & (EVE_C_KeyFlag_Matrix | EVE_C_KeyFlag_Quaternion));
}

uint32_t RotationBytes(uint16_t keyFlags)
{
    if (!HasRotation(keyFlags))
        return 0;
    if (keyFlags & EVE_C_KeyFlag_Matrix)
        return sizeof(MATH_tdst_Matrix);
    if (keyFlags & (EVE_C_KeyFlag_QuatI16 | EVE_C_KeyFlag_QuatDelta))
        return 8;
    if (keyFlags & EVE_C_KeyFlag_QuatI8)
        return 4;
    if (keyFlags & EVE_C_KeyFlag_Quat24)
        return 12;
    return 16;
}

uint32_t KeySetBytes(uint16_t keyFlags)
{
    return PointCount(keyFlags) * 12 + RotationBytes(keyFlags);
}

float F32(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// The first key set of an event and its flags; null without keys.
const uint8_t* EVE_GetEventKeyData(const EVE_tdst_Track* track, const EVE_tdst_Event* e, uint32_t index,
                                   uint16_t* keyFlags, uint16_t* size)
{
    if (!EVE_b_GetEventHeader(track, e, index, size, keyFlags) || *keyFlags == 0xFFFF)
        return nullptr;
    // Values that would not fit the block are not read.
    if (KeySetBytes(*keyFlags) * ((*keyFlags & EVE_C_KeyFlag_EndKeys) ? 2u : 1u) + 4 > *size)
        return nullptr;
    if (EVE_b_IsCompact(e))
        return track->pc_AllData ? track->pc_AllData.Get() + (uint32_t(*size) - 4) * index : nullptr;
    return host::FromAddr32<uint8_t>(e->ul_Data) + 4;
}

void Point(const uint8_t* p, MATH_tdst_Vector* v, bool mirrored)
{
    v->x = F32(p);
    v->y = F32(p + 4);
    v->z = F32(p + 8);
    if (mirrored)
        v->x = -v->x;
}

int16_t I16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

float Quat24(const uint8_t* b)
{
    const float magnitude = float((b[0] & 0x7F) * 65536 + b[1] * 256 + b[2]) * 1.192093e-7f;
    return (b[0] & 0x80) ? -magnitude : magnitude;
}

// Each form builds the whole quaternion at once: staged in parts through
// memory, it would be read back wider than it was written, which stalls.
void DecodeRotation(const uint8_t* p, uint16_t keyFlags, MATH_tdst_Quaternion* q)
{
    if (keyFlags & EVE_C_KeyFlag_Matrix)
    {
        MATH_tdst_Matrix m;
        std::memcpy(&m, p, sizeof m);
        MATH_MatrixToQuat(q, &m);
    }
    else if (keyFlags & (EVE_C_KeyFlag_QuatI16 | EVE_C_KeyFlag_QuatDelta))
        *q = {I16(p) / 32768.0f, I16(p + 2) / 32768.0f, I16(p + 4) / 32768.0f, I16(p + 6) / 32768.0f};
    else if (keyFlags & EVE_C_KeyFlag_QuatI8)
        *q = {static_cast<int8_t>(p[0]) / 127.0f, static_cast<int8_t>(p[1]) / 127.0f,
              static_cast<int8_t>(p[2]) / 127.0f, static_cast<int8_t>(p[3]) / 127.0f};
    else if (keyFlags & EVE_C_KeyFlag_Quat24)
        *q = {Quat24(p), Quat24(p + 3), Quat24(p + 6), Quat24(p + 9)};
    else
        *q = {F32(p), F32(p + 4), F32(p + 8), F32(p + 12)};
}

// s through the time curve: the integral of the speeds from 0 to s.
float CurveTime(const uint8_t* curve, uint32_t room, float s)
{
    uint32_t n;
    std::memcpy(&n, curve, 4);
    if (n == 0 || uint64_t(n) * 8 > room)
        return s;
    float speed = F32(curve + 4);
    float start = 0.0f, result = 0.0f;
    for (uint32_t i = 1; i < n; i++)
    {
        const float next = F32(curve + 8 * i);
        if (s < next)
            break;
        result += (next - start) * speed;
        start = next;
        speed = F32(curve + 8 * i + 4);
    }
    return result + (s - start) * speed;
}

bool StartsWithReference(const EVE_tdst_Track* track)
{
    if (track->uw_NumEvents == 0 || !track->pst_AllEvents)
        return false;
    const EVE_tdst_Event* e = &track->pst_AllEvents.Get()[0];
    return EVE_uw_EventType(e) == EVE_C_EventFlag_Keys && (e->uw_Flags & EVE_C_EventFlag_TakeReference);
}

// Keys are relative to the reference matrix when one exists and a track up
// to the current one driving the same object starts by taking it.
const MATH_tdst_Matrix* ReferenceFor(const EVE_tdst_Track* current, OBJ_tdst_GameObject* driven)
{
    const EVE_tdst_Context& c = EVE_gst_Context;
    const MATH_tdst_Matrix* reference = OBJ_pst_GetThirdMatrix(driven);
    if (!reference || !EVE_gi_LocalKeys || !c.pst_Data)
        return nullptr;
    for (uint32_t t = 0; t < c.pst_Data->uw_NumTracks; t++)
    {
        const EVE_tdst_Track* track = &c.pst_Data->pst_AllTracks.Get()[t];
        OBJ_tdst_GameObject* o = track->pst_GO ? track->pst_GO.Get() : c.pst_Owner;
        if (o == driven && StartsWithReference(track))
            return reference;
        if (track == current)
            break;
    }
    return nullptr;
}

// The rotation written straight into the target's matrix, which keeps its
// scale and its other flags: going through a matrix of our own and copying
// its axes would read them back before their writes have landed.
void SetRotation(MATH_tdst_Matrix* m, const MATH_tdst_Quaternion* q)
{
    const float scale[3] = {m->f_ScaleX, m->f_ScaleY, m->f_ScaleZ};
    const uint32_t type = m->ul_Type;
    MATH_QuatToMatrix(m, q);
    m->f_ScaleX = scale[0];
    m->f_ScaleY = scale[1];
    m->f_ScaleZ = scale[2];
    m->ul_Type = type | MATH_Cul_Rotation;
}

// The object that takes the keys, and the matrix they are written into.
OBJ_tdst_GameObject* Target(const EVE_tdst_Track* track, uint16_t keyFlags, MATH_tdst_Matrix** matrix)
{
    OBJ_tdst_GameObject* driven = EVE_gst_Context.pst_Driven;
    if (!driven)
        return nullptr;
    OBJ_tdst_GameObject* target = driven;
    if (track->uw_Gizmo != EVE_C_NoBone)
    {
        target = ANI_pst_GetSkeletonMember(driven, track->uw_Gizmo);
        if (!target)
            return nullptr;
        if ((target->ul_StatusFlags & 0x80000000u) && !ENG_gi_InEventPass)
            return nullptr;
        if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(target))
        {
            OBJ_tdst_GameObject* father = (keyFlags & EVE_C_KeyFlag_TwoBones) ? driven : h->pst_FatherInit.Get();
            if (father && h->pst_Father.Get() != father)
            {
                h->pst_Father = father;
                OBJ_ComputeLocalMatrix(target);
            }
        }
    }
    // A child's keys relative to its reference go into its local matrix: the
    // reference was taken from it, and its world matrix is recomputed from it
    // after the play (the hero climbing a column he hangs on, or carried by a
    // lift: written into the world matrix they would put him at his place on
    // it measured from the world's origin). Recorded world positions played
    // back keep the world matrix.
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(target);
    const bool local = h && h->pst_Father && (target != driven || ReferenceFor(track, driven));
    *matrix = local ? &h->st_LocalMatrix : OBJ_pst_GetGlobalMatrix(target);
    return *matrix ? target : nullptr;
}
} // namespace

bool EVE_b_GetEventHeader(const EVE_tdst_Track*, const EVE_tdst_Event* e, uint32_t, uint16_t* size, uint16_t* keyFlags)
{
    if (!e || e->ul_Data == 0)
        return false;
    if (EVE_b_IsCompact(e))
    {
        *size = static_cast<uint16_t>((e->ul_Data & 0xFFFF) >> 1);
        *keyFlags = static_cast<uint16_t>(e->ul_Data >> 16);
        return true;
    }
    const uint8_t* p = host::FromAddr32<uint8_t>(e->ul_Data);
    std::memcpy(size, p, 2);
    std::memcpy(keyFlags, p + 2, 2);
    return true;
}

uint8_t* EVE_pc_GetEventKeyData(const EVE_tdst_Track* track, const EVE_tdst_Event* e, uint32_t index)
{
    uint16_t keyFlags, size;
    const uint8_t* keys = EVE_GetEventKeyData(track, e, index, &keyFlags, &size);
    if (!keys || !PointCount(keyFlags))
        return nullptr;
    return const_cast<uint8_t*>(keys);
}

bool EVE_b_GetEventQuaternion(const EVE_tdst_Track* track, const EVE_tdst_Event* e, uint32_t index, float q[4])
{
    uint16_t keyFlags, size;
    const uint8_t* keys = EVE_GetEventKeyData(track, e, index, &keyFlags, &size);
    if (!keys || !HasRotation(keyFlags))
        return false;
    MATH_tdst_Quaternion r;
    DecodeRotation(keys + PointCount(keyFlags) * 12, keyFlags, &r);
    q[0] = r.x, q[1] = r.y, q[2] = r.z, q[3] = r.w;
    return true;
}

void EVE_ApplyKeys(EVE_tdst_Track* track, EVE_tdst_TrackState* state, uint32_t index, float s)
{
    const EVE_tdst_Event* e = EVE_GetEvent(track, state, index);
    uint16_t flags, size;
    const uint8_t* keys = EVE_GetEventKeyData(track, e, index, &flags, &size);
    if (!keys)
        return;
    const bool last = index + 1 >= track->uw_NumEvents;
    const uint32_t nextIndex = last ? ((track->uw_Flags & EVE_C_TrackFlag_Loop) ? 0 : index) : index + 1;
    const EVE_tdst_Event* n = EVE_GetEvent(track, state, nextIndex);
    const uint16_t nType = EVE_uw_EventType(n);
    uint16_t nFlags, nSize;
    const uint8_t* nKeys = EVE_GetEventKeyData(track, n, nextIndex, &nFlags, &nSize);
    if ((nType != 0 && nType != EVE_C_EventFlag_Keys) || !nKeys)
        return;

    MATH_tdst_Matrix* m = nullptr;
    OBJ_tdst_GameObject* target = Target(track, flags, &m);
    if (!target)
        return;

    const float d = e->uw_NumFrames / 60.0f;
    const uint32_t setBytes = KeySetBytes(flags);
    if ((flags & EVE_C_KeyFlag_TimeCurve) && uint32_t(size) >= 4 + setBytes + 4)
        s = CurveTime(keys + setBytes * ((flags & EVE_C_KeyFlag_EndKeys) ? 2 : 1),
                      size - 4 - setBytes * ((flags & EVE_C_KeyFlag_EndKeys) ? 2 : 1), s);
    const bool mirrored = e->uw_Flags & EVE_C_EventFlag_Mirrored;
    const bool nMirrored = n->uw_Flags & EVE_C_EventFlag_Mirrored;
    const uint8_t* end = (flags & EVE_C_KeyFlag_EndKeys) ? keys + setBytes : nullptr;
    const bool blend = d != 0.0f && !(e->uw_Flags & EVE_C_EventFlag_Hold);
    const MATH_tdst_Matrix* reference = ReferenceFor(track, EVE_gst_Context.pst_Driven);

    if (const uint32_t g = PointCount(flags))
    {
        MATH_tdst_Vector P[4];
        for (uint32_t i = 0; i < g; i++)
            Point(keys + 12 * i, &P[i], mirrored);
        const bool nHasPoints = end ? true : PointCount(nFlags) > 0;
        MATH_tdst_Vector pos = P[0];
        if (nHasPoints && blend)
        {
            if (end)
                Point(end, &P[3], mirrored);
            else
                Point(nKeys, &P[3], nMirrored);
            const float t = s / d, u = 1.0f - t;
            float w[4];
            if (s >= d)
                w[0] = w[1] = w[2] = 0.0f, w[3] = 1.0f;
            else if (g == 3)
                w[0] = u * u * u, w[1] = 3 * u * u * t, w[2] = 3 * u * t * t, w[3] = t * t * t;
            else if (g == 2)
                w[0] = u * u, w[1] = 2 * u * t, w[2] = 0.0f, w[3] = t * t;
            else
                w[0] = u, w[1] = w[2] = 0.0f, w[3] = t;
            const MATH_tdst_Vector* pts[4] = {&P[0], g > 1 ? &P[1] : &P[0], g > 2 ? &P[2] : &P[0], &P[3]};
            pos = {0, 0, 0};
            for (int i = 0; i < 4; i++)
            {
                pos.x += w[i] * pts[i]->x;
                pos.y += w[i] * pts[i]->y;
                pos.z += w[i] * pts[i]->z;
            }
        }
        if (reference)
        {
            MATH_tdst_Vector local = pos;
            MATH_TransformPoint(&pos, reference, &local);
        }
        m->st_T = pos;
        m->ul_Type |= MATH_Cul_Translation;
    }
    else if (HasRotation(flags))
    {
        const uint8_t* rot = keys;
        MATH_tdst_Quaternion q0;
        DecodeRotation(rot, flags, &q0);
        if (mirrored)
            q0.y = -q0.y, q0.z = -q0.z;
        const bool nHasRotation = end ? true : HasRotation(nFlags);
        MATH_tdst_Quaternion q;
        const MATH_tdst_Quaternion* rotation = &q0;
        if (nHasRotation && blend)
        {
            MATH_tdst_Quaternion q1;
            if (end)
                DecodeRotation(end, flags, &q1);
            else
                DecodeRotation(nKeys + PointCount(nFlags) * 12, nFlags, &q1);
            if (end ? mirrored : nMirrored)
                q1.y = -q1.y, q1.z = -q1.z;
            // Past the end of the event the end rotation stands as it is.
            q = q1;
            if (s < d)
                MATH_QuatSlerp(&q, &q0, &q1, s / d, true);
            rotation = &q;
        }
        else if ((flags & EVE_C_KeyFlag_Matrix) && !mirrored)
            rotation = nullptr;
        if (rotation && !reference)
        {
            SetRotation(m, rotation);
            return;
        }
        MATH_tdst_Matrix r{};
        MTX_SetIdentity(&r);
        if (rotation)
            MATH_QuatToMatrix(&r, rotation);
        else
            std::memcpy(&r, rot, sizeof r);
        if (reference)
        {
            MATH_tdst_Matrix local = r;
            MATH_Mul3x3(&r, &local, reference, false);
        }
        m->st_X = r.st_X;
        m->st_Y = r.st_Y;
        m->st_Z = r.st_Z;
        m->ul_Type |= MATH_Cul_Rotation;
    }
}
