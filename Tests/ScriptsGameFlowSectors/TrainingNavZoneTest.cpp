// The Training world's navigation zone after load: its set-up ran (area
// radius raised, no message box), and a move order's destination picked in
// its area lies on open floor of the world's grid, away from the asker.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_grid.h"
#include "AIlinktable.h"
#include "AIobject.h"
#include "BIGfiles.h"
#include "EnemyModels.h"
#include "GameFlowKeys.h"
#include "HeroKeys.h"
#include "LOAdefs.h"
#include "NavZoneVars.h"
#include "OBJstruct.h"
#include "SCRresolve.h"
#include "SampleTraining.h"
#include "SectorKeys.h"
#include "TEXlist.h"
#include "TrainingGrid.h"
#include "TrainingLevel.h"
#include "TrainingNavZone.h"
#include "TrainingScripts.h"
#include "UniverseWriter.h"
#include "WorldListFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class TrainingNavZone : public WorldList
{
protected:
    void SetUp() override
    {
        WorldList::SetUp();
        TEX_InitGlobalList();
        AI_InitLinkTable();
        m_SavedEnable = AI_gul_CompiledScriptsEnable;
        AI_gul_CompiledScriptsEnable = 1;
        const SCR_tdst_KeyList lists[] = {Hero_KeyList(), Sector_KeyList(), GameFlow_KeyList(), NavZone_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 4));
    }
    void TearDown() override
    {
        TEX_CloseGlobalList();
        AI_AIClearMainActor(1);
        AI_b_InstallCompiledScripts(nullptr, 0);
        AI_gul_CompiledScriptsEnable = m_SavedEnable;
        WorldList::TearDown();
    }
    uint32_t m_SavedEnable = 0;
};
} // namespace

TEST_F(TrainingNavZone, TheZoneIsSetUpAndItsPointsLieOnOpenFloor)
{
    fix::BigFileWriter writer;
    fix::UniverseFiles universe = fix::SampleUniverse();
    fix::AddTraining(writer, universe, TrainingScripts());
    fix::AddUniverse(writer, universe);
    Open(writer);
    WOR_LoadUniverse(LOA_C_NoKey);
    ASSERT_NE(WOR_LoadWOL(fix::kTrainingList, 0), nullptr);
    WOR_SendLoadCallbacks();

    OBJ_tdst_GameObject* zone = SCR_pst_ObjectOfKey(fix::kTrainingNavZone);
    ASSERT_TRUE(zone && zone->pst_Extended && zone->pst_Extended->pst_Ai);
    AI_tdst_Model* model = SCR_pst_ModelOfKey(NavZone_C_Model);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(AI_AIHasModel(zone, model));
    char* v = zone->pst_Extended->pst_Ai->pc_VarsBuffer.Get();
    EXPECT_EQ(*SCR_pVar<float>(v, NavZone_Var("mf_ZoneRadius")), NavZone_C_MinRadius);
    EXPECT_FALSE(zone->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg);

    // From the zone's centre and from a spot beside it, as an enemy there
    // would ask.
    const MATH_tdst_Vector z{fix::kTrainingNavZoneAt[0], fix::kTrainingNavZoneAt[1], fix::kTrainingNavZoneAt[2]};
    for (const MATH_tdst_Vector& p : {z, MATH_tdst_Vector{z.x - 1.0f, z.y, z.z}})
        for (int round = 0; round < 10; round++)
        {
            const MATH_tdst_Vector w = fn_PickPointInNodeArea(zone, &p);
            EXPECT_GE(std::hypot(w.x - p.x, w.y - p.y), 2.5f);
            EXPECT_TRUE(AI_GRIDIsOnGrid(zone, &w)) << w.x << ", " << w.y;
            EXPECT_FALSE(AI_GRIDGetCellCost(zone, &w) & fix::kTrainingGridWall) << w.x << ", " << w.y;
            // On the main floor, or past its far edge on the gate yard
            // or the yard's west floor, level with it.
            const bool main = w.x >= -8.0f && w.x <= 8.0f && w.y >= -17.0f && w.y <= -1.0f;
            const bool yards = w.x >= -20.0f && w.x <= 8.0f && w.y >= -29.0f && w.y <= -17.0f;
            EXPECT_TRUE(main || yards) << w.x << ", " << w.y;
        }
}
