// Lists of objects: creation, load, deep copy, key resolution and release;
// the ring tracks of recording lists.
#include "EVEprivate.h"

#include "AIalloc.h"
#include "AIload.h"
#include "ENGloop.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "MATHmatrix.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCApp.h"

#include <cstring>

// Manages the lifetime of event lists. An object's list pairs its own play states with track data
// that several objects may share, counted in ul_NbUsers. Loaded data goes through
// EVE_InitObjectListTracks, which sizes the states, resolves mirrored keys and scripts once, and
// then resets the tracks. A track's key values sit in a block with a hidden size header, and its
// events either follow them in that block or have an allocation of their own, so copying and
// freeing must both ask which. Ring tracks reuse the same structures, with the capacity and start
// of the ring kept in the state rather than in the track.
#define EVELIST_SOURCE "Libraries/AIinterp/Sources/Events/EVElist.cpp"

namespace
{
// Bytes in front of a key block; the first four hold its size. Block pointers point past them, so
// freeing one has to step back by this amount.
constexpr uint32_t BlockHeader = 8;

EVE_tdst_ListTracks* ListOf(const OBJ_tdst_GameObject* o)
{
    return (o && o->pst_Extended) ? o->pst_Extended->pst_Events.Get() : nullptr;
}

// Data moved from one track's key block to the same offset in another's.
uint32_t MoveData(uint32_t data, const EVE_tdst_ListTracksData* from, const EVE_tdst_ListTracksData* to)
{
    // Zero means no data, and an odd value is a packed key whose size and flags sit in the word
    // itself, so neither is an address to move.
    if (data == 0 || (data & 1))
        return data;
    // Tracks other than the event's own are searched too, because a resolved mirrored event points
    // into the block of the track it refers to.
    for (uint32_t t = 0; t < from->uw_NumTracks; t++)
    {
        const uint8_t* block = from->pst_AllTracks.Get()[t].pc_AllData;
        if (!block)
            continue;
        const uint32_t start = host::Addr32(block);
        // The first test keeps the unsigned difference from wrapping. With a block at 0x1000 of
        // 0x40 bytes, data 0x1010 becomes the new block's address plus 0x10.
        if (data >= start && data - start < EVE_ul_KeyBlockSize(block))
            return host::Addr32(to->pst_AllTracks.Get()[t].pc_AllData.Get()) + (data - start);
    }
    return data;
}
} // namespace

// Events placed behind the key values start at the next multiple of four: a size of 13 gives 16,
// and 16 stays 16.
uint32_t EVE_ul_EventsOffset(uint32_t size)
{
    return (size + 3u) & ~3u;
}

// Returns the address after the header, with zeroed room for the key values and then eight bytes
// per event. A size of 10 with 3 events allocates 8 + 12 + 24 = 44 bytes. The size stored is the
// unrounded 10, from which EVE_ul_EventsOffset finds the events again.
uint8_t* EVE_pc_AllocKeyBlock(uint32_t size, uint32_t events)
{
    auto* p = static_cast<uint8_t*>(AI_p_AllocZero(uint64_t(BlockHeader) + EVE_ul_EventsOffset(size) + 8ull * events));
    std::memcpy(p, &size, 4);
    return p + BlockHeader;
}

// Valid just for pointers made by EVE_pc_AllocKeyBlock, since it reads the header in front of
// them.
uint32_t EVE_ul_KeyBlockSize(const uint8_t* block)
{
    uint32_t size;
    std::memcpy(&size, block - BlockHeader, 4);
    return size;
}

void EVE_FreeKeyBlock(uint8_t* block)
{
    if (block)
        nok::Free(block - BlockHeader);
}

// No flag records where the events live; their address is compared with the place they would have
// behind the key values.
bool EVE_b_EventsInKeyBlock(const EVE_tdst_Track* track)
{
    const uint8_t* block = track->pc_AllData;
    return block && track->pst_AllEvents &&
           reinterpret_cast<const uint8_t*>(track->pst_AllEvents.Get()) ==
               block + EVE_ul_EventsOffset(EVE_ul_KeyBlockSize(block));
}

void EVE_FreeTrack(EVE_tdst_Track* track)
{
    // This test reads the block's header, so it has to come before the block is freed. Events
    // inside the block go with it and must not be freed by themselves.
    if (!EVE_b_EventsInKeyBlock(track))
        AI_Free(track->pst_AllEvents);
    EVE_FreeKeyBlock(track->pc_AllData);
    track->pst_AllEvents = nullptr;
    track->pc_AllData = nullptr;
    track->uw_NumEvents = 0;
}

// Frees whatever the user count says; shared data is let go through EVE_ReleaseListData instead.
void EVE_FreeData(EVE_tdst_ListTracksData* data)
{
    if (!data)
        return;
    for (uint32_t t = 0; t < data->uw_NumTracks; t++)
        EVE_FreeTrack(&data->pst_AllTracks.Get()[t]);
    AI_Free(data->pst_AllTracks);
    AI_Free(data);
}

// Hands out the slot where the track data's address is to be stored, making the list if the object
// has none. No states are allocated here; EVE_InitObjectListTracks does that once the data is in
// place.
uint32_t* EVE_NewObjectListTracks(OBJ_tdst_GameObject* o)
{
    if (!o || !o->pst_Extended)
        return nullptr;
    OBJ_tdst_Extended* e = o->pst_Extended;
    if (!e->pst_Events)
        e->pst_Events = AI_New<EVE_tdst_ListTracks>();
    return LOA_SlotOf(&e->pst_Events->pst_Data);
}

void EVE_CreateObjectListTracks(OBJ_tdst_GameObject* o)
{
    if (!o || !o->pst_Extended || o->pst_Extended->pst_Events)
        return;
    auto* list = AI_New<EVE_tdst_ListTracks>();
    list->pst_Data = AI_New<EVE_tdst_ListTracksData>();
    // The object itself is the first user, matched by the release in EVE_FreeObjectListTracks.
    list->pst_Data->ul_NbUsers = 1;
    o->pst_Extended->pst_Events = list;
}

// Fits the states to the data and attaches it. uw_NumStates is the size of the array, not the
// number of tracks: going from 4 tracks to 2 keeps the array of 4 and clears its first two
// entries. Null data counts as no tracks.
void EVE_AllocTrackStates(EVE_tdst_ListTracks* list, EVE_tdst_ListTracksData* data)
{
    const uint16_t n = data ? data->uw_NumTracks : 0;
    if (n > list->uw_NumStates || !list->pst_States)
    {
        AI_Free(list->pst_States);
        list->pst_States = n ? AI_New<EVE_tdst_TrackState>(n) : nullptr;
        list->uw_NumStates = n;
    }
    else if (n)
        std::memset(list->pst_States.Get(), 0, sizeof(EVE_tdst_TrackState) * n);
    list->pst_Data = data;
}

// Prepares an object's list for playing once its data is present. A nonzero addReference counts
// the object as one more user of the data, which a later EVE_ReleaseListData has to balance.
void EVE_InitObjectListTracks(OBJ_tdst_GameObject* o, int32_t addReference)
{
    EVE_tdst_ListTracks* list = ListOf(o);
    if (!list || !list->pst_Data)
        return;
    EVE_tdst_ListTracksData* data = list->pst_Data;
    EVE_AllocTrackStates(list, data);
    EVE_ResolveListKeys(data);
    EVE_ResetListTracks(list);
    if (addReference)
        data->ul_NbUsers++;
}

void EVE_ResolveListKeys(EVE_tdst_ListTracksData* data)
{
    if (!data || (data->uw_Flags & EVE_C_ListFlag_Resolved))
        return;
    // Data can be shared by several objects, and resolving overwrites event words in place. A
    // second pass would take an address already written for a track and event number, so the flag
    // limits it to one.
    data->uw_Flags |= EVE_C_ListFlag_Resolved;
    for (uint32_t t = 0; t < data->uw_NumTracks; t++)
        EVE_ResolveTrackKeys(data, &data->pst_AllTracks.Get()[t]);
}

// Replaces each mirrored event's reference with the address of the key block it names, so that
// reading its keys needs no special case; the mirroring is applied when the keys are used. Script
// nodes are translated in place, starting after the four-byte size that opens their block.
void EVE_ResolveTrackKeys(EVE_tdst_ListTracksData* data, EVE_tdst_Track* track)
{
    if (!(track->uw_Flags & EVE_C_TrackFlag_NeedsResolve))
        return;
    for (uint32_t i = 0; i < track->uw_NumEvents; i++)
    {
        EVE_tdst_Event* e = &track->pst_AllEvents.Get()[i];
        const uint16_t type = EVE_uw_EventType(e);
        if (type == EVE_C_EventFlag_Keys && (e->uw_Flags & EVE_C_EventFlag_Mirrored))
        {
            // The low half names the track and the high half the event: 0x00030001 is event 3 of
            // track 1. The track number is signed, so 0xFFFF becomes -1 and fails the range test.
            const int16_t t = static_cast<int16_t>(e->ul_Data & 0xFFFF);
            const uint16_t n = static_cast<uint16_t>(e->ul_Data >> 16);
            // The reference comes from the file: it must name a key event
            // with a block of its own.
            const EVE_tdst_Event* target = nullptr;
            if (t >= 0 && t < data->uw_NumTracks && n < data->pst_AllTracks.Get()[t].uw_NumEvents)
                target = &data->pst_AllTracks.Get()[t].pst_AllEvents.Get()[n];
            // A mirrored target would hold a reference of its own, and a packed one has no block
            // address to share.
            if (!target || EVE_uw_EventType(target) != EVE_C_EventFlag_Keys ||
                (target->uw_Flags & EVE_C_EventFlag_Mirrored) || target->ul_Data == 0 || EVE_b_IsCompact(target))
                PCApp_Assert(1, EVELIST_SOURCE, __LINE__, "0",
                             "EVE_ResolveTrackKeys: a mirrored event refers to no key block", nullptr, 1);
            // The block is now shared and still belongs to the target's track, which frees it.
            e->ul_Data = target->ul_Data;
        }
        else if (type == EVE_C_EventFlag_Script && e->ul_Data)
            AI_TranslateFunctionNodes(reinterpret_cast<AI_tdst_Node*>(host::FromAddr32<uint8_t>(e->ul_Data) + 4),
                                      nullptr);
    }
}

// Makes a deep copy in two passes: first every track's blocks and events, then the addresses
// inside the events. The copied data starts with a single user, however many the source has.
EVE_tdst_ListTracks* EVE_DuplicateListTracks(const EVE_tdst_ListTracks* list)
{
    auto* copy = AI_New<EVE_tdst_ListTracks>();
    if (list->pst_States && list->uw_NumStates)
    {
        copy->pst_States = AI_New<EVE_tdst_TrackState>(list->uw_NumStates);
        std::memcpy(copy->pst_States.Get(), list->pst_States.Get(), sizeof(EVE_tdst_TrackState) * list->uw_NumStates);
        copy->uw_NumStates = list->uw_NumStates;
    }
    const EVE_tdst_ListTracksData* from = list->pst_Data;
    if (!from)
        return copy;
    auto* data = AI_New<EVE_tdst_ListTracksData>();
    data->uw_NumTracks = from->uw_NumTracks;
    // The resolved flag comes along, which is right because the event words are copied in their
    // resolved form.
    data->uw_Flags = from->uw_Flags;
    data->ul_NbUsers = 1;
    data->pst_AllTracks = from->uw_NumTracks ? AI_New<EVE_tdst_Track>(from->uw_NumTracks) : nullptr;
    for (uint32_t t = 0; t < from->uw_NumTracks; t++)
    {
        const EVE_tdst_Track& s = from->pst_AllTracks.Get()[t];
        EVE_tdst_Track& d = data->pst_AllTracks.Get()[t];
        // This also copies the source's pointers to keys and events; the lines below replace them
        // so that the two tracks never free the same memory.
        d = s;
        const uint32_t events = s.uw_NumEvents;
        if (s.pc_AllData)
        {
            const uint32_t size = EVE_ul_KeyBlockSize(s.pc_AllData);
            // The copy keeps the source's layout: events that followed the key values follow them
            // again, others get their own allocation.
            const bool inside = EVE_b_EventsInKeyBlock(&s);
            d.pc_AllData = EVE_pc_AllocKeyBlock(size, inside ? events : 0);
            std::memcpy(d.pc_AllData.Get(), s.pc_AllData.Get(), size);
            d.pst_AllEvents =
                inside ? reinterpret_cast<EVE_tdst_Event*>(d.pc_AllData.Get() + EVE_ul_EventsOffset(size)) : nullptr;
        }
        if (!d.pc_AllData || !EVE_b_EventsInKeyBlock(&d))
            d.pst_AllEvents = events ? AI_New<EVE_tdst_Event>(events) : nullptr;
        if (events)
            std::memcpy(d.pst_AllEvents.Get(), s.pst_AllEvents.Get(), sizeof(EVE_tdst_Event) * events);
    }
    // Needs the new blocks of all tracks to exist, since a mirrored event in track 0 may point
    // into the block of track 3.
    for (uint32_t t = 0; t < from->uw_NumTracks; t++)
    {
        EVE_tdst_Track& d = data->pst_AllTracks.Get()[t];
        for (uint32_t i = 0; i < d.uw_NumEvents; i++)
            d.pst_AllEvents.Get()[i].ul_Data = MoveData(d.pst_AllEvents.Get()[i].ul_Data, from, data);
    }
    copy->pst_Data = data;
    return copy;
}

void EVE_CopyObjectListTracks(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source)
{
    const EVE_tdst_ListTracks* list = ListOf(source);
    if (!list || !copy || !copy->pst_Extended)
        return;
    // A list of the copy's own is let go first; the source's stays.
    if (ListOf(copy) != list)
        EVE_FreeObjectListTracks(copy);
    copy->pst_Extended->pst_Events = EVE_DuplicateListTracks(list);
}

// Drops one user and frees the data when none is left.
void EVE_ReleaseListData(EVE_tdst_ListTracksData* data)
{
    if (!data)
        return;
    // During a quit, 1000000 is first taken off a count above it: 1000001 becomes 1 and the data
    // is freed below, while 1000003 still leaves two users.
    if (ENG_gi_QuitRequest && data->ul_NbUsers > 1000000)
        data->ul_NbUsers -= 1000000;
    // The count is unsigned, so a zero must not be decremented; data without users goes straight
    // on to be freed.
    if (data->ul_NbUsers > 0)
        data->ul_NbUsers--;
    if (data->ul_NbUsers > 0)
        return;
    // Done before the data is freed, so the loader is not left with an address of released memory.
    LOA_DeleteAddress(host::Addr32(data));
    EVE_FreeData(data);
}

void EVE_FreeObjectListTracks(OBJ_tdst_GameObject* o)
{
    EVE_tdst_ListTracks* list = ListOf(o);
    if (!list)
        return;
    AI_Free(list->pst_States);
    EVE_ReleaseListData(list->pst_Data);
    AI_Free(list);
    o->pst_Extended->pst_Events = nullptr;
}

// For a list that hangs on no object: its data is freed without regard to other users, so it must
// not be shared.
void EVE_FreeListTracks(EVE_tdst_ListTracks* list)
{
    if (!list)
        return;
    EVE_FreeData(list->pst_Data);
    AI_Free(list->pst_States);
    AI_Free(list);
}

void EVE_SetObjectExtraMatrix(OBJ_tdst_GameObject* o, const MATH_tdst_Matrix* matrix)
{
    if (!o || !matrix)
        return;
    // The flag is raised before the third matrix is asked for, and an object that still has none
    // is left without a copy.
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_FlashMatrix))
        OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_FlashMatrix, o->ul_IdentityFlags);
    if (MATH_tdst_Matrix* m = OBJ_pst_GetThirdMatrix(o))
        std::memmove(m, matrix, sizeof *m);
}

// ---- Ring tracks ----------------------------------------------------------

EVE_tdst_ListTracks* EVE_CreateListTracks(uint16_t countA, uint16_t capacityA, uint16_t countB, uint16_t capacityB)
{
    // The first countA tracks hold capacityA events and the rest capacityB: with 2, 30, 1, 10,
    // tracks 0 and 1 hold 30 events and track 2 holds 10.
    const uint16_t n = static_cast<uint16_t>(countA + countB);
    auto* list = AI_New<EVE_tdst_ListTracks>();
    auto* data = AI_New<EVE_tdst_ListTracksData>();
    data->uw_NumTracks = n;
    data->ul_NbUsers = 1;
    data->pst_AllTracks = n ? AI_New<EVE_tdst_Track>(n) : nullptr;
    list->pst_States = n ? AI_New<EVE_tdst_TrackState>(n) : nullptr;
    list->uw_NumStates = n;
    list->pst_Data = data;
    for (uint32_t t = 0; t < n; t++)
    {
        const uint16_t capacity = t < countA ? capacityA : capacityB;
        EVE_tdst_Track& track = data->pst_AllTracks.Get()[t];
        track.uw_Flags = EVE_C_TrackFlag_Ring;
        track.uw_Gizmo = EVE_C_NoBone;
        track.pst_AllEvents = capacity ? AI_New<EVE_tdst_Event>(capacity) : nullptr;
        EVE_SetRing(&list->pst_States.Get()[t], capacity, 0);
    }
    return list;
}

// Event n in playing order; on a ring track it is counted from the oldest. With capacity 4 and
// start 3, n = 2 is slot (2 + 3) % 4 = 1. A plain track is indexed as it is, so the caller keeps n
// within range.
EVE_tdst_Event* EVE_GetEvent(const EVE_tdst_Track* track, const EVE_tdst_TrackState* state, uint32_t n)
{
    if (!track || !track->pst_AllEvents)
        return nullptr;
    if ((track->uw_Flags & EVE_C_TrackFlag_Ring) && state && EVE_uw_RingCapacity(state))
        n = (n + EVE_uw_RingStart(state)) % EVE_uw_RingCapacity(state);
    return &track->pst_AllEvents.Get()[n];
}

EVE_tdst_Event* EVE_AppendEvent(EVE_tdst_Track* track, EVE_tdst_TrackState* state, uint32_t n)
{
    const uint16_t capacity = EVE_uw_RingCapacity(state);
    if (!track->pst_AllEvents || capacity == 0)
        return nullptr;
    if (n >= capacity)
    {
        // Full: the oldest event becomes the newest.
        n = capacity - 1;
        // With capacity 4 and start 1, appending at n = 4 sets n to 3 and start to 2. EVE_GetEvent
        // then yields slot (3 + 2) % 4 = 1, where the oldest event was.
        EVE_SetRing(state, capacity, static_cast<uint16_t>((EVE_uw_RingStart(state) + 1) % capacity));
    }
    EVE_tdst_Event* e = EVE_GetEvent(track, state, n);
    // Just the duration is cleared. A reused slot still has its former flags and data, which the
    // caller must overwrite.
    e->uw_NumFrames = 0;
    // The count grows until the ring is full and stays at the capacity from then on.
    if (track->uw_NumEvents < n + 1)
        track->uw_NumEvents = static_cast<uint16_t>(n + 1);
    return e;
}
