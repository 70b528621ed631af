// Key scopes remember their answers from frame to frame: over the sample
// universe, worlds swapped, a bigfile closed and opened again and the
// look-up mode switched between two frames are seen by the next frame.
#include "AIcompiled.h"
#include "BIGfiles.h"
#include "SCRresolve.h"
#include "UniverseWriter.h"
#include "WORworldlist.h"
#include "WorldFileWriter.h"
#include "WorldListFixture.h"

#include <gtest/gtest.h>

namespace
{
// Objects of the sample universe's courtyard and tower, and two more lists.
constexpr uint32_t CourtyardObject = 0x0E000100;
constexpr uint32_t TowerObject = 0x0E000201;
constexpr uint32_t TowerOnly = 0x0E000002;
constexpr uint32_t Both = 0x0E000003;

class KeyScopes : public WorldList
{
protected:
    void SetUp() override
    {
        WorldList::SetUp();
        const fix::UniverseFiles universe = fix::SampleUniverse();
        m_ul_List = universe.WorldListKey;
        fix::BigFileWriter writer;
        fix::AddUniverse(writer, universe);
        const fix::WolEntry tower = fix::WolEntry::World(0x0E000020);
        writer.AddFile(TowerOnly, fix::WriteWol({tower}));
        writer.AddFile(Both, fix::WriteWol({tower, fix::WolEntry::World(0x0E000010)}));
        Open(writer);
        WOR_LoadUniverse(LOA_C_NoKey);
    }

    // One frame that asks the key once, in a scope of its own.
    static OBJ_tdst_GameObject* AskInFrame(uint32_t key)
    {
        const SCR_tdst_KeyScope frame;
        return SCR_pst_ObjectOfKey(key);
    }

    uint32_t m_ul_List = 0;
};
} // namespace

TEST_F(KeyScopes, TheNextFrameAnswersTheObjectsOfWorldsLoadedAndNoneOfWorldsFreed)
{
    // Asked before its world is loaded: none, and remembered so.
    EXPECT_EQ(AskInFrame(CourtyardObject), nullptr);
    ASSERT_NE(WOR_LoadWOL(m_ul_List, 0), nullptr);
    OBJ_tdst_GameObject* courtyard = AskInFrame(CourtyardObject);
    ASSERT_NE(courtyard, nullptr);
    EXPECT_EQ(courtyard, SCR_pst_ObjectOfKey(CourtyardObject));
    OBJ_tdst_GameObject* tower = AskInFrame(TowerObject);
    ASSERT_NE(tower, nullptr);

    // The courtyard freed with its objects; the tower stays.
    ASSERT_NE(WOR_RequestWOL(TowerOnly), nullptr);
    EXPECT_EQ(AskInFrame(CourtyardObject), nullptr);
    EXPECT_EQ(AskInFrame(TowerObject), tower);

    // Loaded again, its object is built anew (at whatever address).
    ASSERT_NE(WOR_RequestWOL(Both), nullptr);
    OBJ_tdst_GameObject* again = AskInFrame(CourtyardObject);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, SCR_pst_ObjectOfKey(CourtyardObject));
    EXPECT_EQ(AskInFrame(TowerObject), tower);
}

TEST_F(KeyScopes, ABigfileClosedOrOpenedOrAnotherLookUpModeIsSeenByTheNextFrame)
{
    ASSERT_NE(WOR_LoadWOL(m_ul_List, 0), nullptr);
    AI_gul_CompiledScriptsEnable = 1;
    OBJ_tdst_GameObject* tower = AskInFrame(TowerObject);
    ASSERT_NE(tower, nullptr);

    // Without the bigfile's key table, with compiled scripts a key stands for
    // itself and names nothing loaded.
    BIG_Close();
    EXPECT_EQ(AskInFrame(TowerObject), nullptr);
    // Without compiled scripts the loader answers otherwise: as it does.
    AI_gul_CompiledScriptsEnable = 0;
    EXPECT_EQ(AskInFrame(TowerObject), SCR_pst_ObjectOfKey(TowerObject));
    AI_gul_CompiledScriptsEnable = 1;
    EXPECT_EQ(AskInFrame(TowerObject), nullptr);

    // The same bigfile opened again finds the object where it stayed.
    BIG_Open(m_WindowsPath.c_str());
    EXPECT_EQ(AskInFrame(TowerObject), tower);
}
