// A world reset puts the collision part of its objects back: out of the
// broad phase (so the next frame can take them in again), overlaps and zone
// masks cleared, a deformed mesh and turned line events back at rest.
#include <cstring>
#include <vector>

#include "ColSceneSupport.h"
#include "COLlineevt.h"
#include "COLload.h"
#include "Math/MATHmatrix.h"
#include "WORreset.h"

namespace
{
class CollisionResetTest : public ColSceneTest
{
protected:
    // One turnable segment from (1, 2, 3) to (4, 5, 6) on the cob.
    static void TurnableSegment(COL_tdst_Cob* cob)
    {
        const float words[] = {1, 2, 3, 4, 5, 6, 0, 0, 1, 1};
        std::vector<uint32_t> block = {1, 2, 0};
        for (const float f : words)
        {
            uint32_t w;
            std::memcpy(&w, &f, 4);
            block.push_back(w);
        }
        const auto bytes = static_cast<uint32_t>(block.size() * 4);
        ASSERT_EQ(COL_LoadLineEvtList(&cob->pst_LineEvts, reinterpret_cast<const char*>(block.data()), bytes), bytes);
    }
};
} // namespace

TEST_F(CollisionResetTest, AResetTakesObjectsOutOfTheBroadPhaseAndPutsTheirCollisionPartBack)
{
    OBJ_tdst_GameObject* faller = Faller({0, 0, 0.5f}, 1.0f);
    COL_tdst_Cob* cob = Mesh({{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}, {0, 1, 2});
    TurnableSegment(cob);
    OBJ_tdst_GameObject* ground = Static(cob, {0, 0, 0}, {-5, -5, -1}, {5, 5, 1});
    faller->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
    ASSERT_TRUE(COL_BroadPhase_Add(m_world->pst_BroadPhase, faller));
    COL_BroadPhase_SortAxes(m_world->pst_BroadPhase);
    ASSERT_EQ(faller->pst_Extended->pst_Col->pst_Overlap->ul_Count, 1u);

    // What the frames changed: zone masks, a deformed mesh, turned line
    // events and a moved previous matrix.
    COL_tdst_DetectionZoneSet* set = faller->pst_Extended->pst_Col->pst_Zones;
    set->uw_ActiveMask = 0x0001;
    set->uw_MaterialMask = 0x0F0F;
    set->uw_ContactWord = 0x8004;
    set->pst_PreviousMatrix->st_T = {9, 9, 9};
    COL_tdst_ColMap* map = ground->pst_Extended->pst_Col->pst_ColMap;
    map->uc_ActiveMask = 0x02;
    COL_Mesh_SaveOriginalPoints(cob);
    COL_pst_GetMesh(cob)->pst_Points.Get()[2].z = 3.0f;
    MATH_tdst_Matrix upsideDown{};
    MATH_MakeRotationX(&upsideDown, 3.14159265f, true);
    const MATH_tdst_Vector pivot = {0, 0, 0};
    COL_TurnLineEvtsToUpFace(ground, &upsideDown, &pivot);
    const COL_LineEvtSegment* segment = cob->pst_LineEvts->ppst_Events.Get()[0];
    ASSERT_NEAR(segment->st_End0.z, -3.0f, 1e-5f);
    OBJ_pst_GetGlobalMatrix(faller)->st_T = {1, 2, 0.5f};

    WOR_ResetWorld(m_world, 0);

    for (const OBJ_tdst_GameObject* o : {faller, ground})
        EXPECT_EQ(o->w_BroadPhaseSlot, -1);
    EXPECT_EQ(faller->pst_Extended->pst_Col->pst_Overlap->ul_Count, 0u);
    EXPECT_EQ(set->uw_ActiveMask, 0xFFFF);
    EXPECT_EQ(set->uw_MaterialMask, 0);
    EXPECT_EQ(set->uw_ContactWord, 0);
    EXPECT_EQ(std::memcmp(set->pst_PreviousMatrix.Get(), OBJ_pst_GetGlobalMatrix(faller), sizeof(MATH_tdst_Matrix)), 0);
    EXPECT_EQ(map->uc_ActiveMask, 255);
    EXPECT_EQ(COL_pst_GetMesh(cob)->pst_Points.Get()[2].z, 0.0f);
    EXPECT_EQ(segment->st_End0.z, 3.0f);
    EXPECT_EQ(segment->st_End1.y, 5.0f);

    // The next frame takes both back in, and the sort finds them again.
    COL_BroadPhase_AddTable(m_world->pst_BroadPhase, &m_world->st_ActivObjects);
    COL_BroadPhase_SortAxes(m_world->pst_BroadPhase);
    EXPECT_GE(faller->w_BroadPhaseSlot, 0);
    EXPECT_GE(ground->w_BroadPhaseSlot, 0);
    EXPECT_EQ(faller->pst_Extended->pst_Col->pst_Overlap->ul_Count, 1u);
}

TEST_F(CollisionResetTest, WithoutACurrentWorldTheSlotIsForgottenAndMissingPartsDropTheirFlags)
{
    OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x2000 | 0x100 | 0x200 | 0x400);
    o->w_BroadPhaseSlot = 7;
    WOR_gpst_CurrentWorld = nullptr;
    COL_ResetObjectCollision(o);
    WOR_gpst_CurrentWorld = m_world;
    EXPECT_EQ(o->w_BroadPhaseSlot, -1);
    EXPECT_EQ(o->ul_IdentityFlags & 0x700u, 0u) << "no zone set and no map";
}
