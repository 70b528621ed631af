// Groups, skeleton binding and sharing, bones by channel id, bone visuals and
// shape tables, and the reference matrices when the father changes.
#include "ANIskeleton.h"

#include "ANImain.h"
#include "ANIprivate.h"
#include "ANIstruct.h"
#include "cLoader.h"
#include "GOBJtypes.h"
#include "MDFmodifier.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "VISstruct.h"
#include "WORlists.h"
#include "WORloading.h"
#include "WORskeleton.h"
#include "WORstruct.h"

namespace
{
// Null for a missing group as well as a missing table, so the walkers below accept either.
const TAB_tdst_Table* Members(const GRP_tdst_Group* g)
{
    return g ? g->pst_AllObjects.Get() : nullptr;
}

// Visits the used entries and passes each one's position in the table. Free entries are skipped
// but still counted, so a position can be used to index a copied group or a shape table.
template <class F> void ForEachMember(const GRP_tdst_Group* g, F&& f)
{
    const TAB_tdst_Table* t = Members(g);
    for (uint32_t i = 0; t && i < TAB_EndIndex(t); ++i)
    {
        const uint32_t word = TAB_PairTable_First(t)[i].ul_Ptr;
        if (!TAB_IsFreeOrEmpty(word))
            f(host::FromAddr32<OBJ_tdst_GameObject>(word), i);
    }
}

bool IsBone(const OBJ_tdst_GameObject* o)
{
    return o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone;
}

// Null both for an object without a hierarchy record and for one without a father.
OBJ_tdst_GameObject* FatherOf(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h ? h->pst_Father.Get() : nullptr;
}

// Current and initial father change together, since GRP_RelinkCopies reads the initial one. The
// matrices are not touched, and an object without a hierarchy is left alone.
void SetFather(OBJ_tdst_GameObject* bone, OBJ_tdst_GameObject* father)
{
    if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(bone))
        h->pst_Father = h->pst_FatherInit = father;
}

// Points every additional position of a bone at the owner's matrix of its index.
void LinkPositions(OBJ_tdst_GameObject* bone, OBJ_tdst_GameObject* owner)
{
    constexpr uint32_t Positions = OBJ_C_IdentityFlag_AdditionalMatrix | OBJ_C_IdentityFlag_AddMatArePointer;
    // Both flags are required: only then does the array hold OBJ_tdst_AddPosition entries rather
    // than matrices, and the cast below depends on it.
    if ((bone->ul_IdentityFlags & Positions) != Positions || !bone->pst_Base || !bone->pst_Base->pst_AddMatrices)
        return;
    const OBJ_tdst_AddMatrices* mine = bone->pst_Base->pst_AddMatrices;
    const OBJ_tdst_AddMatrices* theirs = owner->pst_Base ? owner->pst_Base->pst_AddMatrices.Get() : nullptr;
    auto* entries = reinterpret_cast<OBJ_tdst_AddPosition*>(mine->p_Array.Get());
    for (uint32_t i = 0; entries && i < mine->ul_Count; ++i)
    {
        entries[i].pst_Object = owner;
        // The owner must hold real matrices, not pointers of its own, and the index must lie
        // inside its array. Otherwise the entry gets a null matrix instead of a stale address.
        const bool has = theirs && !(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer) &&
                         entries[i].ul_Value < theirs->ul_Count;
        entries[i].pst_Matrix =
            has ? reinterpret_cast<MATH_tdst_Matrix*>(theirs->p_Array.Get()) + entries[i].ul_Value : nullptr;
    }
}

ANI_tdst_Anim* AnimOf(const OBJ_tdst_GameObject* o)
{
    return o ? OBJ_pst_GetAnim(o) : nullptr;
}
} // namespace

// Takes no reference; GRP_ObjSetGroup counts one for each object the group is given to.
GRP_tdst_Group* GRP_Create()
{
    auto* g = ANI_New<GRP_tdst_Group>();
    auto* t = ANI_New<TAB_tdst_Table>();
    TAB_PairTable_Init(t, 0, 0.1f);
    g->pst_AllObjects = t;
    return g;
}

void GRP_AddMember(GRP_tdst_Group* group, OBJ_tdst_GameObject* object)
{
    TAB_PairTable_Append(group->pst_AllObjects, host::Addr32(object), 0);
}

// This is the end position of the table, not the number of live objects: free entries count, and
// GRP_GetMember may return null below it.
uint32_t GRP_MemberCount(const GRP_tdst_Group* group)
{
    const TAB_tdst_Table* t = Members(group);
    return t ? TAB_EndIndex(t) : 0;
}

OBJ_tdst_GameObject* GRP_GetMember(const GRP_tdst_Group* group, uint32_t number)
{
    // Also covers a null group, whose count is 0, so the table is not read in that case.
    if (number >= GRP_MemberCount(group))
        return nullptr;
    const uint32_t word = TAB_PairTable_First(Members(group))[number].ul_Ptr;
    return TAB_IsFreeOrEmpty(word) ? nullptr : host::FromAddr32<OBJ_tdst_GameObject>(word);
}

// Duplicates the members position by position into the copy, then links the copies to each other.
// The copy should start empty, because entries are appended and the relinking relies on equal
// positions.
void GRP_CopyMembers(WOR_tdst_World* world, GRP_tdst_Group* model, GRP_tdst_Group* copy)
{
    if (!model || !copy)
        return;
    copy->ul_Value = model->ul_Value;
    const uint32_t n = GRP_MemberCount(model);
    for (uint32_t i = 0; i < n; ++i)
    {
        OBJ_tdst_GameObject* m = GRP_GetMember(model, i);
        if (!m)
        {
            // Member numbers stay those of the model.
            TAB_PairTable_Append(copy->pst_AllObjects, 0, 0);
            continue;
        }
        OBJ_tdst_GameObject* c = OBJ_GameObject_Duplicate(world, m, 1, 0, nullptr);
        c->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Generated;
        GRP_AddMember(copy, c);
    }
    // A second pass is needed because a father may stand later in the table than its child, and
    // would have no copy yet during the loop.
    GRP_RelinkCopies(model, copy);
}

// Gives each copy the counterpart of its model's initial father. A father outside the model maps
// to null, which leaves the copy without one, and ANI_BindSkeleton can then attach it to its
// object.
void GRP_RelinkCopies(const GRP_tdst_Group* model, const GRP_tdst_Group* copy)
{
    ForEachMember(model,
                  [&](OBJ_tdst_GameObject* m, uint32_t i)
                  {
                      const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(m);
                      OBJ_tdst_GameObject* c = GRP_GetMember(copy, i);
                      if (!h || !h->pst_FatherInit || !c)
                          return;
                      SetFather(c, GRP_MapMember(model, copy, h->pst_FatherInit));
                  });
}

OBJ_tdst_GameObject* GRP_MapMember(const GRP_tdst_Group* model, const GRP_tdst_Group* copy, OBJ_tdst_GameObject* object)
{
    // The two main actors are stored as reserved values, not real addresses, so they are
    // recognised by their low 32 bits before any lookup in the table.
    const uint32_t raw = reinterpret_cast<uintptr_t>(object) & 0xFFFFFFFFu;
    if (raw == Ptr32<OBJ_tdst_GameObject>::MainActor || raw == Ptr32<OBJ_tdst_GameObject>::SecondActor)
        return object;
    const TAB_tdst_Table* t = Members(model);
    if (!t || !object)
        return nullptr;
    const int32_t index = TAB_PairTable_IndexOf(t, host::Addr32(object));
    return index < 0 ? nullptr : GRP_GetMember(copy, static_cast<uint32_t>(index));
}

// Drops the object's reference to its group and frees the group with the last one. Members are
// removed along with it only if that last holder is itself a bone.
void GRP_ObjDetachGroup(OBJ_tdst_GameObject* object, int32_t report)
{
    OBJ_tdst_Extended* e = object->pst_Extended;
    GRP_tdst_Group* g = e ? e->pst_Group.Get() : nullptr;
    if (!g)
        return;
    if (--g->l_NbRefs <= 0)
    {
        if (IsBone(object))
        {
            // The last holder is a bone: the bones of its group go with it,
            // the bone itself stays with its owner.
            const uint32_t n = GRP_MemberCount(g);
            for (uint32_t i = 0; i < n; ++i)
            {
                OBJ_tdst_GameObject* m = GRP_GetMember(g, i);
                if (!m)
                    continue;
                // The first member that is not a bone ends the removal; it and the members after
                // it are left as they are.
                if (!IsBone(m))
                    break;
                // A bone can be listed in its own group; removing it here would destroy the object
                // this call is still working on.
                if (m == object)
                    continue;
                // The entry is emptied before the object goes, so the table holds no address of a
                // removed member. Positions do not shift, which keeps the loop's count valid.
                TAB_PairTable_First(g->pst_AllObjects)[i].ul_Ptr = 0;
                if (WOR_gpst_CurrentWorld)
                    OBJ_DetachFromWorld(WOR_gpst_CurrentWorld, m);
                OBJ_GameObject_Remove(m, report);
                if (report)
                    cLoader::CheckTimeSlice("GRP_ObjDetachGroup", 0);
            }
        }
        GRP_Free(g);
        if (report)
            cLoader::CheckTimeSlice("GRP_ObjDetachGroup", 1);
    }
    // Pointer and flag are cleared together, whether or not the group was freed, because other
    // holders may still use it.
    e->pst_Group = nullptr;
    object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Group;
}

void GRP_ObjDetachGroup(OBJ_tdst_GameObject* object)
{
    GRP_ObjDetachGroup(object, 0);
}

void GRP_ObjSetGroup(OBJ_tdst_GameObject* object, GRP_tdst_Group* group)
{
    // The old group is released before the new one is stored, otherwise its count would stay one
    // too high. An object without the extended record gets one here, as the group pointer lives in
    // it.
    if (object->pst_Extended)
        GRP_ObjDetachGroup(object, 0);
    else
        OBJ_EnsureExtendedRecord(object);
    // A null group therefore means detach only.
    if (!group)
        return;
    object->ul_IdentityFlags |= OBJ_C_IdentityFlag_Group;
    object->pst_Extended->pst_Group = group;
    group->l_NbRefs++;
}

// Turns every member into a bone of the object. Bones that already have a father keep it, so the
// inner chain of the skeleton stays intact and only its loose roots are hung on the object.
void ANI_BindSkeleton(GRP_tdst_Group* skeleton, OBJ_tdst_GameObject* object)
{
    ForEachMember(skeleton,
                  [&](OBJ_tdst_GameObject* bone, uint32_t)
                  {
                      if (!OBJ_pst_GetHierarchy(bone))
                          OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy,
                                                  bone->ul_IdentityFlags);
                      OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(bone);
                      if (h && !h->pst_Father)
                      {
                          h->pst_FatherInit = h->pst_Father = object;
                          // A root without an initial matrix gets an identity one, so after the
                          // copy below it sits exactly at the object's origin. An existing initial
                          // matrix is used as it is.
                          if (!OBJ_pst_GetInitialMatrix(bone))
                          {
                              OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags | OBJ_C_IdentityFlag_HasInitialPos,
                                                      bone->ul_IdentityFlags);
                              if (MATH_tdst_Matrix* init = OBJ_pst_GetInitialMatrix(bone))
                                  MTX_SetIdentity(init);
                          }
                          if (const MATH_tdst_Matrix* init = OBJ_pst_GetInitialMatrix(bone))
                              MTX_Copy(&h->st_LocalMatrix, init);
                      }
                      // ANI_GetSkeletonOwner climbs by this flag, and GRP_ObjDetachGroup uses it
                      // to decide which members to remove.
                      bone->ul_IdentityFlags |= OBJ_C_IdentityFlag_Bone;
                      if (WOR_gpst_CurrentWorld)
                          OBJ_RemoveFromDisplay(bone, WOR_gpst_CurrentWorld);
                      // Done for bones with a father too, since their additional positions must
                      // refer to the matrices of the object now bound.
                      LinkPositions(bone, object);
                  });
}

// Makes the object use the other's skeleton in place of its own. The bones are not copied: their
// root fathers and position links move to the object, and ANI_UnshareSkeleton gives the fathers
// back.
void ANI_ShareSkeleton(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other)
{
    ANI_tdst_Anim* a = AnimOf(object);
    const ANI_tdst_Anim* b = AnimOf(other);
    if (!a || !b || !a->pst_Skeleton || !b->pst_Skeleton)
        return;
    // Saved on the first share only. Sharing with a second object later must not replace the
    // original by a borrowed skeleton.
    if (!a->pst_OwnSkeleton)
        a->pst_OwnSkeleton = a->pst_Skeleton;
    a->pst_Skeleton = b->pst_Skeleton;
    ANI_BindSkeleton(a->pst_Skeleton, object);
    ForEachMember(a->pst_Skeleton,
                  [&](OBJ_tdst_GameObject* bone, uint32_t)
                  {
                      // Binding attaches only fatherless bones, and the borrowed roots still hang
                      // on the other object, so they are moved here.
                      if (FatherOf(bone) == other)
                          SetFather(bone, object);
                  });
}

// Restores the saved skeleton, and does nothing if none was saved. The other object may be null or
// have no animation; the object still gets its own skeleton back, but no borrowed bones are handed
// over.
void ANI_UnshareSkeleton(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other)
{
    ANI_tdst_Anim* a = AnimOf(object);
    const ANI_tdst_Anim* b = AnimOf(other);
    if (!a || !a->pst_OwnSkeleton)
        return;
    a->pst_Skeleton = a->pst_OwnSkeleton;
    a->pst_OwnSkeleton = nullptr;
    if (b)
        ForEachMember(b->pst_Skeleton,
                      [&](OBJ_tdst_GameObject* bone, uint32_t)
                      {
                          if (FatherOf(bone) == object)
                              SetFather(bone, other);
                      });
}

// Climbs from a bone to its first ancestor that is not a bone. An object that is no bone is
// returned unchanged, and so is a bone whose chain ends without an owner.
OBJ_tdst_GameObject* ANI_GetSkeletonOwner(OBJ_tdst_GameObject* object)
{
    if (!IsBone(object))
        return object;
    OBJ_tdst_GameObject* o = object;
    while (o && IsBone(o))
    {
        OBJ_tdst_GameObject* f = FatherOf(o);
        if (!f)
            return object;
        o = f;
    }
    return o;
}

// Looks the id up in the active shape, whose first values are indexed by bone position, so an
// object without a shape finds nothing. Free positions are skipped, and the lowest position wins
// if an id occurs twice.
uint8_t ANI_GetBoneIndexById(const OBJ_tdst_GameObject* object, uint8_t id)
{
    const ANI_tdst_Anim* a = AnimOf(object);
    if (!a || !a->pst_Skeleton || !a->pst_Shape)
        return ANI_C_NoBone;
    const uint32_t n = GRP_MemberCount(a->pst_Skeleton);
    for (uint32_t i = 0; i < n && i < ANI_C_MaxBones; ++i)
        if (GRP_GetMember(a->pst_Skeleton, i) && a->pst_Shape->auc_FirstValues[i] == id)
            return static_cast<uint8_t>(i);
    return ANI_C_NoBone;
}

OBJ_tdst_GameObject* ANI_GetBoneById(const OBJ_tdst_GameObject* object, uint8_t id)
{
    const uint8_t i = ANI_GetBoneIndexById(object, id);
    // The index test comes first: a found index proves that the object has an animation and a
    // skeleton, so neither is checked again.
    return i == ANI_C_NoBone ? nullptr : GRP_GetMember(AnimOf(object)->pst_Skeleton, i);
}

void ANI_SetShape(OBJ_tdst_GameObject* object, ANI_tdst_BoneVisuals* shape)
{
    ANI_tdst_Anim* a = AnimOf(object);
    if (!a)
        return;
    if (!shape)
        shape = a->pst_DefaultShape;
    // Setting the active shape again is skipped, which saves the rebuild of the bone visuals;
    // changes made inside that same table are not applied by this call.
    if (!shape || shape == a->pst_Shape.Get())
        return;
    a->pst_Shape = shape;
    OBJ_UpdateBoneVisuals(object);
}

// Recomputes the flag from nothing: it is cleared first, and one bone with a visual of a matching
// type is enough to set it again.
void ANI_UpdateGeometryFlag(OBJ_tdst_GameObject* object)
{
    ANI_tdst_Anim* a = AnimOf(object);
    if (!a)
        return;
    a->uc_SkeletonFlags &= static_cast<uint8_t>(~ANI_C_Skeleton_HasGeometry);
    ForEachMember(a->pst_Skeleton,
                  [&](OBJ_tdst_GameObject* bone, uint32_t)
                  {
                      const VIS_tdst_Visual* v = OBJ_pst_GetVisual(bone);
                      if (!v || !v->pst_Object || (v->uc_Flags & 0x40))
                          return;
                      const uint32_t type = GOBJ_ul_GetType(v->pst_Object);
                      if (type == 1 || type == 8)
                          a->uc_SkeletonFlags |= ANI_C_Skeleton_HasGeometry;
                  });
}

// Applies one visual choice to a bone and records it in the shape table. The index is a channel id
// when byId is set and a position in the skeleton otherwise. A choice below the reserved values is
// a member number in the bone's own group.
void ANI_SetBoneVisual(OBJ_tdst_GameObject* object, uint32_t index, uint8_t choice, int32_t byId)
{
    ANI_tdst_Anim* a = AnimOf(object);
    if (!a || choice == ANI_C_Choice_None)
        return;
    OBJ_tdst_GameObject* bone = nullptr;
    uint32_t slot = index;
    if (byId)
    {
        bone = ANI_GetBoneById(object, static_cast<uint8_t>(index));
        slot = ANI_GetBoneIndexById(object, static_cast<uint8_t>(index));
    }
    else
        bone = GRP_GetMember(a->pst_Skeleton, index);
    // Unknown bones change nothing; the tables hold 64 bones.
    if (!bone || slot >= ANI_C_MaxBones)
        return;
    // A change by id goes into the default shape as well as the active one, so it is still there
    // when ANI_SetShape falls back to the default; without a default shape nothing is recorded. A
    // change by position touches only the active shape.
    auto setChoice = [&](uint8_t c)
    {
        if (byId)
        {
            if (a->pst_DefaultShape)
            {
                a->pst_DefaultShape->auc_VisualChoices[slot] = c;
                if (a->pst_Shape)
                    a->pst_Shape->auc_VisualChoices[slot] = c;
            }
        }
        else if (a->pst_Shape)
            a->pst_Shape->auc_VisualChoices[slot] = c;
    };
    if (!byId)
        setChoice(choice);

    constexpr uint32_t Hidden = OBJ_C_StatusFlag_Hidden | OBJ_C_StatusFlag_InitHidden;
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    const OBJ_tdst_Extended* e = bone->pst_Extended;
    const GRP_tdst_Group* own = (bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) && e ? e->pst_Group.Get() : nullptr;
    if (choice == ANI_C_Choice_Hidden)
    {
        if (byId)
            setChoice(choice);
        // The visual itself is kept, so a later ANI_C_Choice_Own can show it again by clearing the
        // same two bits.
        bone->ul_StatusFlags |= Hidden;
        return;
    }
    if (choice == ANI_C_Choice_Own)
    {
        if (byId)
            setChoice(choice);
        bone->ul_StatusFlags &= ~Hidden;
        if (w)
            OBJ_AddToDisplay(bone, w);
        const VIS_tdst_Visual* v = OBJ_pst_GetVisual(bone);
        if (!own || !v)
            return;
        // Replaces the recorded 0xFE by the number of the member showing the same graphic object
        // as the bone. All members are visited, so the last match wins. Numbers from 0xFD up are
        // reserved choices and cannot be stored.
        ForEachMember(own,
                      [&](OBJ_tdst_GameObject* m, uint32_t number)
                      {
                          const VIS_tdst_Visual* mv = OBJ_pst_GetVisual(m);
                          if (mv && mv->pst_Object == v->pst_Object && number < ANI_C_Choice_Hidden)
                              setChoice(static_cast<uint8_t>(number));
                      });
        return;
    }
    if (byId)
        setChoice(choice);
    // Null as well when the bone has no group of its own. The choice is already recorded by then,
    // but the bone's visual stays as it was.
    OBJ_tdst_GameObject* member = GRP_GetMember(own, choice);
    if (!member)
        return;
    // The bone shows the member's visual, keeping its own light references.
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(bone);
    Ptr32<OBJ_tdst_GameObject> ambient;
    Ptr32<OBJ_tdst_GameObject> fog;
    if (v)
    {
        ambient = v->pst_AmbientSource;
        fog = v->pst_FogZone;
        // The old references are released and cleared before VIS_Copy fills the record, otherwise
        // they would be overwritten and stay counted.
        GOBJ_Release(v->pst_Object);
        GOBJ_Release(v->pst_Material);
        v->pst_Object = v->pst_Material = nullptr;
        VIS_FreeInstanceData(v);
    }
    else
    {
        OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, bone->ul_IdentityFlags);
        v = OBJ_pst_GetVisual(bone);
    }
    if (const OBJ_tdst_AddMatrices* am = member->pst_Base ? member->pst_Base->pst_AddMatrices.Get() : nullptr;
        am && (member->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer))
    {
        OBJ_AllocAdditionalMatrices(bone, am->ul_Count, 1);
        // The raw copy brings over the member's indices along with its pointers. LinkPositions
        // then aims the pointers at the matrices of this object, so it has to come after.
        std::memcpy(bone->pst_Base->pst_AddMatrices->p_Array.Get(), am->p_Array.Get(),
                    am->ul_Count * sizeof(OBJ_tdst_AddPosition));
        LinkPositions(bone, object);
    }
    else if (bone->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix)
    {
        if (bone->pst_Base->pst_AddMatrices)
        {
            nok::Free(bone->pst_Base->pst_AddMatrices->p_Array.Get());
            nok::Free(bone->pst_Base->pst_AddMatrices.Get());
            bone->pst_Base->pst_AddMatrices = nullptr;
        }
        // Cleared along with the freed array, so LinkPositions will not treat this bone as having
        // additional positions.
        bone->ul_IdentityFlags &= ~(OBJ_C_IdentityFlag_AdditionalMatrix | OBJ_C_IdentityFlag_AddMatArePointer);
    }
    if (const VIS_tdst_Visual* mv = OBJ_pst_GetVisual(member); mv && v)
    {
        VIS_Copy(mv, v);
        // The saved light references fill in only where the member's visual brought none.
        if (!v->pst_AmbientSource)
            v->pst_AmbientSource = ambient;
        if (!v->pst_FogZone)
            v->pst_FogZone = fog;
    }
    if (member->pst_Extended && member->pst_Extended->pst_Modifiers)
        MDF_CopyModifierList(bone, member);
    bone->ul_StatusFlags &= ~Hidden;
    if (w)
        OBJ_AddToDisplay(bone, w);
}

// Re-expresses the stored reference matrices in the space of the new father, so the object keeps
// its place in the world. With unrotated fathers, the previous at x = 10 and the new at x = 4, a
// reference at x = 1 becomes 7; both mean 11 in the world. A null father stands for world space.
void ANI_ReferencesChangeFather(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* previous)
{
    const ANI_tdst_Anim* a = AnimOf(object);
    OBJ_tdst_GameObject* father = FatherOf(object);
    // The new father must already be set on the object, as it is read from the hierarchy and
    // compared with the previous one.
    if (!a || father == previous || !ANI_pst_Player(a->apst_Players[0]))
        return;
    MATH_tdst_Matrix toFather{};
    MTX_SetIdentity(&toFather);
    if (father)
        MATH_InvertMatrix(&toFather, OBJ_pst_GetGlobalMatrix(father));
    MATH_tdst_Matrix change{};
    // Leads from the old father's space to the world and on into the new one. Without a previous
    // father the references were already in world space, so the inverse alone is enough.
    if (previous)
        MATH_MulMatrix(&change, OBJ_pst_GetGlobalMatrix(previous), &toFather);
    else
        MTX_Copy(&change, &toFather);
    auto apply = [&](MATH_tdst_Matrix* m)
    {
        // The product is built in a local matrix because m is both an operand and the destination.
        MATH_tdst_Matrix r{};
        MATH_MulMatrix(&r, m, &change);
        MTX_Copy(m, &r);
    };
    if (MATH_tdst_Matrix* extra = OBJ_pst_GetThirdMatrix(object))
        apply(extra);
    // The second player's reference is converted only while a blend is running.
    if (ANI_IsBlendRunning(a))
        apply(&ANI_pst_Player(a->apst_Players[1])->st_Reference);
}

// Moves the references from the father's space into world space, so it must run while the father
// is still attached and has to run once only. With an unrotated father at x = 10, a reference at x
// = 3 becomes 13, and a second call would add 10 again.
void ANI_ReferencesToWorld(OBJ_tdst_GameObject* object)
{
    const ANI_tdst_Anim* a = AnimOf(object);
    OBJ_tdst_GameObject* father = FatherOf(object);
    // Without a father the references already are in world space, so there is nothing to convert.
    if (!a || !father || !ANI_pst_Player(a->apst_Players[0]))
        return;
    auto apply = [&](MATH_tdst_Matrix* m)
    {
        MATH_tdst_Matrix r{};
        MATH_MulMatrix(&r, m, OBJ_pst_GetGlobalMatrix(father));
        MTX_Copy(m, &r);
    };
    if (MATH_tdst_Matrix* extra = OBJ_pst_GetThirdMatrix(object))
        apply(extra);
    if (ANI_IsBlendRunning(a))
        apply(&ANI_pst_Player(a->apst_Players[1])->st_Reference);
}
