// World built-ins: the displayed world, classes of objects switched off and
// on, portals, the letterbox and the reset request; through the interpreter
// and directly.
#include "AIdynfunc.h"
#include "AIfunctions_wor.h"
#include "BuiltinObjectSupport.h"
#include "DISdata.h"
#include "ENGloop.h"
#include "Math/TABles.h"
#include "OBJBoundingvolume.h"
#include "OBJtables.h"
#include "WORfile.h"
#include "WORportal.h"
#include "WORworldlist.h"

namespace
{
using namespace bt;

// The world table starts empty in each test, which appends the worlds it needs; an entry's
// position is the number the built-ins take.
class BuiltinWorld : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        WOR_InitWorldTable();
    }
    void TearDown() override
    {
        for (WOR_tdst_World* w : m_Extra)
        {
            // The tables belong to the world and have to go before its memory does.
            WOR_DestroyTables(w);
            nok::Free(w);
        }
        TAB_Destroy(&WOR_WorldTable);
        // These globals outlive a test and may point at worlds just freed, so they are put back
        // for the next one. The function level is left at 1 by the reinit test.
        WOR_gpst_DisplayedWorld = nullptr;
        WOR_gi_ResetAllPending = 0;
        ENG_gpst_DisplayData = nullptr;
        AI_gi_FunctionStackLevel = 0;
        ObjectTest::TearDown();
    }
    WOR_tdst_World* NewWorld()
    {
        // The world is only recorded for TearDown; a test that wants it in the world table appends
        // it itself.
        WOR_tdst_World* w = WOR_AllocWorld();
        WOR_InitWorld(w, 10, 1);
        m_Extra.push_back(w);
        return w;
    }
    std::vector<WOR_tdst_World*> m_Extra;
};

TEST_F(BuiltinWorld, DisplayedWorldSkipsFreeSlotsAndNotUpdatedWorlds)
{
    WOR_tdst_World* worlds[4] = {m_World, NewWorld(), NewWorld(), NewWorld()};
    for (WOR_tdst_World* w : worlds)
        TAB_PairTable_Append(&WOR_WorldTable, host::Addr32(w), 0);
    TAB_tdst_PairElem* e = TAB_PairTable_First(&WOR_WorldTable);
    // Only the table entry is emptied. The world itself lives on in m_Extra and is freed from
    // there.
    e[2].ul_Ptr = 0; // a free slot
    e[3].ul_Value = 1;

    // The call sets bit 0 of entry 2, then looks from there for an entry with a world and that
    // bit: 2 has no world, so 3 is shown.
    Call(MakeInWorld(), 8001, {Int(2)});
    EXPECT_EQ(WOR_gpst_DisplayedWorld, worlds[3]);
    EXPECT_EQ(e[2].ul_Value & 1, 1u);

    AI_WORSetDisplayedWorld(1);
    EXPECT_EQ(WOR_gpst_DisplayedWorld, worlds[1]);
    Call(MakeInWorld(), 8002, {Int(1)});
    EXPECT_EQ(e[1].ul_Value & 1, 0u);

    // Past the last updated world there is none.
    e[3].ul_Value = 0;
    e[2].ul_Value = 0;
    // Entry 3 is found although its bit was just cleared, because the call sets the bit before it
    // looks.
    AI_WORSetDisplayedWorld(3);
    EXPECT_EQ(WOR_gpst_DisplayedWorld, worlds[3]);
    e[3].ul_Value = 0;
    // When the search finds nothing, the displayed world becomes null; the one shown before is not
    // kept.
    AI_WORSetDisplayedWorld(7); // no such entry
    EXPECT_EQ(WOR_gpst_DisplayedWorld, nullptr);

    WOR_gpst_CurrentWorld = worlds[1];
    EXPECT_EQ(Get(MakeInWorld(), 8012).Int(), 1);
    WOR_gpst_CurrentWorld = m_World;

    Call(MakeInWorld(), 8015, {Int(1), Int(-7)});
    EXPECT_EQ(Get(MakeInWorld(), 8016, {Int(1)}).Int(), -7);
    EXPECT_EQ(Get(MakeInWorld(), 8016, {Int(2)}).Int(), 0); // a free slot has none
}

TEST_F(BuiltinWorld, DisablingAClassSparesNeverExcludedAndEnablingBringsBackAll)
{
    TAB_PairTable_Append(&WOR_WorldTable, host::Addr32(m_World), 1);
    OBJ_tdst_GameObject* scripted = MakeInWorld(OBJ_C_IdentityFlag_AI);
    OBJ_tdst_GameObject* kept = MakeInWorld(OBJ_C_IdentityFlag_AI);
    OBJ_tdst_GameObject* other = MakeInWorld();
    OBJ_tdst_GameObject* excludedBefore = MakeInWorld(OBJ_C_IdentityFlag_AI);
    for (OBJ_tdst_GameObject* o : {scripted, kept, other, excludedBefore})
        OBJ_Activate(o, m_World);
    kept->ul_StatusFlags |= OBJ_C_StatusFlag_NeverExcluded;
    // Brings the object into the state an earlier disabling would have left: inactive and marked
    // as excluded until the reset.
    OBJ_Deactivate(excludedBefore, m_World);
    excludedBefore->ul_StatusFlags |= OBJ_C_StatusFlag_ExcludedUntilReset;
    // Cleared after the setup, so the 1 checked below can come only from the disabling call.
    m_World->b_TablesChanged = 0;

    // World 0 is the entry appended above, and 0x20 picks the objects made with the AI identity;
    // the one without it stays active.
    Call(other, 8010, {Int(0), Int(0x20)});
    EXPECT_FALSE(scripted->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    EXPECT_TRUE(scripted->ul_StatusFlags & OBJ_C_StatusFlag_ExcludedUntilReset);
    EXPECT_TRUE(kept->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    EXPECT_FALSE(kept->ul_StatusFlags & OBJ_C_StatusFlag_ExcludedUntilReset);
    EXPECT_TRUE(other->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    EXPECT_EQ(m_World->b_TablesChanged, 1u);

    AI_WOREnableObjects(0, 0x20);
    for (OBJ_tdst_GameObject* o : {scripted, kept, excludedBefore})
    {
        EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active);
        EXPECT_FALSE(o->ul_StatusFlags & OBJ_C_StatusFlag_ExcludedUntilReset);
    }
}

TEST_F(BuiltinWorld, APortalIsAddedOnceAndNeedsASphere)
{
    OBJ_tdst_GameObject* gate = MakeInWorld();
    ASSERT_NE(gate->pst_BV.Get(), nullptr);
    // AI_WORAddPortal stops with a fatal error on a bounding volume that is not a sphere, so the
    // marker must be set first.
    OBJ_BV_SetMarker(gate->pst_BV, OBJ_C_BV_SphereMarker);
    static uint32_t targets[2];
    targets[0] = host::Addr32(MakeInWorld());
    Call(gate, 8026, {Int(0x11), Int(0x22), LocalRef(0, AI_C_TypeIdx_Int), Int(0), Int(5)});
    // The object already has its portal from the call above, so this one adds nothing and answers
    // 0.
    EXPECT_EQ(AI_WORAddPortal(gate, 0x11, 0x22, targets, 1, 5), 0u);
    ASSERT_EQ(m_World->ul_NbPortals, 1u);
    EXPECT_EQ(m_World->ppst_Portals.Get()[0]->ul_WolKey, 0x22u);

    Call(gate, 8030, {});
    EXPECT_EQ(m_World->ul_NbPortals, 0u);
    AI_WORRemovePortal(gate); // none left: nothing

    OBJ_tdst_GameObject* box = MakeInWorld();
    OBJ_BV_SetMarker(box->pst_BV, 0);
    try
    {
        AI_WORAddPortal(box, 1, 2, targets, 0, 0);
        FAIL() << "no fatal error";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Expression, "OBJ_BV_IsSphere(pst_GO->pst_BV)");
        EXPECT_EQ(e.Message, "AddPortal: Object must have a spherical BV");
    }
    // The volume is checked before anything is stored, so the failed call leaves no portal behind.
    EXPECT_EQ(m_World->ul_NbPortals, 0u);
}

TEST_F(BuiltinWorld, ReinitEndsTheUpdateAndAsksForTheReset)
{
    // The built-in only raises the request and ends the script's update; the reset is left to
    // whoever reads the flag.
    EXPECT_EQ(RunNodes({{Builtin(8009)}}), 3u);
    EXPECT_EQ(WOR_gi_ResetAllPending, 1);

    WOR_gi_ResetAllPending = 0;
    // Stands for a call made from within a script function. The check comes before the request is
    // raised, so the flag must still be 0 afterwards.
    AI_gi_FunctionStackLevel = 1;
    try
    {
        AI_WORReinit();
        FAIL() << "no fatal error";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "The function [WORReinit] cannot be use inside a function");
    }
    EXPECT_EQ(WOR_gi_ResetAllPending, 0);
}

TEST_F(BuiltinWorld, LetterboxNeedsADisplay)
{
    // With no display the set is dropped and the get answers 0.
    Call(MakeInWorld(), 8028, {Float(0.2f)});
    EXPECT_EQ(Get(MakeInWorld(), 8029).Float(), 0.0f);
    // Static because the global still points at it until TearDown, after the test body has
    // returned; it is cleared by hand since a static keeps its values.
    static DISP_tdst_DisplayData display;
    display = {};
    ENG_gpst_DisplayData = &display;
    Call(MakeInWorld(), 8028, {Float(0.2f)});
    EXPECT_EQ(display.f_CinemaBand, 0.2f);
    EXPECT_EQ(AI_WORGetLetterbox(), 0.2f);
}
} // namespace
