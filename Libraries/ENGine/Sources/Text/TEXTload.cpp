// Localised texts: the global and world text tables, the language switch and
// the loader callbacks of text lists, groups, entries and data.
#include "TEXTload.h"

#include "BIGdefs.h"
#include "BIGfat.h"
#include "BIGio.h"
#include "BIGread.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "LOAkeytable.h"
#include "PCApp.h"
#include "PCLocalSettings.h"
#include "SOUNDbinding.h"
#include "WORloading.h"

#include "base/memory/Allocator.h"

#include <algorithm>
#include <cstring>

#define TEXTLOAD_SOURCE "Libraries/ENGine/Sources/Text/TEXTload.cpp"

TEXT_tdst_Table TEXT_gst_Global;
TEXT_tdst_Table TEXT_gst_World;

namespace
{
int32_t s_i_Language = TEXT_C_English;
// The table whose text list is being read: the reader writes its count.
TEXT_tdst_Table* s_pst_Loading = nullptr;

constexpr uint32_t GroupRecordSize = 16;
constexpr uint32_t RequestFlags = 0x11;

void* AllocZero(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}

// Entry arrays and data buffers carry their size in a word before the
// address handed out, so that lookups never pass what the files held.
template <class T> T* AllocSized(uint32_t count, uint32_t itemSize, uint32_t size)
{
    auto* block = static_cast<uint32_t*>(AllocZero(4 + count * itemSize));
    block[0] = size;
    return reinterpret_cast<T*>(block + 1);
}
uint32_t SizeOf(const void* p)
{
    return p ? static_cast<const uint32_t*>(p)[-1] : 0;
}
void FreeSized(void* p)
{
    if (p)
        nok::Free(static_cast<uint32_t*>(p) - 1);
}

bool ValidKey(uint32_t key)
{
    return key != 0 && key != 0xFFFFFFFF;
}

// Requests the text list of a key into a table and resolves it. Lists are
// not registered: the world's key may name the global list too, and each
// table must own its array.
void LoadTable(TEXT_tdst_Table* table, uint32_t key)
{
    s_pst_Loading = table;
    LOA_MakeFileRef(key, LOA_SlotOf(&table->ppst_Groups), TEXT_ReadTextList, LOA_C_DontRegister);
    LOA_Resolve();
    s_pst_Loading = nullptr;
}

void HoldGroups(TEXT_tdst_Table* table)
{
    for (uint32_t i = 0; table->ppst_Groups && i < table->ul_Count; ++i)
        if (TEXT_tdst_Group* g = table->ppst_Groups.Get()[i])
        {
            g->ul_RefCount++;
            g->ul_NbTexts = std::min(g->ul_NbTexts, SizeOf(g->pul_Entries.Get()));
        }
}

void UnloadTable(TEXT_tdst_Table* table)
{
    for (uint32_t i = 0; table->ppst_Groups && i < table->ul_Count; ++i)
        TEXT_ReleaseGroup(table->ppst_Groups.Get()[i]);
    if (table->ppst_Groups)
    {
        LOA_DeleteAddress(host::Addr32(table->ppst_Groups.Get()));
        nok::Free(table->ppst_Groups.Get());
    }
    *table = TEXT_tdst_Table{};
}

// The key has a file of its own (not the position that unknown keys stand
// for while compiled scripts run). Speed mode being allowed is not enough to
// ask for the global list: only a running text stream holds it.
bool InFat(uint32_t key)
{
    return LOA_KeyTable_Find(key, &BIG_gst.st_FatKeys) != LOA_KeyTable_NotFound;
}

TEXT_tdst_Group* FindIn(const TEXT_tdst_Table* table, uint32_t key)
{
    for (uint32_t i = 0; table->ppst_Groups && i < table->ul_Count; ++i)
        if (TEXT_tdst_Group* g = table->ppst_Groups.Get()[i]; g && g->ul_Key == key)
            return g;
    return nullptr;
}
} // namespace

void TEXT_InitLanguage()
{
    TEXT_gst_Global = TEXT_tdst_Table{};
    TEXT_gst_World = TEXT_tdst_Table{};
    switch (PCLocalSettings::Get().GetLanguage())
    {
    case 1:
        s_i_Language = TEXT_C_French;
        break;
    case 2:
        s_i_Language = TEXT_C_German;
        break;
    case 3:
        s_i_Language = TEXT_C_Spanish;
        break;
    case 4:
        s_i_Language = TEXT_C_Italian;
        break;
    default:
        s_i_Language = TEXT_C_English;
        break;
    }
}

int32_t TEXT_GetLanguage()
{
    return s_i_Language;
}

int32_t TEXT_GetLanguageCount()
{
    return TEXT_C_LanguageCount;
}

uint32_t TEXT_ul_StreamKey(uint32_t textKey, int32_t language)
{
    return 0xFD000000u | (static_cast<uint32_t>(language + 1) << 20) | ((textKey >> 8) & 0xF0000u) |
           (textKey & 0xFFFFu);
}

void TEXT_SetLanguage(int32_t language)
{
    if (language < 0 || language >= TEXT_C_LanguageCount)
        language = TEXT_C_English;
    if (language == s_i_Language)
        return;
    TEXT_Unload(1);
    s_i_Language = language;
    BIG_SpeedMode_Start(TEXT_ul_StreamKey(WOR_gul_TextKey, s_i_Language), false);
    TEXT_LoadTables(WOR_gul_TextKey);
    BIG_SpeedMode_Stop();
    SOUND_SetupLanguage();
}

void TEXT_LoadWorldText(uint32_t textKey)
{
    if (textKey == 0xFFFFFFFF)
        return;
    TEXT_Unload(0);
    if (BIG_gb_SpeedModeAllowed)
    {
        BIG_SpeedMode_Start(TEXT_ul_StreamKey(textKey, s_i_Language), false);
        TEXT_LoadTables(textKey);
        BIG_SpeedMode_Stop();
    }
    else
        TEXT_LoadTables(textKey);
}

void TEXT_LoadTables(uint32_t textKey)
{
    LoadTable(&TEXT_gst_World, textKey);
    if (!TEXT_gst_Global.ppst_Groups && TEXT_gst_Global.ul_Count == 0 && (BIG_IsStreaming() || InFat(TEXT_C_GlobalKey)))
    {
        LoadTable(&TEXT_gst_Global, TEXT_C_GlobalKey);
        HoldGroups(&TEXT_gst_Global);
    }
    HoldGroups(&TEXT_gst_World);
}

void TEXT_Unload(int32_t all)
{
    if (all)
        UnloadTable(&TEXT_gst_Global);
    UnloadTable(&TEXT_gst_World);
}

void TEXT_Close()
{
    TEXT_Unload(1);
}

uint32_t TEXT_ReadTextList(uint32_t position)
{
    uint32_t length = 0;
    char* data = static_cast<char*>(BIG_ReadFile(position, &length, true));
    const uint32_t count = data ? length / 8 : 0;
    auto* groups = static_cast<Ptr32<TEXT_tdst_Group>*>(AllocZero(std::max(count, 1u) * 4));
    if (count == 0)
        return host::Addr32(groups);
    if (s_pst_Loading)
        s_pst_Loading->ul_Count = count;
    // Keys are read first: a group read in the same pass may reuse the buffer.
    for (uint32_t i = 0; i < count; ++i)
    {
        char* cursor = data + i * 8;
        const uint32_t key = static_cast<uint32_t>(LOA_ReadLong(&cursor, 0));
        const bool text = std::memcmp(cursor, ".txg", 4) == 0 || std::memcmp(cursor, ".bra", 4) == 0;
        if (ValidKey(key) && text)
            LOA_MakeFileRef(key, LOA_SlotOf(groups + i), TEXT_ReadGroup, 0);
    }
    return host::Addr32(groups);
}

uint32_t TEXT_ReadGroup(uint32_t position)
{
    uint32_t length = 0;
    void* data = BIG_ReadFile(position, &length, true);
    LOA_tdst_Cursor c = LOA_Cursor_Make(data, length);
    const bool streaming = BIG_IsStreaming();
    const uint32_t records =
        std::min<uint32_t>(TEXT_C_LanguageCount, (length >= 4 && streaming ? length - 4 : length) / GroupRecordSize);

    auto* group = static_cast<TEXT_tdst_Group*>(AllocZero(sizeof(TEXT_tdst_Group)));
    group->ul_Key = LOA_GetCurrentKey();
    // The valid records are numbered from 0; the language picks its number,
    // else the first valid record serves.
    uint32_t entries = 0, text = 0;
    int32_t valid = 0;
    for (uint32_t i = 0; i < records; ++i)
    {
        const uint32_t e = LOA_Cursor_Long(&c);
        LOA_Cursor_Long(&c);
        const uint32_t d = LOA_Cursor_Long(&c);
        LOA_Cursor_Long(&c);
        if (!ValidKey(e))
            continue;
        if (valid == 0 || valid == s_i_Language)
        {
            entries = e;
            text = d;
        }
        ++valid;
    }
    if (valid == 0)
        return host::Addr32(group);
    uint32_t entriesLength = 0;
    if (streaming)
        entriesLength = LOA_Cursor_Long(&c);
    else if (const uint32_t p = BIG_KeyToPos(entries); p != BIG_NoPosition)
        entriesLength = BIG_ReadFileLength(p);
    group->ul_NbTexts = entriesLength / TEXT_C_EntrySize;
    LOA_MakeFileRef(entries, LOA_SlotOf(&group->pul_Entries), TEXT_ReadEntries, RequestFlags);
    LOA_MakeFileRef(text, LOA_SlotOf(&group->pc_Data), TEXT_ReadData, RequestFlags);
    return host::Addr32(group);
}

uint32_t TEXT_ReadEntries(uint32_t position)
{
    uint32_t length = 0;
    char* data = static_cast<char*>(BIG_ReadFile(position, &length, true));
    if (!data || length < 4)
        PCApp_Assert(0, TEXTLOAD_SOURCE, __LINE__, "ul_Length >= 4", "DOH", nullptr, 1);
    // By key each record carries its editor name; a stream holds the words alone.
    const uint32_t stride = BIG_IsStreaming() ? 4 : TEXT_C_EntrySize;
    const uint32_t count = std::max(1u, length / stride);
    auto* entries = AllocSized<uint32_t>(count, 4, length / stride);
    for (uint32_t i = 0; i < length / stride; ++i)
    {
        char* cursor = data + i * stride;
        entries[i] = static_cast<uint32_t>(LOA_ReadLong(&cursor, 0));
    }
    return host::Addr32(entries);
}

uint32_t TEXT_ReadData(uint32_t position)
{
    uint32_t length = 0;
    const void* data = BIG_ReadFile(position, &length, true);
    if (!data || length == 0)
        return 0;
    char* text = AllocSized<char>(length, 1, length);
    std::memcpy(text, data, length);
    text[length - 1] = '\0';
    return host::Addr32(text);
}

void TEXT_ReleaseGroup(TEXT_tdst_Group* group)
{
    if (!group)
        return;
    if (group->ul_RefCount > 1)
    {
        group->ul_RefCount--;
        return;
    }
    if (uint32_t* entries = group->pul_Entries.Get())
    {
        LOA_DeleteAddress(host::Addr32(entries));
        FreeSized(entries);
    }
    if (char* data = group->pc_Data.Get())
    {
        LOA_DeleteAddress(host::Addr32(data));
        FreeSized(data);
    }
    LOA_DeleteAddress(host::Addr32(group));
    nok::Free(group);
}

TEXT_tdst_Group* TEXT_pst_FindGroup(uint32_t key)
{
    TEXT_tdst_Group* g = FindIn(&TEXT_gst_World, key);
    return g ? g : FindIn(&TEXT_gst_Global, key);
}

uint32_t TEXT_ul_DataLength(const TEXT_tdst_Group* group)
{
    return group ? SizeOf(group->pc_Data.Get()) : 0;
}
