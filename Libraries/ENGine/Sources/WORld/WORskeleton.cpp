// Skeletons at load: the bone-visual table, the skeleton group of an
// animated object with its members attached to the world, and bone links.
#include "WORskeleton.h"

#include "ANImain.h"
#include "BIGread.h"
#include "Events/EVEtracks.h"
#include "GOBJtypes.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "MDFmodifier.h"
#include "OBJgameobject.h"
#include "OBJtables.h"
#include "VISstruct.h"
#include "WORlists.h"
#include "WORloading.h"
#include "WORmerge.h"
#include "WORprivate.h"
#include "WORstruct.h"

#include <cstring>

namespace
{
bool InWorld(const WOR_tdst_World* w, const OBJ_tdst_GameObject* o)
{
    // Objects are looked up by their 32-bit address, the form in which the table stores them.
    return TAB_PairTable_Find(&w->st_AllWorldObjects, host::Addr32(o)) != nullptr;
}

// Calls f on each live object of a pair table, passing over free and empty slots. A null table
// gives no calls. f is not told the slot index, so a caller that needs a number must count for
// itself.
template <class F> void ForEachMember(const TAB_tdst_Table* table, F&& f)
{
    for (uint32_t i = 0; table && i < TAB_EndIndex(table); ++i)
    {
        const uint32_t word = TAB_PairTable_First(table)[i].ul_Ptr;
        if (!TAB_IsFreeOrEmpty(word))
            f(host::FromAddr32<OBJ_tdst_GameObject>(word));
    }
}

void AttachMember(WOR_tdst_World* w, OBJ_tdst_GameObject* o)
{
    // The bone flag is set first, so the object is already marked as a bone while it is being
    // prepared.
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Bone;
    WOR_PrepareLoadedObject(w, o, 1, 1);
}
} // namespace

uint32_t ANI_ul_CallbackLoadBoneVisuals(uint32_t position)
{
    uint32_t length = 0;
    const auto* data = static_cast<const uint8_t*>(BIG_ReadFile(position, &length, true));
    auto* table = OBJ_New<ANI_tdst_BoneVisuals>();
    // Bones the file does not mention keep 0xFF in both arrays. The fill also covers the reference
    // count, which is why it is set to 0 next; ANI_LoadSkeleton adds the reference.
    std::memset(table, 0xFF, sizeof *table);
    table->uw_NbRefs = 0;
    uint32_t count = data && length ? data[0] : 0;
    if (count > ANI_C_MaxBones)
        count = ANI_C_MaxBones;
    // Entries the file does not hold are not read.
    if (length && 1 + count * 3 > length)
        count = (length - 1) / 3;
    table->uw_NbBones = static_cast<uint16_t>(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = data + 1 + i * 3;
        // The bone number comes from the file and indexes both arrays, so one out of range is
        // skipped. If a bone appears twice, the later entry wins.
        if (entry[0] >= ANI_C_MaxBones)
            continue;
        table->auc_FirstValues[entry[0]] = entry[1];
        table->auc_VisualChoices[entry[0]] = entry[2];
    }
    return host::Addr32(table);
}

void WOR_AttachGroupMembers(TAB_tdst_Table* table, WOR_tdst_World* w)
{
    ForEachMember(table,
                  [&](OBJ_tdst_GameObject* o)
                  {
                      // An object already in the world is not prepared a second time, and its own
                      // group is not visited either.
                      if (InWorld(w, o))
                          return;
                      AttachMember(w, o);
                      if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) || !o->pst_Extended)
                          return;
                      const GRP_tdst_Group* own = o->pst_Extended->pst_Group;
                      if (!own)
                          return;
                      // Goes one level down only: members of a member's group are attached, but
                      // groups that those own are not followed.
                      ForEachMember(own->pst_AllObjects.Get(),
                                    [&](OBJ_tdst_GameObject* m)
                                    {
                                        if (!InWorld(w, m))
                                            AttachMember(w, m);
                                    });
                  });
}

void ANI_LoadSkeleton(uint32_t animationKey, uint32_t boneVisualKey, uint32_t groupKey, OBJ_tdst_GameObject* o,
                      WOR_tdst_World* w)
{
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o);
    if (!anim)
        return;
    ANI_ClearSkeleton(anim);
    // 0 stands for not loaded. An absent key leaves it so, and the matching part below is skipped.
    uint32_t visuals = 0;
    uint32_t shared = 0;
    if (boneVisualKey != LOA_C_NoKey)
        LOA_MakeFileRef(boneVisualKey, &visuals, ANI_ul_CallbackLoadBoneVisuals, LOA_C_MustExist);
    if (groupKey != LOA_C_NoKey)
        LOA_MakeFileRef(groupKey, &shared, GRP_ul_CallbackLoadGroup, LOA_C_MustExist);
    // The references requested above are resolved here; the two addresses must not be read before.
    LOA_Resolve();

    auto* group = host::FromAddr32<GRP_tdst_Group>(shared);
    if (group)
    {
        GRP_tdst_Group* instance = GRP_Create();
        // The members join the world before they are copied into the instance, the group made for
        // this object. The loaded group itself stays separate, and the animation is given both.
        WOR_AttachGroupMembers(group->pst_AllObjects, w);
        GRP_CopyMembers(w, group, instance);
        MDF_SetGroupOnObjects(o, instance);
        if (instance)
            GRP_AddRef(instance);
        GRP_AddRef(group);
        ANI_SetSkeletonGroups(anim, group, instance);
    }
    if (auto* table = host::FromAddr32<ANI_tdst_BoneVisuals>(visuals))
    {
        table->uw_NbRefs++;
        ANI_SetBoneVisualTable(anim, table);
        // Must follow ANI_SetSkeletonGroups and ANI_SetBoneVisualTable: without an instance or a
        // table the update returns at once.
        OBJ_UpdateBoneVisuals(o);
    }
    ANI_ResetBlend(anim);
    // The animation key only serves an object without an action kit, which gets a default player
    // for these tracks.
    if (animationKey != LOA_C_NoKey && !ANI_b_HasActionKit(anim))
    {
        uint32_t tracks = 0;
        LOA_MakeFileRef(animationKey, &tracks, EVE_ul_CallbackLoadListTracks, LOA_C_MustExist);
        LOA_Resolve();
        ANI_CreateDefaultPlayer(o, host::FromAddr32<EVE_tdst_ListTracksData>(tracks));
    }
    if (group && group->pst_AllObjects)
    {
        // This is the end index of the table, so free slots count as well and each slot index has
        // a matrix.
        const uint32_t members = TAB_EndIndex(group->pst_AllObjects);
        const OBJ_tdst_AddMatrices* am = o->pst_Base ? o->pst_Base->pst_AddMatrices.Get() : nullptr;
        // The array is only replaced when too small: 40 matrices are kept for 32 members.
        if (!am || am->ul_Count < members)
            OBJ_SetAdditionalMatrices(o, members, 0);
    }
    EVE_SetObjectExtraMatrix(o, OBJ_pst_GetGlobalMatrix(o));
    if (group)
        ANI_BindSkeleton(ANI_GetGroupInstance(anim), o);
}

void OBJ_LoadSkeletonGroup(OBJ_tdst_GameObject* o)
{
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o);
    if (!anim || ANI_b_SkeletonLoaded(anim))
        return;
    // Marked before the load, so a call for the same object during loading returns at the test
    // above.
    ANI_SetSkeletonLoaded(anim);
    uint32_t group = 0;
    uint32_t visuals = 0;
    uint32_t animation = 0;
    // The keys come out as group, visuals, animation, while ANI_LoadSkeleton takes them in the
    // reverse order.
    ANI_GetSkeletonKeys(anim, &group, &visuals, &animation);
    ANI_LoadSkeleton(animation, visuals, group, o, WOR_gpst_CurrentWorld);
}

void OBJ_UpdateBoneVisuals(OBJ_tdst_GameObject* o)
{
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o);
    const GRP_tdst_Group* instance = anim ? ANI_GetGroupInstance(anim) : nullptr;
    const ANI_tdst_BoneVisuals* table = anim ? ANI_GetBoneVisualTable(anim) : nullptr;
    if (!instance || !table)
        return;
    // Starts as not displayed; one suitable bone visual in the loop is enough to turn it on.
    ANI_SetSkeletonDisplayed(anim, false);
    uint32_t bone = 0;
    ForEachMember(instance->pst_AllObjects.Get(),
                  [&](OBJ_tdst_GameObject* b)
                  {
                      // Counts live members only, so a free slot in the table does not use up a
                      // bone number. Members beyond the table's range get 0xFF as their choice.
                      const uint32_t i = bone++;
                      ANI_SetBoneVisual(o, i, i < ANI_C_MaxBones ? table->auc_VisualChoices[i] : 0xFF, 0);
                      const VIS_tdst_Visual* v = OBJ_pst_GetVisual(b);
                      if (!v || !v->pst_Object || (v->uc_Flags & 0x40))
                          return;
                      const uint32_t type = GOBJ_ul_GetType(v->pst_Object);
                      if (type == 1 || type == 8)
                          ANI_SetSkeletonDisplayed(anim, true);
                  });
}

void OBJ_SetupBoneLinks(OBJ_tdst_GameObject* o)
{
    constexpr uint32_t Linking = OBJ_C_IdentityFlag_AdditionalMatrix | OBJ_C_IdentityFlag_AddMatArePointer;
    // With both flags set, the array holds link entries; with the first alone, it holds matrices.
    // The cast below is valid only after this test.
    if ((o->ul_IdentityFlags & Linking) != Linking || !o->pst_Base || !o->pst_Base->pst_AddMatrices)
        return;
    const OBJ_tdst_AddMatrices* links = o->pst_Base->pst_AddMatrices;
    auto* entries = reinterpret_cast<OBJ_tdst_AddPosition*>(links->p_Array.Get());
    for (uint32_t i = 0; entries && i < links->ul_Count; ++i)
    {
        OBJ_tdst_AddPosition& e = entries[i];
        Ptr32<MATH_tdst_Matrix>& matrix = e.pst_Matrix;
        // Cleared first, so a link whose target is missing or whose bone is out of range ends as
        // null instead of keeping an old pointer.
        matrix = nullptr;
        const OBJ_tdst_GameObject* target = e.pst_Object;
        if (!target)
            continue;
        const int32_t bone = static_cast<int32_t>(e.ul_Value);
        // -1 links to the target object as a whole, through its global matrix, instead of to one
        // of its bones.
        if (bone == -1)
        {
            matrix = OBJ_pst_GetGlobalMatrix(target);
            continue;
        }
        const OBJ_tdst_AddMatrices* am = target->pst_Base ? target->pst_Base->pst_AddMatrices.Get() : nullptr;
        // The target must hold real matrices, not links of its own, and the bone must be below the
        // count: with 5 matrices, 0 to 4 pass and 5 fails. Negative values are refused before the
        // unsigned comparison.
        if (!(target->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) || !am ||
            (target->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer) || bone < 0 ||
            static_cast<uint32_t>(bone) >= am->ul_Count)
            continue;
        // Points straight into the target's array, so the link must be set up again if that array
        // is replaced.
        matrix = reinterpret_cast<MATH_tdst_Matrix*>(am->p_Array.Get()) + bone;
    }
}
