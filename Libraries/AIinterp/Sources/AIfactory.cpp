// Factory records. The run-time copies live in a map by object key; the
// committed state lives in the saved slots of the save buffer.
#include "AIfactory.h"

#include "AIalloc.h"
#include "AIcontext.h"
#include "AIstruct.h"
#include "OBJstruct.h"
#include "PCApp.h"
#include "PCLog.h"
#include "PCStaticInit.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include <cstring>
#include <map>

#define AIFACTORY_SOURCE "Libraries/AIinterp/Sources/AIfactory.cpp"

AI_tdst_SaveBuffer AI_SaveBuffer;
// Slots from 0 up to this count are in use; what lies beyond is leftover data that no search
// reads.
uint32_t AI_gul_FactorySavedCount = 0;

namespace
{
using RecordMap = std::map<uint32_t, AI_tdst_FactoryData*>;

RecordMap& Records()
{
    return PCStaticObject<RecordMap, PCStatic_FactoryRecords, true>::Get();
}

// The saved records sit in the save buffer's slots (the save file's layout),
// so their container is only the count of slots in use: empty when made,
// emptied when destroyed.
struct SavedRecords
{
    SavedRecords() { AI_gul_FactorySavedCount = 0; }
    ~SavedRecords() { AI_gul_FactorySavedCount = 0; }
    SavedRecords(const SavedRecords&) = delete;
    SavedRecords& operator=(const SavedRecords&) = delete;
};

[[noreturn]] void Fatal(int32_t line, const char* expression, const char* message)
{
    PCApp_Assert(1, AIFACTORY_SOURCE, line, expression, message, nullptr, 1);
}

// Fatal does not return, so callers may use the record right after this check.
void CheckRecord(const AI_tdst_FactoryData* record)
{
    if (!record)
        Fatal(__LINE__, "_pst_FactoryData", "No Factory Data allocated. See an engineer");
}

void CheckOffset(int32_t offset)
{
    if (offset < 0 || offset > 6)
        Fatal(__LINE__, "((_i_Offset >= 0) && (_i_Offset <= 6))", "Incorrect offset");
}

void CheckPosition(const void* v)
{
    if (!v)
        Fatal(__LINE__, "_v_Position", "Invalid Position to save");
}

void CheckSight(const void* v)
{
    if (!v)
        Fatal(__LINE__, "_v_Sight", "Invalid Sighting to save");
}

// Copies the vector's bytes as they are, with no conversion to integers.
void CopyWords(uint32_t* to, const MATH_tdst_Vector* v)
{
    std::memcpy(to, v, sizeof *v);
}

// The slot keeps its key word.
void RecordToSlot(const AI_tdst_FactoryData* r, AI_tdst_FactorySlot* slot)
{
    std::memcpy(slot->aul_Words, r->aul_Words, sizeof slot->aul_Words);
    slot->uc_Flag = r->uc_Flag;
}

// The record's slot address is not touched; a caller that has just made the record sets it.
void SlotToRecord(const AI_tdst_FactorySlot* slot, AI_tdst_FactoryData* r)
{
    std::memcpy(r->aul_Words, slot->aul_Words, sizeof r->aul_Words);
    r->uc_Flag = slot->uc_Flag;
}
} // namespace

// Changes the run-time record only; the saved slot follows at the next commit. The flag is what
// lets AI_FactoryGetPosition answer.
void AI_FactorySetPosition(AI_tdst_FactoryData* r, const MATH_tdst_Vector* v)
{
    CheckRecord(r);
    CheckPosition(v);
    CopyWords(r->aul_Words, v);
    r->uc_Flag |= AI_C_Factory_Position;
}

void AI_FactorySetSight(AI_tdst_FactoryData* r, const MATH_tdst_Vector* v)
{
    CheckRecord(r);
    CheckSight(v);
    CopyWords(r->aul_Words + 3, v);
    r->uc_Flag |= AI_C_Factory_Sight;
}

void AI_FactorySetInteger(AI_tdst_FactoryData* r, int32_t value)
{
    CheckRecord(r);
    r->aul_Words[6] = static_cast<uint32_t>(value);
    r->uc_Flag |= AI_C_Factory_Integer;
}

// Writes the raw word and sets no flag: filling words 0 to 2 this way does not make a position
// available.
void AI_FactorySetValue(AI_tdst_FactoryData* r, int32_t offset, int32_t value)
{
    CheckRecord(r);
    CheckOffset(offset);
    r->aul_Words[offset] = static_cast<uint32_t>(value);
}

void AI_FactorySetFloatValue(AI_tdst_FactoryData* r, int32_t offset, float value)
{
    CheckRecord(r);
    CheckOffset(offset);
    // The bits are kept: 1.0f stored here reads back through AI_FactoryGetValue as 0x3F800000.
    std::memcpy(&r->aul_Words[offset], &value, 4);
}

void AI_FactoryGetPosition(const AI_tdst_FactoryData* r, MATH_tdst_Vector* out)
{
    CheckRecord(r);
    if (!(r->uc_Flag & AI_C_Factory_Position))
        Fatal(__LINE__, "_pst_FactoryData->uc_Flag & 0x08", "No position available in the factory");
    CheckPosition(out);
    std::memcpy(out, r->aul_Words, sizeof *out);
}

void AI_FactoryGetSight(const AI_tdst_FactoryData* r, MATH_tdst_Vector* out)
{
    CheckRecord(r);
    if (!(r->uc_Flag & AI_C_Factory_Sight))
        Fatal(__LINE__, "_pst_FactoryData->uc_Flag & 0x10", "No sight available in the factory");
    CheckSight(out);
    std::memcpy(out, r->aul_Words + 3, sizeof *out);
}

// Needs the integer flag, whereas AI_FactoryGetValue with offset 6 reads the same word without it.
int32_t AI_FactoryGetInteger(const AI_tdst_FactoryData* r)
{
    CheckRecord(r);
    if (!(r->uc_Flag & AI_C_Factory_Integer))
        Fatal(__LINE__, "_pst_FactoryData->uc_Flag & 0x20", "No Integer available in the factory");
    return static_cast<int32_t>(r->aul_Words[6]);
}

int32_t AI_FactoryGetValue(const AI_tdst_FactoryData* r, int32_t offset)
{
    CheckRecord(r);
    CheckOffset(offset);
    return static_cast<int32_t>(r->aul_Words[offset]);
}

float AI_FactoryGetFloatValue(const AI_tdst_FactoryData* r, int32_t offset)
{
    CheckRecord(r);
    CheckOffset(offset);
    float f;
    std::memcpy(&f, &r->aul_Words[offset], 4);
    return f;
}

// Looks in the run-time map first, then in the saved slots, and makes a new record only when
// asked. The map comes first because its record may hold changes not yet committed.
int32_t AI_FactoryFindOrCreate(uint32_t key, AI_tdst_FactoryData** out, int32_t create)
{
    if (key == 0xFFFFFFFFu)
        Fatal(__LINE__, "ul_Key != -1", "Invalid Key used");
    auto& records = Records();
    if (auto it = records.find(key); it != records.end())
    {
        *out = it->second;
        return 1;
    }
    AI_tdst_FactorySlot* found = nullptr;
    for (uint32_t i = 0; i < AI_gul_FactorySavedCount; i++)
        if (AI_SaveBuffer.ast_Slots[i].ul_Key == key)
        {
            found = &AI_SaveBuffer.ast_Slots[i];
            break;
        }
    // Only a key with no saved slot stops here, so a plain find can still allocate a run-time
    // record from a slot.
    if (!found && !create)
    {
        *out = nullptr;
        return 0;
    }
    auto* r = AI_New<AI_tdst_FactoryData>();
    records[key] = r;
    *out = r;
    if (found)
    {
        SlotToRecord(found, r);
        // The link back to the slot lets later commits write to the same place.
        r->pst_Slot = found;
        return 1;
    }
    if (AI_gul_FactorySavedCount < AI_C_FactoryMaxSlots)
    {
        // The slot is taken now, before any commit. Zeroing it removes what an earlier use left, a
        // committed flag included.
        AI_tdst_FactorySlot* slot = &AI_SaveBuffer.ast_Slots[AI_gul_FactorySavedCount++];
        std::memset(slot, 0, sizeof *slot);
        slot->ul_Key = key;
        r->pst_Slot = slot;
    }
    else
    {
        // The record works for this run but can never be committed or saved:
        // say so instead of losing it silently.
        PCLog_Printf("[Error] AI_FactoryFindOrCreate() - 1000 saved slots in use: the state of object 0x%08X "
                     "will not be saved\n",
                     key);
    }
    return 0;
}

int32_t AI_FactoryCreate(uint32_t key, AI_tdst_FactoryData** out)
{
    return AI_FactoryFindOrCreate(key, out, 1);
}

int32_t AI_FactoryFind(uint32_t key, AI_tdst_FactoryData** out)
{
    return AI_FactoryFindOrCreate(key, out, 0);
}

// Only the instance's pointer goes; the record stays in the map and can be found again by its key.
void AI_DetachFactoryRecord(AI_tdst_Instance* instance)
{
    instance->pst_FactoryData = nullptr;
}

void AI_FactoryCommitRecord(AI_tdst_FactoryData* r)
{
    if (!r)
        return;
    // The flag is set before the copy so that the slot carries it too, and a record rebuilt from
    // the slot counts as committed.
    r->uc_Flag |= AI_C_Factory_Committed;
    if (r->pst_Slot)
        RecordToSlot(r, r->pst_Slot);
}

void AI_FactoryCommitInstance()
{
    // The old target is kept first, since the reset below replaces it and the commit is meant for
    // the old one.
    AI_tdst_Instance* target = AI_gpst_TargetInstance;
    AI_gpst_TargetInstance = AI_gpst_CurrentInstance;
    AI_gpst_TargetGameObject = AI_gpst_CurrentGameObject;
    if (target)
        AI_FactoryCommitRecord(target->pst_FactoryData);
}

void AI_FactoryCommitAll()
{
    for (auto& [key, r] : Records())
        AI_FactoryCommitRecord(r);
    // With the state now in the slots the run-time records can go; the next find rebuilds them
    // from there.
    AI_FactoryClear(false);
}

void AI_FactoryRestoreAll()
{
    for (auto& [key, r] : Records())
    {
        // Drops the position, sight and integer flags; the committed bit survives for the test
        // below. A record committed with 0x0A and then given an integer holds 0x2A: the mask
        // leaves 0x02, and the slot copy brings back 0x0A with the committed words.
        r->uc_Flag &= 0x07;
        if (!(r->uc_Flag & AI_C_Factory_Committed))
        {
            std::memset(r->aul_Words, 0, sizeof r->aul_Words);
            r->uc_Flag = 0;
        }
        else if (r->pst_Slot)
            SlotToRecord(r->pst_Slot, r);
    }
}

// The calls are made for construction alone. Making SavedRecords sets the saved count to 0, so it
// has to come before a save is loaded.
void AI_FactoryMakeContainers()
{
    Records();
    PCStaticObject<SavedRecords, PCStatic_FactorySaved, true>::Get();
}

void AI_FactoryClear(bool alsoSaved)
{
    // The map holds plain pointers, so the records are freed before the entries are cleared.
    for (auto& [key, r] : Records())
        AI_Free(r);
    Records().clear();
    // The slots' bytes stay; a count of 0 is enough to take them out of use.
    if (alsoSaved)
        AI_gul_FactorySavedCount = 0;
    // No instance of any loaded world keeps a record that was just freed.
    WOR_ForEachLoadedWorld(
        [](WOR_tdst_World* w)
        {
            const TAB_tdst_Table* t = &w->st_AITable;
            if (!t->p_Table)
                return;
            for (TAB_tdst_PairElem* p = TAB_PairTable_First(t); p < TAB_PairTable_End(t); p++)
            {
                // The walk covers the whole table, so unused places turn up and hold no object
                // address.
                if (TAB_IsFreeOrEmpty(p->ul_Ptr))
                    continue;
                auto* o = host::FromAddr32<OBJ_tdst_GameObject>(p->ul_Ptr);
                // An object may lack the extended part or an AI instance.
                if (o->pst_Extended && o->pst_Extended->pst_Ai)
                    o->pst_Extended->pst_Ai->pst_FactoryData = nullptr;
            }
        });
}

void AI_FactoryClearAll()
{
    AI_FactoryClear(true);
}

// Saved slots whose records have not been rebuilt in the map are not counted.
uint32_t AI_FactoryRecordCount()
{
    return static_cast<uint32_t>(Records().size());
}

// Must run before the buffer is written out, as the count reaches the save only through this
// field: 3 slots give 108 bytes.
uint32_t AI_FactoryStoreCount()
{
    AI_SaveBuffer.ul_FactoryBytes = AI_gul_FactorySavedCount * AI_C_FactorySlotSize;
    return AI_SaveBuffer.ul_FactoryBytes;
}

uint32_t AI_FactoryLoadCount()
{
    // Run-time records belong to the state before the load, so they go first. This also sets the
    // count to 0, which stands if the size below is refused.
    AI_FactoryClear(true);
    const uint32_t bytes = AI_SaveBuffer.ul_FactoryBytes;
    // 108 bytes give 3 slots; 100 is no multiple of 36 and 36036 exceeds 1000 slots, so both leave
    // 0.
    if (bytes % AI_C_FactorySlotSize == 0 && bytes <= AI_C_FactoryMaxSlots * AI_C_FactorySlotSize)
        AI_gul_FactorySavedCount = bytes / AI_C_FactorySlotSize;
    return AI_gul_FactorySavedCount;
}
