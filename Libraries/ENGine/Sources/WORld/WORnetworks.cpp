/*
 * Finds and resets the links that objects hold for each network, and recomputes link lengths from
 * the current positions. NET_ComputeLinkLengths takes a world's networks one by one and hands each
 * first node to NET_PropagateLengths, which follows the links from object to object. Both rely on
 * one shared table of visited objects, which is emptied for each network, so two walks must not
 * overlap. The table is made at start-up or on first use, and released by NET_CloseVisited.
 */
#include "WORnetworks.h"

#include "LOAkeytable.h"
#include "OBJstruct.h"
#include "WORlists.h"
#include "WORstruct.h"

#include "Math/MATHvector.h"

#include <vector>

namespace
{
constexpr uint32_t VisitedStep = 1000;
LOA_tdst_KeyTable s_st_Visited;

// True the first time an object is met in the current pass.
bool Visit(const OBJ_tdst_GameObject* object)
{
    if (!s_st_Visited.p_Pairs)
        LOA_KeyTable_Init(&s_st_Visited, VisitedStep);
    const uint32_t key = host::Addr32(object);
    if (LOA_KeyTable_Find(key, &s_st_Visited) != LOA_KeyTable_NotFound)
        return false;
    LOA_KeyTable_Insert(key, 1, &s_st_Visited);
    return true;
}
} // namespace

OBJ_tdst_LinkEntry* OBJ_Links_FindList(const OBJ_tdst_GameObject* object, const WOR_tdst_Network* network)
{
    // The Links flag is tested before the extended record is read. An object without links gives
    // null, as does one that is not on this network.
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Links) || !object->pst_Extended)
        return nullptr;
    const OBJ_tdst_LinkTable* table = object->pst_Extended->pst_Links;
    if (!table)
        return nullptr;
    auto* entries = reinterpret_cast<OBJ_tdst_LinkEntry*>(table->p_Links.Get());
    for (uint32_t i = 0; entries && i < table->ul_Count; ++i)
        if (entries[i].pst_Network.Get() == network)
            return entries + i;
    return nullptr;
}

OBJ_tdst_Link* OBJ_Links_FindTarget(const OBJ_tdst_LinkEntry* entry, const OBJ_tdst_GameObject* target)
{
    for (uint32_t i = 0; entry && entry->pst_Links && i < entry->ul_NbLinks; ++i)
        if (entry->pst_Links.Get()[i].pst_Target.Get() == target)
            return entry->pst_Links.Get() + i;
    return nullptr;
}

void OBJ_Links_ResetValues(OBJ_tdst_LinkTable* table)
{
    if (!table)
        return;
    auto* entries = reinterpret_cast<OBJ_tdst_LinkEntry*>(table->p_Links.Get());
    for (uint32_t i = 0; entries && i < table->ul_Count; ++i)
        for (uint32_t j = 0; entries[i].pst_Links && j < entries[i].ul_NbLinks; ++j)
        {
            OBJ_tdst_Link* l = entries[i].pst_Links.Get() + j;
            // Only flags and value have initial copies; f_Length keeps what the last walk
            // computed.
            l->uw_Flags = l->uw_InitFlags;
            l->uc_Value = l->uc_InitValue;
        }
}

void NET_InitVisited()
{
    LOA_KeyTable_Init(&s_st_Visited, VisitedStep);
}

void NET_CloseVisited()
{
    LOA_KeyTable_Free(&s_st_Visited);
    // A blank table has no pairs, which is what makes Visit set it up again if a walk comes after
    // the close.
    s_st_Visited = LOA_tdst_KeyTable{};
}

void NET_ComputeLinkLengths(WOR_tdst_World* world)
{
    const WOR_tdst_Networks* list = world ? world->pst_Networks.Get() : nullptr;
    for (uint32_t i = 0; list && list->ppst_Networks && i < list->ul_Count; ++i)
    {
        const auto* network = reinterpret_cast<const WOR_tdst_Network*>(list->ppst_Networks.Get()[i].Get());
        if (!network)
            continue;
        // Resetting the count empties the table but keeps its memory. Each network needs this,
        // since an object on two networks must be walked in both.
        s_st_Visited.ul_Count = 0;
        if (network->pst_FirstNode)
            NET_PropagateLengths(network, network->pst_FirstNode, nullptr);
    }
}

// Does not empty the visited table itself: objects met since the last reset are not entered again.
void NET_PropagateLengths(const WOR_tdst_Network* network, OBJ_tdst_GameObject* object, const OBJ_tdst_GameObject* stop)
{
    // The walk goes depth first as a recursion would, on a stack of its own:
    // a network from data may chain any number of nodes.
    struct Step
    {
        const OBJ_tdst_GameObject* object;
        OBJ_tdst_LinkEntry* entry;
        uint32_t next;
    };
    std::vector<Step> stack;
    auto enter = [&](OBJ_tdst_GameObject* o)
    {
        // This check ends the walk on networks that run in circles.
        if (!Visit(o))
            return;
        if (OBJ_tdst_LinkEntry* e = OBJ_Links_FindList(o, network))
            stack.push_back({o, e, 0});
    };
    enter(object);
    while (!stack.empty())
    {
        // The reference is good only until enter pushes, since the vector may then move its steps.
        // That is why next is advanced and the length written first.
        Step& s = stack.back();
        if (!s.entry->pst_Links || s.next >= s.entry->ul_NbLinks)
        {
            stack.pop_back();
            continue;
        }
        OBJ_tdst_Link* l = s.entry->pst_Links.Get() + s.next++;
        OBJ_tdst_GameObject* target = l->pst_Target;
        if (!target)
            continue;
        // Written before the visited check, so a link back to a known object gets its length too:
        // with A -> B and B -> A, both are set.
        l->f_Length = VEC_Distance(&OBJ_pst_GetGlobalMatrix(s.object)->st_T, &OBJ_pst_GetGlobalMatrix(target)->st_T);
        // The link that reaches stop still gets its length, but the remaining links of this object
        // are skipped and stop is not entered.
        if (target == stop)
        {
            stack.pop_back();
            continue;
        }
        enter(target);
    }
}
