// Model, function and instance files; shared functions by reference count.
#include "AIload.h"

#include "AIalloc.h"
#include "AIlinktable.h"
#include "AIcompiled.h"
#include "AIdynfunc.h"
#include "AIobject.h"
#include "BIGdefs.h"
#include "BIGfat.h"
#include "BIGio.h"
#include "BIGread.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "LOAkeytable.h"
#include "PCApp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#define AILOAD_SOURCE "Libraries/AIinterp/Sources/AIload.cpp"

uint32_t AI_gul_WorldLoadCounter = 0;

namespace
{
constexpr uint32_t E = LOA_ReadFlag_EditorOnly;

// Requests of function files queued and not yet read, by key: the function
// starts with one reference per request. A request of a function already
// loaded counts at once, since the loader does not call back for it.
std::map<uint32_t, int16_t>& PendingFunctionRequests()
{
    static std::map<uint32_t, int16_t> pending;
    return pending;
}

// The same for variables files, by key: the record starts with a holder per
// request.
std::map<uint32_t, uint16_t>& PendingVarsRequests()
{
    static std::map<uint32_t, uint16_t> pending;
    return pending;
}

// The address the key's file was loaded at, or 0.
uint32_t LoadedAt(uint32_t key)
{
    const uint32_t position = BIG_KeyToPos(key);
    const uint32_t loaded = position == LOA_C_NotLoaded ? LOA_C_NotLoaded : LOA_GetLoadedAddress(position);
    return loaded == LOA_C_NotLoaded ? 0 : loaded;
}

bool ExtensionIs(const char* ext, const char* what)
{
    for (int i = 0; i < 4; i++)
        if (std::tolower(static_cast<unsigned char>(ext[i])) != what[i])
            return false;
    return true;
}

// The function being read: a rejected file leaves nothing allocated behind.
AI_tdst_Function* s_pst_Reading = nullptr;

void DropPartialFunction()
{
    if (AI_tdst_Function* partial = s_pst_Reading)
    {
        s_pst_Reading = nullptr;
        partial->w_RefCount = 1;
        AI_ReleaseFunction(partial);
    }
}

// Keyword nodes whose value is a distance in nodes, by their ids in the file.
bool IsJump(const AI_tdst_Node& n)
{
    constexpr uint8_t keywordCategory = 2;
    if (n.c_Category != keywordCategory)
        return false;
    switch (n.w_Param)
    {
    case 2300:
    case 2301:
    case 2302:
    case 2304:
    case 2305:
    case 2306:
        return true;
    default:
        return false;
    }
}

// The interpreter follows a jump without looking: every one must land on a
// node of the list, the closing one at index count included.
bool JumpsStayInList(const AI_tdst_Node* nodes, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
    {
        if (!IsJump(nodes[i]))
            continue;
        const int64_t target = int64_t{i} + nodes[i].l_Param;
        if (target < 0 || target > int64_t{count})
            return false;
    }
    return true;
}

[[noreturn]] void FatalShort(int32_t line, const char* message)
{
    DropPartialFunction();
    char key[16];
    std::snprintf(key, sizeof key, "%08X", LOA_GetCurrentKey());
    PCApp_Assert(1, AILOAD_SOURCE, line, "0", message, key, 1);
}

// A model record's extension: a dot and three letters or digits. Any such
// name that is not a script file is skipped; other bytes are damage.
bool IsExtension(const char* ext)
{
    if (ext[0] != '.')
        return false;
    for (int i = 1; i < 4; i++)
        if (!std::isalnum(static_cast<unsigned char>(ext[i])))
            return false;
    return true;
}
} // namespace

bool AI_b_NamesOtherType(uint32_t key, LOA_tdpfnul_CallbackLoad reader)
{
    if (key == 0 || key == LOA_C_NoKey)
        return false;
    const uint32_t position = BIG_KeyToPos(key);
    return position != LOA_C_NotLoaded && LOA_GetLoadedAddress(position) != LOA_C_NotLoaded &&
           LOA_b_BuiltByOther(position, reader);
}

bool AI_b_ResolveAgain(AI_tdst_Function* f)
{
    if (f->ul_LoadStamp == AI_gul_WorldLoadCounter)
        return false;
    f->ul_LoadStamp = AI_gul_WorldLoadCounter;
    return true;
}

void AI_RequestFunction(uint32_t key, Ptr32<AI_tdst_Function>* slot)
{
    if (key == 0 || key == LOA_C_NoKey)
        return;
    // A file of another kind under the key is not a function to count: the
    // loader leaves the slot empty.
    if (const uint32_t loaded = LoadedAt(key))
    {
        if (!LOA_b_BuiltByOther(BIG_KeyToPos(key), AI_ul_CallbackLoadFunction))
            host::FromAddr32<AI_tdst_Function>(loaded)->w_RefCount++;
    }
    else
        PendingFunctionRequests()[key]++;
    LOA_MakeFileRef(key, LOA_SlotOf(slot), AI_ul_CallbackLoadFunction, LOA_C_MustExist);
}

void AI_RequestVars(uint32_t key, Ptr32<AI_tdst_Vars>* slot)
{
    if (key == 0 || key == LOA_C_NoKey)
        return;
    // A file of another kind under the key is refused by the loader, which
    // leaves the slot empty: no holder to count.
    if (const uint32_t loaded = LoadedAt(key))
    {
        if (!LOA_b_BuiltByOther(BIG_KeyToPos(key), AI_ul_CallbackLoadVars))
            host::FromAddr32<AI_tdst_Vars>(loaded)->uw_Holders++;
    }
    else
        PendingVarsRequests()[key]++;
    LOA_MakeFileRef(key, LOA_SlotOf(slot), AI_ul_CallbackLoadVars, 17);
}

uint16_t AI_uw_TakeVarsRequests(uint32_t key)
{
    auto& pending = PendingVarsRequests();
    auto it = pending.find(key);
    if (it == pending.end())
        return 1;
    const uint16_t holders = it->second > 0 ? it->second : 1;
    pending.erase(it);
    return holders;
}

void AI_ForgetFunctionRequests()
{
    PendingFunctionRequests().clear();
    PendingVarsRequests().clear();
}

void AI_ReleaseFunction(AI_tdst_Function* f)
{
    if (!f || --f->w_RefCount > 0)
        return;
    AI_Free(f->pst_Nodes);
    AI_Free(f->pc_LocalData);
    LOA_DeleteAddress(host::Addr32(f));
    AI_Free(f);
}

uint32_t AI_ul_CallbackLoadModel(uint32_t position)
{
    uint32_t length = 0;
    const char* data = static_cast<const char*>(BIG_ReadFile(position, &length, true));
    const uint32_t records = data ? length / 8 : 0;
    uint32_t functions = 0;
    for (uint32_t r = 0; r < records; r++)
    {
        uint32_t key;
        std::memcpy(&key, data + r * 8, 4);
        key = LOA_ToHostLong(key);
        const char* ext = data + r * 8 + 4;
        if (std::memcmp(ext, ".ofc", 4) == 0)
            functions++;
        if (key == 0)
            continue;
        if (!IsExtension(ext))
            FatalShort(__LINE__, "AI_ul_CallbackLoadModel: A record's extension is not a file type");
        if ((ExtensionIs(ext, ".ova") && AI_b_NamesOtherType(key, AI_ul_CallbackLoadVars)) ||
            (ExtensionIs(ext, ".ofc") && AI_b_NamesOtherType(key, AI_ul_CallbackLoadFunction)))
            FatalShort(__LINE__, "AI_ul_CallbackLoadModel: A record names a file of another type");
    }
    auto* m = AI_New<AI_tdst_Model>();
    m->ul_NbFunctions = functions;
    m->ppst_Functions = functions ? AI_New<Ptr32<AI_tdst_Function>>(functions) : nullptr;

    uint32_t next = 0;
    for (uint32_t r = 0; r < records; r++)
    {
        uint32_t key;
        std::memcpy(&key, data + r * 8, 4);
        key = LOA_ToHostLong(key);
        const char* ext = data + r * 8 + 4;
        if (key == 0)
            continue;
        if (ExtensionIs(ext, ".ova"))
            AI_RequestVars(key, &m->pst_Vars);
        else if (ExtensionIs(ext, ".ofc"))
        {
            // Slots were counted by exact extension: one written another
            // way has none left to fill.
            if (next < functions)
                AI_RequestFunction(key, &m->ppst_Functions.Get()[next++]);
        }
        else if (ExtensionIs(ext, ".ttt"))
            LOA_MakeFileRef(key, nullptr, AI_ul_CallbackLoadTranslationTable, 4);
    }
    return host::Addr32(m);
}

namespace
{
AI_tdst_Function* ReadFunction(const void* data, uint32_t length, uint32_t key)
{
    auto* f = AI_New<AI_tdst_Function>();
    f->w_RefCount = 1;
    if (AI_gul_CompiledScriptsEnable)
        f->pfni_Compiled = AI_pfni_FindCompiledScript(key);
    if (!data)
        return f;
    s_pst_Reading = f;

    LOA_tdst_Cursor c = LOA_Cursor_Make(const_cast<void*>(data), length);
    f->ul_SizeLocal = LOA_Cursor_Long(&c);
    const uint32_t nodeBytes = LOA_Cursor_Long(&c);
    const uint32_t count = nodeBytes / 8;
    if (!LOA_Cursor_Has(&c, nodeBytes))
        FatalShort(__LINE__, "AI_ul_CallbackLoadFunction: The function file ends too early");
    if (BIG_IsStreaming() && AI_GetCompiledScriptCount() > 1)
        LOA_Cursor_Skip(&c, nodeBytes);
    else if (count > 0)
    {
        // One more node than the file holds: a list always ends.
        auto* nodes = AI_New<AI_tdst_Node>(count + 1);
        for (uint32_t i = 0; i < count; i++)
        {
            nodes[i].l_Param = static_cast<int32_t>(LOA_Cursor_Long(&c));
            nodes[i].w_Param = static_cast<int16_t>(LOA_Cursor_Short(&c));
            nodes[i].c_Flags = LOA_Cursor_Char(&c);
            nodes[i].c_Category = LOA_Cursor_Char(&c);
        }
        nodes[count].c_Category = AI_C_Category_End;
        LOA_Cursor_Skip(&c, nodeBytes - count * 8);
        f->pst_Nodes = nodes;
        if (!JumpsStayInList(nodes, count))
            FatalShort(__LINE__, "AI_ul_CallbackLoadFunction: A jump leaves the function's nodes");
    }
    else
        LOA_Cursor_Skip(&c, nodeBytes);

    const uint32_t second = LOA_Cursor_Long(&c, E);
    LOA_Cursor_Skip(&c, second, E);

    const uint32_t localBytes = LOA_Cursor_Long(&c);
    if (!LOA_Cursor_Has(&c, localBytes))
        FatalShort(__LINE__, "AI_ul_CallbackLoadFunction: The function file ends too early");
    if (localBytes)
    {
        // A 0 after the data: a string at its very end still ends.
        char* local = static_cast<char*>(AI_p_AllocZero(uint64_t(localBytes) + 1));
        LOA_ReadBytes(&c.pc_Cur, local, localBytes, 0);
        f->pc_LocalData = local;
    }
    if (!BIG_IsStreaming() && LOA_Cursor_Left(&c) >= 4)
    {
        const uint32_t s = LOA_Cursor_Long(&c);
        LOA_Cursor_Skip(&c, s / 40 * 40);
    }
    if (c.b_Short)
        FatalShort(__LINE__, "AI_ul_CallbackLoadFunction: The function file ends too early");
    s_pst_Reading = nullptr;
    return f;
}
} // namespace

AI_tdst_Function* AI_pst_ReadFunction(const void* data, uint32_t length, uint32_t key)
{
    try
    {
        return ReadFunction(data, length, key);
    }
    catch (const nok::MemoryException&)
    {
        // Out of memory half-way: what was made goes back first.
        DropPartialFunction();
        throw;
    }
}

uint32_t AI_ul_CallbackLoadFunction(uint32_t position)
{
    const uint32_t key = LOA_GetCurrentKey();
    // While compiled routines are on, a function file may be missing from
    // the bigfile (its key then stands for itself): it has nothing to read.
    const bool hasFile = BIG_IsStreaming() || LOA_KeyTable_Find(key, &BIG_gst.st_FatKeys) != LOA_KeyTable_NotFound;
    uint32_t length = 0;
    void* data = hasFile ? BIG_ReadFile(position, &length, true) : nullptr;
    AI_tdst_Function* f = AI_pst_ReadFunction(data, length, key);
    auto& pending = PendingFunctionRequests();
    if (auto it = pending.find(key); it != pending.end())
    {
        f->w_RefCount = it->second > 0 ? it->second : 1;
        pending.erase(it);
    }
    return host::Addr32(f);
}

void AI_FreeModel(AI_tdst_Model* m)
{
    if (!m)
        return;
    for (uint32_t i = 0; i < m->ul_NbFunctions; i++)
        AI_ReleaseFunction(m->ppst_Functions.Get()[i]);
    AI_Free(m->ppst_Functions);
    AI_ReleaseVars(m->pst_Vars);
    LOA_DeleteAddress(host::Addr32(m));
    AI_Free(m);
}

uint32_t AI_ul_CallbackLoadInstance(uint32_t position)
{
    uint32_t length = 0;
    void* data = BIG_ReadFile(position, &length, true);
    LOA_tdst_Cursor c = LOA_Cursor_Make(data, length);
    const uint32_t model = LOA_Cursor_Long(&c);
    const uint32_t vars = LOA_Cursor_Long(&c);
    if (c.b_Short)
        FatalShort(__LINE__, "AI_ul_CallbackLoadInstance: The instance file ends too early");
    if (AI_b_NamesOtherType(model, AI_ul_CallbackLoadModel) || AI_b_NamesOtherType(vars, AI_ul_CallbackLoadVars))
        FatalShort(__LINE__, "AI_ul_CallbackLoadInstance: A key names a file of another type");
    auto* instance = AI_New<AI_tdst_Instance>();
    LOA_MakeFileRef(model, LOA_SlotOf(&instance->pst_Model), AI_ul_CallbackLoadModel, LOA_C_MustExist);
    AI_RequestVars(vars, &instance->pst_Vars);
    return host::Addr32(instance);
}

AI_tdst_Instance* AI_LoadInstanceByKey(uint32_t key)
{
    Ptr32<AI_tdst_Instance> instance;
    LOA_MakeFileRef(key, LOA_SlotOf(&instance), AI_ul_CallbackLoadInstance, 17);
    LOA_Resolve();
    if (!instance)
        return nullptr;
    AI_PrepareInstance(instance);
    AI_ReinitInstance(instance, 0);
    return instance;
}

void AI_PrepareInstance(AI_tdst_Instance* instance)
{
    AI_tdst_Model* m = instance->pst_Model;
    if (!m)
        return;
    if (!m->c_Translated)
    {
        AI_TranslateModelNodes(m);
        AI_ResolveVars(m->pst_Vars);
        m->c_Translated = 1;
    }
    AI_AllocInstanceBuffers(instance);
}

void AI_AllocInstanceBuffers(AI_tdst_Instance* instance)
{
    AI_tdst_Model* m = instance->pst_Model;
    if (instance->pc_VarsBuffer || !m)
        return;
    m->uw_RefCount++;
    AI_tdst_Vars* v = m->pst_Vars;
    const uint32_t size = v ? v->ul_BufferSize : 0;
    if (size == 0)
        return;
    instance->pc_VarsBuffer = static_cast<char*>(AI_p_AllocZero(size));
    instance->pc_VarsBufferInit = static_cast<char*>(AI_p_AllocZero(size));
    if (instance->pst_Vars)
    {
        AI_CopyInstanceVarsFromSave(instance);
        AI_ReleaseVars(instance->pst_Vars);
        instance->pst_Vars = nullptr;
    }
    else
        std::memcpy(instance->pc_VarsBufferInit, v->pc_BufferInit, size);
}

void AI_CopyInstanceVarsFromSave(AI_tdst_Instance* instance)
{
    const AI_tdst_Vars* mv = instance->pst_Model->pst_Vars;
    AI_tdst_Vars* iv = instance->pst_Vars;
    char* to = instance->pc_VarsBufferInit;
    std::memcpy(to, mv->pc_BufferInit, mv->ul_BufferSize);
    AI_ResolveVars(iv);

    uint32_t copied = 0;
    for (uint32_t d = 0; d < mv->ul_NbDesc && copied < iv->ul_NbDesc; d++)
    {
        const AI_tdst_VarDesc& md = mv->pst_Desc.Get()[d];
        const uint32_t hash = mv->pst_Names.Get()[d].ul_Hash;
        for (uint32_t k = 0; k < iv->ul_NbDesc; k++)
        {
            if (iv->pst_Names.Get()[k].ul_Hash != hash)
                continue;
            const AI_tdst_VarDesc& id = iv->pst_Desc.Get()[k];
            // Both descriptors are translated: the type is its index.
            const uint32_t typeId = AI_ul_TypeId(md.uw_Type);
            uint32_t from = static_cast<uint32_t>(id.i_Offset);
            if (from >= iv->ul_BufferSize)
                from = 0;
            const uint64_t modelBytes = AI_ull_VarStorage(&md, typeId);
            const uint32_t dims = md.ul_CountWord == 1 ? 0 : AI_ul_Dimensions(md.ul_CountWord);
            uint64_t bytes;
            uint64_t skip = 0;
            if (md.ul_CountWord == id.ul_CountWord)
                bytes = modelBytes;
            else
            {
                // Elements only, the smaller count, past each one's dimension words.
                const uint32_t idims = id.ul_CountWord == 1 ? 0 : AI_ul_Dimensions(id.ul_CountWord);
                const uint32_t n = std::min(AI_ul_Elements(md.ul_CountWord), AI_ul_Elements(id.ul_CountWord));
                bytes = uint64_t(n) * (modelBytes - 4ull * dims) / std::max(1u, AI_ul_Elements(md.ul_CountWord));
                skip = 4ull * dims;
                from += 4 * idims;
            }
            const uint64_t at = static_cast<uint32_t>(md.i_Offset) + skip;
            // Offsets come from two files: copy nothing that leaves a buffer.
            if (at + bytes <= mv->ul_BufferSize && uint64_t(from) + bytes <= iv->ul_BufferSize)
                std::memmove(to + at, iv->pc_BufferInit.Get() + from, bytes);
            copied++;
            break;
        }
    }
}
