// World resets: objects back to their initial state, run-time copies
// removed, and the scripts' load callbacks that follow a load or a reset.
#include "WORdynload.h"

#include "COLbroadphase.h"
#include "COLstruct.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "WORstruct.h"

#include <vector>

namespace
{
// The live objects of the all-objects table, copied: removals and callbacks
// change the table while the caller walks the copy.
std::vector<OBJ_tdst_GameObject*> LiveObjects(const WOR_tdst_World* w)
{
    std::vector<OBJ_tdst_GameObject*> objects;
    const TAB_tdst_Table* t = &w->st_AllWorldObjects;
    if (!t->p_Table)
        return objects;
    objects.reserve(t->ul_NbElems);
    for (const TAB_tdst_PairElem* e = TAB_PairTable_First(t); e < TAB_PairTable_End(t); ++e)
        if (!TAB_IsFreeOrEmpty(e->ul_Ptr))
            objects.push_back(host::FromAddr32<OBJ_tdst_GameObject>(e->ul_Ptr));
    return objects;
}

void RemoveCopies(WOR_tdst_World* w, const std::vector<OBJ_tdst_GameObject*>& objects)
{
    for (OBJ_tdst_GameObject* o : objects)
    {
        if (!TAB_PairTable_Find(&w->st_AllWorldObjects, host::Addr32(o)) ||
            !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated))
            continue;
        OBJ_DetachFromWorld(w, o);
        COL_BroadPhase_Remove(w->pst_BroadPhase, o);
        if (WOR_tdst_World* own = o->pst_World; own && own != w)
            OBJ_DetachFromWorld(own, o);
        OBJ_GameObject_Remove(o, 0);
    }
}
} // namespace

void WOR_RemoveRunTimeCopies(WOR_tdst_World* w)
{
    if (w)
        RemoveCopies(w, LiveObjects(w));
}
