// Loader callbacks of the key lists, network lists and network records that
// world files name.
#include "WORlists.h"

#include "BIGio.h"
#include "BIGread.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "OBJload.h"
#include "WORloading.h"
#include "WORprivate.h"
#include "WORsilence.h"
#include "WORstruct.h"

#include "base/memory/Allocator.h"

// A read that fails leaves pc_Data null and both counts at 0, so callers may test either one. The
// data is used in place: WOR_KeyEntry steps through it by the stride chosen here.
WOR_tdst_KeyEntries WOR_ReadKeyEntries(uint32_t position)
{
    WOR_tdst_KeyEntries entries{};
    uint32_t length = 0;
    entries.pc_Data = static_cast<char*>(BIG_ReadFile(position, &length, true));
    // {key, editor word} read by key, the key alone in a stream.
    entries.ul_Stride = BIG_IsStreaming() ? 4 : 8;
    // The division drops an incomplete last entry: 20 bytes at stride 8 give 2 entries.
    entries.ul_Count = entries.pc_Data ? length / entries.ul_Stride : 0;
    entries.ul_Length = entries.pc_Data ? length : 0;
    return entries;
}

uint32_t WOR_KeyEntry(const WOR_tdst_KeyEntries& entries, uint32_t i)
{
    char* cursor = entries.pc_Data + i * entries.ul_Stride;
    return static_cast<uint32_t>(LOA_ReadLong(&cursor, 0));
}

// Both outputs are written even when the data runs short, so a caller must go by the result and
// not by the words.
bool WOR_ReadTwoWords(uint32_t position, uint32_t* first, uint32_t* second)
{
    uint32_t length = 0;
    void* data = BIG_ReadFile(position, &length, true);
    LOA_tdst_Cursor c = LOA_Cursor_Make(data, length);
    *first = LOA_Cursor_Long(&c);
    *second = LOA_Cursor_Long(&c);
    return !c.b_Short;
}

// An empty list gives 0, the same as a failed read. The keys keep the order of the file; nothing
// is sorted here.
uint32_t WOR_ul_CallbackLoadKeyList(uint32_t position)
{
    const WOR_tdst_KeyEntries entries = WOR_ReadKeyEntries(position);
    if (entries.ul_Count == 0)
        return 0;
    auto* list = OBJ_New<WOR_tdst_KeyList>();
    list->ul_Count = entries.ul_Count;
    list->pul_Keys = static_cast<uint32_t*>(OBJ_p_AllocZero(entries.ul_Count * 4));
    for (uint32_t i = 0; i < entries.ul_Count; ++i)
        list->pul_Keys.Get()[i] = WOR_KeyEntry(entries, i);
    return host::Addr32(list);
}

void WOR_FreeKeyList(uint32_t* list)
{
    if (!list)
        return;
    auto* keys = reinterpret_cast<WOR_tdst_KeyList*>(list);
    // The silence code and the loader drop the record first, so neither keeps an address that the
    // allocator may hand out again.
    WOR_ForgetSilenceList(keys);
    LOA_DeleteAddress(host::Addr32(keys));
    nok::Free(keys->pul_Keys.Get());
    nok::Free(keys);
}

uint32_t WOR_ul_CallbackLoadNetworkList(uint32_t position)
{
    const WOR_tdst_KeyEntries entries = WOR_ReadKeyEntries(position);
    // Unlike a key list, a file that was read but holds no entry still gives a record, with count
    // 0.
    if (!entries.pc_Data)
        return 0;
    auto* list = OBJ_New<WOR_tdst_Networks>();
    if (entries.ul_Count)
        list->ppst_Networks = static_cast<Ptr32<uint8_t>*>(OBJ_p_AllocZero(entries.ul_Count * 4));
    for (uint32_t i = 0; i < entries.ul_Count; ++i)
    {
        const uint32_t key = WOR_KeyEntry(entries, i);
        if (key == 0)
            continue;
        // The loader gets the address of the slot itself, so the array has its full size from the
        // start and must not move. Zero keys take no slot: {A, 0, B} fills slots 0 and 1 and the
        // count ends at 2.
        uint32_t* slot = LOA_SlotOf(list->ppst_Networks.Get() + list->ul_Count);
        LOA_MakeFileRef(key, slot, WOR_ul_CallbackLoadNetwork, LOA_C_MustExist);
        list->ul_Count++;
    }
    if (list->ul_Count == 0)
    {
        nok::Free(list->ppst_Networks.Get());
        list->ppst_Networks = nullptr;
    }
    return host::Addr32(list);
}

uint32_t WOR_ul_CallbackLoadNetwork(uint32_t position)
{
    uint32_t first = 0;
    uint32_t flags = 0;
    if (!WOR_ReadTwoWords(position, &first, &flags))
        return 0;
    auto* network = OBJ_New<WOR_tdst_Network>();
    // A network without a first node is valid: its record keeps only the flags.
    if (first != 0 && first != LOA_C_NoKey)
        LOA_MakeFileRef(first, LOA_SlotOf(&network->pst_FirstNode), OBJ_ReadGao, LOA_C_MustExist);
    network->ul_Flags = flags;
    return host::Addr32(network);
}

void NET_FreeWorldNetworks(WOR_tdst_World* w)
{
    WOR_tdst_Networks* list = w->pst_Networks;
    if (!list)
        return;
    // The super world's list borrows the records of its merged worlds.
    const bool owner = w != WOR_gpst_SuperWorld;
    for (uint32_t i = 0; owner && i < list->ul_Count; ++i)
        if (uint8_t* network = list->ppst_Networks.Get()[i])
        {
            LOA_DeleteAddress(host::Addr32(network));
            nok::Free(network);
        }
    LOA_DeleteAddress(host::Addr32(list));
    // The array is reached through the list and so goes before it. The world's pointer is cleared
    // last, which makes a second call return at once.
    nok::Free(list->ppst_Networks.Get());
    nok::Free(list);
    w->pst_Networks = nullptr;
}
