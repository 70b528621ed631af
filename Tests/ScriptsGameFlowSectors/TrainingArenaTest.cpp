// The sample's arena as MakeSampleData writes it, loaded with the komodo's
// routines: the komodo's template can play actions and has the bone its
// strike aims at, both columns carry a climbing line, and the column
// manager's start-up lists both columns with their height ranges, their
// nodes and its network.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_net.h"
#include "AIlinktable.h"
#include "AIobject.h"
#include "ArenaScripts.h"
#include "BossRoom.h"
#include "CreaturesKomodoKeys.h"
#include "CreaturesKomodoVars.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "SCRresolve.h"
#include "SampleTraining.h"
#include "TEXlist.h"
#include "TrainingArena.h"
#include "TrainingScripts.h"
#include "UniverseWriter.h"
#include "WorldListFixture.h"

#include <gtest/gtest.h>

namespace
{
// Fixture that opens the sample world with compiled scripts switched on and the komodo's routines
// installed. The base set-up runs first and the base teardown last, so everything added here is
// undone while the base world still stands.
class TrainingArenaLoad : public WorldList
{
protected:
    void SetUp() override
    {
        WorldList::SetUp();
        TEX_InitGlobalList();
        AI_InitLinkTable();
        // The switch is a global that outlives the test, so its old value is kept here and put
        // back in TearDown.
        m_SavedEnable = AI_gul_CompiledScriptsEnable;
        AI_gul_CompiledScriptsEnable = 1;
        const SCR_tdst_KeyList lists[] = {CreaturesKomodo_KeyList()};
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
    }
    void TearDown() override
    {
        TEX_CloseGlobalList();
        AI_b_InstallCompiledScripts(nullptr, 0);
        AI_gul_CompiledScriptsEnable = m_SavedEnable;
        WorldList::TearDown();
    }
    uint32_t m_SavedEnable = 0;
};

// Finds a variable by name in the column manager's table and returns a reference into the object's
// own buffer, with i picking the element of an array variable. T must match the stored type, and
// the object must have its extended and AI parts, since neither is checked here.
template <class T> T& ColumnsVar(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
{
    return *SCR_pVar<T>(o->pst_Extended->pst_Ai->pc_VarsBuffer.Get(), SCR_Var(Columns_Vars, name), i);
}
} // namespace

TEST_F(TrainingArenaLoad, TheKomodoHasItsKitAndBoneAndTheColumnManagerListsBothColumns)
{
    fix::BigFileWriter writer;
    fix::UniverseFiles universe = fix::SampleUniverse();
    fix::AddTraining(writer, universe, TrainingScripts());
    fix::AddBossRoom(writer, universe, {});
    AddSampleArena(writer, universe);
    // Comes after the training, boss room and arena additions, which all extend the same universe,
    // and before the file is opened.
    fix::AddUniverse(writer, universe);
    Open(writer);
    WOR_LoadUniverse(LOA_C_NoKey);
    ASSERT_NE(WOR_LoadWOL(fix::kArenaList, 0), nullptr);
    WOR_SendLoadCallbacks();

    OBJ_tdst_GameObject* komodo = SCR_pst_ObjectOfKey(fix::kArenaKomodoTemplate);
    ASSERT_NE(komodo, nullptr);
    EXPECT_TRUE(AI_ACTHasActionKit(komodo));
    EXPECT_NE(AI_ACTGetBone(komodo, 1), nullptr);

    OBJ_tdst_GameObject* manager = SCR_pst_ObjectOfKey(fix::kArenaColumnManager);
    // Guards the pointers that ColumnsVar follows unchecked.
    ASSERT_TRUE(manager && manager->pst_Extended && manager->pst_Extended->pst_Ai);
    EXPECT_EQ(ColumnsVar<int32_t>(manager, "mi_NbColumns"), 2);
    OBJ_tdst_GameObject* spawnNode = SCR_pst_ObjectOfKey(fix::kArenaColumnNodes[0][0]);
    ASSERT_NE(spawnNode, nullptr);
    // The first column's first node supplies the reference network; the loop below holds every
    // node to it.
    WOR_tdst_Network* network = AI_NETGetObjectNetwork(spawnNode);
    ASSERT_NE(network, nullptr);
    // The script variable keeps the network as a 32-bit address, so the host pointer is converted
    // before comparing.
    EXPECT_EQ(ColumnsVar<int32_t>(manager, "mo_ColumnNetwork"), static_cast<int32_t>(host::Addr32(network)));
    const float half = fix::kArenaColumnHalf[2];
    for (uint32_t c = 0; c < 2; c++)
    {
        EXPECT_EQ(ColumnsVar<Ptr32<OBJ_tdst_GameObject>>(manager, "mo_Column", c).Get(),
                  SCR_pst_ObjectOfKey(fix::kArenaColumns[c]))
            << c;
        EXPECT_EQ(ColumnsVar<int32_t>(manager, "mi_NbColumnNodes", c), 2) << c;
        EXPECT_NEAR(ColumnsVar<float>(manager, "mf_ColumnBottom", c), fix::kArenaColumnCentres[c][2] - half, 1e-3f) << c;
        EXPECT_NEAR(ColumnsVar<float>(manager, "mf_ColumnTop", c), fix::kArenaColumnCentres[c][2] + half, 1e-3f) << c;
        for (uint32_t slot = 0; slot < 2; slot++)
        {
            OBJ_tdst_GameObject* node = SCR_pst_ObjectOfKey(fix::kArenaColumnNodes[c][slot]);
            // Nodes are stored slot by slot with a stride of Columns_C_Columns, so column 1's
            // second node is at Columns_C_Columns + 1.
            EXPECT_EQ(ColumnsVar<Ptr32<OBJ_tdst_GameObject>>(manager, "mo_ColumnNode", slot * Columns_C_Columns + c).Get(),
                      node)
                << c << " " << slot;
            EXPECT_EQ(AI_NETGetObjectNetwork(node), network) << c << " " << slot;
        }
    }

    // At the spawn node the komodo finds the climbers' line, a column's.
    MATH_tdst_Vector at = {fix::kArenaColumnCentres[0][0], fix::kArenaColumnCentres[0][1],
                           fix::kArenaColumnNodeHeights[0]};
    bool column = false;
    // The search may find several lines, so one match of both kind and exact flags is enough;
    // finding none leaves the flag false and fails the test.
    AI_COLLineEvtFindInSphereWorld(komodo, 0, &at, 0.7f);
    for (int32_t i = 0; i < AI_COLLineEvtGetCount(komodo, 0); i++)
        column = column || (AI_COLLineEvtGetKind(komodo, 0, i) == 1 &&
                            AI_COLLineEvtGetFlags(komodo, 0, i) == static_cast<int32_t>(fix::kArenaColumnClimbFlags));
    EXPECT_TRUE(column);
}
