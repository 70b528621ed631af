/*
 * Finds which worlds must be silent by searching the collision reports for the hero's ground
 * contact and taking the list of the world that owns the other object. The result is cached with
 * its clock time, so after a contact is found, further queries at that time skip the search.
 * Whoever frees a list must pass it to WOR_ForgetSilenceList, or the cache keeps a dangling
 * pointer.
 */
#include "WORsilence.h"

#include "AIobject.h"
#include "COLreport.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "WORlists.h"
#include "WORstruct.h"

#include <algorithm>

namespace
{
const WOR_tdst_KeyList* s_pst_Cached = nullptr;
float s_f_CachedTime = -1.0f;
} // namespace

const WOR_tdst_KeyList* WOR_GetSilenceList()
{
    const float now = g_PCClock.m_f_TotalSeconds;
    const OBJ_tdst_GameObject* hero = AI_gapst_MainActors[0];
    const WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    if (now == s_f_CachedTime || !hero || !w)
        return s_pst_Cached;
    const COL_tdst_Report* reports = w->st_Collision.pst_Reports;
    const uint32_t count = std::min<uint32_t>(w->st_Collision.ul_NbReports, COL_C_MaxReports);
    for (uint32_t i = 0; reports && i < count; ++i)
    {
        const COL_tdst_Report& r = reports[i];
        if (!(r.ul_Flags & COL_C_Report_Ground))
            continue;
        const OBJ_tdst_GameObject* other = nullptr;
        if (r.pst_A.Get() == hero)
            other = r.pst_B;
        else if (r.pst_B.Get() == hero)
            other = r.pst_A;
        else
            continue;
        const WOR_tdst_World* owner = other ? other->pst_World.Get() : nullptr;
        // An owner without a list caches null, which makes every world audible.
        s_pst_Cached = owner ? reinterpret_cast<const WOR_tdst_KeyList*>(owner->pul_SilenceList.Get()) : nullptr;
        s_f_CachedTime = now;
        return s_pst_Cached;
    }
    return s_pst_Cached;
}

int32_t WOR_IsSoundAudible(uint32_t worldKey)
{
    const WOR_tdst_KeyList* list = WOR_GetSilenceList();
    if (!list || !list->pul_Keys)
        return 1;
    const uint32_t* keys = list->pul_Keys;
    // The binary search needs the keys in ascending order.
    return std::binary_search(keys, keys + list->ul_Count, worldKey) ? 0 : 1;
}

void WOR_ForgetSilenceList(const WOR_tdst_KeyList* list)
{
    if (list && list == s_pst_Cached)
    {
        s_pst_Cached = nullptr;
        s_f_CachedTime = -1.0f;
    }
}
