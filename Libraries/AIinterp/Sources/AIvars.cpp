// Variables files (".ova"): descriptors, names, initial values and the
// functions of the tracks and callbacks.
#include "AIalloc.h"
#include "AIlinktable.h"
#include "AIload.h"
#include "BIGread.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "PCApp.h"
#include "PCHD.h"

#include <cstdio>
#include <cstring>

#define AIVARS_SOURCE "Libraries/AIinterp/Sources/AIvars.cpp"

namespace
{
constexpr uint32_t E = LOA_ReadFlag_EditorOnly;
constexpr uint32_t NameSize = 30;
constexpr uint32_t EditorRecordSize = 24;

// The record being read: a rejected file leaves nothing allocated behind.
AI_tdst_Vars* s_pst_Reading = nullptr;

[[noreturn]] void Fatal(int32_t line, const char* expression, const char* message)
{
    AI_tdst_Vars* partial = s_pst_Reading;
    s_pst_Reading = nullptr;
    AI_FreeVars(partial);
    char key[16];
    std::snprintf(key, sizeof key, "%08X", LOA_GetCurrentKey());
    PCApp_Assert(1, AIVARS_SOURCE, line, expression, message, key, 1);
}

void CheckShort(const LOA_tdst_Cursor* c)
{
    if (c->b_Short)
        Fatal(__LINE__, "0", "AI_ul_CallbackLoadVars: The variables file ends too early");
}

// A track or callback: a key naming a file of another type is damage.
void RequestFunction(uint32_t key, Ptr32<AI_tdst_Function>* slot)
{
    if (AI_b_NamesOtherType(key, AI_ul_CallbackLoadFunction))
        Fatal(__LINE__, "0", "AI_ul_CallbackLoadVars: A function key names a file of another type");
    AI_RequestFunction(key, slot);
}

// Skips a zero-terminated text of the editor records.
void SkipText(LOA_tdst_Cursor* c)
{
    const char* end = static_cast<const char*>(std::memchr(c->pc_Cur, 0, LOA_Cursor_Left(c)));
    if (!end)
        Fatal(__LINE__, "0", "AI_ul_CallbackLoadVars: The variables file ends too early");
    c->pc_Cur += end - c->pc_Cur + 1;
}

// Reads the initial values into a buffer of `size` bytes, variable after
// variable; nothing is written past its end.
void ReadValues(LOA_tdst_Cursor* c, const AI_tdst_VarDesc* desc, uint32_t count, char* buffer, uint32_t size)
{
    uint32_t at = 0;
    auto place = [&](uint32_t bytes)
    {
        if (bytes > size - at)
            Fatal(__LINE__, "0", "AI_ul_CallbackLoadVars: The initial values do not fit their buffer");
        char* p = buffer + at;
        at += bytes;
        return p;
    };
    auto word = [&](uint32_t value) { std::memcpy(place(4), &value, 4); };

    for (uint32_t d = 0; d < count; d++)
    {
        const uint32_t countWord = desc[d].ul_CountWord;
        const uint32_t type = desc[d].uw_Type;
        const uint32_t typeSize = AI_ul_TypeSize(AI_w_IdToIndex(type));
        const bool known = AI_ul_TypeId(AI_w_IdToIndex(type)) == type;
        const bool supported = known && (typeSize == 4 || type == AI_C_Type_Vector || type == AI_C_Type_Message ||
                                         type == AI_C_Type_Text || type == AI_C_Type_Long64);
        if (!supported)
            Fatal(__LINE__, "0", "AI_ul_CallbackLoadVars: Unsupported type");
        if (countWord != 1)
            for (uint32_t w = 0; w < AI_ul_Dimensions(countWord); w++)
                word(LOA_Cursor_Long(c));
        const uint32_t elements = AI_ul_Elements(countWord);
        // Bounds first: a huge count in a short file stops here.
        if (uint64_t(elements) * typeSize > size - at || !LOA_Cursor_Has(c, uint64_t(elements) * typeSize))
        {
            CheckShort(c);
            place(0xFFFFFFFFu);
        }
        for (uint32_t e = 0; e < elements; e++)
        {
            if (type == AI_C_Type_Vector)
                for (int i = 0; i < 3; i++)
                    word(LOA_Cursor_Long(c));
            else if (type == AI_C_Type_Message)
                for (int i = 0; i < 13; i++)
                    word(LOA_Cursor_Long(c));
            else if (type == AI_C_Type_Text)
            {
                word(LOA_Cursor_Long(c));
                word(LOA_Cursor_Long(c));
            }
            else if (type == AI_C_Type_Long64)
            {
                // Swapped as one 64-bit value: the halves change places too.
                uint32_t lo = LOA_Cursor_Long(c);
                uint32_t hi = LOA_Cursor_Long(c);
                if (LOA_gb_BigEndian)
                    std::swap(lo, hi);
                word(lo);
                word(hi);
            }
            else
                word(LOA_Cursor_Long(c));
        }
    }
    CheckShort(c);
}
} // namespace

uint64_t AI_ull_VarStorage(const AI_tdst_VarDesc* desc, uint32_t typeId)
{
    const int16_t index = AI_w_IdToIndex(typeId);
    if (AI_ul_TypeId(index) != typeId)
        return 0;
    const uint32_t dims = desc->ul_CountWord == 1 ? 0 : AI_ul_Dimensions(desc->ul_CountWord);
    return 4ull * dims + uint64_t(AI_ul_Elements(desc->ul_CountWord)) * AI_ul_TypeSize(index);
}

namespace
{
constexpr uint64_t MaxZeroTail = 64 * 1024;

AI_tdst_Vars* ReadVars(const void* data, uint32_t length)
{
    LOA_tdst_Cursor c = LOA_Cursor_Make(const_cast<void*>(data), length);
    auto* v = AI_New<AI_tdst_Vars>();
    s_pst_Reading = v;
    v->ul_Header = LOA_Cursor_Long(&c);

    const uint32_t descBytes = LOA_Cursor_Long(&c);
    const uint32_t count = descBytes / 12;
    if (!LOA_Cursor_Has(&c, descBytes))
        CheckShort(&c);
    auto* desc = AI_New<AI_tdst_VarDesc>(count);
    v->pst_Desc = desc;
    for (uint32_t i = 0; i < count; i++)
    {
        desc[i].i_Offset = static_cast<int32_t>(LOA_Cursor_Long(&c));
        desc[i].ul_CountWord = LOA_Cursor_Long(&c);
        desc[i].uw_Type = LOA_Cursor_Short(&c);
        desc[i].uw_Flags = LOA_Cursor_Short(&c);
    }
    LOA_Cursor_Skip(&c, descBytes - count * 12);
    v->ul_NbDesc = count;

    // One name per descriptor.
    // The stored name count is not needed: entries past the descriptors
    // would never be read, and a corrupt count must not size the table.
    LOA_Cursor_Long(&c);
    const bool streaming = BIG_IsStreaming();
    if (!LOA_Cursor_Has(&c, uint64_t(count) * (streaming ? 4 : NameSize + 4)))
        CheckShort(&c);
    auto* names = AI_New<AI_tdst_VarName>(count);
    v->pst_Names = names;
    for (uint32_t i = 0; i < count; i++)
    {
        if (streaming)
            names[i].ul_Hash = LOA_Cursor_Long(&c);
        else
        {
            names[i].ul_Hash = PCHD_Crc32(c.pc_Cur, NameSize);
            LOA_Cursor_Skip(&c, NameSize + 4);
        }
    }

    // Editor records: names and comments, all discarded.
    const uint32_t editorCount = LOA_Cursor_Long(&c, E);
    LOA_Cursor_Skip(&c, 4, E);
    if (!streaming && editorCount)
    {
        if (!LOA_Cursor_Has(&c, uint64_t(editorCount) * EditorRecordSize))
            CheckShort(&c);
        const char* records = c.pc_Cur;
        c.pc_Cur += uint64_t(editorCount) * EditorRecordSize;
        for (uint32_t i = 0; i < editorCount; i++)
        {
            uint32_t flags[2];
            std::memcpy(flags, records + i * EditorRecordSize + 4, 8);
            if (LOA_ToHostLong(flags[0]))
                SkipText(&c);
            if (LOA_ToHostLong(flags[1]))
                SkipText(&c);
        }
    }

    const uint32_t size = LOA_Cursor_Long(&c);
    CheckShort(&c);
    // The values must be there and fit before the buffer is made.
    uint64_t values = 0;
    for (uint32_t d = 0; d < count; d++)
        values += AI_ull_VarStorage(&desc[d], desc[d].uw_Type);
    // The buffer may run past its values in zeros, but not by more than any
    // script's variables take: a larger size word is corrupt, and would have
    // a few bytes of file allocate and clear gigabytes.
    if (values > LOA_Cursor_Left(&c) || size > values + MaxZeroTail)
        Fatal(__LINE__, "0", "AI_ul_CallbackLoadVars: The variables file ends too early");
    v->ul_BufferSize = size;
    v->pc_BufferInit = size ? static_cast<char*>(AI_p_AllocZero(size)) : nullptr;
    ReadValues(&c, desc, count, v->pc_BufferInit, size);

    for (int t = 0; t < AI_C_NumTracks; t++)
        RequestFunction(LOA_Cursor_Long(&c), &v->apst_Tracks[t]);
    CheckShort(&c);

    if (LOA_Cursor_Left(&c) > 0)
    {
        const uint32_t n = LOA_Cursor_Long(&c);
        if (!LOA_Cursor_Has(&c, uint64_t(n) * 4))
            CheckShort(&c);
        auto* callbacks = AI_New<Ptr32<AI_tdst_Function>>(n);
        v->ul_NbCallbacks = n;
        v->ppst_Callbacks = callbacks;
        for (uint32_t i = 0; i < n; i++)
            RequestFunction(LOA_Cursor_Long(&c), &callbacks[i]);
    }
    s_pst_Reading = nullptr;
    v->uw_Holders = 1;
    return v;
}
} // namespace

AI_tdst_Vars* AI_pst_ReadVars(const void* data, uint32_t length)
{
    try
    {
        return ReadVars(data, length);
    }
    catch (const nok::MemoryException&)
    {
        // Out of memory half-way: what was made goes back first.
        AI_FreeVars(s_pst_Reading);
        s_pst_Reading = nullptr;
        throw;
    }
}

uint32_t AI_ul_CallbackLoadVars(uint32_t position)
{
    uint32_t length = 0;
    void* data = BIG_ReadFile(position, &length, true);
    AI_tdst_Vars* v = AI_pst_ReadVars(data, length);
    v->uw_Holders = AI_uw_TakeVarsRequests(LOA_GetCurrentKey());
    return host::Addr32(v);
}

void AI_ReleaseVars(AI_tdst_Vars* v)
{
    if (v && (v->uw_Holders <= 1 || --v->uw_Holders == 0))
        AI_FreeVars(v);
}

void AI_ResolveVars(AI_tdst_Vars* v)
{
    if (!v || v->c_Resolved)
        return;
    AI_ResolveVarsReferences(v->pc_BufferInit, v->ul_BufferSize, v->pst_Desc, v->ul_NbDesc, true);
    v->c_Resolved = 1;
}

void AI_FreeVars(AI_tdst_Vars* v)
{
    if (!v)
        return;
    for (int t = 0; t < AI_C_NumTracks; t++)
        AI_ReleaseFunction(v->apst_Tracks[t]);
    for (uint32_t i = 0; i < v->ul_NbCallbacks; i++)
        AI_ReleaseFunction(v->ppst_Callbacks.Get()[i]);
    AI_Free(v->ppst_Callbacks);
    AI_Free(v->pc_BufferInit);
    AI_Free(v->pst_Desc);
    AI_Free(v->pst_Names);
    LOA_DeleteAddress(host::Addr32(v));
    AI_Free(v);
}
