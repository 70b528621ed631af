// Hierarchy passes, local and global matrices and the angle helpers.
#include <cmath>

#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJtables.h"
#include "ObjTestSupport.h"
#include "WORobjects.h"

namespace
{
constexpr float Pi = 3.14159265f;

using HierarchyTest = WorldTest;

// Goes through the engine's setter, unlike SetLocal, which writes the translation and its type bit
// by hand.
void Place(OBJ_tdst_GameObject* o, float x, float y, float z)
{
    const MATH_tdst_Vector p = {x, y, z};
    OBJ_SetPosition(o, &p);
}

// The object must have been made with identity 0x400000, because the hierarchy record is used
// without a null check. This sets the local matrix alone: the global one stays stale until a
// hierarchy pass or OBJ_ComputeGlobalMatrix combines it with the father's.
void SetLocal(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* father, float x, float y, float z)
{
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    h->pst_Father = father;
    h->st_LocalMatrix.st_T = {x, y, z};
    h->st_LocalMatrix.ul_Type |= MATH_Cul_Translation;
}

// The leaf can be right only if root and mid are computed before it, although the table lists them
// later. In frame 0 its x is 100 + 10 + 1 = 111.
TEST_F(HierarchyTest, FathersListedAfterTheirChildrenAreComputedFirstAndOnce)
{
    // A chain root -> mid -> leaf plus a second child of root, listed leaf first.
    OBJ_tdst_GameObject* root = Make(0x1000 | 0x400000);
    OBJ_tdst_GameObject* mid = Make(0x1000 | 0x400000);
    OBJ_tdst_GameObject* leaf = Make(0x1000 | 0x400000);
    OBJ_tdst_GameObject* side = Make(0x1000 | 0x400000);
    Place(root, 100, 0, 0);
    SetLocal(mid, root, 10, 0, 0);
    SetLocal(leaf, mid, 1, 0, 0);
    SetLocal(side, root, 0, 5, 0);
    for (OBJ_tdst_GameObject* o : {leaf, side, mid, root})
    {
        // The pass skips objects without this flag, so it has to be set before the first update.
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
        WOR_AddObjectToTables(m_world, o, 0);
    }
    // Three frames cover both parities of the pass counter. The root moves each time, so a result
    // left over from the frame before would show: the leaf goes 111, 112, 113.
    for (int frame = 0; frame < 3; frame++)
    {
        SCOPED_TRACE(frame);
        Place(root, 100.0f + frame, 0, 0);
        // Read before the update, which increments the counter: the marks are checked against the
        // value the pass ran with.
        const int32_t parity = m_world->l_HierarchyParity;
        WOR_UpdateHierarchy(m_world);
        EXPECT_FLOAT_EQ(OBJ_pst_GetGlobalMatrix(leaf)->st_T.x, 111.0f + frame);
        EXPECT_FLOAT_EQ(OBJ_pst_GetGlobalMatrix(side)->st_T.y, 5.0f);
        EXPECT_FLOAT_EQ(OBJ_pst_GetGlobalMatrix(side)->st_T.x, 100.0f + frame);
        for (OBJ_tdst_GameObject* o : {root, mid, leaf, side})
            EXPECT_TRUE(OBJ_IsPassDone(o, parity, OBJ_C_Mark_HierarchyPass));
        EXPECT_EQ(m_world->l_HierarchyParity, parity + 1);
    }
}

TEST_F(HierarchyTest, ObjectsThatAreNotPresentAreSkipped)
{
    // The father stays out of the world's tables; the child reaches it through pst_Father.
    OBJ_tdst_GameObject* father = Make(0x1000);
    OBJ_tdst_GameObject* child = MakeInWorld(0x1000 | 0x400000);
    Place(father, 3, 0, 0);
    SetLocal(child, father, 1, 0, 0);
    WOR_UpdateHierarchy(m_world);
    // Still the value from creation; a computed child would be at 3 + 1 = 4.
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(child)->st_T.x, 0.0f);
    child->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
    // A mark never written reads as done on odd frames: the object joins the pass within two frames.
    WOR_UpdateHierarchy(m_world);
    WOR_UpdateHierarchy(m_world);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(child)->st_T.x, 4.0f);
}

// Seen from the owner the sword is at (1, 2, 3), the sum of the three local translations. The
// owner's quarter turn about Z maps (x, y) to (-y, x), giving (-2, 1, 3), and its position adds 10
// to x: (8, 1, 3).
TEST_F(HierarchyTest, ChildOfABoneGoesThroughTheWholeChain)
{
    OBJ_tdst_GameObject* owner = Make(0x1000);
    OBJ_tdst_GameObject* bone1 = Make(0x1 | 0x1000 | 0x400000);
    OBJ_tdst_GameObject* bone2 = Make(0x1 | 0x1000 | 0x400000);
    OBJ_tdst_GameObject* sword = Make(0x1000 | 0x400000);
    MATH_MakeRotationZ(OBJ_pst_GetGlobalMatrix(owner), Pi / 2, true);
    Place(owner, 10, 0, 0);
    SetLocal(bone1, owner, 1, 0, 0);
    SetLocal(bone2, bone1, 0, 2, 0);
    SetLocal(sword, bone2, 0, 0, 3);
    OBJ_ComputeGlobalMatrix(sword);
    const MATH_tdst_Vector& t = OBJ_pst_GetGlobalMatrix(sword)->st_T;
    EXPECT_NEAR(t.x, 10.0f - 2.0f, 1e-5f);
    EXPECT_NEAR(t.y, 1.0f, 1e-5f);
    EXPECT_NEAR(t.z, 3.0f, 1e-5f);
    // Ancestors with identity bit 0x1 are passed over, so bone2 leads through bone1 to the owner.
    // The sword lacks that bit and is its own answer.
    EXPECT_EQ(OBJ_GetFirstListedAncestor(bone2), owner);
    EXPECT_EQ(OBJ_GetFirstListedAncestor(sword), sword);

    MATH_tdst_Matrix chain;
    // The owner has no hierarchy record, so there is no chain to combine and the result is 0.
    EXPECT_EQ(OBJ_ComputeChainMatrix(owner, &chain, 1), 0);
    ASSERT_EQ(OBJ_ComputeChainMatrix(sword, &chain, 0), 1);
    // The chain matrix stops short of the owner's own matrix: y is still 2, where the world
    // position has y = 1.
    EXPECT_NEAR(chain.st_T.y, 2.0f, 1e-5f);

    // The sword alone is entered in the late table; the bones between it and the owner are reached
    // through the fathers. With the owner at 20 the expected x is 20 - 2 = 18.
    TAB_PairTable_Append(&m_world->st_LateHierarchyTable, host::Addr32(sword), 0);
    Place(owner, 20, 0, 0);
    WOR_UpdateHierarchyLate(m_world);
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(sword)->st_T.x, 18.0f, 1e-5f);
}

// Scales off by 0.0005 count as unit and lose the scale type, while 0.01 is enough to keep it. The
// translation is the same in both cases: 6 - 5 = 1.
TEST_F(HierarchyTest, LocalMatrixDropsANearlyUnitScale)
{
    struct Case
    {
        MATH_tdst_Vector scale;
        bool kept;
    };
    const Case cases[] = {{{1.0005f, 0.9995f, 1.0f}, false}, {{1.01f, 1.0f, 1.0f}, true}};
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* father = Make(0x1000);
        OBJ_tdst_GameObject* child = Make(0x1000 | 0x400000);
        Place(father, 5, 0, 0);
        Place(child, 6, 0, 0);
        MATH_SetScale(OBJ_pst_GetGlobalMatrix(child), &c.scale);
        // The father is linked directly instead of through SetLocal, since the local matrix is
        // what the call below must produce.
        OBJ_pst_GetHierarchy(child)->pst_Father = father;
        OBJ_ComputeLocalMatrix(child);
        const MATH_tdst_Matrix* l = OBJ_GetLocalMatrix(child);
        EXPECT_EQ(MATH_b_HasScale(l), c.kept) << c.scale.x;
        EXPECT_NEAR(l->st_T.x, 1.0f, 1e-5f);
    }
}

TEST_F(HierarchyTest, InitialMatrixRules)
{
    OBJ_tdst_GameObject* plain = Make(0x1000);
    MATH_tdst_Matrix m{};
    MTX_SetIdentity(&m);
    m.st_T = {7, 0, 0};
    m.ul_Type |= MATH_Cul_Translation;
    OBJ_SetInitialMatrix(plain, &m);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(plain)->st_T.x, 0.0f) << "no initial matrix: nothing happens";
    // The nines are a marker: without an initial matrix the call must leave the output as it was.
    MATH_tdst_Vector sight = {9, 9, 9};
    OBJ_GetInitialSight(plain, &sight);
    EXPECT_EQ(sight.x, 9.0f);

    OBJ_tdst_GameObject* father = Make(0x1000);
    Place(father, 10, 0, 0);
    OBJ_tdst_GameObject* child = Make(0x1000 | 0x400000 | 0x10000 | 0x4000000);
    // The initial matrix is stored relative to this father, so a world x of 7 becomes 7 - 10 = -3,
    // while the third matrix keeps the world value.
    OBJ_pst_GetHierarchy(child)->pst_FatherInit = father;
    OBJ_SetInitialMatrix(child, &m);
    EXPECT_FLOAT_EQ(OBJ_pst_GetInitialMatrix(child)->st_T.x, -3.0f) << "kept in the initial father's frame";
    EXPECT_FLOAT_EQ(OBJ_pst_GetThirdMatrix(child)->st_T.x, 7.0f);
    // Restoring runs the other way: 10 + (-3) = 7 for the global matrix, and the relative value
    // goes to the local one.
    OBJ_RestoreInitialMatrix(child);
    EXPECT_FLOAT_EQ(OBJ_pst_GetGlobalMatrix(child)->st_T.x, 7.0f);
    EXPECT_FLOAT_EQ(OBJ_GetLocalMatrix(child)->st_T.x, -3.0f);

    // With no hierarchy there is no father's frame, and the initial matrix becomes the global one
    // unchanged.
    OBJ_tdst_GameObject* alone = Make(0x10000);
    OBJ_pst_GetInitialMatrix(alone)->st_T.x = 2.0f;
    OBJ_RestoreInitialMatrix(alone);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(alone)->st_T.x, 2.0f);
}

TEST(HierarchyAngles, AngleXYIgnoresHeightAndWraps)
{
    const MATH_tdst_Vector a = {1, 0, 5}, b = {1, 0, -3}, left = {0, 1, 0}, back = {-1, -0.001f, 0};
    EXPECT_NEAR(OBJ_AngleXY(nullptr, &a, &b), 0.0f, 1e-6f);
    EXPECT_NEAR(OBJ_AngleXY(nullptr, &a, &left), Pi / 2, 1e-5f);
    EXPECT_NEAR(OBJ_AngleXY(nullptr, &left, &a), -Pi / 2, 1e-5f);
    // The directions lie at about pi/2 and -pi + 0.001, so the plain difference is near -4.711.
    // Adding a full turn brings it into range at about 1.572.
    const float wrapped = OBJ_AngleXY(nullptr, &left, &back);
    EXPECT_TRUE(wrapped >= -Pi && wrapped <= Pi);
    EXPECT_NEAR(wrapped, Pi / 2, 1e-2f);
}

// The result is the first vector's pitch minus the second's, whatever their headings: 45 degrees
// against a flat vector gives pi/4, and against -45 degrees pi/2.
TEST(HierarchyAngles, PitchDelta)
{
    const MATH_tdst_Vector up45 = {1, 0, 1}, down45 = {1, 0, -1}, flat = {0, 1, 0};
    EXPECT_NEAR(OBJ_PitchDelta(nullptr, &up45, &flat), Pi / 4, 1e-5f);
    EXPECT_NEAR(OBJ_PitchDelta(nullptr, &down45, &flat), -Pi / 4, 1e-5f);
    EXPECT_NEAR(OBJ_PitchDelta(nullptr, &up45, &down45), Pi / 2, 1e-5f);
    const MATH_tdst_Vector up80 = {std::cos(1.4f), 0, std::sin(1.4f)}, down80 = {std::cos(1.4f), 0, -std::sin(1.4f)};
    // The pitches are 1.4 and -1.4, so the difference is 2.8 and the folded result about 0.342.
    EXPECT_NEAR(OBJ_PitchDelta(nullptr, &up80, &down80), Pi - 2.8f, 1e-5f) << "above pi/2 folds back";
}
} // namespace
