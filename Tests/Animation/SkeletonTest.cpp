// Skeletons: binding, sharing, bones by channel id, bone visuals and groups.
#include "AnimTestSupport.h"

#include "ANImain.h"
#include "ANIskeleton.h"
#include "Events/EVEtracks.h"
#include "MDFmodifier.h"
#include "OBJgameobject.h"
#include "OBJtables.h"
#include "WORlists.h"
#include "VISstruct.h"
#include "WORskeleton.h"

#include "base/memory/Allocator.h"

#include <cstring>

namespace
{
// Builds owners with a bound skeleton and small model groups for the tests to share, copy, detach
// and restore. Owner fills in by hand what ANI_BindSkeleton and the lookups by id work on: the
// group, its reference and the shape table. The bones of every Owner call go into m_bones one
// after another, so with two one-bone owners m_bones[1] belongs to the second.
class Skeleton : public AnimTest
{
protected:
    // An animated owner whose skeleton of `n` bones is bound, with a shape
    // table giving bone i the channel id 10 + i.
    OBJ_tdst_GameObject* Owner(uint32_t n)
    {
        OBJ_tdst_GameObject* o = MakeAnimated();
        GRP_tdst_Group* g = GRP_Create();
        for (uint32_t i = 0; i < n; ++i)
        {
            OBJ_tdst_GameObject* bone = MakeInWorld(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
            // The bone enters the display list here so that a test can see the binding take it out
            // again.
            OBJ_AddToDisplay(bone, m_world);
            GRP_AddMember(g, bone);
            m_bones.push_back(bone);
            Forget(bone); // the skeleton's release removes its bones
        }
        // The skeleton pointer is set directly below, so its reference has to be counted by hand.
        // Adding members does not count any.
        GRP_AddRef(g);
        ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
        a->pst_Skeleton = g;
        auto* shape = static_cast<ANI_tdst_BoneVisuals*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(ANI_tdst_BoneVisuals)));
        // Slots past the last bone keep 0xFF as their first value, so no id from 10 up to 10 + n -
        // 1 can match them by accident. The fill also covers the reference count, which is why
        // that is set afterwards.
        std::memset(shape, 0xFF, sizeof *shape);
        shape->uw_NbRefs = 1;
        for (uint32_t i = 0; i < n; ++i)
            shape->auc_FirstValues[i] = static_cast<uint8_t>(10 + i);
        // Both pointers name the same table under a single count: the count goes by owner, not by
        // pointer.
        a->pst_DefaultShape = a->pst_Shape = shape;
        ANI_BindSkeleton(g, o);
        return o;
    }
    // A model group of a root and its child, plain objects of the world.
    GRP_tdst_Group* Model(OBJ_tdst_GameObject** root, OBJ_tdst_GameObject** child)
    {
        GRP_tdst_Group* model = GRP_Create();
        *root = MakeInWorld(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy);
        *child = MakeInWorld(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy);
        // Only the initial father is set here. The tests on copies check that pst_Father of the
        // copied child leads to the copied root.
        OBJ_pst_GetHierarchy(*child)->pst_FatherInit = *root;
        GRP_AddMember(model, *root);
        GRP_AddMember(model, *child);
        return model;
    }
    std::vector<OBJ_tdst_GameObject*> m_bones;
};
} // namespace

TEST_F(Skeleton, BoundBonesAreChildrenKeptOutOfTheDisplay)
{
    OBJ_tdst_GameObject* o = Owner(2);
    for (OBJ_tdst_GameObject* bone : m_bones)
    {
        EXPECT_TRUE(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone);
        const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(bone);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->pst_Father.Get(), o);
        EXPECT_EQ(h->pst_FatherInit.Get(), o);
        ASSERT_NE(OBJ_pst_GetInitialMatrix(bone), nullptr);
        EXPECT_EQ(h->st_LocalMatrix.st_X.x, 1.0f);
        EXPECT_FALSE(InDisplayList(m_world, bone));
        EXPECT_EQ(ANI_GetSkeletonOwner(bone), o);
    }
    OBJ_tdst_GameObject** members = nullptr;
    // Hands out the member array through the second argument and returns how many entries it has,
    // so members[1] is the last valid one here.
    ASSERT_EQ(ANI_GetSkeletonMembers(o, &members), 2u);
    EXPECT_EQ(members[1], m_bones[1]);
    // One member by index: the same answers, null past the end and without a skeleton.
    EXPECT_EQ(ANI_pst_GetSkeletonMember(o, 1), m_bones[1]);
    EXPECT_EQ(ANI_pst_GetSkeletonMember(o, 2), nullptr);
    // A bone belongs to a skeleton but has none of its own, so asking it for a member gives null.
    EXPECT_EQ(ANI_pst_GetSkeletonMember(m_bones[0], 0), nullptr);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    const Ptr32<GRP_tdst_Group> skeleton = a->pst_Skeleton;
    a->pst_Skeleton = nullptr;
    EXPECT_EQ(ANI_pst_GetSkeletonMember(o, 0), nullptr);
    // Put back so that the owner leaves the test with its skeleton still attached.
    a->pst_Skeleton = skeleton;
}

TEST_F(Skeleton, BonesByChannelIdNeedASkeletonAndAShape)
{
    OBJ_tdst_GameObject* o = Owner(3);
    // Bone i has id 10 + i, so id 12 is bone 2 and id 11 is bone 1.
    EXPECT_EQ(ANI_GetBoneById(o, 12), m_bones[2]);
    EXPECT_EQ(ANI_GetBoneIndexById(o, 11), 1);
    // 0xFF is the index for "not found", so it can never serve as the index of a real bone.
    EXPECT_EQ(ANI_GetBoneIndexById(o, 99), 0xFF);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    const Ptr32<ANI_tdst_BoneVisuals> shape = a->pst_Shape;
    // The ids live in the shape table, so without it both lookups fail even though the skeleton is
    // still there.
    a->pst_Shape = nullptr;
    EXPECT_EQ(ANI_GetBoneById(o, 12), nullptr);
    EXPECT_EQ(ANI_GetBoneIndexById(o, 12), 0xFF);
    a->pst_Shape = shape;
}

TEST_F(Skeleton, HiddenAndShownChoicesAndUnknownBonesChangeNothing)
{
    OBJ_tdst_GameObject* o = Owner(2);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    // With a last argument of 0 the second one is a bone index; with 1, as in the next call, it is
    // a channel id. Id 11 is 10 + 1, so both calls reach bone 1.
    ANI_SetBoneVisual(o, 1, ANI_C_Choice_Hidden, 0);
    // Hiding sets both bits of 0x20200000, and the comparison with the full mask fails if just one
    // is set. Showing the bone must clear both.
    EXPECT_EQ(m_bones[1]->ul_StatusFlags & 0x20200000u, 0x20200000u);
    EXPECT_EQ(a->pst_Shape->auc_VisualChoices[1], ANI_C_Choice_Hidden);
    ANI_SetBoneVisual(o, 11, ANI_C_Choice_Own, 1);
    EXPECT_EQ(m_bones[1]->ul_StatusFlags & 0x20200000u, 0u);
    EXPECT_EQ(a->pst_Shape->auc_VisualChoices[1], ANI_C_Choice_Own);

    // A copy of the whole table, compared byte by byte at the end, catches a write to any slot and
    // not just to the ones named in the calls.
    const ANI_tdst_BoneVisuals before = *a->pst_Shape;
    ANI_SetBoneVisual(o, 200, ANI_C_Choice_Hidden, 1); // no bone has that id
    ANI_SetBoneVisual(o, 70, ANI_C_Choice_Hidden, 0);  // past the skeleton
    // Bone 0 exists, so here it is the choice None itself that must leave the table alone.
    ANI_SetBoneVisual(o, 0, ANI_C_Choice_None, 0);
    EXPECT_EQ(std::memcmp(&before, a->pst_Shape.Get(), sizeof before), 0);
}

TEST_F(Skeleton, SharingLendsTheSkeletonAndReinitGivesTheOwnBack)
{
    OBJ_tdst_GameObject* first = Owner(1);
    OBJ_tdst_GameObject* second = Owner(1);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(first);
    GRP_tdst_Group* own = a->pst_Skeleton;
    // The first owner now uses the second's group and keeps its own aside in pst_OwnSkeleton. The
    // lent bones are hung under the borrower, which is why their father changes.
    ANI_ShareSkeleton(first, second);
    EXPECT_EQ(a->pst_Skeleton.Get(), OBJ_pst_GetAnim(second)->pst_Skeleton.Get());
    EXPECT_EQ(a->pst_OwnSkeleton.Get(), own);
    EXPECT_EQ(OBJ_pst_GetHierarchy(m_bones[1])->pst_Father.Get(), first);
    // Undoes both halves: the lent bones go back under the second owner and the first gets its own
    // group back.
    ANI_UnshareSkeleton(first, second);
    EXPECT_EQ(OBJ_pst_GetHierarchy(m_bones[1])->pst_Father.Get(), second);
    EXPECT_EQ(a->pst_Skeleton.Get(), own);

    ANI_ShareSkeleton(first, second);
    // Called while the skeleton is still lent, with no unshare before it. It must bring the own
    // group back and clear pst_OwnSkeleton, so that nothing is left to give back later.
    ANI_Reinit(first);
    EXPECT_EQ(a->pst_Skeleton.Get(), own);
    EXPECT_EQ(a->pst_OwnSkeleton.Get(), nullptr);
}

TEST_F(Skeleton, MapMemberAndCopiesRelinkedToTheirCopiedFathers)
{
    OBJ_tdst_GameObject* root = nullptr;
    OBJ_tdst_GameObject* child = nullptr;
    GRP_tdst_Group* model = Model(&root, &child);
    GRP_tdst_Group* copy = GRP_Create();
    GRP_CopyMembers(m_world, model, copy);
    ASSERT_EQ(GRP_MemberCount(copy), 2u);
    OBJ_tdst_GameObject* c0 = GRP_GetMember(copy, 0);
    OBJ_tdst_GameObject* c1 = GRP_GetMember(copy, 1);
    EXPECT_NE(c0, root);
    EXPECT_FALSE(c0->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated);
    EXPECT_EQ(OBJ_pst_GetHierarchy(c1)->pst_Father.Get(), c0);
    // A member of the model maps to the member at the same place in the copy: child is at index 1,
    // so the answer is c1.
    EXPECT_EQ(GRP_MapMember(model, copy, child), c1);
    EXPECT_EQ(GRP_MapMember(model, copy, nullptr), nullptr);
    // The values 1 and 2 are codes and not addresses of objects. They must come back unchanged and
    // must not be followed as pointers.
    for (uint32_t actor : {1u, 2u})
    {
        auto* code = host::FromAddr32<OBJ_tdst_GameObject>(actor);
        EXPECT_EQ(GRP_MapMember(model, copy, code), code);
    }
    EXPECT_EQ(GRP_GetMember(copy, 2), nullptr);
    // GRP_CopyMembers made these objects, not MakeInWorld, so they are added to the fixture's list
    // by hand.
    m_objects.push_back(c0);
    m_objects.push_back(c1);
    GRP_Free(model);
    GRP_Free(copy);
}

TEST_F(Skeleton, TheLastDetachOfABonesGroupRemovesItsOtherBones)
{
    OBJ_tdst_GameObject* bone = MakeInWorld(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Bone);
    OBJ_tdst_GameObject* other = MakeInWorld(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Bone);
    OBJ_tdst_GameObject* plain = MakeInWorld(OBJ_C_IdentityFlag_BaseObject);
    GRP_tdst_Group* g = GRP_Create();
    GRP_AddMember(g, other);
    GRP_AddMember(g, bone);
    GRP_AddMember(g, plain);
    GRP_ObjSetGroup(bone, g);
    GRP_ObjSetGroup(plain, g);
    // Only GRP_ObjSetGroup counted here: two objects were given the group, while the three added
    // members left the count alone.
    EXPECT_EQ(g->l_NbRefs, 2);
    // Takes the count from 2 to 1. The group is still in use, so its members have to stay in the
    // world.
    GRP_ObjDetachGroup(plain, 0);
    EXPECT_TRUE(InTable(m_world->st_AllWorldObjects, other));
    // The next detach removes this object, so the fixture must let go of it first or it would be
    // left holding a removed object.
    Forget(other);
    // The last reference goes, and because the object is a bone the other bone leaves the world
    // with it. The detached bone itself stays and only loses its group flag and pointer.
    GRP_ObjDetachGroup(bone, 0);
    EXPECT_FALSE(InTable(m_world->st_AllWorldObjects, other));
    EXPECT_TRUE(InTable(m_world->st_AllWorldObjects, bone));
    EXPECT_FALSE(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Group);
    EXPECT_EQ(bone->pst_Extended->pst_Group.Get(), nullptr);
}

TEST_F(Skeleton, ACloneTakesItsOwnBonesTheShapeAndTheFirstPose)
{
    OBJ_tdst_GameObject* source = Owner(1);
    ANI_tdst_Anim* s = OBJ_pst_GetAnim(source);
    OBJ_tdst_GameObject* root = nullptr;
    OBJ_tdst_GameObject* child = nullptr;
    GRP_tdst_Group* model = Model(&root, &child);
    // Counts the source's own use of the model, so the clone below takes the count from 1 to 2.
    GRP_AddRef(model);
    s->pst_SkeletonModel = model;
    EVE_tdst_ListTracksData* d = MakeTrackData({30, 30});
    GiveKit(source, MakeKit({MakeAction({Item({d})})}));
    ASSERT_EQ(d->ul_NbUsers, 1u);

    OBJ_tdst_GameObject* o = MakeInWorld(OBJ_C_IdentityFlag_BaseObject);
    // The target starts as a plain base object; the call has to give it its animation data as well
    // as the skeleton.
    ANI_CopySkeletonPose(o, source, 0);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pst_SkeletonModel.Get(), model);
    EXPECT_EQ(model->l_NbRefs, 2);
    // The clone's bones are copied from the two-member model, not from the source's bound
    // skeleton, which has just one bone. The copied root hangs under the clone and the copied
    // child under that root.
    OBJ_tdst_GameObject* c0 = GRP_GetMember(a->pst_Skeleton, 0);
    OBJ_tdst_GameObject* c1 = GRP_GetMember(a->pst_Skeleton, 1);
    ASSERT_NE(c0, nullptr);
    EXPECT_NE(c0, root);
    EXPECT_EQ(OBJ_pst_GetHierarchy(c0)->pst_Father.Get(), o);
    EXPECT_EQ(OBJ_pst_GetHierarchy(c1)->pst_Father.Get(), c0);
    EXPECT_EQ(a->pst_Shape.Get(), s->pst_Shape.Get());
    // The shape table is shared and not copied: the same pointer, with the count raised from 1 to
    // 2.
    EXPECT_EQ(a->pst_DefaultShape->uw_NbRefs, 2);
    ANI_tdst_Player* p = Current(o);
    ASSERT_NE(p, nullptr);
    // Compared for equality, so any other player flag set on the clone, such as the secondary one,
    // fails the test.
    EXPECT_EQ(a->uc_PlayerFlags, ANI_C_Player_Current);
    EXPECT_EQ(p->st_Channels.f_Frequency, 0.0f); // it stands in the first pose
    EXPECT_EQ(d->ul_NbUsers, 2u);                // the clone holds the data it plays
    EXPECT_EQ(Position(p), 0.0f);
}

TEST_F(Skeleton, SavedBoneVisualsReplaceTheBonesOwnOrAreReleased)
{
    OBJ_tdst_GameObject* o = Owner(1);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    VIS_tdst_Visual* saved[2];
    for (VIS_tdst_Visual*& v : saved)
    {
        // These come from the main allocator because the animation takes them over: one ends up as
        // a bone's visual and the other is released.
        v = static_cast<VIS_tdst_Visual*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(VIS_tdst_Visual)));
        *v = VIS_tdst_Visual{};
    }
    // Two visuals for a skeleton of one bone, so that the restore meets both a bone to give one to
    // and an entry left over.
    ASSERT_TRUE(ANI_TakeVisuals(a, saved, 2));
    ANI_RestoreBoneVisuals(a);
    // Bone 0 shows the same (no) graphic object: the saved visual is its own now;
    // entry 1 has no bone and goes (ASan checks).
    EXPECT_EQ(OBJ_pst_GetVisual(m_bones[0]), saved[0]);
    EXPECT_EQ(a->apst_SavedBoneVisuals.Get(), nullptr);
    EXPECT_EQ(a->ul_SavedBoneVisualCount, 0u);
    EXPECT_TRUE(a->uc_SkeletonFlags & ANI_C_Skeleton_HasGeometry); // restored without flag 0x40
}
