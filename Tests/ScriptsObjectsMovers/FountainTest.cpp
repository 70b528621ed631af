// The debris fountain: a burst put in place five pieces a frame, the
// pieces' heights against the ballistic formula, and the number of bursts.
#include "AIinterp.h"
#include "AItime.h"
#include "FountainVars.h"
#include "IOBench.h"
#include "MoversNeighbours.h"

#include <cmath>

namespace
{
// Drives the fountain script with pieces supplied by the Copier and reads its variables by name.
// The pieces are bare objects, so their movement comes from the fountain and not from scripts of
// their own.
class Fountain : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        movers::Reset();
        // Each call makes a new object under the next key, counting up from 0x0E018510 and so
        // clear of the fountains' own keys. The lambda holds this fixture and its bench, which is
        // why TearDown resets the Copier before the bench goes.
        movers::Copier = [this](OBJ_tdst_GameObject*) { return m_Bench->Object(m_NextCopy++, iobench::NoVars); };
        m_Template = m_Bench->Plain(0x0E018500);
    }
    void TearDown() override
    {
        movers::Reset();
        IOTest::TearDown();
    }
    // A fountain at (0, 0, 2) of pieces thrown at 10 units a second, 45
    // degrees up, without yaw; flights of the time given.
    OBJ_tdst_GameObject* Make(uint32_t key, int32_t pieces, float flight, int32_t endless = 0, int32_t bursts = 2)
    {
        // The template is taken from m_Template at the time of the call, so a test that wants a
        // fountain without one clears that member first. Init has run by the time the fountain is
        // returned.
        OBJ_tdst_GameObject* f = m_Bench->Object(key, Fountain_Vars);
        const MATH_tdst_Vector at = {0.0f, 0.0f, 2.0f};
        AI_OBJSetPos(f, &at);
        Var<Ptr32<OBJ_tdst_GameObject>>(f, Fountain_Vars, "mo_PieceTemplate") = m_Template;
        Var<int32_t>(f, Fountain_Vars, "mi_PieceCount") = pieces;
        // Each minimum equals its maximum, here and below, so that whatever value is drawn between
        // them is known and the heights can be calculated.
        Var<float>(f, Fountain_Vars, "mf_SpeedMin") = 10.0f;
        Var<float>(f, Fountain_Vars, "mf_SpeedMax") = 10.0f;
        Var<float>(f, Fountain_Vars, "mf_PitchMin") = 45.0f;
        Var<float>(f, Fountain_Vars, "mf_PitchMax") = 45.0f;
        Var<float>(f, Fountain_Vars, "mf_SpreadMin") = 4.0f;
        Var<float>(f, Fountain_Vars, "mf_SpreadMax") = 4.0f;
        Var<float>(f, Fountain_Vars, "mf_GravityFactor") = 1.0f;
        Var<float>(f, Fountain_Vars, "mf_FlightTime") = flight;
        Var<float>(f, Fountain_Vars, "mf_WaitMin") = 0.2f;
        Var<float>(f, Fountain_Vars, "mf_WaitMax") = 0.2f;
        Var<int32_t>(f, Fountain_Vars, "mi_BurstsMin") = bursts;
        Var<int32_t>(f, Fountain_Vars, "mi_BurstsMax") = bursts;
        Var<int32_t>(f, Fountain_Vars, "mi_Endless") = endless;
        Run(f, Objects_C_Key_DebrisFountain_Init);
        return f;
    }
    static int32_t Int(OBJ_tdst_GameObject* f, const char* name) { return Var<int32_t>(f, Fountain_Vars, name); }
    // The bursts run on track 2, which is empty again once the script there has ended.
    static bool Running(OBJ_tdst_GameObject* f)
    {
        return fix::ScriptBench::Instance(f)->apst_Tracks[2].Get() != nullptr;
    }
    OBJ_tdst_GameObject* m_Template = nullptr;
    uint32_t m_NextCopy = 0x0E018510;
};
} // namespace

TEST_F(Fountain, FivePiecesAreLaidOverTwoFramesAndFollowTheBallisticFormula)
{
    OBJ_tdst_GameObject* f = Make(0x0E018501, 5, 2.0f);
    Step(); // the pieces are made
    EXPECT_EQ(m_Bench->ObjectsCreated().size(), 5u);
    Step();
    EXPECT_EQ(Int(f, "mi_PiecesPlaced"), 5);
    EXPECT_EQ(Int(f, "mi_Launching"), 1) << "the first frame places five, the flight waits";
    Step();
    EXPECT_EQ(Int(f, "mi_PiecesPlaced"), 5);
    EXPECT_EQ(Int(f, "mi_Launching"), 0);
    // The flight's clock starts only when all pieces are in place, so the formula below counts
    // from here and not from the creation of the pieces.
    const float start = Var<float>(f, Fountain_Vars, "mf_FlightStart");
    EXPECT_FLOAT_EQ(start, AI_TIMEGetTime());

    OBJ_tdst_GameObject* first = Var<Ptr32<OBJ_tdst_GameObject>>(f, Fountain_Vars, "mo_Pieces", 0).Get();
    OBJ_tdst_GameObject* last = Var<Ptr32<OBJ_tdst_GameObject>>(f, Fountain_Vars, "mo_Pieces", 4).Get();
    ASSERT_TRUE(first && last);
    // The upward part of the speed, 10 · sin 45° = 7.07. At 45 degrees the horizontal part is the
    // same, so v also serves for the check of y.
    const float v = 10.0f * std::sin(0.7853982f);
    // The waits add up to about 0.2, 0.5 and 0.9 seconds, all within the flight of 2 seconds. At t
    // = 0.5 the height is 2 + 3.54 - 1.23 = 4.31.
    for (float wait : {0.2f, 0.3f, 0.4f})
    {
        Frames(wait);
        // Taken from the clock and not from the sum of the waits, because time moves on in whole
        // frames.
        const float t = AI_TIMEGetTime() - start;
        MATH_tdst_Vector a, b;
        AI_OBJGetPos(first, &a);
        AI_OBJGetPos(last, &b);
        // Same height for all, spread 4 units across the fountain's x, the
        // horizontal part along its sight (-y).
        EXPECT_NEAR(a.z, 2.0f + v * t - 9.81f * t * t / 2.0f, 1e-3f) << t;
        EXPECT_NEAR(b.z, a.z, 1e-4f);
        EXPECT_NEAR(b.x - a.x, 4.0f, 1e-4f);
        EXPECT_NEAR(a.y, -v * t, 1e-3f);
    }
}

// Turned by its yaw first, a piece pitches about its own x: that axis
// stays level and its sight rises by the pitch.
TEST_F(Fountain, APieceTurnedByItsYawPitchesAboutItsOwnLevelAxis)
{
    OBJ_tdst_GameObject* f = Make(0x0E018504, 5, 2.0f);
    // Set after Init has run, but before the first Step and thus before any piece is made or
    // placed.
    Var<float>(f, Fountain_Vars, "mf_YawMin") = 60.0f;
    Var<float>(f, Fountain_Vars, "mf_YawMax") = 60.0f;
    // One step makes the pieces and one places them. A third would start the flight, and the
    // directions are wanted as they were laid.
    Step();
    Step();
    ASSERT_EQ(Int(f, "mi_Launching"), 1) << "placed, not yet flying";
    OBJ_tdst_GameObject* piece = Var<Ptr32<OBJ_tdst_GameObject>>(f, Fountain_Vars, "mo_Pieces", 0).Get();
    ASSERT_NE(piece, nullptr);
    MATH_tdst_Vector x, sight;
    AI_OBJGetHorizontal(piece, &x);
    AI_OBJGetSight(piece, &sight);
    EXPECT_NEAR(x.z, 0.0f, 1e-4f);
    // A pitch of 45 degrees gives the sight a vertical part of 0.707 whatever the yaw is. If the
    // pitch were about a world axis, a yaw of 60 degrees would spoil both this and the level x.
    EXPECT_NEAR(std::fabs(sight.z), std::sin(0.7853982f), 1e-4f);
}

TEST_F(Fountain, BurstsEndAtTheirCountUnlessTheFountainIsEndless)
{
    // Two bursts of 0.3 seconds' flight and 0.2 seconds' wait take little over a second, well
    // inside the 4 seconds run below.
    OBJ_tdst_GameObject* counted = Make(0x0E018502, 3, 0.3f, 0, 2);
    OBJ_tdst_GameObject* endless = Make(0x0E018503, 3, 0.3f, 1, 2);
    Frames(4.0f);
    EXPECT_FALSE(Running(counted));
    EXPECT_EQ(Int(counted, "mi_BurstsDone"), 2);
    EXPECT_TRUE(Running(endless));
    // The endless fountain ignores its burst limits of 2; its number of bursts is -1, which the
    // counting up of bursts never reaches.
    EXPECT_EQ(Int(endless, "mi_BurstsToMake"), -1);
}

TEST_F(Fountain, ASinglePieceStartsAtTheCentreAndAMissingTemplateMakesNothing)
{
    OBJ_tdst_GameObject* one = Make(0x0E018504, 1, 1.0f);
    Frames(0.3f);
    OBJ_tdst_GameObject* p = Var<Ptr32<OBJ_tdst_GameObject>>(one, Fountain_Vars, "mo_Pieces", 0).Get();
    ASSERT_TRUE(p);
    MATH_tdst_Vector start = Var<MATH_tdst_Vector>(one, Fountain_Vars, "mv_PieceStarts", 0);
    // One piece leaves no gaps to share the spread of 4 among. Its start must still be a real
    // number, at the centre and not at one edge.
    EXPECT_TRUE(std::isfinite(start.x));
    EXPECT_FLOAT_EQ(start.x, 0.0f);

    m_Template = nullptr;
    // The piece of the first fountain is already counted, and that fountain goes on running below.
    // An unchanged number therefore holds for both of them.
    const size_t made = m_Bench->ObjectsCreated().size();
    OBJ_tdst_GameObject* none = Make(0x0E018505, 4, 0.2f);
    Frames(1.0f);
    EXPECT_EQ(m_Bench->ObjectsCreated().size(), made);
    EXPECT_GE(Int(none, "mi_BurstsDone"), 1) << "the bursts go on without pieces";
}
