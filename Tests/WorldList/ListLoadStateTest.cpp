// What a synchronous world-list load resets around the worlds it brings:
// the cross-model functions of the boot, the texture loader's pending
// state, the driver's notice that a list is in, and the per-world state
// that a loaded world starts from.
#include "WorldListFixture.h"

#include "AIbuiltins.h"
#include "AIdynfunc.h"
#include "ENGloop.h"
#include "RecordingDriver.h"
#include "ScriptWriter.h"
#include "TEXture/TEXlist.h"
#include "UniverseWriter.h"
#include "WORloading.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

#include <cstring>

namespace
{
using namespace fix;

class ListLoadState : public WorldList
{
protected:
    void SetUp() override
    {
        WorldList::SetUp();
        m_Universe = SampleUniverse();
        BigFileWriter writer;
        AddUniverse(writer, m_Universe);
        Open(writer);
        WOR_LoadUniverse(LOA_C_NoKey);
    }
    void TearDown() override
    {
        AI_FreeDynAIFunctionTable();
        if (m_Display)
        {
            WOR_GetSuperWorld()->pst_View.Get()[0].pst_DisplayData = nullptr;
            nok::Free(m_Display);
        }
        RecordingDriver::Get().Clear();
        WorldList::TearDown();
    }

    static void AddCrossModelFunction(uint32_t id)
    {
        const std::string text = WriteTranslationTable({{id, 0x0A000001, 0x0A000020, 0, {}}});
        ASSERT_EQ(AI_ParseTranslationTable(text.data(), static_cast<uint32_t>(text.size())), nullptr);
    }

    // The super world's first view draws to a display whose driver records.
    void GiveTheSuperWorldADisplay()
    {
        WOR_tdst_World* super = WOR_GetSuperWorld();
        if (!super->ul_NbViews)
            WOR_AddView(super);
        void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(DISP_tdst_DisplayData));
        std::memset(p, 0, sizeof(DISP_tdst_DisplayData));
        m_Display = static_cast<DISP_tdst_DisplayData*>(p);
        RecordingDriver::Install(m_Display);
        super->pst_View.Get()[0].pst_DisplayData = m_Display;
    }

    std::vector<uint64_t> RequestIds() const
    {
        std::vector<uint64_t> ids;
        for (const DriverCall& c : RecordingDriver::Get().Of(11))
            ids.push_back(c.args[0]);
        return ids;
    }

    UniverseFiles m_Universe;
    DISP_tdst_DisplayData* m_Display = nullptr;
};

TEST_F(ListLoadState, OnlyTheFirstLoadDropsTheCrossModelFunctions)
{
    AddCrossModelFunction(300);
    WOR_LoadWOL(m_Universe.WorldListKey, 0);
    EXPECT_EQ(AI_i_DynAIFunctionTTLevel, 0);
    EXPECT_EQ(AI_FindDynAIFunction(300), nullptr);

    // No loading thread here: the next list loads synchronously as well,
    // and keeps what the scripts have read since.
    AddCrossModelFunction(301);
    WOR_LoadWOL(m_Universe.WorldListKey, 0);
    EXPECT_EQ(AI_i_DynAIFunctionTTLevel, 1);
    EXPECT_NE(AI_FindDynAIFunction(301), nullptr);
}

TEST_F(ListLoadState, ALoadTellsTheDriverOfTheFirstViewOnceTheWorldsAreIn)
{
    WOR_LoadWOL(m_Universe.WorldListKey, 0); // no display yet: nothing sent
    GiveTheSuperWorldADisplay();
    RecordingDriver::Get().onCall = [](const DriverCall& c)
    {
        // By then the worlds are merged and the super world is current.
        if (c.slot == 11 && c.args[0] == DISP_C_Request_ListLoaded)
        {
            EXPECT_EQ(WOR_gpst_CurrentWorld, WOR_GetSuperWorld());
        }
    };
    WOR_LoadWOL(m_Universe.WorldListKey, 0);
    EXPECT_EQ(RequestIds(), std::vector<uint64_t>{DISP_C_Request_ListLoaded});
    EXPECT_EQ(RecordingDriver::Get().Of(11)[0].args[1], 0u);
}

TEST_F(ListLoadState, ALoadStartsFromFreshPerWorldState)
{
    WOR_LoadWOL(m_Universe.WorldListKey, 0);
    WOR_tdst_World* super = WOR_GetSuperWorld();
    // What a frame of play leaves behind; the same list again merges nothing,
    // so the load itself must put it all back.
    TEX_gst_GlobalTexList.ul_Pending = 1;
    super->st_Collision.ul_NbReports = 7;
    super->st_Collision.l_RayPassedCount = 3;
    ENG_gi_BroadPhaseResort = 0;
    AI_gf_MathEpsilon = 0.5f;
    WOR_LoadWOL(m_Universe.WorldListKey, 0);
    EXPECT_EQ(TEX_IsPending(), 0u);
    EXPECT_EQ(super->st_Collision.ul_NbReports, 0u);
    EXPECT_EQ(super->st_Collision.l_RayPassedCount, 0);
    EXPECT_EQ(ENG_gi_BroadPhaseResort, 1);
    EXPECT_EQ(AI_gf_MathEpsilon, 0.0001f);
}
} // namespace
