// The display record, window attachment and the frame bracket, seen through
// a recording driver table.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DISdata.h"
#include "DISwork.h"
#include "GOBJtypes.h"
#include "GameSettingsMgr.h"
#include "PCClock.h"
#include "RecordingDriver.h"
#include "TEXlist.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

namespace
{
// Each test gets a fresh display whose driver table has been replaced by the recorder, calls the
// display module, and then reads back the recorded slot numbers and arguments along with the
// display's own fields. The recorder is shared by the whole process, so SetUp clears it after
// installing it, and a test clears it again wherever its counts must start from that point.
class DisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DISP_InitModule();
        d = DISP_CreateDisplay();
        fix::RecordingDriver::Install(d);
        rec().Clear();
    }
    void TearDown() override
    {
        DISP_DestroyDisplay(d);
        DISP_CloseModule();
        // The world goes after the display that may still point at it. The pointer stays null in
        // tests that never called NewWorld.
        nok::Free(m_world);
        // The screen size lives in shared settings and the attach test changes it, so it is put
        // back for the tests that follow.
        GameSettingsMgr::Get().SetScreenSize(640, 480);
    }
    static fix::RecordingDriver& rec() { return fix::RecordingDriver::Get(); }
    // Nothing is drawn between the two calls, so whatever the recorder holds afterwards comes from
    // the bracket itself.
    void Frame()
    {
        DISP_BeginFrame(d);
        DISP_EndFrame(d);
    }
    // An empty world on the main heap (its address goes into 4-byte fields).
    WOR_tdst_World* NewWorld()
    {
        void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(WOR_tdst_World));
        std::memset(p, 0, sizeof(WOR_tdst_World));
        // TearDown frees only the pointer kept here, so a second call in one test would lose the
        // first world.
        m_world = static_cast<WOR_tdst_World*>(p);
        return m_world;
    }
    DISP_tdst_DisplayData* d = nullptr;
    WOR_tdst_World* m_world = nullptr;
};

TEST_F(DisplayTest, CreatedWithItsDefaults)
{
    EXPECT_EQ(d->ul_GlobalDrawMask, 0x0D22557Fu);
    EXPECT_EQ(d->ul_CurrentDrawMask, 0x0D22557Fu);
    EXPECT_EQ(d->st_Viewport.f_PixelAspect, 1.0f);
    EXPECT_EQ(d->st_Viewport.f_AspectFactor, 1.0f);
    EXPECT_EQ(d->st_Viewport.l_AspectMode, 2);
    EXPECT_EQ(d->ul_DisplayFlags, 0u);
    EXPECT_EQ(d->st_Lights.l_Capacity, 100);
    EXPECT_EQ(d->l_DefaultLightSet, -1);
    EXPECT_EQ(d->st_LightSets.ul_Count, 0u);
    EXPECT_EQ(d->st_TexSettings.ul_Flags, 0x90710Du);
    EXPECT_EQ(d->st_TexSettings.ul_Budget, 0x1000000u);
    EXPECT_EQ(d->st_TexSettings.ul_AltBudget, 0x80000u);
    ASSERT_NE(d->puc_WorkBuffer.Get(), nullptr);
    // The whole work buffer is there and zero but for the source-colour
    // pointer, which starts at the buffer's own colour area.
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    EXPECT_EQ(w->pul_SourceColors.Get(), w->aul_Colors);
    std::vector<uint8_t> copy(d->puc_WorkBuffer.Get(), d->puc_WorkBuffer.Get() + DISP_C_WorkBufferSize);
    // The pointer is blanked in a copy, which leaves the display's own buffer intact and lets the
    // comparison cover every other byte.
    std::memset(copy.data() + offsetof(DISP_tdst_WorkBuffer, pul_SourceColors), 0, sizeof(w->pul_SourceColors));
    std::vector<uint8_t> zero(DISP_C_WorkBufferSize, 0);
    EXPECT_EQ(copy, zero);
    EXPECT_EQ(DISP_C_WorkBufferSize, 782096u);
    // The game clock reads its timing mode from the display's flags.
    EXPECT_EQ(g_PCClock.m_pul_DisplayFlags, &d->ul_DisplayFlags);
}

TEST_F(DisplayTest, AttachSizesThePixelScaleAndStartsTheDriver)
{
    // Landscape, portrait and square: the scale divides 255 by the larger side, so the first two
    // both give 255 / 640 = 0.3984375 and the third gives 255 / 800 = 0.31875.
    const std::pair<int32_t, int32_t> sizes[] = {{640, 480}, {480, 640}, {800, 800}};
    for (auto [w, h] : sizes)
    {
        GameSettingsMgr::Get().SetScreenSize(w, h);
        rec().Clear();
        int window = 0;
        // Slot 2 is the driver's init. Even with this failure the size, the scale and the single
        // call of slot 14 are expected below, so they do not depend on its result.
        rec().answers[2] = -5;
        EXPECT_EQ(DISP_AttachWindow(d, &window), -5) << "a failed init is passed back";
        EXPECT_FLOAT_EQ(d->f_PixelScale, 255.0f / static_cast<float>(std::max(w, h)));
        EXPECT_EQ(d->l_Width, w);
        ASSERT_EQ(rec().Count(14), 1u);
        EXPECT_EQ(rec().Of(14)[0].args[1], 500u);
        EXPECT_EQ(rec().Of(14)[0].args[2], 150u);
        DISP_DetachWindow(d);
    }
}

TEST_F(DisplayTest, ReattachThatTheDriverRefusesLeavesNoWorld)
{
    int window = 0;
    DISP_AttachWindow(d, &window);
    d->pst_World = NewWorld();
    // Cleared after the first attach, so the counts below belong to the re-attach alone.
    rec().Clear();
    EXPECT_EQ(DISP_ReattachWindow(d, &window), 0);
    // The display only lets go of its pointer; the world is still freed by TearDown through
    // m_world.
    EXPECT_EQ(d->pst_World.Get(), nullptr);
    EXPECT_EQ(rec().Count(2), 0u) << "a re-attach does not create the device again";
    EXPECT_EQ(rec().Count(3), 0u);
    EXPECT_EQ(rec().Count(4), 1u);
}

TEST_F(DisplayTest, BeginFrameClearsSendsZeroFogAndCounts)
{
    d->st_Fog.uc_Kind = 0;
    Frame();
    ASSERT_EQ(rec().Count(5), 1u);
    // 3 clears colour and depth together; the depth-only frame in the next test sends 2.
    EXPECT_EQ(rec().Of(5)[0].args[0], 3u);
    ASSERT_EQ(rec().Count(11), 1u);
    EXPECT_EQ(rec().Of(11)[0].args[0], DISP_C_Request_Fog);
    DISP_tdst_Fog zero{};
    // The recorder holds the address of the fog record, not its bytes, so this read after the
    // frame relies on the record outliving the call.
    EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(rec().Of(11)[0].args[1]), &zero, sizeof(zero)), 0);
    EXPECT_EQ(rec().Count(9), 1u);
    EXPECT_EQ(rec().Count(7), 1u);
    EXPECT_EQ(d->ul_FrameCounter, 1u);
}

// Two frames are run for each flag to tell lasting flags from one-shot ones: matrices-only still
// holds in the second frame, while depth-only and skip-flip are used up by the first.
TEST_F(DisplayTest, DisplayFlagsSteerTheFrame)
{
    // Matrices only: no clear, no fog, no count, no flip, frame after frame.
    d->ul_DisplayFlags = DISP_C_MatricesOnly;
    Frame();
    Frame();
    EXPECT_EQ(rec().Count(5), 0u);
    EXPECT_EQ(rec().Count(11), 0u);
    EXPECT_EQ(rec().Count(7), 0u);
    EXPECT_EQ(d->ul_FrameCounter, 0u);

    // Depth only: exactly one frame, then colour and depth again.
    d->ul_DisplayFlags = DISP_C_DepthClearOnly;
    rec().Clear();
    Frame();
    Frame();
    ASSERT_EQ(rec().Count(5), 2u);
    EXPECT_EQ(rec().Of(5)[0].args[0], 2u);
    EXPECT_EQ(rec().Of(5)[1].args[0], 3u);

    // Skip flip: exactly one flip skipped.
    d->ul_DisplayFlags = DISP_C_SkipFlip;
    rec().Clear();
    Frame();
    Frame();
    EXPECT_EQ(rec().Count(7), 1u);
    // The matrices-only frames added nothing and the four since then added one each, so a frame
    // whose flip is skipped still counts.
    EXPECT_EQ(d->ul_FrameCounter, 4u);
}

TEST_F(DisplayTest, SetWorldWithNothingPendingLoadsNothing)
{
    // The pending list is not part of the display, so entries left by earlier work have to be
    // dropped for the driver to stay silent here.
    TEX_ClearPending();
    EXPECT_EQ(DISP_SetWorld(d, NewWorld()), 1);
    EXPECT_EQ(rec().Count(15), 0u);
    EXPECT_EQ(rec().Count(17), 0u);
    EXPECT_EQ(DISP_SetWorld(nullptr, nullptr), 0);
}

TEST_F(DisplayTest, SelectingALightSetHandsTheTablesEntryToTheDriver)
{
    // Two sets on the main heap, as their addresses sit in 4-byte fields.
    auto* block = static_cast<uint32_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 2 * sizeof(uint32_t)));
    auto* table = static_cast<Ptr32<void>*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 2 * sizeof(Ptr32<void>)));
    // Only the addresses of the two words matter; they give each entry a distinct value to
    // recognise in the driver call.
    table[0] = &block[0];
    table[1] = &block[1];
    EXPECT_FALSE(DISP_b_SelectLightSet(d, 0)) << "an empty table holds no set";
    d->st_LightSets.ul_Count = 2;
    d->st_LightSets.dpst_Sets = table;
    struct Case
    {
        int32_t index;
        const void* selected; // null: nothing selected
    };
    // With a count of 2 only 0 and 1 are valid. The value -1 is also the display's default light
    // set, so "none" must be refused like any other negative index.
    const Case cases[] = {{0, &block[0]}, {1, &block[1]}, {-1, nullptr},
                          {-2, nullptr},  {2, nullptr},   {INT32_MAX, nullptr}};
    for (const Case& c : cases)
    {
        rec().Clear();
        EXPECT_EQ(DISP_b_SelectLightSet(d, c.index), c.selected != nullptr) << c.index;
        if (!c.selected)
        {
            EXPECT_EQ(rec().Count(19), 0u) << c.index;
            continue;
        }
        // Counting all calls, not just slot 19, shows that a selection sends nothing else to the
        // driver.
        ASSERT_EQ(rec().calls.size(), 1u) << c.index;
        EXPECT_EQ(rec().calls[0].slot, 19);
        EXPECT_EQ(rec().calls[0].args, std::vector<uint64_t>{reinterpret_cast<uintptr_t>(c.selected)}) << c.index;
    }
    // A display without that slot, or none at all, selects nothing.
    d->st_Driver.pfnv_SetLightSet = nullptr;
    EXPECT_FALSE(DISP_b_SelectLightSet(d, 0));
    EXPECT_FALSE(DISP_b_SelectLightSet(nullptr, 0));
    // The display's table is emptied before its memory is freed, so TearDown does not destroy a
    // display that points at freed entries.
    d->st_LightSets = {};
    nok::Free(table);
    nok::Free(block);
}

// This test stands outside the fixture on purpose of its subject: the recorder would overwrite the
// very table that DISP_SetupDriverTable fills.
TEST(DisplayDriverTable, PlaceholderTableAnswersAsTheDriver)
{
    DISP_tdst_DisplayData* d = DISP_CreateDisplay();
    EXPECT_EQ(DISP_SetupDriverTable(d), 1);
    // Reading the table as an array works only while it holds nothing but plain pointers, 24 of
    // them here.
    const void* const* slots = reinterpret_cast<const void* const*>(&d->st_Driver);
    for (int i = 0; i < 24; i++)
        EXPECT_NE(slots[i], nullptr) << i;
    EXPECT_EQ(d->st_Driver.pfnl_Reattach(nullptr, d), 0);
    EXPECT_EQ(d->st_Driver.pfnl_Request(18, 0), 0);
    DISP_DestroyDisplay(d);
    // Both globals point into the display while it lives, so destroying it has to reset them or
    // they would dangle.
    EXPECT_EQ(DISP_gpst_Current, nullptr);
    EXPECT_EQ(g_PCClock.m_pul_DisplayFlags, nullptr);
}
} // namespace
