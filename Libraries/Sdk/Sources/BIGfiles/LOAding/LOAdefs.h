// The key-based resource loader.
//
// Every reference from one data file to another is a key. Loading code queues
// a resolve request naming the key, where the loaded address goes and the
// callback that builds the resource from its file; LOA_Resolve runs the
// queued requests in order. A file already loaded is not loaded again: the
// address tables map a file's bigfile position to the address built from it,
// and back. Addresses are kept in their 4-byte form (engine memory lies below
// 4 GB); 0 is "none".
#pragma once

#include <cstdint>

typedef uint32_t LOA_Key;

// Builds the resource of the file at a bigfile position; 0 when nothing was built.
typedef uint32_t (*LOA_tdpfnul_CallbackLoad)(uint32_t position);

// Flags of a resolve request; other bits have no effect here.
enum : uint32_t
{
    LOA_C_MustExist = 1,    // a key without a position is a fatal error
    LOA_C_DontRegister = 4, // load, but keep the address out of the tables
    LOA_C_OnlyIfLoaded = 8, // never load: the registered address or 0
};

constexpr LOA_Key LOA_C_NoKey = 0xFFFFFFFFu;
// The result of a look-up that found nothing.
constexpr uint32_t LOA_C_NotLoaded = 0xFFFFFFFFu;

struct LOA_tdst_ResolveRequest
{
    LOA_Key ul_Key;
    uint32_t* pul_Address; // receives the resolved address; may be null
    LOA_tdpfnul_CallbackLoad pfnul_Callback;
    uint32_t ul_Flags;
};

constexpr uint32_t LOA_C_RingSize = 5000;
constexpr uint32_t LOA_C_NumBuckets = 256;
constexpr uint32_t LOA_C_BucketCapacity = 40;
constexpr uint32_t LOA_C_ReverseCapacity = 10000;

// The lock of the request ring, made by the program's start in its fixed
// order (or on first use).
void LOA_MakeRequestLock();
void LOA_Init();
void LOA_Close();
// Forgets the queued requests without resolving them (the tables stay).
void LOA_DropRequests();

// Queues a request; key 0 or 0xFFFFFFFF stores 0 at once and queues nothing.
void LOA_MakeFileRef(LOA_Key key, uint32_t* address, LOA_tdpfnul_CallbackLoad callback, uint32_t flags);
// Resolves every queued request, those queued meanwhile by callbacks
// included, then fills the pending handles.
void LOA_Resolve();
// The key of the request being resolved.
LOA_Key LOA_GetCurrentKey();

// The bucket of a position: the sum of its two low bytes, modulo 256.
inline uint32_t LOA_BucketOfPosition(uint32_t position)
{
    return ((position >> 8) + position) & 0xFF;
}

// Moves on whenever a key's look-up could answer otherwise: the bigfile's
// key table or the address tables changed. An answer found at one count may
// be reused while the count stays the same.
extern uint64_t LOA_gull_TablesChange;

uint32_t LOA_GetLoadedAddress(uint32_t position);
// True when the file at the position was built by another callback (the
// loader then refuses to give it to a request of this one).
bool LOA_b_BuiltByOther(uint32_t position, LOA_tdpfnul_CallbackLoad callback);
void LOA_AddAddress(uint32_t position, uint32_t address);
void LOA_DeleteAddress(uint32_t address);
// Between these, deleted addresses leave the tables at once for every look-up
// but the tables are compacted only when the last hold is released: many
// deletions then cost one pass. Holds nest.
void LOA_HoldRemovals();
void LOA_ReleaseRemovals();
uint32_t LOA_GetPositionOfAddress(uint32_t address);
