// Action and action-kit files: the readers and their loader callbacks.
#include "ACTmain.h"

#include "ANIprivate.h"
#include "BIGread.h"
#include "Events/EVEtracks.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "LOAkeytable.h"
#include "WORskeleton.h"

#include "Ptr32.h"

#include <vector>

namespace
{
// ActionFits, ItemSize and the readers must use this flag on the same fields, or the checked
// layout and the one read drift apart.
constexpr uint32_t E = LOA_ReadFlag_EditorOnly;
// Room an empty file leaves for scripts to fill.
constexpr uint32_t EmptyActionItems = 16;
constexpr uint32_t EmptyKitActions = 625;

// Header and items share one zeroed block. The item count stays 0 until the caller sets it,
// whatever the room.
ACT_tdst_Action* NewAction(uint32_t room)
{
    return static_cast<ACT_tdst_Action*>(
        ANI_p_AllocZero(static_cast<uint32_t>(sizeof(ACT_tdst_Action) + room * sizeof(ACT_tdst_ActionItem))));
}

void FreeTransitions(ACT_tdst_ActionItem* item)
{
    LOA_tdst_KeyTable* table = item->pst_Transitions;
    if (!table)
        return;
    // The table's pairs hold the addresses of the transitions, so these are freed before the
    // table. Clearing the pointer at the end makes a second call do nothing.
    for (uint32_t i = 0; i < table->ul_Count; ++i)
        nok::Free(host::FromAddr32<ACT_tdst_Transition>(table->p_Pairs.Get()[i].ul_Value));
    LOA_KeyTable_Free(table);
    nok::Free(table);
    item->pst_Transitions = nullptr;
}

uint32_t ItemSize()
{
    // 50 bytes are 8 track keys (32), frequency, transition indicator and shape key (12), four
    // single bytes and one 16-bit field. A change to the reads in ACT_pst_ReadAction must be made
    // here as well.
    return 50 + LOA_Cursor_FieldSize(2, E);
}

// Whether the whole file is there: items and every transition block. It is
// checked before any key is queued, so a short file queues nothing.
bool ActionFits(const void* data, uint32_t length)
{
    LOA_tdst_Cursor c = LOA_Cursor_Make(const_cast<void*>(data), length);
    const uint8_t count = LOA_Cursor_Char(&c);
    LOA_Cursor_Skip(&c, 1);
    LOA_Cursor_Skip(&c, 2, E);
    const char* items = c.pc_Cur;
    LOA_Cursor_Skip(&c, uint64_t(count) * ItemSize());
    for (uint32_t i = 0; i < count && !c.b_Short; ++i)
    {
        // The indicator lies 36 bytes into the item, after 32 bytes of track keys and the 4-byte
        // frequency. Zero means the item has no transition block.
        LOA_tdst_Cursor indicator = LOA_Cursor_Make(const_cast<char*>(items) + i * ItemSize() + 36, 4);
        if (!LOA_Cursor_Long(&indicator))
            continue;
        LOA_Cursor_Skip(&c, 4, E);
        const uint32_t n = LOA_Cursor_Long(&c);
        LOA_Cursor_Skip(&c, 4, E);
        LOA_Cursor_Skip(&c, 4);
        // The product is taken in 64 bits: with 8 bytes per transition, a count of 0x40000000
        // would wrap to 0 in 32 bits and pass as a fitting file.
        LOA_Cursor_Skip(&c, uint64_t(n) * (4 + LOA_Cursor_FieldSize(4, E)) + uint64_t(n) * 4);
    }
    return !c.b_Short;
}

// Reads one block in the order that ActionFits measured: the count, the step, all keys, then all
// transitions. Length is not checked again here.
void ReadTransitions(LOA_tdst_Cursor* c, ACT_tdst_ActionItem* item)
{
    LOA_Cursor_Skip(c, 4, E);
    const uint32_t n = LOA_Cursor_Long(c);
    LOA_Cursor_Skip(c, 4, E);
    const uint32_t step = LOA_Cursor_Long(c);
    auto* table = ANI_New<LOA_tdst_KeyTable>();
    item->pst_Transitions = table;
    LOA_KeyTable_Init(table, n);
    table->ul_Step = step;
    // The keys come as one run ahead of the transitions, so they are held until transition i can
    // be inserted under key i.
    std::vector<uint32_t> keys(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        keys[i] = LOA_Cursor_Long(c);
        LOA_Cursor_Skip(c, 4, E);
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        auto* t = ANI_New<ACT_tdst_Transition>();
        t->w_Action = static_cast<int16_t>(LOA_Cursor_Short(c));
        t->uc_Flags = LOA_Cursor_Char(c);
        t->uc_Blend = LOA_Cursor_Char(c);
        LOA_KeyTable_Insert(keys[i], host::Addr32(t), table);
    }
}
} // namespace

ACT_tdst_Action* ACT_pst_ReadAction(const void* data, uint32_t length)
{
    // An empty file is not an error: it gives an action with no items but room for some. A short
    // file gives null.
    if (!data || length == 0)
        return NewAction(EmptyActionItems);
    if (!ActionFits(data, length))
        return nullptr;
    LOA_tdst_Cursor c = LOA_Cursor_Make(const_cast<void*>(data), length);
    const uint8_t count = LOA_Cursor_Char(&c);
    const uint8_t loop = LOA_Cursor_Char(&c);
    LOA_Cursor_Skip(&c, 2, E);
    ACT_tdst_Action* action = NewAction(count);
    action->uc_ItemCount = count;
    action->uc_LoopItem = loop;
    ACT_tdst_ActionItem* items = ACT_pst_Items(action);
    // The transition blocks follow the last item, so the first loop only notes which items have
    // one.
    std::vector<uint32_t> hasTransitions(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ACT_tdst_ActionItem& item = items[i];
        for (Ptr32<EVE_tdst_ListTracksData>& tracks : item.apst_Tracks)
            LOA_MakeFileRef(LOA_Cursor_Long(&c), LOA_SlotOf(&tracks), EVE_ul_CallbackLoadListTracks, 0);
        item.f_Frequency = LOA_Cursor_Float(&c);
        hasTransitions[i] = LOA_Cursor_Long(&c);
        LOA_MakeFileRef(LOA_Cursor_Long(&c), LOA_SlotOf(&item.pst_ShapeTable), ANI_ul_CallbackLoadBoneVisuals, 0);
        item.uc_Repeats = LOA_Cursor_Char(&c);
        // A count of 0 is stored as 1; ACT_NextItem treats both as a single play.
        if (item.uc_Repeats == 0)
            item.uc_Repeats = 1;
        item.uc_Unused = LOA_Cursor_Char(&c);
        item.uc_ItemFlags = LOA_Cursor_Char(&c);
        item.uc_CustomBits = LOA_Cursor_Char(&c);
        item.uw_CustomFlags = LOA_Cursor_Short(&c);
        item.uc_Zero = 0;
        LOA_Cursor_Skip(&c, 2, E);
    }
    // The blocks carry no item number, so they must be read in item order.
    for (uint32_t i = 0; i < count; ++i)
        if (hasTransitions[i])
            ReadTransitions(&c, &items[i]);
    return action;
}

// The number of actions follows from the length alone. With 4-byte entries, 10 bytes give 2
// actions and the last 2 bytes are ignored.
ACT_tdst_ActionKit* ACT_pst_ReadActionKit(const void* data, uint32_t length)
{
    const uint32_t entry = 4 + LOA_Cursor_FieldSize(4, E);
    const uint32_t count = data ? length / entry : 0;
    // The room of an empty kit is only allocated; uw_ActionCount stays 0, so ACT_pst_GetAction
    // finds nothing in it yet.
    const uint32_t room = count ? count : EmptyKitActions;
    auto* kit = static_cast<ACT_tdst_ActionKit*>(
        ANI_p_AllocZero(static_cast<uint32_t>(sizeof(ACT_tdst_ActionKit) + room * sizeof(Ptr32<ACT_tdst_Action>))));
    // The count is held in 16 bits: without the limit, 65536 entries would be stored as 0.
    kit->uw_ActionCount = static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count);
    LOA_tdst_Cursor c = LOA_Cursor_Make(const_cast<void*>(data), length);
    for (uint32_t i = 0; i < kit->uw_ActionCount; ++i)
    {
        const uint32_t key = LOA_Cursor_Long(&c);
        LOA_Cursor_Skip(&c, 4, E);
        LOA_MakeFileRef(key, LOA_SlotOf(&ACT_pst_Actions(kit)[i]), ACT_ul_CallbackLoadAction, 0);
    }
    return kit;
}

uint32_t ACT_ul_CallbackLoadAction(uint32_t position)
{
    uint32_t length = 0;
    const void* data = BIG_ReadFile(position, &length, true);
    return host::Addr32(ACT_pst_ReadAction(data, length));
}

uint32_t ACT_ul_CallbackLoadActionKit(uint32_t position)
{
    uint32_t length = 0;
    const void* data = BIG_ReadFile(position, &length, true);
    return host::Addr32(ACT_pst_ReadActionKit(data, length));
}

// Gives ACT_FreeAction access to the file-local routine, so transitions are freed beside the code
// that allocates them.
void ACT_FreeItemTransitions(ACT_tdst_ActionItem* item)
{
    FreeTransitions(item);
}
