// Adding and removing components of live objects.
#include "COLstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJBoundingvolume.h"
#include "OBJgameobject.h"
#include "OBJtables.h"
#include "ObjTestSupport.h"
#include "WORobjects.h"
#include "base/memory/Allocator.h"

namespace
{
using IdentityFlagsTest = WorldTest;

// Each case asks for a complete set of identity bits, not a change to the current ones. The result
// can hold more than was asked, because components pull in the records they depend on, or less,
// because some bits are refused. A refused bit may still leave its record behind: asking for 0x100
// without a visual ends with 0x2000.
TEST_F(IdentityFlagsTest, DependentAndDataOnlyBits)
{
    struct Case
    {
        const char* what;
        // Bits in statusSet must all be on afterwards and bits in statusClear all off; a zero mask
        // checks nothing.
        uint32_t start, asked, expected, statusSet, statusClear;
    };
    const Case cases[] = {
        {"collision map without visual is dropped", 0, 0x100, 0x2000, 0, 0x80},
        {"collision map over a visual", 0x1000 | 0x4000, 0x100 | 0x4000, 0x1000 | 0x2000 | 0x4000 | 0x100, 0x80, 0},
        {"script asked gives the overlap list only", 0, 0x20, 0x2000, 0x20, 0},
        {"zones cannot be added", 0, 0x200 | 0x400, 0x2000, 0, 0},
        {"removing one zone kind removes both", 0x2000 | 0x200 | 0x400, 0x2000 | 0x400, 0x2000, 0, 0},
        {"group cannot be added", 0, 0x800000, 0, 0, 0},
        {"file word cannot be added", 0, 0x8000000, 0x2000, 0, 0},
        {"positions imply additional matrices and base", 0, 0x1000000, 0x1000000 | 0x200000 | 0x1000, 0, 0},
        {"dynamics brings the base record", 0, 0x4, 0x4 | 0x1000, 0, 0},
        {"message box brings the extended record", 0, 0x8000, 0x8000 | 0x2000, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject* o = Make(c.start);
        // Zones cannot be added by the call under test, so they are given at creation and their
        // data allocated here, which leaves the removal something to release.
        if (c.start & (0x200 | 0x400))
            COL_AllocZoneSet(o);
        OBJ_ChangeIdentityFlags(o, c.asked, 0xFFFFFFFFu);
        EXPECT_EQ(o->ul_IdentityFlags, c.expected);
        EXPECT_EQ(o->ul_StatusFlags & c.statusSet, c.statusSet);
        EXPECT_EQ(o->ul_StatusFlags & c.statusClear, 0u);
    }
}

// Bit 0x20 is not kept in the identity. It ends up as a status bit and an overlap list that starts
// empty.
TEST_F(IdentityFlagsTest, ScriptRequestMakesOverlapList)
{
    OBJ_tdst_GameObject* o = Make(0);
    OBJ_ChangeIdentityFlags(o, 0x20, 0xFFFFFFFFu);
    // The asserts stop the test before the next line would follow a null pointer.
    ASSERT_NE(o->pst_Extended.Get(), nullptr);
    ASSERT_NE(o->pst_Extended->pst_Col.Get(), nullptr);
    EXPECT_NE(o->pst_Extended->pst_Col->pst_Overlap.Get(), nullptr);
    EXPECT_EQ(o->pst_Extended->pst_Col->pst_Overlap->ul_Count, 0u);
}

// Matrices and positions share one array pointer and one count. Switching the kind keeps the count
// of 3 but starts with fresh elements, so no contents survive in either direction.
TEST_F(IdentityFlagsTest, PositionsReplaceMatricesAndBack)
{
    OBJ_tdst_GameObject* o = Make(0x1000 | 0x200000);
    OBJ_SetAdditionalMatrices(o, 3, 0);
    auto* m = reinterpret_cast<MATH_tdst_Matrix*>(o->pst_Base->pst_AddMatrices->p_Array.Get());
    // A marker that must be gone after the round trip.
    m[1].st_T.x = 5.0f;

    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | 0x1000000, 0xFFFFFFFFu);
    // Read again after the change, as the array now holds records of another type.
    const OBJ_tdst_AddMatrices* am = o->pst_Base->pst_AddMatrices;
    ASSERT_EQ(am->ul_Count, 3u);
    auto* p = reinterpret_cast<OBJ_tdst_AddPosition*>(am->p_Array.Get());
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(!p[i].pst_Matrix && !p[i].pst_Object && p[i].ul_Value == 0);

    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~0x1000000u, 0xFFFFFFFFu);
    // Clearing the positions bit leaves 0x200000 set: the object falls back to plain matrices
    // instead of losing the array.
    EXPECT_EQ(o->ul_IdentityFlags & 0x1200000u, 0x200000u);
    m = reinterpret_cast<MATH_tdst_Matrix*>(o->pst_Base->pst_AddMatrices->p_Array.Get());
    // Each matrix must come back with unit axes and no translation; a 5 in the second one would
    // mean the old data was reused.
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(m[i].st_X.x, 1.0f);
        EXPECT_EQ(m[i].st_Z.z, 1.0f);
        EXPECT_EQ(m[i].st_T.x, 0.0f);
    }
}

// The initial matrix takes the second place in the block and the third matrix follows it, so
// adding or removing bit 0x10000 shifts the third one. Pointers from the getters must be fetched
// again after each change.
TEST_F(IdentityFlagsTest, InitialAndThirdMatricesMoveInTheBlock)
{
    OBJ_tdst_GameObject* o = Make(0x4000000);
    OBJ_pst_GetGlobalMatrix(o)->st_T = {1, 2, 3};
    OBJ_pst_GetThirdMatrix(o)->st_T = {7, 8, 9};

    OBJ_ChangeIdentityFlags(o, 0x4000000 | 0x10000, 0xFFFFFFFFu);
    EXPECT_EQ(OBJ_pst_GetInitialMatrix(o)->st_T.x, 1.0f) << "initial matrix set from the global one";
    EXPECT_EQ(OBJ_pst_GetThirdMatrix(o)->st_T.x, 1.0f) << "the initial matrix setter writes the third one too";
    // Made different from the initial matrix, which holds 1. Otherwise the check after the removal
    // could not tell a moved third matrix from an initial one left in place.
    OBJ_pst_GetThirdMatrix(o)->st_T.x = 7.0f;

    OBJ_ChangeIdentityFlags(o, 0x4000000, 0xFFFFFFFFu);
    EXPECT_EQ(OBJ_pst_GetInitialMatrix(o), nullptr);
    EXPECT_EQ(OBJ_pst_GetThirdMatrix(o)->st_T.x, 7.0f) << "the third matrix moved into the second place";
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(o)->st_T.z, 3.0f);

    // Removing the third matrix as well must leave the global one untouched.
    OBJ_ChangeIdentityFlags(o, 0, 0xFFFFFFFFu);
    EXPECT_EQ(OBJ_pst_GetThirdMatrix(o), nullptr);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(o)->st_T.y, 2.0f);
}

// The dynamics record is gone when the call returns, so a table entry left until a later update
// would lead a pass to an object without one. The object stays in the active table.
TEST_F(IdentityFlagsTest, RemovingDynamicsLeavesTheDynamicsTableAtOnce)
{
    OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x4);
    ASSERT_TRUE(InTable(m_world->st_DynaTable, o));
    OBJ_ChangeIdentityFlags(o, 0x1000, 0xFFFFFFFFu);
    EXPECT_FALSE(InTable(m_world->st_DynaTable, o));
    EXPECT_EQ(o->pst_Base->pst_Dyna.Get(), nullptr);
    EXPECT_TRUE(InTable(m_world->st_ActivObjects, o));
}

// The object is already in the world, so both changes must reach the hierarchy table within the
// call, with no world update between.
TEST_F(IdentityFlagsTest, HierarchyJoinsAndLeavesTheTableOfAnActiveObject)
{
    OBJ_tdst_GameObject* o = MakeInWorld(0x1000);
    OBJ_ChangeIdentityFlags(o, 0x1000 | 0x400000, 0xFFFFFFFFu);
    EXPECT_TRUE(InTable(m_world->st_HierarchyTable, o));
    OBJ_ChangeIdentityFlags(o, 0x1000, 0xFFFFFFFFu);
    EXPECT_FALSE(InTable(m_world->st_HierarchyTable, o));
    EXPECT_EQ(o->pst_Base->pst_Hierarchy.Get(), nullptr);
}

// The father's initial matrix is used, not its current one: only the former is given x = 10 here.
// The child's relative 1 becomes 10 + 1 = 11.
TEST_F(IdentityFlagsTest, RemovingHierarchyPutsTheInitialMatrixBackInWorldSpace)
{
    OBJ_tdst_GameObject* father = Make(0x10000);
    OBJ_pst_GetInitialMatrix(father)->st_T = {10, 0, 0};
    OBJ_pst_GetInitialMatrix(father)->ul_Type |= MATH_Cul_Translation;
    OBJ_tdst_GameObject* child = Make(0x1000 | 0x400000 | 0x10000);
    OBJ_pst_GetHierarchy(child)->pst_FatherInit = father;
    OBJ_pst_GetInitialMatrix(child)->st_T = {1, 0, 0};
    OBJ_pst_GetInitialMatrix(child)->ul_Type |= MATH_Cul_Translation;
    OBJ_ChangeIdentityFlags(child, 0x1000 | 0x10000, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(OBJ_pst_GetInitialMatrix(child)->st_T.x, 11.0f);
}

// Going from the short to the long form keeps the sphere type but not the size. The radius starts
// at 2, the long form begins as a unit volume, and the way back therefore gives 1.
TEST_F(IdentityFlagsTest, LongVolumeKeepsTypeAndIsRecomputed)
{
    OBJ_tdst_GameObject* o = Make(0x80);
    OBJ_tdst_BV* bv = o->pst_BV;
    bv->st_Min = {0, 0, 0};
    bv->st_Max.x = 2.0f;
    OBJ_BV_SetMarker(bv, OBJ_C_BV_SphereMarker);
    OBJ_ChangeIdentityFlags(o, 0x80 | 0x80000, 0xFFFFFFFFu);
    // The volume record is replaced by the change, so the pointer is read again.
    bv = o->pst_BV;
    EXPECT_EQ(OBJ_BV_GetType(bv), OBJ_C_BV_Sphere);
    EXPECT_EQ(bv->st_OBBMax.x, 1.0f) << "the unit volume of the long form";
    EXPECT_EQ(bv->st_OBBMin.z, -1.0f);
    OBJ_ChangeIdentityFlags(o, 0x80, 0xFFFFFFFFu);
    EXPECT_EQ(OBJ_BV_GetType(o->pst_BV), OBJ_C_BV_Sphere);
    EXPECT_EQ(OBJ_BV_Radius(o->pst_BV), 1.0f);
}

TEST_F(IdentityFlagsTest, ComponentsComeAndGoWithoutLeaks)
{
    OBJ_tdst_GameObject* o = Make(0);
    // Leaves out 0x1000 and 0x2000 on purpose: the base and extended records must arrive through
    // the dependencies.
    const uint32_t all = 0x4 | 0x10 | 0x40 | 0x4000 | 0x8000 | 0x10000 | 0x40000 | 0x80000 | 0x200000 | 0x400000 |
                         0x2000000 | 0x4000000 | 0x20000000;
    OBJ_ChangeIdentityFlags(o, all, 0xFFFFFFFFu);
    EXPECT_EQ(o->ul_IdentityFlags, all | 0x1000 | 0x2000);
    EXPECT_NE(o->pst_Extended->pst_Design.Get(), nullptr);
    EXPECT_NE(o->pst_Extended->pst_Links.Get(), nullptr);
    EXPECT_NE(o->pst_Extended->pst_SoundParam.Get(), nullptr);
    // Keeps both records so that the component pointers inside them can still be read and checked
    // for null.
    OBJ_ChangeIdentityFlags(o, 0x1000 | 0x2000, 0xFFFFFFFFu);
    EXPECT_EQ(o->pst_Extended->pst_Design.Get(), nullptr);
    EXPECT_EQ(o->pst_Extended->pst_Msg.Get(), nullptr);
    EXPECT_EQ(o->pst_Extended->pst_Links.Get(), nullptr);
    EXPECT_EQ(o->pst_Extended->pst_SoundParam.Get(), nullptr);
    EXPECT_EQ(o->pst_Base->p_VisuOrAnim.Get(), nullptr);
    EXPECT_EQ(o->pst_Base->pst_AddMatrices.Get(), nullptr);
    // A null object is accepted and gives 0.
    EXPECT_EQ(OBJ_ChangeIdentityFlags(nullptr, 0, 0), 0);
}
} // namespace

namespace
{
using IdentityFlagsTablesTest = WorldTest;

// The freed zone set and collision map must not stay reachable from the passes' tables.
TEST_F(IdentityFlagsTablesTest, RemovingZonesOrCollisionMapLeavesTheirTables)
{
    // The zone bits have to be given at creation, and the two calls below supply the data behind
    // the zone and collision map bits before the object enters the tables.
    OBJ_tdst_GameObject* o = Make(0x1000 | 0x4000 | 0x2000 | 0x100 | 0x200 | 0x400);
    COL_AllocZoneSet(o);
    COL_AllocColMap(o);
    o->pst_World = m_world;
    WOR_AddObjectToTables(m_world, o, o->ul_IdentityFlags);
    ASSERT_TRUE(InTable(m_world->st_ZDMTable, o) && InTable(m_world->st_ZDETable, o) &&
                InTable(m_world->st_ColMapTable, o));
    // Clears one zone bit, yet both go, and the object must leave both zone tables.
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~0x200u, 0xFFFFFFFFu);
    EXPECT_EQ(o->ul_IdentityFlags & 0x600u, 0u);
    EXPECT_FALSE(InTable(m_world->st_ZDMTable, o));
    EXPECT_FALSE(InTable(m_world->st_ZDETable, o));
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~0x100u, 0xFFFFFFFFu);
    EXPECT_FALSE(InTable(m_world->st_ColMapTable, o));
    // The collision record itself stays; only its map pointer is cleared.
    EXPECT_EQ(o->pst_Extended->pst_Col->pst_ColMap.Get(), nullptr);
}
} // namespace
