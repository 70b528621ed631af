// Link tables of objects: per network an array of links to other objects.
#include "WORlists.h"

#include "BIGread.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "OBJgameobject.h"
#include "OBJload.h"
#include "WORloading.h"
#include "WORprivate.h"

#include "base/memory/Allocator.h"

#include <vector>

namespace
{
// Reads the table of an object's links, grouped by network, and frees it again. The file holds a
// count, then for each entry a network key, a link count and that many links. Parsing collects the
// keys with the slots they belong to, and only a completely read file has them queued with the
// loader, which then fills in networks and targets.
constexpr uint32_t LinkFileSize = 9;
// A network key and a link count of 4 bytes each. The 9 bytes of a link are 2 of flags, 4 of key,
// 1 of value and 2 of extra.
constexpr uint32_t EntryHeadSize = 8;
} // namespace

uint32_t OBJ_ul_CallbackLoadLinkTable(uint32_t position)
{
    uint32_t length = 0;
    void* data = BIG_ReadFile(position, &length, true);
    LOA_tdst_Cursor c = LOA_Cursor_Make(data, length);
    const uint32_t count = LOA_Cursor_Long(&c);
    // A count that runs past the file names no table.
    if (!LOA_Cursor_Has(&c, uint64_t(count) * EntryHeadSize))
        return 0;
    auto* table = OBJ_New<OBJ_tdst_LinkTable>();
    OBJ_tdst_LinkEntry* entries =
        count ? static_cast<OBJ_tdst_LinkEntry*>(OBJ_p_AllocZero(count * sizeof(OBJ_tdst_LinkEntry))) : nullptr;
    table->p_Links = reinterpret_cast<uint8_t*>(entries);
    table->ul_Count = count;
    // The entries are read whole before any key is queued, so that a short
    // file leaves nothing pointing into the table.
    struct Ref
    {
        uint32_t key;
        uint32_t* slot;
        bool network;
    };
    std::vector<Ref> refs;
    for (uint32_t i = 0; i < count && !c.b_Short; ++i)
    {
        OBJ_tdst_LinkEntry* e = entries + i;
        refs.push_back({LOA_Cursor_Long(&c), LOA_SlotOf(&e->pst_Network), true});
        const uint32_t links = LOA_Cursor_Long(&c);
        // The product is 64 bits wide because 477218589 links times 9 would wrap to 5 in 32 bits
        // and pass. An entry that fails here keeps no links.
        if (links == 0 || !LOA_Cursor_Has(&c, uint64_t(links) * LinkFileSize))
            continue;
        e->ul_NbLinks = links;
        e->pst_Links = static_cast<OBJ_tdst_Link*>(OBJ_p_AllocZero(links * sizeof(OBJ_tdst_Link)));
        for (uint32_t j = 0; j < links; ++j)
        {
            OBJ_tdst_Link* l = e->pst_Links.Get() + j;
            // The value from the file is stored twice, as the working flags and as their initial
            // state.
            l->uw_Flags = l->uw_InitFlags = LOA_Cursor_Short(&c);
            refs.push_back({LOA_Cursor_Long(&c), LOA_SlotOf(&l->pst_Target), false});
            l->uc_Value = l->uc_InitValue = LOA_Cursor_Char(&c);
            l->uw_Extra = LOA_Cursor_Short(&c);
        }
    }
    if (c.b_Short)
    {
        OBJ_FreeLinkTable(table);
        return 0;
    }
    // Networks are linked only if already loaded, while target objects are requested without that
    // condition.
    for (const Ref& r : refs)
        LOA_MakeFileRef(r.key, r.slot, r.network ? WOR_ul_CallbackLoadNetwork : OBJ_ReadGao,
                        r.network ? LOA_C_MustExist | LOA_C_OnlyIfLoaded : LOA_C_MustExist);
    return host::Addr32(table);
}

void OBJ_FreeLinkTable(OBJ_tdst_LinkTable* table)
{
    if (!table)
        return;
    auto* entries = reinterpret_cast<OBJ_tdst_LinkEntry*>(table->p_Links.Get());
    // The link arrays go first, since their addresses are held in the entries.
    for (uint32_t i = 0; entries && i < table->ul_Count; ++i)
        nok::Free(entries[i].pst_Links.Get());
    nok::Free(entries);
    LOA_DeleteAddress(host::Addr32(table));
    nok::Free(table);
}
