// The four-carrier mechanism: rows that carry along their event tracks,
// the variant's tracks, the guide lines drawn once, and its messages.
#include "AIcompiled.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_msg.h"
#include "Puzzles/FourCarrierMechanism.h"
#include "GFX.h"
#include "LevelBench.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "PuzzleDoubles.h"
#include "Puzzles/PuzzleKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Recorded call arguments are doubles, so a pointer has to be converted the same way before it can
// be compared with one. A double holds integers up to 2^53 exactly.
double Addr(const void* p)
{
    return static_cast<double>(reinterpret_cast<uintptr_t>(p));
}

// Every test starts with a complete mechanism whose Init has already run. Calls and log lines from
// that Init are therefore already recorded when a test body begins.
class FourCarrier : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        puzzles::Reset();
        // Init comes last because it works on the cells and the owner key filled in here. The
        // cells are stored row by row after the two dimension words: row 3, column 0 is element
        // 12, at 160 + 12 * 4 = 208.
        m_Mech = m_Bench->Object(0x0d010600, FourCarrier_Vars);
        // The table's dimension words: 4 rows of 4 columns.
        At<int32_t>(m_Mech, 152) = 4;
        At<int32_t>(m_Mech, 156) = 4;
        uint32_t key = 0x0d010601;
        for (int32_t r = 0; r < Carrier_C_Rows; r++)
            for (int32_t c = 0; c < Carrier_C_Columns; c++)
            {
                m_Cell[r][c] = m_Bench->Plain(key++);
                *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(m_Mech), CarrierVar("mo_Carriers"),
                                                      static_cast<uint32_t>(c + 4 * r)) = m_Cell[r][c];
            }
        m_Piece = m_Bench->Plain(key++);
        m_Centre = m_Bench->Plain(key++);
        O("mo_CentrePiece") = m_Piece;
        O("mo_GuideCentre") = m_Centre;
        // Three different coordinates let a guide line's end show which axis it was moved along.
        OBJ_pst_GetGlobalMatrix(m_Centre)->st_T = {1, 2, 3};
        I("mk_owner") = 0x0d0106ff;
        Run(m_Mech, Level_C_Key_FourCarrierMechanism_Init);
    }
    void TearDown() override
    {
        // The guide-line test ends with g_EventTracksPlaying still true, while other tests need it
        // false from the start.
        puzzles::Reset();
        LevelTest::TearDown();
    }
    // Returns a reference into the object's live script variables, so assigning to it changes what
    // the next routine or frame reads.
    int32_t& I(const char* name, uint32_t i = 0)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Mech), SCR_Var(FourCarrier_Vars, name), i);
    }
    Ptr32<OBJ_tdst_GameObject>& O(const char* name)
    {
        return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(m_Mech), SCR_Var(FourCarrier_Vars, name));
    }
    void Step(float seconds = 0.1f)
    {
        // The clock moves before the frame, so scripts run in that frame already see the new time.
        g_PCClock.m_f_TotalSeconds += seconds;
        m_Bench->Frame(seconds);
    }
    AI_tdst_Function* Track(int32_t t) const { return fix::ScriptBench::Instance(m_Mech)->apst_Tracks[t].Get(); }
    // Gives the track numbers in call order, counted since Calls was last cleared.
    std::vector<double> TracksOf(OBJ_tdst_GameObject* carrier) const
    {
        std::vector<double> out;
        for (const fix::BuiltinCall& c : m_Bench->CallsOf("AI_EVEPlayTrack"))
            if (c.Object == carrier)
                out.push_back(c.Args[0]);
        return out;
    }

    OBJ_tdst_GameObject *m_Mech = nullptr, *m_Piece = nullptr, *m_Centre = nullptr;
    OBJ_tdst_GameObject* m_Cell[4][4] = {};
};
} // namespace

TEST_F(FourCarrier, InitMakesPrivateMaterialsAndStartsTheMessages)
{
    const auto clones = m_Bench->CallsOf("AI_GROCloneMaterial");
    ASSERT_EQ(clones.size(), 4u);
    EXPECT_EQ(clones[3].Object, m_Cell[3][Carrier_C_ColPrivate]);
    EXPECT_EQ(Track(0), AI_pst_FunctionOfKey(Level_C_Key_FourCarrierMechanism_Messages));
}

TEST_F(FourCarrier, RowsWithoutEventsRunAllTheirStatesInOneFrame)
{
    for (int32_t variant : {0, 4})
    {
        SCOPED_TRACE(variant);
        // Without this, the second variant would also count the first one's calls. The row states
        // are reset for the same reason: the previous pass leaves them at Returning.
        m_Bench->Calls.clear();
        I("mi_Variant") = variant;
        for (uint32_t r = 0; r < 4; r++)
            I("mi_RowState", r) = Carrier_C_Idle;
        // The word at 208 is row 3's carrier: set, so the start runs.
        Run(m_Mech, Level_C_Key_FourCarrierMechanism_Start);
        ASSERT_EQ(Track(2), AI_pst_FunctionOfKey(Level_C_Key_FourCarrierMechanism_Run));
        Step();
        EXPECT_EQ(Track(2), nullptr);
        for (uint32_t r = 0; r < 4; r++)
            EXPECT_EQ(I("mi_RowState", r), Carrier_C_Returning);
        // Variant 0 plays tracks 0 and 1, variant 4 plays 2 and 3.
        const double first = variant < 4 ? 0 : 2;
        EXPECT_EQ(TracksOf(m_Cell[2][0]), (std::vector<double>{first, first + 1}));
        const auto fathers = m_Bench->CallsOf("AI_OBJSetFather");
        ASSERT_EQ(fathers.size(), 4u);
        EXPECT_EQ(fathers[1].Object, m_Cell[1][Carrier_C_ColCarried]);
        EXPECT_EQ(fathers[1].Args[0], Addr(m_Cell[1][Carrier_C_ColCarrier]));
        EXPECT_EQ(m_Bench->CallsOf("AI_OBJDetachFromFather").size(), 4u);
    }
}

TEST_F(FourCarrier, ARowWaitsForItsTracks)
{
    // With its tracks still playing, a row stops in Carrying: nothing is detached and the run
    // keeps track 2. Clearing the flag lets a single frame finish it.
    puzzles::g_EventTracksPlaying = true;
    Run(m_Mech, Level_C_Key_FourCarrierMechanism_Start);
    Step();
    EXPECT_EQ(I("mi_RowState", 0), Carrier_C_Carrying);
    EXPECT_TRUE(m_Bench->CallsOf("AI_OBJDetachFromFather").empty());
    EXPECT_NE(Track(2), nullptr);
    puzzles::g_EventTracksPlaying = false;
    Step();
    EXPECT_EQ(Track(2), nullptr);
    // Without a row-3 carrier the start flag is clear: no run.
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(m_Mech), CarrierVar("mo_Carriers"), 12) = nullptr;
    Run(m_Mech, Level_C_Key_FourCarrierMechanism_Start);
    EXPECT_EQ(Track(2), nullptr);
}

TEST_F(FourCarrier, TheGuideLinesAreDrawnOnceTwoSecondsAfterTheirStart)
{
    // Keeps the rows carrying; otherwise the run would end in its first frame, before the lines
    // are due.
    puzzles::g_EventTracksPlaying = true;
    g_PCClock.m_f_TotalSeconds = 10.0f;
    *reinterpret_cast<float*>(fix::ScriptBench::Vars(m_Mech) + 44) = 9.0f;
    Run(m_Mech, Level_C_Key_FourCarrierMechanism_Start);
    // The clock reads 10.5 after this step and 12.0 after the six quarter steps, all exact in a
    // float, so the lines must appear in between.
    Step(0.5f);
    EXPECT_EQ(I("mi_GuidesDrawn"), 0);
    for (int k = 0; k < 6; k++)
        Step(0.25f);
    EXPECT_EQ(I("mi_GuidesDrawn"), 1);
    EXPECT_EQ(m_Bench->CallsOf("AI_GFXCreateDynamicHigh").size(), 9u);
    // The first line rises 10 from the centre; the X arm's end drops 15.
    const auto end = [this](uint32_t k) {
        const int32_t id = I("mi_GuideId", k);
        const MATH_tdst_Vector* e = GFX_GetVectorParam(AI_GFXListOf(id), id, 1201);
        // A missing line yields -1 on each axis, which matches none of the expected values, so the
        // test fails without reading a null pointer.
        return e ? *e : MATH_tdst_Vector{-1, -1, -1};
    };
    EXPECT_FLOAT_EQ(end(0).z, 13.0f);
    // Measured from the centre (1, 2, 3): 1 + 7 = 8 here, then 3 - 15 = -12 and 2 - 7 = -5.
    EXPECT_FLOAT_EQ(end(1).x, 8.0f);
    EXPECT_FLOAT_EQ(end(3).z, -12.0f);
    EXPECT_FLOAT_EQ(end(6).y, -5.0f);
    EXPECT_EQ(GFX_GetIntParam(AI_GFXListOf(I("mi_GuideId", 4)), I("mi_GuideId", 4), 1100), 0x4C9B8474);
    const auto layers = m_Bench->CallsOf("AI_GROEnableMaterialLayer");
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0].Args, (std::vector<double>{15, 1, 0}));
    // Entered again, the run draws nothing more.
    Run(m_Mech, Level_C_Key_FourCarrierMechanism_Start);
    // Three seconds exceed the delay again, so only mi_GuidesDrawn can hold the lines back. Calls
    // is not cleared, hence the total stays at nine.
    Step(3.0f);
    EXPECT_EQ(m_Bench->CallsOf("AI_GFXCreateDynamicHigh").size(), 9u);
}

TEST_F(FourCarrier, MessagesSaveTheKeyOrEmptyTheBox)
{
    // None of these three may save: the second has the right type but the wrong id, and both must
    // match. The box is emptied all the same.
    AI_MSGSendTypeId(m_Mech, 5, 0);
    AI_MSGSendTypeId(m_Mech, C_Msg_SaveState.i_Type, 2);
    AI_MSGSendTypeId(m_Mech, 5, 1);
    Step();
    EXPECT_EQ(AI_MSGGetCount(m_Mech), 0);
    EXPECT_FALSE(fix::ScriptBench::FactoryHolds(0x0d0106ff));
    AI_MSGSendTypeId(m_Mech, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id);
    Step();
    EXPECT_TRUE(fix::ScriptBench::FactoryHolds(0x0d0106ff));
    I("mk_owner") = -1;
    Run(m_Mech, Level_C_Key_FourCarrierMechanism_Init);
    // rfind with position 0 is a prefix test, so the log line may carry more text after the
    // sentence.
    EXPECT_NE(std::find_if(m_Bench->Log.begin(), m_Bench->Log.end(),
                           [](const std::string& l) { return l.rfind("The Owner's Key is not set.", 0) == 0; }),
              m_Bench->Log.end());
}
