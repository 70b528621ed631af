// Bone-visual tables, bone links, members of shared groups attached to a
// world and released with the group's last reference.
#include "WorldListFixture.h"

#include "BIGfiles.h"
#include "LOAdefs.h"
#include "ListFileWriter.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "UniverseWriter.h"
#include "MDFmodifier.h"
#include "WORlists.h"
#include "WORloading.h"
#include "WORskeleton.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include "base/memory/Allocator.h"

namespace
{
using namespace fix;

// Builds small bigfiles by hand and checks what the loader and the world code make of their bones.
class Skeleton : public WorldList
{
protected:
    OBJ_tdst_GameObject* Object(uint32_t key)
    {
        // The answer comes from the loader's own record of the key, so null also shows that an
        // object loaded earlier has since been removed.
        const uint32_t address = LOA_GetLoadedAddress(BIG_KeyToPos(key));
        return address == LOA_C_NotLoaded ? nullptr : host::FromAddr32<OBJ_tdst_GameObject>(address);
    }

    static UniverseObject Plain(uint32_t key, float x)
    {
        UniverseObject o{key, {}};
        o.Object.ObjectMatrix = Matrix::Translated(x, 0.0f, 0.0f);
        return o;
    }
};

// Two files probe the size rules: one with more entries than the table has room for, and one whose
// header promises more than the data holds.
TEST_F(Skeleton, BoneVisualTablesHoldAtMost64Bones)
{
    std::vector<BoneVisualFile> hundred;
    // Entry i names bone 99 - i with the values i and i + 1, so bone b should end up with 99 - b
    // and 100 - b. Entry 63, the last one read, gives bone 36 the values 63 and 64.
    for (uint8_t i = 0; i < 100; ++i)
        hundred.push_back({static_cast<uint8_t>(99 - i), i, static_cast<uint8_t>(i + 1)});
    std::vector<uint8_t> announcedMore = WriteBoneVisuals({{2, 7, 3}});
    announcedMore[0] = 40; // one entry there
    BigFileWriter writer;
    writer.AddFile(0x0D000001, WriteBoneVisuals(hundred));
    writer.AddFile(0x0D000002, announcedMore);
    Open(writer);

    auto* table = host::FromAddr32<ANI_tdst_BoneVisuals>(Load(0x0D000001, ANI_ul_CallbackLoadBoneVisuals));
    ASSERT_NE(table, nullptr);
    // The count is of entries read, not of bones filled: 64 were read, yet only bones 36 to 63, 28
    // of them, land in the table. The others keep 0xFF.
    EXPECT_EQ(table->uw_NbBones, 64);
    EXPECT_EQ(table->uw_NbRefs, 0);
    // The first 64 entries name bones 99 down to 36: those from 64 up are ignored.
    for (uint32_t bone = 0; bone < 64; ++bone)
    {
        const bool given = bone >= 36;
        EXPECT_EQ(table->auc_FirstValues[bone], given ? 99 - bone : 0xFF) << bone;
        EXPECT_EQ(table->auc_VisualChoices[bone], given ? 100 - bone : 0xFF) << bone;
    }
    // The table was loaded directly and has no references, so the test frees it itself.
    nok::Free(table);

    table = host::FromAddr32<ANI_tdst_BoneVisuals>(Load(0x0D000002, ANI_ul_CallbackLoadBoneVisuals));
    ASSERT_NE(table, nullptr);
    // The header says 40, but the count must follow the one entry really present: bone 2, with 7
    // and 3. Its neighbour, bone 3, stays at 0xFF.
    EXPECT_EQ(table->uw_NbBones, 1);
    EXPECT_EQ(table->auc_VisualChoices[2], 3);
    EXPECT_EQ(table->auc_VisualChoices[3], 0xFF);
    nok::Free(table);
}

TEST_F(Skeleton, BoneLinksFollowTheGlobalMatrixOrAnAdditionalMatrixInRange)
{
    UniverseFiles u;
    u.WorldListKey = 0x0D000001;
    UniverseWorld w;
    w.Key = 0x0D000010;
    w.World.Name = "Links";
    w.World.ObjectCapacity = 4;
    w.World.ObjectListKey = 0x0D000011;
    UniverseObject target = Plain(0x0D000100, 1.0f);
    target.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdAddMatrices;
    target.Object.AddMatrices = {{Matrix::Translated(0, 1, 0), "a"}, {Matrix::Translated(0, 2, 0), "b"}};
    UniverseObject linking = Plain(0x0D000101, 2.0f);
    linking.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdAddMatrices | kGaoIdBoneLinks;
    // One link for each case: 0xFFFFFFFF asks for the target's global matrix, 1 for its second
    // additional matrix, 2 is one past the two it has, and the last names no object at all. The
    // two that cannot be resolved must stay in the list with a null matrix, so that the count
    // remains 4.
    linking.Object.BoneLinks = {{0x0D000100, 0xFFFFFFFF}, {0x0D000100, 1}, {0x0D000100, 2}, {kNoKey, 0}};
    w.Objects = {target, linking};
    u.Worlds = {w};
    BigFileWriter writer;
    AddUniverse(writer, u);
    Open(writer);
    WOR_LoadUniverse(LOA_C_NoKey);
    WOR_LoadWOL(u.WorldListKey, 0);

    OBJ_tdst_GameObject* t = Object(0x0D000100);
    OBJ_tdst_GameObject* l = Object(0x0D000101);
    ASSERT_TRUE(t && l);
    const OBJ_tdst_AddMatrices* links = l->pst_Base->pst_AddMatrices;
    ASSERT_EQ(links->ul_Count, 4u);
    // Bone links sit in the same field as additional matrices, but the elements differ: the
    // linking object's array holds entries that point to a matrix, while the target's holds the
    // matrices themselves. Each array needs its own cast.
    const auto* entries = reinterpret_cast<const OBJ_tdst_AddPosition*>(links->p_Array.Get());
    const auto matrixOf = [&](uint32_t i) { return entries[i].pst_Matrix.Get(); };
    const auto* matrices = reinterpret_cast<MATH_tdst_Matrix*>(t->pst_Base->pst_AddMatrices->p_Array.Get());
    // Addresses are compared, not values: a link must point into the target itself, so that it
    // follows when the target moves.
    EXPECT_EQ(matrixOf(0), OBJ_pst_GetGlobalMatrix(t));
    EXPECT_EQ(matrixOf(1), matrices + 1);
    EXPECT_EQ(matrixOf(2), nullptr);
    EXPECT_EQ(matrixOf(3), nullptr);
}

// The members are named only by group files, never by a world's object list, so their place in the
// super world comes from the attach call alone and has to end with the group.
TEST_F(Skeleton, GroupMembersJoinTheWorldOutOfItsListsAndLeaveWithTheLastReference)
{
    // Group G: a bone, and a bone that owns group H of one more bone.
    BigFileWriter writer;
    // This bone ties the groups together: it is a member of G through the key list below, and its
    // extended block names H by key.
    UniverseObject owner = Plain(0x0D000201, 0.0f);
    owner.Object.IdentityFlags = kGaoIdExtended | kGaoIdGroupMember;
    owner.Object.Extended.GroupKey = 0x0D000040;
    for (const UniverseObject& o : {Plain(0x0D000200, 0.0f), owner, Plain(0x0D000202, 0.0f)})
        writer.AddFile(o.Key, WriteGao(o.Object));
    // A group file names a key list, and the list names the members: 0x30 leads to 0x31 and so to
    // bones 0x200 and 0x201, and 0x40 leads to 0x41 and bone 0x202.
    writer.AddFile(0x0D000030, WriteGroup({0x0D000031, 0}));
    writer.AddFile(0x0D000031, WriteKeyList({0x0D000200, 0x0D000201}));
    writer.AddFile(0x0D000040, WriteGroup({0x0D000041, 0}));
    writer.AddFile(0x0D000041, WriteKeyList({0x0D000202}));
    Open(writer);
    WOR_LoadUniverse(LOA_C_NoKey);
    WOR_tdst_World* super = WOR_GetSuperWorld();
    // No world list is loaded in this test, so the super world is made current by hand.
    WOR_gpst_CurrentWorld = super;

    auto* group = host::FromAddr32<GRP_tdst_Group>(Load(0x0D000030, GRP_ul_CallbackLoadGroup));
    ASSERT_NE(group, nullptr);
    WOR_AttachGroupMembers(group->pst_AllObjects, super);
    // Only G's list was passed in, so finding 0x202 here shows that the attach went down through
    // the owner into H. The bone flag is checked too, as none of the object files was written with
    // it by name.
    for (const uint32_t key : {0x0D000200u, 0x0D000201u, 0x0D000202u})
    {
        OBJ_tdst_GameObject* o = Object(key);
        ASSERT_NE(o, nullptr) << key;
        EXPECT_TRUE(Holds(super, o)) << key;
        EXPECT_TRUE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) << key;
    }
    // The count is taken after the first attach, so a member entered a second time would show as a
    // larger table.
    const uint32_t before = static_cast<uint32_t>(ObjectsOf(super).size());
    WOR_AttachGroupMembers(group->pst_AllObjects, super); // nothing twice
    EXPECT_EQ(ObjectsOf(super).size(), before);

    // Two references are added and two released: after the first release one is left and the
    // members must still be in the world, and the second lets them go.
    GRP_AddRef(group);
    GRP_AddRef(group);
    GRP_Release(group, 0);
    EXPECT_TRUE(Holds(super, Object(0x0D000200)));
    GRP_Release(group, 0);
    // Both members of G were removed; the bone that held H last took H's
    // bone with it.
    EXPECT_EQ(Object(0x0D000200), nullptr);
    EXPECT_EQ(Object(0x0D000201), nullptr);
    EXPECT_EQ(Object(0x0D000202), nullptr);
}
} // namespace
