#include "LOAdefs.h"

#include "BIGfiles.h"
#include "LOAhandle.h"
#include "LOAkeytable.h"
#include "PCApp.h"
#include "Win32.h"
#include "cLoader.h"

#include <cstdio>

#define LOADEFS_SOURCE "Libraries/Sdk/Sources/BIGfiles/LOAding/LOAdefs.cpp"

namespace
{
LOA_tdst_ResolveRequest s_ast_Ring[LOA_C_RingSize];
uint32_t s_ul_ReadIndex = 0;
uint32_t s_ul_WriteIndex = 0;

LOA_tdst_KeyTable s_ast_Buckets[LOA_C_NumBuckets];
LOA_tdst_KeyTable s_st_Reverse;

// Shared by the main thread and the dynamic-loading thread; recursive, so
// callbacks may queue requests while a resolve pass holds it.
CRITICAL_SECTION& Lock()
{
    struct Section
    {
        CRITICAL_SECTION cs;
        Section() { InitializeCriticalSection(&cs); }
    };
    static Section section;
    return section.cs;
}

class Locked
{
public:
    Locked() { EnterCriticalSection(&Lock()); }
    ~Locked() { LeaveCriticalSection(&Lock()); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};
} // namespace

void LOA_Init()
{
    Locked lock;
    for (LOA_tdst_KeyTable& bucket : s_ast_Buckets)
        LOA_KeyTable_Init(&bucket, LOA_C_BucketCapacity);
    LOA_KeyTable_Init(&s_st_Reverse, LOA_C_ReverseCapacity);
    s_ul_ReadIndex = s_ul_WriteIndex = 0;
}

void LOA_Close()
{
    Locked lock;
    for (LOA_tdst_KeyTable& bucket : s_ast_Buckets)
        LOA_KeyTable_Free(&bucket);
    LOA_KeyTable_Free(&s_st_Reverse);
    s_ul_ReadIndex = s_ul_WriteIndex = 0;
}

void LOA_DropRequests()
{
    Locked lock;
    s_ul_ReadIndex = s_ul_WriteIndex = 0;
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
    // A full ring would wrap onto requests not resolved yet.
    if (next == s_ul_ReadIndex)
        PCApp_Assert(0, LOADEFS_SOURCE, __LINE__, "(LOA_gul_WriteIndex + 1) % LOA_C_RingSize != LOA_gul_ReadIndex",
                     "Too many resolve requests", nullptr, 1);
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
        }
        else
        {
            uint32_t address = LOA_GetLoadedAddress(position);
            if (address == LOA_C_NotLoaded)
            {
                if (request.ul_Flags & LOA_C_OnlyIfLoaded)
                    address = 0;
                else
                {
                    address = request.pfnul_Callback ? request.pfnul_Callback(position) : 0;
                    if (!(request.ul_Flags & LOA_C_DontRegister) && position != 0 && address != 0)
                        LOA_AddAddress(position, address);
                }
            }
            if (request.pul_Address)
                *request.pul_Address = address;
        }
        s_ul_ReadIndex = (s_ul_ReadIndex + 1) % LOA_C_RingSize;
        if (BIG_gb_SpeedModeAllowed)
            cLoader::CheckTimeSlice("LOA_Resolve", request.ul_Key);
    }
    LOA_Handle_ResolveAll();
    BIG_FreeReadBuffers();
}

uint32_t LOA_GetLoadedAddress(uint32_t position)
{
    return LOA_KeyTable_Find(position, &s_ast_Buckets[LOA_BucketOfPosition(position)]);
}

void LOA_AddAddress(uint32_t position, uint32_t address)
{
    LOA_KeyTable_Insert(position, address, &s_ast_Buckets[LOA_BucketOfPosition(position)]);
    LOA_KeyTable_Insert(address, position, &s_st_Reverse);
}

void LOA_DeleteAddress(uint32_t address)
{
    uint32_t position;
    LOA_KeyTable_Remove(address, &s_st_Reverse, &position);
    if (position != 0)
    {
        uint32_t unused;
        LOA_KeyTable_Remove(position, &s_ast_Buckets[LOA_BucketOfPosition(position)], &unused);
    }
}

uint32_t LOA_GetPositionOfAddress(uint32_t address)
{
    return LOA_KeyTable_Find(address, &s_st_Reverse);
}
