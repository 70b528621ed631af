// Object-group and sector built-ins: groups hidden and culled as one, the
// sector registry kept by sorting, and culling through windows seen from a
// view's camera.
#include "AIfunctions_grp.h"
#include "ANImain.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "WORskeleton.h"
#include "BuiltinObjectSupport.h"
#include "DISdata.h"
#include "Math/MATHvars.h"
#include "WORdisplay.h"
#include "WORlists.h"

namespace
{
using namespace bt;

constexpr uint32_t Culled = OBJ_C_StatusFlag_SectoHide;

class BuiltinSector : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        AI_ClearSectors();
    }
    void TearDown() override
    {
        for (OBJ_tdst_GameObject* o : m_Grouped)
            GRP_ObjDetachGroup(o, 0);
        AI_ClearSectors();
        if (m_Display)
            DISP_DestroyDisplay(m_Display);
        ObjectTest::TearDown();
    }
    // An active object with a unit box at a position.
    OBJ_tdst_GameObject* At(const MATH_tdst_Vector& p, float half = 1.0f)
    {
        OBJ_tdst_GameObject* o = MakeInWorld();
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
        o->pst_BV->st_Min = {-half, -half, -half};
        o->pst_BV->st_Max = {half, half, half};
        Place(o, p);
        return o;
    }
    // An owner whose group holds the members.
    OBJ_tdst_GameObject* Grouped(std::initializer_list<OBJ_tdst_GameObject*> members)
    {
        OBJ_tdst_GameObject* o = MakeInWorld();
        GRP_tdst_Group* g = GRP_Create();
        for (OBJ_tdst_GameObject* m : members)
            GRP_AddMember(g, m);
        GRP_ObjSetGroup(o, g);
        m_Grouped.push_back(o);
        return o;
    }
    static int32_t SectorOf(const OBJ_tdst_GameObject* o) { return o->pst_Extended->uw_ObjectList; }
    void OpenView()
    {
        MATH_Init(); // the side planes come from the sine table
        m_Display = DISP_CreateDisplay();
        DISP_SetupDriverTable(m_Display);
        m_Display->l_Width = 640;
        m_Display->l_Height = 480;
        WOR_tdst_View* v = m_World->pst_View;
        v->pst_DisplayData = m_Display;
        v->f_Focal = 1.5707964f;
        WOR_SetupViewCamera(v); // at the origin, looking down -y
    }
    static void Cull(OBJ_tdst_GameObject* o, std::initializer_list<OBJ_tdst_GameObject*> windows, int32_t sector)
    {
        static uint32_t array[1 + 8];
        std::memset(array, 0, sizeof array);
        uint32_t* w = array + 1;
        for (OBJ_tdst_GameObject* x : windows)
            *w++ = host::Addr32(x);
        AI_PushTypedRef({AI_C_TypeIdx_Object, reinterpret_cast<char*>(array)});
        Call(o, 15352, {Int(0), Int(sector)});
    }

    std::vector<OBJ_tdst_GameObject*> m_Grouped;
    DISP_tdst_DisplayData* m_Display = nullptr;
};

TEST_F(BuiltinSector, ObjectsSortIntoTheFirstRegisteredVolumeThatHoldsThem)
{
    OBJ_tdst_GameObject* a = At({0, 0, 0}, 5);
    OBJ_tdst_GameObject* b = At({3, 0, 0}, 5);
    EXPECT_EQ(Get(a, 15350, {Int(0)}).Int(), -1);
    EXPECT_EQ(AI_gst_Sectors.ul_NbOwners, 0u);
    EXPECT_EQ(Get(a, 15350, {Int(1)}).Int(), 0);
    EXPECT_EQ(AI_GRPAddSector(b, 1), 1);
    // In both volumes: the first registered; in the second alone: that one.
    OBJ_tdst_GameObject* o = At({2, 0, 0});
    o->ul_StatusFlags |= Culled;
    AI_SortIntoSector(o);
    EXPECT_EQ(SectorOf(o), 0);
    EXPECT_FALSE(o->ul_StatusFlags & Culled);
    Place(o, {7, 0, 0});
    AI_SortIntoSector(o);
    EXPECT_EQ(SectorOf(o), 1);
    EXPECT_EQ(AI_gst_Sectors.aul_NbMembers[0], 0u);
    EXPECT_EQ(AI_gst_Sectors.apst_Members[1][0], o);
    // Out of all volumes, or marked for none: no sector.
    Place(o, {50, 0, 0});
    AI_SortIntoSector(o);
    EXPECT_EQ(SectorOf(o), 0xFFFF);
    EXPECT_EQ(AI_gst_Sectors.aul_NbMembers[1], 0u);
    Place(o, {7, 0, 0});
    o->ul_StatusFlags |= OBJ_C_StatusFlag_AlwaysVisible;
    AI_SortIntoSector(o);
    EXPECT_EQ(SectorOf(o), 0xFFFF);
}

TEST_F(BuiltinSector, LeavingASectorMovesItsLastMemberIntoTheSlot)
{
    OBJ_tdst_GameObject* s = At({0, 0, 0}, 5);
    AI_GRPAddSector(s, 1);
    OBJ_tdst_GameObject* m[3] = {At({1, 0, 0}), At({2, 0, 0}), At({3, 0, 0})};
    for (OBJ_tdst_GameObject* x : m)
        AI_SortIntoSector(x);
    AI_RemoveFromSector(m[0]);
    EXPECT_EQ(AI_gst_Sectors.aul_NbMembers[0], 2u);
    EXPECT_EQ(AI_gst_Sectors.apst_Members[0][0], m[2]);
    EXPECT_EQ(m[2]->pst_Extended->uw_ObjectListSlot, 0);
    EXPECT_EQ(AI_gst_Sectors.apst_Members[0][2], nullptr);
    // Sorting again where it stands changes nothing.
    AI_SortIntoSector(m[2]);
    EXPECT_EQ(AI_gst_Sectors.aul_NbMembers[0], 2u);
    EXPECT_EQ(AI_gst_Sectors.apst_Members[0][0], m[2]);
}

TEST_F(BuiltinSector, RemovingTheMiddleSectorMovesTheLastIntoItsIndex)
{
    OBJ_tdst_GameObject* s[3] = {At({0, 0, 0}, 2), At({10, 0, 0}, 2), At({20, 0, 0}, 2)};
    for (OBJ_tdst_GameObject* x : s)
        AI_GRPAddSector(x, 1);
    OBJ_tdst_GameObject* inMiddle = At({10, 1, 0});
    OBJ_tdst_GameObject* inLast = At({20, 1, 0});
    AI_SortIntoSector(inMiddle);
    AI_SortIntoSector(inLast);
    inMiddle->ul_StatusFlags |= Culled;
    Call(s[1], 15354, {});
    EXPECT_EQ(AI_gst_Sectors.ul_NbOwners, 2u);
    EXPECT_EQ(AI_gst_Sectors.apst_Owners[1], s[2]);
    EXPECT_EQ(SectorOf(inMiddle), 0xFFFF);
    EXPECT_FALSE(inMiddle->ul_StatusFlags & Culled);
    EXPECT_EQ(SectorOf(inLast), 1);
    EXPECT_EQ(AI_gst_Sectors.aul_NbMembers[1], 1u);
    EXPECT_EQ(AI_gst_Sectors.aul_NbMembers[2], 0u);
    // Not an owner: nothing.
    AI_GRPRemoveSector(inLast);
    EXPECT_EQ(AI_gst_Sectors.ul_NbOwners, 2u);
}

TEST_F(BuiltinSector, GroupMembersAreCulledHiddenAndExcludedTogether)
{
    OBJ_tdst_GameObject* s = At({0, 0, 0}, 5);
    AI_GRPAddSector(s, 1);
    OBJ_tdst_GameObject* a = At({0, 0, 0});
    OBJ_tdst_GameObject* b = At({1, 0, 0});
    OBJ_tdst_GameObject* inSector = At({2, 0, 0});
    AI_SortIntoSector(inSector);
    OBJ_tdst_GameObject* o = Grouped({a, b});
    Call(o, 15302, {Int(-1), Int(1)});
    EXPECT_TRUE(a->ul_StatusFlags & b->ul_StatusFlags & Culled);
    EXPECT_FALSE(inSector->ul_StatusFlags & Culled);
    AI_GRPSetCulled(o, 0, 1);
    EXPECT_TRUE(inSector->ul_StatusFlags & Culled);
    // A sector past the count: the group only.
    Call(o, 15302, {Int(5), Int(0)});
    EXPECT_FALSE((a->ul_StatusFlags | b->ul_StatusFlags) & Culled);
    EXPECT_TRUE(inSector->ul_StatusFlags & Culled);

    Call(o, 15300, {Int(1)});
    EXPECT_TRUE(a->ul_StatusFlags & b->ul_StatusFlags & OBJ_C_StatusFlag_Hidden);
    AI_GRPSetHidden(o, 0);
    EXPECT_FALSE((a->ul_StatusFlags | b->ul_StatusFlags) & OBJ_C_StatusFlag_Hidden);
    Call(o, 15301, {Int(1)});
    EXPECT_TRUE(a->ul_StatusFlags & b->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated);
    Call(o, 15353, {});
    EXPECT_TRUE(a->ul_StatusFlags & b->ul_StatusFlags & 0x10000);
    EXPECT_FALSE(inSector->ul_StatusFlags & 0x10000);
    // Without a group nothing changes.
    Call(inSector, 15353, {});
    EXPECT_FALSE(inSector->ul_StatusFlags & 0x10000);
}

TEST_F(BuiltinSector, CandidatesSeenThroughAWindowStayUnculled)
{
    OpenView();
    // Looking down -y: a small window straight ahead, one member behind it,
    // one off to the side (in view, not through the window), one in sector 0.
    OBJ_tdst_GameObject* window = At({0, -10, 0}, 0.5f);
    OBJ_tdst_GameObject* through = At({0, -30, 0});
    OBJ_tdst_GameObject* aside = At({15, -30, 0});
    OBJ_tdst_GameObject* s = At({0, -60, 0}, 5);
    AI_GRPAddSector(s, 1);
    OBJ_tdst_GameObject* inSector = At({0, -60, 0});
    AI_SortIntoSector(inSector);
    ASSERT_EQ(SectorOf(inSector), 0);
    OBJ_tdst_GameObject* o = Grouped({through, aside});
    through->ul_StatusFlags |= Culled;
    Cull(o, {window}, 0);
    EXPECT_FALSE(through->ul_StatusFlags & Culled);
    EXPECT_FALSE(inSector->ul_StatusFlags & Culled);
    EXPECT_TRUE(aside->ul_StatusFlags & Culled);
    // A hidden window counts for nothing: every candidate is culled, as with
    // an empty list.
    window->ul_StatusFlags |= OBJ_C_StatusFlag_Hidden;
    Cull(o, {window}, 0);
    EXPECT_TRUE(through->ul_StatusFlags & inSector->ul_StatusFlags & Culled);
    window->ul_StatusFlags &= ~OBJ_C_StatusFlag_Hidden;
    AI_GRPSetCulled(o, 0, 0);
    Cull(o, {}, -1);
    EXPECT_TRUE(through->ul_StatusFlags & aside->ul_StatusFlags & Culled);
    EXPECT_FALSE(inSector->ul_StatusFlags & Culled);
}

TEST_F(BuiltinSector, AWindowFarOffTheViewAxisStopsTheRoutine)
{
    OpenView();
    // A wide window whose outer corners lie far off the axis: the routine
    // stops there, after the first window cleared what it showed.
    OBJ_tdst_GameObject* window = At({0, -10, 0}, 0.5f);
    OBJ_tdst_GameObject* wide = At({0, -3, 0}, 2.9f);
    OBJ_tdst_GameObject* through = At({0, -30, 0});
    OBJ_tdst_GameObject* aside = At({15, -30, 0});
    OBJ_tdst_GameObject* o = Grouped({through, aside});
    aside->ul_StatusFlags &= ~Culled;
    Cull(o, {window, wide}, -1);
    EXPECT_FALSE(through->ul_StatusFlags & Culled);
    EXPECT_FALSE(aside->ul_StatusFlags & Culled);
    // Without display data nothing happens.
    m_World->pst_View->pst_DisplayData = nullptr;
    AI_GRPCullThroughWindows(o, nullptr, 0, -1);
    EXPECT_FALSE(aside->ul_StatusFlags & Culled);
    m_World->pst_View->pst_DisplayData = m_Display;
}

TEST_F(BuiltinSector, ABoneTakesAndDropsAnotherObjectsGroup)
{
    OBJ_tdst_GameObject* member = At({0, 0, 0});
    OBJ_tdst_GameObject* source = Grouped({member});
    GRP_tdst_Group* shared = source->pst_Extended->pst_Group;
    // An animated object whose skeleton's bone 0 answers to id 7 and has no
    // visual of its own in the shape table.
    OBJ_tdst_GameObject* bone = Make(OBJ_C_IdentityFlag_Visu);
    OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_Anims);
    GRP_tdst_Group* skeleton = GRP_Create();
    GRP_AddMember(skeleton, bone);
    skeleton->l_NbRefs = 1;
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    a->pst_Skeleton = skeleton;
    auto* shape = static_cast<ANI_tdst_BoneVisuals*>(
        Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(ANI_tdst_BoneVisuals)));
    std::memset(shape, 0xFF, sizeof *shape);
    shape->uw_NbRefs = 1;
    shape->auc_FirstValues[0] = 7;
    a->pst_Shape = shape;

    Call(o, 15303, Join({{Int(3)}, Obj(source)})); // no bone 3
    EXPECT_FALSE(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Group);
    Call(o, 15303, Join({{Int(7)}, Obj(source)}));
    EXPECT_TRUE(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Group);
    EXPECT_EQ(bone->pst_Extended->pst_Group.Get(), shared);
    EXPECT_EQ(shared->l_NbRefs, 2);
    EXPECT_EQ(shape->auc_VisualChoices[0], 0); // the group's first member
    // A source without a group: the bone lets go; it stays a visual while
    // the shape table names one for it, and stops being one when not.
    AI_GRPSetBoneGroup(o, 7, member);
    EXPECT_EQ(shared->l_NbRefs, 1);
    EXPECT_FALSE(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Group);
    EXPECT_TRUE(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu);
    shape->auc_VisualChoices[0] = ANI_C_Choice_None;
    AI_GRPSetBoneGroup(o, 7, nullptr);
    EXPECT_FALSE(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu);
    // Without an animation record nothing happens.
    AI_GRPSetBoneGroup(member, 7, source);
    EXPECT_EQ(shared->l_NbRefs, 1);
    a->pst_Shape = nullptr;
    nok::Free(shape);
}
} // namespace
