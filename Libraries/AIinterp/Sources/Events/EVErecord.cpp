// Recorded events of the rewind recorder: the blocks prepared for every
// event of a recording track, what a sample copies into them, and what
// playback restores from them.
#include "EVErecord.h"

#include "EVEprivate.h"

#include "ANImain.h"
#include "COLstruct.h"
#include "DYNstruct.h"
#include "MATHmatrix.h"
#include "MATHquat.h"
#include "MDFmodifier.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "PCApp.h"

#include <cstring>

// Every block starts with two 16-bit words: its size, then the key flags or the recorded kind.
// EVE_PreallocTrackEvent writes that header into each ring slot's block, and the capture and
// restore functions read it back to decide what to copy and how much, so a track must be prepared
// before anything is sampled into it. Hierarchy and dynamics layouts are handled here, while
// animation and modifier kinds pass the bytes after the header to the ANI_ and MDF_ functions. The
// restore functions act on EVE_gst_Context.pst_Driven, which has to be set before they are called.
#define EVERECORD_SOURCE "Libraries/AIinterp/Sources/Events/EVErecord.cpp"

namespace
{
constexpr uint32_t Marker = 0xDEADBABEu;

// Fixed block sizes of the recorded kinds, header included.
uint32_t FixedSize(uint16_t kind)
{
    switch (kind)
    {
    case EVE_C_Recorded_Action:
        return 20;
    case EVE_C_Recorded_Player:
        return 72;
    case EVE_C_Recorded_Dynamics:
        return 92;
    case EVE_C_Recorded_Hierarchy:
    case EVE_C_Recorded_HierarchyKey:
        return 76;
    case EVE_C_Recorded_Rope:
        return 116;
    case EVE_C_Recorded_Springs:
        return 8;
    case EVE_C_Recorded_Blend:
        return 36;
    case EVE_C_Recorded_Secondary:
        return 8;
    case EVE_C_Recorded_Instancer:
        return 772;
    default:
        return 0;
    }
}

bool IsAnimationKind(uint16_t kind)
{
    return kind == EVE_C_Recorded_Action || kind == EVE_C_Recorded_Player || kind == EVE_C_Recorded_Blend ||
           kind == EVE_C_Recorded_Secondary;
}

bool IsModifierKind(uint16_t kind)
{
    return kind == EVE_C_Recorded_Rope || kind == EVE_C_Recorded_Springs || kind == EVE_C_Recorded_Instancer;
}

// Once-on-entry kinds, and those applied at every step.
uint16_t RecordedFlags(uint16_t kind)
{
    switch (kind)
    {
    case EVE_C_Recorded_Action:
    case EVE_C_Recorded_Springs:
    case EVE_C_Recorded_Secondary:
    case EVE_C_Recorded_Instancer:
        return EVE_C_EventFlag_Recorded;
    default:
        return EVE_C_EventFlag_Recorded | EVE_C_EventFlag_DoOnce;
    }
}

// Translation sets take 12 bytes each, counted by the two low flag bits, and a matrix takes
// precedence over a quaternion. EndKeys doubles the values but not the header: flags 0x01 give 4 +
// 12 = 16 bytes, 0x10 give 4 + 16 = 20, and 0x41 give 4 + 2 x 12 = 28.
uint32_t KeyBlockSize(uint16_t keyFlags)
{
    uint32_t set = (keyFlags & EVE_C_KeyFlag_Degree) * 12u;
    if (keyFlags & EVE_C_KeyFlag_Matrix)
        set += sizeof(MATH_tdst_Matrix);
    else if (keyFlags & EVE_C_KeyFlag_Quaternion)
        set += 16;
    return 4 + set * ((keyFlags & EVE_C_KeyFlag_EndKeys) ? 2u : 1u);
}

uint32_t EventTrackCount(const OBJ_tdst_GameObject* o)
{
    const EVE_tdst_ListTracks* l = (o && o->pst_Extended) ? o->pst_Extended->pst_Events.Get() : nullptr;
    return (l && l->pst_Data) ? l->pst_Data->uw_NumTracks : 0;
}

uint16_t Size(const uint8_t* block)
{
    uint16_t v;
    std::memcpy(&v, block, 2);
    return v;
}
uint16_t Kind(const uint8_t* block)
{
    uint16_t v;
    std::memcpy(&v, block + 2, 2);
    return v;
}

// The dynamics values a sample keeps, in block order after the header.
struct DynaSample
{
    uint32_t ul_Flags;
    MATH_tdst_Vector st_Momentum;
    MATH_tdst_Vector st_Force;
    float f_InvMass;
    float f_MaxSpeed;
    float f_MaxVerticalSpeed;
    float f_ScriptParam;
    MATH_tdst_Vector st_Target;
    float f_ProbeLength;
    MATH_tdst_Vector st_ProbeVector;
    uint32_t aul_Collision[2];
    uint32_t aul_Spare[2];
};
// The sample is copied as raw bytes, so a new or resized field also changes the 92 in FixedSize,
// which is this size plus the header.
static_assert(sizeof(DynaSample) == 88);

struct HierarchySample
{
    uint32_t ul_Father; // the object, or the marker without a hierarchy record
    MATH_tdst_Matrix st_Local;
};
static_assert(sizeof(HierarchySample) == 72);

// Brings the object back to having or lacking a hierarchy record as it did when sampled. The
// marker stands for no record at all; a father of 0 is different and means a record whose father
// is null.
void RestoreHierarchy(OBJ_tdst_GameObject* o, const uint8_t* values)
{
    HierarchySample h;
    std::memcpy(&h, values, sizeof h);
    const uint32_t id = o->ul_IdentityFlags;
    if (h.ul_Father == Marker)
    {
        if (id & OBJ_C_IdentityFlag_Hierarchy)
            OBJ_ChangeIdentityFlags(o, id & ~OBJ_C_IdentityFlag_Hierarchy, id);
        return;
    }
    // The identity flag goes on before the record is looked up, and the lookup is still checked
    // for null. The father was stored as a plain 32-bit address, so it is only meaningful while
    // that object stays where it was.
    if (!(id & OBJ_C_IdentityFlag_Hierarchy))
        OBJ_ChangeIdentityFlags(o, id | OBJ_C_IdentityFlag_Hierarchy, id);
    if (OBJ_tdst_Hierarchy* r = OBJ_pst_GetHierarchy(o))
    {
        r->pst_Father = host::FromAddr32<OBJ_tdst_GameObject>(h.ul_Father);
        r->st_LocalMatrix = h.st_Local;
    }
}

void RestoreDynamics(OBJ_tdst_GameObject* o, const uint8_t* values)
{
    DYN_tdst_Dyna* d = o->pst_Base ? o->pst_Base->pst_Dyna.Get() : nullptr;
    if (!d)
        return;
    DynaSample s;
    std::memcpy(&s, values, sizeof s);
    // Flags go through DYN_SetFlags with the new and the old value, and only when they differ. The
    // values are assigned afterwards, so the sampled ones are what remains whatever the flag
    // change does to them.
    if (s.ul_Flags != d->ul_Flags)
        DYN_SetFlags(d, s.ul_Flags, d->ul_Flags);
    d->st_Momentum = s.st_Momentum;
    d->st_Force = s.st_Force;
    d->f_InvMass = s.f_InvMass;
    d->f_MaxSpeed = s.f_MaxSpeed;
    d->f_MaxVerticalSpeed = s.f_MaxVerticalSpeed;
    d->f_ScriptParam = s.f_ScriptParam;
    d->st_Target = s.st_Target;
    d->f_ProbeLength = s.f_ProbeLength;
    d->st_ProbeVector = s.st_ProbeVector;
}
} // namespace

// The meaning of the flags argument depends on the type: key flags for Keys, the recorded kind for
// Recorded, and unused for Snapshot. The track must be an element of the list's own track array,
// because its index is found by pointer subtraction and selects the play state holding the ring
// capacity. Any earlier data block of the track is freed first.
void EVE_PreallocTrackEvent(EVE_tdst_ListTracks* list, EVE_tdst_Track* track, uint16_t type, uint16_t flags,
                            OBJ_tdst_GameObject* object)
{
    uint32_t size = 0;
    uint16_t second = flags;
    uint16_t eventFlags = type;
    switch (type)
    {
    case EVE_C_EventFlag_Keys:
        size = KeyBlockSize(flags);
        break;
    case EVE_C_EventFlag_Snapshot:
        // Eight bytes hold the header and the track count, then each track takes eight more, so an
        // object with 3 tracks needs 32 bytes. The room is fixed at this moment; tracks added
        // later do not enlarge it.
        size = 8 + 8 * EventTrackCount(object);
        second = 0;
        eventFlags = EVE_C_EventFlag_Snapshot | EVE_C_EventFlag_DoOnce;
        break;
    case EVE_C_EventFlag_Recorded:
        size = FixedSize(flags);
        if (IsAnimationKind(flags))
            size += ANI_ul_RecordedExtraBytes(object, flags);
        else if (IsModifierKind(flags))
            size += MDF_ul_RecordedExtraBytes(object, flags);
        eventFlags = RecordedFlags(flags);
        break;
    case EVE_C_EventFlag_Script:
    case EVE_C_EventFlag_GoTo:
    case EVE_C_EventFlag_JumpAll:
        PCApp_Assert(1, EVERECORD_SOURCE, __LINE__, "0", "Unsupported event type in EVE_PreallocTrackEvent", nullptr,
                     1);
    default:
        PCApp_Assert(1, EVERECORD_SOURCE, __LINE__, "0", "Unknown Event type in EVE_PreallocTrackEvent", nullptr, 1);
    }
    // The upper limit leaves room for the rounding below: 0xFFFC is already a multiple of 4,
    // whereas 0xFFFD would round up to 0x10000 and become 0 in the 16-bit size word.
    if (size == 0 || size > 0xFFFC)
        PCApp_Assert(1, EVERECORD_SOURCE, __LINE__, "0", "Unknown Event type in EVE_PreallocTrackEvent", nullptr, 1);
    // Multiples of 4 keep bit 0 of each block's offset clear. That bit in an event's data word
    // marks the compact form, so an odd address would be misread by EVE_b_IsCompact.
    size = (size + 3) & ~3u;
    const auto t = static_cast<uint32_t>(track - list->pst_Data->pst_AllTracks.Get());
    const uint32_t capacity = t < list->uw_NumStates ? EVE_uw_RingCapacity(&list->pst_States.Get()[t]) : 0;
    EVE_FreeKeyBlock(track->pc_AllData);
    track->pc_AllData = EVE_pc_AllocKeyBlock(size * capacity, 0);
    // Slots are filled in array order, not from the ring start, and up to the capacity rather than
    // the current event count. An appended event therefore finds its block and header already in
    // place.
    for (uint32_t i = 0; i < capacity; i++)
    {
        uint8_t* block = track->pc_AllData.Get() + size * i;
        const uint16_t s = static_cast<uint16_t>(size);
        std::memcpy(block, &s, 2);
        std::memcpy(block + 2, &second, 2);
        EVE_tdst_Event* e = &track->pst_AllEvents.Get()[i];
        e->uw_Flags = eventFlags;
        e->ul_Data = host::Addr32(block);
    }
}

// The flags in the prepared header choose what is written, and position is tested first, so a
// block with both bits receives only the position. Without a global matrix the block is left as it
// was.
void EVE_CaptureKeys(OBJ_tdst_GameObject* o, uint8_t* block)
{
    uint16_t keyFlags;
    std::memcpy(&keyFlags, block + 2, 2);
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    if (!m)
        return;
    uint8_t* p = block + 4;
    if (keyFlags & EVE_C_KeyFlag_Degree)
        std::memcpy(p, &m->st_T, 12);
    else if (keyFlags & EVE_C_KeyFlag_Quaternion)
    {
        MATH_tdst_Quaternion q;
        MATH_MatrixToQuat(&q, m);
        std::memcpy(p, &q, 16);
    }
}

void EVE_CaptureSnapshot(OBJ_tdst_GameObject* o, uint8_t* block)
{
    const EVE_tdst_ListTracks* l = o->pst_Extended ? o->pst_Extended->pst_Events.Get() : nullptr;
    // The entry count is held to what the block was sized for, as well as to the tracks and play
    // states that exist. A 32-byte block has room for (32 - 8) / 8 = 3 entries, so an object that
    // now has 5 tracks gets its first 3 recorded.
    const uint32_t room = (Size(block) - 8u) / 8u;
    uint32_t n = l && l->pst_Data ? l->pst_Data->uw_NumTracks : 0;
    if (l && n > l->uw_NumStates)
        n = l->uw_NumStates;
    if (n > room)
        n = room;
    std::memcpy(block + 4, &n, 4);
    for (uint32_t i = 0; i < n; i++)
    {
        // An entry is the time (4 bytes), the current event (2) and the state flags (2). The
        // state's value word is left out, so restoring a snapshot does not alter a ring's capacity
        // or start.
        const EVE_tdst_TrackState& s = l->pst_States.Get()[i];
        uint8_t* p = block + 8 + 8 * i;
        std::memcpy(p, &s.f_Time, 4);
        std::memcpy(p + 4, &s.uw_CurrentEvent, 2);
        std::memcpy(p + 6, &s.uw_Flags, 2);
    }
}

void EVE_CaptureRecorded(OBJ_tdst_GameObject* o, uint8_t* block)
{
    const uint16_t kind = Kind(block);
    const uint32_t size = Size(block);
    uint8_t* values = block + 4;
    switch (kind)
    {
    case EVE_C_Recorded_Hierarchy:
    case EVE_C_Recorded_HierarchyKey:
    {
        // Starts as "no hierarchy record" with an identity matrix; both are replaced when the
        // object has a record.
        HierarchySample h{Marker, {}};
        MTX_SetIdentity(&h.st_Local);
        if (const OBJ_tdst_Hierarchy* r = OBJ_pst_GetHierarchy(o))
        {
            h.ul_Father = r->pst_Father.Raw();
            h.st_Local = r->st_LocalMatrix;
        }
        std::memcpy(values, &h, sizeof h);
        break;
    }
    case EVE_C_Recorded_Dynamics:
    {
        const DYN_tdst_Dyna* d = o->pst_Base ? o->pst_Base->pst_Dyna.Get() : nullptr;
        DynaSample s{};
        if (d)
            s = {d->ul_Flags,      d->st_Momentum,        d->st_Force,      d->f_InvMass,
                 d->f_MaxSpeed,    d->f_MaxVerticalSpeed, d->f_ScriptParam, d->st_Target,
                 d->f_ProbeLength, d->st_ProbeVector,     {0, 0},           {0, 0}};
        std::memcpy(values, &s, sizeof s);
        break;
    }
    default:
        // The callee gets the rounded block size less the 4 header bytes, which includes the extra
        // bytes reserved for this object and kind.
        if (IsAnimationKind(kind))
            ANI_CaptureRecorded(o, kind, values, size - 4);
        else if (IsModifierKind(kind))
            MDF_CaptureRecorded(o, kind, values, size - 4);
        break;
    }
}

void EVE_RestoreSnapshot(const EVE_tdst_Event* e)
{
    OBJ_tdst_GameObject* o = EVE_gst_Context.pst_Driven;
    EVE_tdst_ListTracks* l = (o && o->pst_Extended) ? o->pst_Extended->pst_Events.Get() : nullptr;
    if (!l || !l->pst_Data || !e->ul_Data || EVE_b_IsCompact(e))
        return;
    const uint8_t* block = host::FromAddr32<uint8_t>(e->ul_Data);
    uint32_t n;
    std::memcpy(&n, block + 4, 4);
    const uint32_t room = (Size(block) - 8u) / 8u;
    // Stops at the smallest of the recorded count, the block's room, and the states and tracks
    // present now, since the list may differ from the one sampled. Tracks beyond that keep their
    // current state.
    for (uint32_t i = 0; i < n && i < room && i < l->uw_NumStates && i < l->pst_Data->uw_NumTracks; i++)
    {
        EVE_tdst_TrackState& s = l->pst_States.Get()[i];
        const uint8_t* p = block + 8 + 8 * i;
        std::memcpy(&s.f_Time, p, 4);
        std::memcpy(&s.uw_CurrentEvent, p + 4, 2);
        std::memcpy(&s.uw_Flags, p + 6, 2);
    }
}

void EVE_RestoreRecorded(EVE_tdst_Track* track, EVE_tdst_TrackState* state, EVE_tdst_Event* e, uint32_t index)
{
    OBJ_tdst_GameObject* o = EVE_gst_Context.pst_Driven;
    if (!o || !e->ul_Data || EVE_b_IsCompact(e))
        return;
    const uint8_t* block = host::FromAddr32<uint8_t>(e->ul_Data);
    const uint16_t kind = Kind(block);
    const float t = state->f_Time;
    const float d = e->uw_NumFrames / 60.0f;
    // Kinds restored only on entry are recognised by the time inside the event, with a millisecond
    // of tolerance, and not by the Entered flag.
    const bool first = t <= 0.001f;
    const bool last = index + 1 >= track->uw_NumEvents;
    // The following event supplies the second set of values for the ANI_ and MDF_ restores. The
    // last event is followed by event 0 on a looping track and by itself otherwise; a neighbour
    // without a block falls back to this one. The next block's kind is not checked, which relies
    // on the preparation giving all blocks of a track the same kind.
    const EVE_tdst_Event* n = last ? ((track->uw_Flags & EVE_C_TrackFlag_Loop) ? EVE_GetEvent(track, state, 0) : e)
                                   : EVE_GetEvent(track, state, index + 1);
    const uint8_t* next = (n->ul_Data && !EVE_b_IsCompact(n)) ? host::FromAddr32<uint8_t>(n->ul_Data) : block;
    switch (kind)
    {
    case EVE_C_Recorded_Hierarchy:
        if (EVE_gi_RestoreStates && first)
        {
            RestoreHierarchy(o, block + 4);
            state->uw_Flags |= EVE_C_StateFlag_Entered;
        }
        break;
    // Unlike the plain hierarchy kind, this one is applied on every call, whatever the time or
    // EVE_gi_RestoreStates.
    case EVE_C_Recorded_HierarchyKey:
        RestoreHierarchy(o, block + 4);
        state->uw_Flags |= EVE_C_StateFlag_Entered;
        break;
    case EVE_C_Recorded_Dynamics:
        if (EVE_gi_RestoreStates && first)
            RestoreDynamics(o, block + 4);
        break;
    case EVE_C_Recorded_Player:
        if (EVE_gi_RestoreStates && first)
            ANI_RestoreRecorded(o, kind, block + 4, next + 4, t, d);
        break;
    // The rope is restored at every step while restores are on, not just at the start of the
    // event.
    case EVE_C_Recorded_Rope:
        if (EVE_gi_RestoreStates)
            MDF_RestoreRecorded(o, kind, block + 4, next + 4, t, d);
        break;
    // Reached by the action, blend, secondary, springs and instancer kinds, which do not depend on
    // EVE_gi_RestoreStates here. Other kinds are ignored.
    default:
        if (IsAnimationKind(kind))
            ANI_RestoreRecorded(o, kind, block + 4, next + 4, t, d);
        else if (IsModifierKind(kind))
            MDF_RestoreRecorded(o, kind, block + 4, next + 4, t, d);
        break;
    }
}
