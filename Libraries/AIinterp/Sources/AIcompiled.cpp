// The compiled-script table and the functions reached by key alone.
#include "AIcompiled.h"

#include "AIalloc.h"
#include "BIGdefs.h"
#include "BIGfat.h"
#include "LOAdefs.h"

#include <algorithm>
#include <vector>

namespace
{
int32_t EndRoutine()
{
    return 0;
}

constexpr uint32_t EndKey = 0xFFFFFFFFu;
constexpr AI_tdst_CompiledScript EndRecord{EndKey, EndRoutine};
const AI_tdst_CompiledScript EmptyTable[] = {EndRecord};

std::vector<AI_tdst_CompiledScript>& Installed()
{
    static std::vector<AI_tdst_CompiledScript> table;
    return table;
}

uint32_t s_ul_Count = 1;

// Functions found loaded, remembered by key while the loader's tables stay
// as they were (LOA_gull_TablesChange): a load or a free asks again. Only
// answers found while compiled routines are on: a key then stands for its
// bigfile position or for itself, whatever the streaming mode, and a loaded
// record comes before any compiled one, so the table holds no other input.
struct RememberedFunction
{
    uint64_t ull_Change;
    uint32_t ul_Key, ul_Loaded;
};
constexpr uint32_t RememberedFunctions = 16;
RememberedFunction s_ast_Remembered[RememberedFunctions];

// Keys of one script differ in few low bits: the product's top bits spread them.
uint32_t PlaceOf(uint32_t key)
{
    return (key * 0x9E3779B1u) >> 28;
}
static_assert(RememberedFunctions == 1u << 4, "PlaceOf takes four bits");

[[gnu::noinline]] AI_tdst_Function* FindFunction(uint32_t key)
{
    if (key == 0 || key == LOA_C_NoKey)
        return nullptr;
    // The count read first: a change during the search cannot pass its
    // answer off as a later one.
    const uint64_t change = LOA_gull_TablesChange;
    const uint32_t position = BIG_KeyToPos(key);
    if (position == BIG_NoPosition)
        return nullptr;
    const uint32_t loaded = LOA_GetLoadedAddress(position);
    if (loaded != LOA_C_NotLoaded && loaded != 0)
    {
        if (AI_gul_CompiledScriptsEnable)
            s_ast_Remembered[PlaceOf(key)] = {change, key, loaded};
        return host::FromAddr32<AI_tdst_Function>(loaded);
    }
    const AI_tdpfni_Compiled routine = AI_gul_CompiledScriptsEnable ? AI_pfni_FindCompiledScript(key) : nullptr;
    if (!routine)
        return nullptr;
    // Held by the loader's address table like a loaded function, so the
    // next request of the key finds the same record.
    auto* f = AI_New<AI_tdst_Function>();
    f->w_RefCount = 1;
    f->pfni_Compiled = routine;
    LOA_AddAddress(position, host::Addr32(f));
    return f;
}
} // namespace

uint32_t AI_gul_CompiledScriptsEnable = 1;
const AI_tdst_CompiledScript* AI_gast_CompiledScripts = EmptyTable;

bool AI_b_InstallCompiledScripts(const AI_tdst_CompiledScript* records, uint32_t count, uint32_t* refused)
{
    std::vector<AI_tdst_CompiledScript> sorted(records, records + count);
    std::sort(sorted.begin(), sorted.end(),
              [](const AI_tdst_CompiledScript& a, const AI_tdst_CompiledScript& b) { return a.ul_Key < b.ul_Key; });
    for (uint32_t i = 0; i < count; i++)
    {
        const bool twice = i + 1 < count && sorted[i].ul_Key == sorted[i + 1].ul_Key;
        if (twice || sorted[i].ul_Key == EndKey || !sorted[i].pfni_Routine)
        {
            if (refused)
                *refused = sorted[i].ul_Key;
            return false;
        }
    }
    sorted.push_back(EndRecord);
    Installed() = std::move(sorted);
    AI_gast_CompiledScripts = Installed().data();
    s_ul_Count = count + 1;
    return true;
}

int32_t AI_GetCompiledScriptCount()
{
    return static_cast<int32_t>(s_ul_Count);
}

AI_tdpfni_Compiled AI_pfni_FindCompiledScript(uint32_t key)
{
    const AI_tdst_CompiledScript* first = AI_gast_CompiledScripts;
    const AI_tdst_CompiledScript* last = first + s_ul_Count;
    const AI_tdst_CompiledScript* it = std::lower_bound(
        first, last, key, [](const AI_tdst_CompiledScript& r, uint32_t k) { return r.ul_Key < k; });
    return it != last && it->ul_Key == key ? it->pfni_Routine : nullptr;
}

AI_tdst_Function* AI_pst_FunctionOfKey(uint32_t key)
{
    // An empty place matches key 0 only, whose answer is null as well.
    const RememberedFunction& r = s_ast_Remembered[PlaceOf(key)];
    if (r.ul_Key == key && r.ull_Change == LOA_gull_TablesChange && AI_gul_CompiledScriptsEnable)
        return host::FromAddr32<AI_tdst_Function>(r.ul_Loaded);
    return FindFunction(key);
}
