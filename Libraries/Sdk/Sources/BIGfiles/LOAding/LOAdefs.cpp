#include "LOAdefs.h"

#include "BIGfiles.h"
#include "LOAhandle.h"
#include "LOAkeytable.h"
#include "PCApp.h"
#include "PCLog.h"
#include "PCStaticInit.h"
#include "Win32.h"
#include "cLoader.h"

#include <cstdio>
#include <deque>

#define LOADEFS_SOURCE "Libraries/Sdk/Sources/BIGfiles/LOAding/LOAdefs.cpp"

namespace
{
LOA_tdst_ResolveRequest s_ast_Ring[LOA_C_RingSize];
uint32_t s_ul_ReadIndex = 0;
uint32_t s_ul_WriteIndex = 0;
// Requests queued while the ring is full wait here, in order, and go into
// the ring as it empties: a world of many objects queues more than the ring
// holds before the resolve pass that follows its object list.
std::deque<LOA_tdst_ResolveRequest>& Waiting()
{
    static std::deque<LOA_tdst_ResolveRequest> s_st_Waiting;
    return s_st_Waiting;
}

// Moves waiting requests into the ring while it has room.
void RefillRing()
{
    while (!Waiting().empty() && (s_ul_WriteIndex + 1) % LOA_C_RingSize != s_ul_ReadIndex)
    {
        s_ast_Ring[s_ul_WriteIndex] = Waiting().front();
        Waiting().pop_front();
        s_ul_WriteIndex = (s_ul_WriteIndex + 1) % LOA_C_RingSize;
    }
}

LOA_tdst_KeyTable s_ast_Buckets[LOA_C_NumBuckets];
LOA_tdst_KeyTable s_st_Reverse;

// While removals are held, a deleted pair keeps its place with the value
// LOA_KeyTable_NotFound, which every look-up reads as absent; the tables are
// squeezed once when the hold ends. A removal in place moves every pair after
// it, which made freeing many objects quadratic.
uint32_t s_ul_RemovalHolds = 0;
bool s_b_HasDeadPairs = false;

// What built each loaded file: position -> index + 1 into the callbacks seen
// so far. A key that names a file of another type (a duplicate or wrong key)
// would otherwise hand one type's address to a caller expecting another.
constexpr uint32_t MaxBuilders = 128;
LOA_tdpfnul_CallbackLoad s_apfn_Builders[MaxBuilders];
uint32_t s_ul_NumBuilders = 0;
LOA_tdst_KeyTable s_st_BuilderOf;

// 0 for no callback, or when too many different callbacks were seen.
uint32_t BuilderIndex(LOA_tdpfnul_CallbackLoad callback)
{
    if (!callback)
        return 0;
    for (uint32_t i = 0; i < s_ul_NumBuilders; ++i)
        if (s_apfn_Builders[i] == callback)
            return i + 1;
    if (s_ul_NumBuilders == MaxBuilders)
        return 0;
    s_apfn_Builders[s_ul_NumBuilders++] = callback;
    return s_ul_NumBuilders;
}

void ForgetBuilder(uint32_t position)
{
    uint32_t unused;
    LOA_KeyTable_Remove(position, &s_st_BuilderOf, &unused);
}

// True when the file at the position was built by another callback than the
// request's; requests and files without a known callback always match.
bool BuiltByOther(uint32_t position, LOA_tdpfnul_CallbackLoad callback)
{
    const uint32_t built = LOA_KeyTable_Find(position, &s_st_BuilderOf);
    if (built == LOA_KeyTable_NotFound || built == 0)
        return false;
    const uint32_t wanted = BuilderIndex(callback);
    return wanted != 0 && wanted != built;
}

// Shared by the main thread and the dynamic-loading thread; recursive, so
// callbacks may queue requests while a resolve pass holds it.
struct RequestLock
{
    CRITICAL_SECTION cs;
    RequestLock() { InitializeCriticalSection(&cs); }
    ~RequestLock() { DeleteCriticalSection(&cs); }
    RequestLock(const RequestLock&) = delete;
    RequestLock& operator=(const RequestLock&) = delete;
};

CRITICAL_SECTION& Lock()
{
    return PCStaticObject<RequestLock, PCStatic_LoaderLock, true>::Get().cs;
}

class Locked
{
public:
    Locked()
    {
        // The loading thread keeps the lock for a whole resolve pass, also
        // while it waits for its next slice: the main thread lets it finish
        // its load first instead of waiting for a slice it would never give.
        if (!TryEnterCriticalSection(&Lock()))
        {
            cLoader::FinishBeforeMain();
            EnterCriticalSection(&Lock());
        }
    }
    ~Locked() { LeaveCriticalSection(&Lock()); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};
} // namespace

uint64_t LOA_gull_TablesChange = 0;

void LOA_MakeRequestLock()
{
    Lock();
}

void LOA_Init()
{
    Locked lock;
    LOA_gull_TablesChange++;
    for (LOA_tdst_KeyTable& bucket : s_ast_Buckets)
        LOA_KeyTable_Init(&bucket, LOA_C_BucketCapacity);
    LOA_KeyTable_Init(&s_st_Reverse, LOA_C_ReverseCapacity);
    LOA_KeyTable_Init(&s_st_BuilderOf, LOA_C_ReverseCapacity);
    s_ul_ReadIndex = s_ul_WriteIndex = 0;
    Waiting().clear();
}

void LOA_Close()
{
    Locked lock;
    LOA_gull_TablesChange++;
    for (LOA_tdst_KeyTable& bucket : s_ast_Buckets)
        LOA_KeyTable_Free(&bucket);
    LOA_KeyTable_Free(&s_st_Reverse);
    LOA_KeyTable_Free(&s_st_BuilderOf);
    s_b_HasDeadPairs = false;
    s_ul_ReadIndex = s_ul_WriteIndex = 0;
    Waiting().clear();
}

void LOA_DropRequests()
{
    Locked lock;
    s_ul_ReadIndex = s_ul_WriteIndex = 0;
    Waiting().clear();
}

void LOA_MakeFileRef(LOA_Key key, uint32_t* address, LOA_tdpfnul_CallbackLoad callback, uint32_t flags)
{
    Locked lock;
    if (key == 0 || key == LOA_C_NoKey)
    {
        if (address)
            *address = 0;
        return;
    }
    const uint32_t next = (s_ul_WriteIndex + 1) % LOA_C_RingSize;
    // A full ring would wrap onto requests not resolved yet: the request
    // waits its turn behind those already waiting.
    if (next == s_ul_ReadIndex || !Waiting().empty())
    {
        Waiting().push_back({key, address, callback, flags});
        return;
    }
    s_ast_Ring[s_ul_WriteIndex] = {key, address, callback, flags};
    s_ul_WriteIndex = next;
}

LOA_Key LOA_GetCurrentKey()
{
    return s_ast_Ring[s_ul_ReadIndex].ul_Key;
}

void LOA_Resolve()
{
    Locked lock;
    while (s_ul_ReadIndex != s_ul_WriteIndex)
    {
        // A copy: callbacks queue further requests into the ring.
        const LOA_tdst_ResolveRequest request = s_ast_Ring[s_ul_ReadIndex];
        const uint32_t position = BIG_KeyToPos(request.ul_Key);
        if (position == LOA_C_NotLoaded)
        {
            if (request.ul_Flags & LOA_C_MustExist)
            {
                char message[100];
                std::snprintf(message, sizeof message, "Key does not exists (%x)", request.ul_Key);
                PCApp_Assert(0, LOADEFS_SOURCE, 937, "0", message, nullptr, 1);
            }
            // A reference to a file the bigfile lacks is lost: say so.
            if (request.pul_Address)
                PCLog_Printf("[Error] Key %x is not in the bigfile: not loaded\n", request.ul_Key);
        }
        else
        {
            uint32_t address = LOA_GetLoadedAddress(position);
            if (address != LOA_C_NotLoaded && BuiltByOther(position, request.pfnul_Callback))
            {
                PCLog_Printf("[Error] Key %x names a file of another type: not resolved\n", request.ul_Key);
                address = 0;
            }
            else if (address == LOA_C_NotLoaded)
            {
                if (request.ul_Flags & LOA_C_OnlyIfLoaded)
                    address = 0;
                else
                {
                    address = request.pfnul_Callback ? request.pfnul_Callback(position) : 0;
                    if (address == 0 && request.pfnul_Callback && request.pul_Address)
                        PCLog_Printf("[Error] Key %x did not load\n", request.ul_Key);
                    if (!(request.ul_Flags & LOA_C_DontRegister) && position != 0 && address != 0)
                    {
                        LOA_AddAddress(position, address);
                        LOA_KeyTable_Insert(position, BuilderIndex(request.pfnul_Callback), &s_st_BuilderOf);
                    }
                }
            }
            if (request.pul_Address)
                *request.pul_Address = address;
        }
        s_ul_ReadIndex = (s_ul_ReadIndex + 1) % LOA_C_RingSize;
        RefillRing();
        if (BIG_gb_SpeedModeAllowed)
            cLoader::CheckTimeSlice("LOA_Resolve", request.ul_Key);
    }
    LOA_Handle_ResolveAll();
    BIG_FreeReadBuffers();
}

bool LOA_b_BuiltByOther(uint32_t position, LOA_tdpfnul_CallbackLoad callback)
{
    return BuiltByOther(position, callback);
}

uint32_t LOA_GetLoadedAddress(uint32_t position)
{
    return LOA_KeyTable_Find(position, &s_ast_Buckets[LOA_BucketOfPosition(position)]);
}

void LOA_AddAddress(uint32_t position, uint32_t address)
{
    LOA_gull_TablesChange++;
    LOA_KeyTable_Insert(position, address, &s_ast_Buckets[LOA_BucketOfPosition(position)]);
    LOA_KeyTable_Insert(address, position, &s_st_Reverse);
    ForgetBuilder(position);
}

namespace
{
// Marks the key's pair dead; its value, or LOA_KeyTable_NotFound when absent.
uint32_t MarkDead(uint32_t key, LOA_tdst_KeyTable* table)
{
    LOA_tdst_KeyPair* pair = LOA_KeyTable_FindPair(key, table);
    if (!pair || pair->ul_Value == LOA_KeyTable_NotFound)
        return LOA_KeyTable_NotFound;
    const uint32_t value = pair->ul_Value;
    pair->ul_Value = LOA_KeyTable_NotFound;
    s_b_HasDeadPairs = true;
    return value;
}
} // namespace

void LOA_HoldRemovals()
{
    ++s_ul_RemovalHolds;
}

void LOA_ReleaseRemovals()
{
    if (s_ul_RemovalHolds == 0 || --s_ul_RemovalHolds > 0 || !s_b_HasDeadPairs)
        return;
    s_b_HasDeadPairs = false;
    for (LOA_tdst_KeyTable& bucket : s_ast_Buckets)
        LOA_KeyTable_RemoveDead(&bucket);
    LOA_KeyTable_RemoveDead(&s_st_Reverse);
    LOA_KeyTable_RemoveDead(&s_st_BuilderOf);
}

void LOA_DeleteAddress(uint32_t address)
{
    LOA_gull_TablesChange++;
    if (s_ul_RemovalHolds > 0 && LOA_gb_SortKeyTables)
    {
        const uint32_t position = MarkDead(address, &s_st_Reverse);
        if (position != LOA_KeyTable_NotFound && position != 0)
        {
            MarkDead(position, &s_ast_Buckets[LOA_BucketOfPosition(position)]);
            MarkDead(position, &s_st_BuilderOf);
        }
        return;
    }
    uint32_t position;
    LOA_KeyTable_Remove(address, &s_st_Reverse, &position);
    if (position != 0)
    {
        uint32_t unused;
        LOA_KeyTable_Remove(position, &s_ast_Buckets[LOA_BucketOfPosition(position)], &unused);
        ForgetBuilder(position);
    }
}

uint32_t LOA_GetPositionOfAddress(uint32_t address)
{
    return LOA_KeyTable_Find(address, &s_st_Reverse);
}
