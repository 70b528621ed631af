// The trapeze trigger: a grab sends its pull's messages and event in the
// same frame, the bar goes down in 0.3 s and up in 0.6 s, the last pull
// finishes it, and its state and reports around the owner key.
#include "IOBench.h"
#include "OwnerKeyState.h"
#include "PlateVars.h"
#include "TrapezeVars.h"

#include <cstring>

namespace
{
// Plays the trapeze bar's script through grabs, releases, a save and a reload. A grab is simulated
// by making the bar the hero's father in worldstub::Fathers; the bar then goes down, stays down
// until a 111 message releases it, and rises again. SetUp fills the per-pull tables but does not
// run Init, so a test can still set the owner key first. Time is checked with frames that run
// somewhat past each movement's length.
class Trapeze : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        m_Hero = m_Bench->Plain(0xcc000431);
        AI_AISetMainActor(m_Hero, 0);
        m_Bar = m_Bench->Object(0x0d000900, Trapeze_Vars);
        m_A = m_Bench->Object(0x0d000901, iobench::NoVars);
        OBJ_pst_GetGlobalMatrix(m_Bar)->st_T = {0.0f, 0.0f, 3.0f};
        // The data's dimension words: ten entries, five pulls.
        for (const char* name : {"mo_PullTargets", "mi_PullMessageKind", "mf_PullDelays"})
        {
            // Both dimensions are written at the start of each table, pulls first and then
            // entries, the same layout that Element computes its index from.
            const uint32_t dims[2] = {Trapeze_C_Pulls, Trapeze_C_Entries};
            std::memcpy(fix::ScriptBench::Vars(m_Bar) + SCR_Var(Trapeze_Vars, name).ul_Offset, dims, sizeof dims);
        }
        // Entry 2 of each pull is filled, with kinds alternating by pull number and events 60 + n,
        // so a message or event shows which pull sent it.
        for (uint32_t n = 0; n < Trapeze_C_Pulls; n++)
        {
            Element<Ptr32<OBJ_tdst_GameObject>>("mo_PullTargets", 2, n) = m_A;
            Element<int32_t>("mi_PullMessageKind", 2, n) = n % 2; // 206, then 207
            Var<int32_t>(m_Bar, Trapeze_Vars, "mi_PullEvents", n) = 60 + static_cast<int32_t>(n);
        }
        Var<float>(m_Bar, Trapeze_Vars, "mf_PullDistance") = 1.0f;
        Var<int32_t>(m_Bar, Trapeze_Vars, "mi_LastPull") = 3;
    }
    template <class T> T& Element(const char* name, uint32_t i, uint32_t n)
    {
        // The entries of one pull lie side by side: entry 2 of pull 1 is element 2 + 1 * 10 = 12.
        return Var<T>(m_Bar, Trapeze_Vars, name, i + n * Trapeze_C_Entries);
    }
    int32_t& S(const char* name) { return Var<int32_t>(m_Bar, Trapeze_Vars, name); }
    float Z() const { return OBJ_pst_GetGlobalMatrix(m_Bar)->st_T.z; }
    // One whole pull. The step takes the grab, 0.35 s cover the 0.3 s down, and 0.75 s after the
    // release cover the 0.6 s up, so the bar is idle again for the next call.
    void Pull()
    {
        worldstub::Fathers[m_Hero] = m_Bar;
        Step();
        Frames(0.35f);
        worldstub::Fathers.clear();
        Send(m_Bar, m_A, 111, 0);
        Frames(0.75f);
    }

    OBJ_tdst_GameObject *m_Hero = nullptr, *m_Bar = nullptr, *m_A = nullptr;
};
} // namespace

TEST_F(Trapeze, AGrabSendsItsPullInTheSameFrameAndTheBarGoesDownAndUpOnTheClock)
{
    Run(m_Bar, Objects_C_Key_IO_TrapezeTrigger_Init);
    Step();
    EXPECT_TRUE(fix::ScriptBench::Messages(m_A).empty());
    worldstub::Fathers[m_Hero] = m_Bar;
    Step();
    // The count goes up before the tables are read, so the first grab uses pull 1: kind 1 % 2 = 1
    // and event 60 + 1 = 61.
    EXPECT_EQ(S("mi_PullCount"), 1);
    EXPECT_EQ(S("mi_PullState"), Trapeze_C_Lowering);
    const auto told = fix::ScriptBench::Messages(m_A);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Id, Plate_C_IdReleased) << "pull 1 has kind 1";
    EXPECT_EQ(Relayed(), std::vector<int32_t>{61});
    Frames(0.15f);
    // Half of the 0.3 s covers half of the pull distance: 3.0 - 0.5 = 2.5. The tolerance leaves
    // room for the length of a frame.
    EXPECT_NEAR(Z(), 2.5f, 0.06f) << "half way down after 0.15 s";
    Frames(0.2f);
    EXPECT_FLOAT_EQ(Z(), 2.0f);
    EXPECT_EQ(S("mi_PullState"), Trapeze_C_Down);
    // The hero letting go does not raise the bar; it waits for the 111.
    worldstub::Fathers.clear();
    Frames(0.3f);
    EXPECT_EQ(S("mi_PullState"), Trapeze_C_Down) << "down until released";
    Send(m_Bar, m_A, 111, 0);
    Frames(0.35f);
    // 0.35 of 0.6 s is about 0.58 of the way up, near 2.58 and so within the tolerance.
    EXPECT_NEAR(Z(), 2.5f, 0.1f) << "rising for 0.6 s";
    Frames(0.35f);
    EXPECT_FLOAT_EQ(Z(), 3.0f);
    EXPECT_EQ(S("mi_PullState"), Trapeze_C_Idle);
}

TEST_F(Trapeze, TheThirdPullFinishesItAndItsSaveKeepsTheFinishedPlace)
{
    Var<int32_t>(m_Bar, Trapeze_Vars, "mk_owner") = 0x7c00;
    Run(m_Bar, Objects_C_Key_IO_TrapezeTrigger_Init);
    Pull();
    Pull();
    EXPECT_EQ(S("mi_Finished"), 0);
    Pull();
    EXPECT_EQ(S("mi_Finished"), 1);
    // With the track empty nothing watches for grabs, so the hero hanging on the bar again leaves
    // the count at 3.
    EXPECT_EQ(fix::ScriptBench::Instance(m_Bar)->apst_Tracks[2].Get(), nullptr);
    worldstub::Fathers[m_Hero] = m_Bar;
    Frames(0.2f);
    EXPECT_EQ(S("mi_PullCount"), 3) << "no fourth grab before an arm message";

    // A height of 2.5 differs from the starting 3.0. The flag and the height are both put back
    // before Init runs again, so what is read afterwards comes from the record.
    OBJ_pst_GetGlobalMatrix(m_Bar)->st_T = {0.0f, 0.0f, 2.5f};
    Send(m_Bar, m_A, 7, 1);
    Run(m_Bar, Objects_C_Key_IO_TrapezeTrigger_Messages);
    EXPECT_EQ(SavedWord(m_Bar, 0x7c00), 1);
    S("mi_Finished") = 0;
    OBJ_pst_GetGlobalMatrix(m_Bar)->st_T = {0.0f, 0.0f, 3.0f};
    Run(m_Bar, Objects_C_Key_IO_TrapezeTrigger_Init);
    EXPECT_EQ(S("mi_Finished"), 1);
    EXPECT_FLOAT_EQ(Z(), 2.5f);
}

TEST_F(Trapeze, WithoutAKeyItReportsAndStoresNothing)
{
    // No owner key was set, so Init reports it once. The save that follows must leave the number
    // of records unchanged.
    Run(m_Bar, Objects_C_Key_IO_TrapezeTrigger_Init);
    EXPECT_EQ(Reports(IO_sz_OwnerKeyNotSetTrapeze), 1);
    const uint32_t records = fix::ScriptBench::FactoryRecords();
    fn_SaveOwnerState(m_Bar, Trapeze_Owner);
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), records);
}
