// Objects: fathers and children, and which loaded world an object belongs to.
#include "AIfunctions_objhier.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIinterp.h"
#include "ANImain.h"
#include "ANIskeleton.h"
#include "BIGfat.h"
#include "LOAdefs.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "WORstruct.h"

#include <cmath>
#include <vector>

namespace
{
// Below a bone kept out of the world lists, the world's late pass places the
// object after the skeleton poses.
bool BelowKeptOut(OBJ_tdst_GameObject* father)
{
    // The walk starts at the father itself and goes up until it meets a bone. An object without a
    // hierarchy record is the top of the chain and ends it.
    for (OBJ_tdst_GameObject* x = father; x;)
    {
        if (x->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)
            return true;
        const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(x);
        if (!h)
            return false;
        x = h->pst_Father.Get();
    }
    return false;
}

// A father that is the object itself or hangs below it would close a loop
// that every walk up the fathers then follows for ever.
bool IsSelfOrBelow(const OBJ_tdst_GameObject* father, const OBJ_tdst_GameObject* o)
{
    // The father is compared before any step up, which catches an object made its own father. A
    // null father gives false, so clearing the father is allowed.
    for (const OBJ_tdst_GameObject* x = father; x;)
    {
        if (x == o)
            return true;
        const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(x);
        x = h ? h->pst_Father.Get() : nullptr;
    }
    return false;
}

// With onlyCopies, just a generated object changes lists, and it is entered in the new one only if
// not yet there; for others the world pointer alone changes. Without it, any object leaves its old
// world's list. The object must have a world on entry, which both callers check.
void LeaveForWorld(OBJ_tdst_GameObject* o, WOR_tdst_World* to, bool onlyCopies)
{
    WOR_tdst_World* from = o->pst_World;
    if (!onlyCopies || (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated))
    {
        OBJ_TableLeave(&from->st_AllWorldObjects, o);
        if (onlyCopies && !TAB_PairTable_Find(&to->st_AllWorldObjects, host::Addr32(o)))
            TAB_PairTable_Append(&to->st_AllWorldObjects, host::Addr32(o), o->ul_IdentityFlags);
    }
    o->pst_World = to;
}
} // namespace

OBJ_tdst_GameObject* AI_OBJGetFatherIfChild(OBJ_tdst_GameObject* object)
{
    const OBJ_tdst_Hierarchy* h = object ? OBJ_pst_GetHierarchy(object) : nullptr;
    return h ? h->pst_Father.Get() : nullptr;
}

OBJ_tdst_GameObject* AI_OBJSetFather(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* f)
{
    // A refused father changes nothing and returns the present one.
    if (IsSelfOrBelow(f, o))
        return AI_OBJGetFatherIfChild(o);
    // The flag is raised before the record is fetched, because an object that was no child until
    // now may have none yet.
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, o->ul_IdentityFlags);
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    if (!h)
        return nullptr;
    OBJ_tdst_GameObject* previous = h->pst_Father;
    // The new father must be in place before the local matrix is computed, since that matrix is
    // relative to him. The old one is kept for the reference update and as the result.
    h->pst_Father = f;
    OBJ_ComputeLocalMatrix(o);
    if (f != previous && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_FlashMatrix))
        ANI_ReferencesChangeFather(o, previous);
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    // Bones themselves are left out of the late table. The search keeps an object that changes
    // father several times from being entered twice.
    if (w && f && !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) && BelowKeptOut(f) &&
        !TAB_PairTable_Find(&w->st_LateHierarchyTable, host::Addr32(o)))
        AI_PushObjectList(&w->st_LateHierarchyTable, o, 0);
    return previous;
}

void AI_OBJDetachFromFather(OBJ_tdst_GameObject* o)
{
    if (!o->pst_Base || !OBJ_pst_GetHierarchy(o))
        return;
    // This has to come while the hierarchy record still names the father; the flag change below
    // gives that up.
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_FlashMatrix)
        ANI_ReferencesToWorld(o);
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Hierarchy, o->ul_IdentityFlags);
    // AI_OBJSetFather may have entered the object in the late table, where a detached object has
    // no place.
    if (WOR_gpst_CurrentWorld)
        TAB_PairTable_RemoveKey(&WOR_gpst_CurrentWorld->st_LateHierarchyTable, host::Addr32(o));
}

int32_t AI_OBJGetChildren(OBJ_tdst_GameObject* object, char* array, int32_t capacity)
{
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    if (!object || !w || capacity <= 0)
        return 0;
    // The buffer is bounded by the world's object table as well as by the capacity: a capacity of
    // 1000 with an end index of 40 allocates 40 entries. Its size is also the limit handed to
    // OBJ_GetChildren, so the script's array is not overrun.
    std::vector<OBJ_tdst_GameObject*> children(std::min<uint32_t>(capacity, TAB_EndIndex(&w->st_AllWorldObjects)));
    const uint32_t n = OBJ_GetChildren(w, object, children.data(), static_cast<uint32_t>(children.size()));
    for (uint32_t i = 0; i < n; ++i)
    {
        // Script arrays hold objects as 32-bit addresses, so each pointer is converted and its
        // four bytes are copied.
        const uint32_t ref = host::Addr32(children[i]);
        std::memcpy(AI_GetArrayElement1(AI_C_TypeIdx_Object, array, static_cast<int32_t>(i)), &ref, 4);
    }
    return static_cast<int32_t>(n);
}

int32_t AI_OBJIsInCurrentWorld(OBJ_tdst_GameObject* object)
{
    // Membership is decided by the current world's object list, not by the object's own world
    // pointer, and the two can differ after a move.
    return object && WOR_gpst_CurrentWorld &&
           TAB_PairTable_Find(&WOR_gpst_CurrentWorld->st_AllWorldObjects, host::Addr32(object));
}

void AI_OBJSetWorldFromObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other)
{
    if (other)
        OBJ_SetWorldFromObject(object, other);
}

int32_t AI_OBJIsSameWorld(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other)
{
    // Two objects that both lack a world count as being in the same one; a null other gives 0.
    return other && object->pst_World.Get() == other->pst_World.Get();
}

void AI_OBJMoveToDefaultWorld(OBJ_tdst_GameObject* o)
{
    // Nothing happens for an object without a world, when there is no super world, or when the
    // object is already in it.
    if (!o->pst_World || !WOR_gpst_SuperWorld || o->pst_World.Get() == WOR_gpst_SuperWorld)
        return;
    LeaveForWorld(o, WOR_gpst_SuperWorld, true);
}

void AI_OBJSetWorldByKey(OBJ_tdst_GameObject* o, uint32_t key)
{
    if (!o->pst_World || key == o->pst_World->ul_Key)
        return;
    // The key is resolved in two steps, first to a file position and then to a loaded address. A
    // world that is unknown or not loaded leaves the object where it is, as nothing is loaded
    // here.
    const uint32_t pos = BIG_KeyToPos(key);
    if (pos == 0xFFFFFFFFu)
        return;
    const uint32_t address = LOA_GetLoadedAddress(pos);
    if (address == 0xFFFFFFFFu || !address)
        return;
    WOR_tdst_World* to = host::FromAddr32<WOR_tdst_World>(address);
    // An object coming from the super world changes its world pointer alone and stays in the super
    // world's list.
    if (o->pst_World.Get() == WOR_gpst_SuperWorld)
        o->pst_World = to;
    else
        LeaveForWorld(o, to, false);
}

uint32_t AI_PushObjectList(TAB_tdst_Table* t, const void* pointer, uint32_t value)
{
    // A full table grows by a tenth plus one before the append: 100 slots become 111. The extra
    // one lets an empty table grow too, as 0 becomes 1.
    if (t->p_NextElem.Raw() > t->p_LastPointer.Raw())
        TAB_PairTable_Resize(t, static_cast<uint32_t>(std::lround((t->ul_NbFree + t->ul_NbElems) * 1.1)) + 1);
    TAB_PairTable_Append(t, host::Addr32(pointer), value);
    // The result is the element count after the append, not the index of the new entry.
    return t->ul_NbElems;
}

OBJ_tdst_GameObject* AI_OBJGetFather(const OBJ_tdst_GameObject* object)
{
    // Every link is checked, so an object that is null, has no base or has no hierarchy record
    // simply has no father.
    if (!object || !object->pst_Base || !object->pst_Base->pst_Hierarchy)
        return nullptr;
    return object->pst_Base->pst_Hierarchy->pst_Father;
}

MATH_tdst_Matrix* AI_OBJGetInitialMatrix(const OBJ_tdst_GameObject* object)
{
    MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(object);
    // An object without an initial matrix answers with its global one, so callers get its present
    // placement instead.
    return initial ? initial : OBJ_pst_GetGlobalMatrix(object);
}

MATH_tdst_Vector* AI_OBJGetInitialTranslation(const OBJ_tdst_GameObject* object)
{
    // This points into the matrix itself, so writing through it moves the initial placement, or
    // the current one when the global matrix stands in.
    return &AI_OBJGetInitialMatrix(object)->st_T;
}

MATH_tdst_Matrix* AI_OBJGetExtraMatrix(const OBJ_tdst_GameObject* object)
{
    return OBJ_pst_GetThirdMatrix(object);
}

AI_FUNCTIONS_OBJHIER(AI_DEFINE_EVALUATOR, AI_NO_ROW)
