// The driven rotator and the tilt platform: drives by factor, limits and
// their flags, the saved angle read only under its flag; the platform's
// quarter turns, its topple angle and its levelling.
#include "AIfunctions_obj.h"
#include "IOBench.h"
#include "LeverVars.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"
#include "RotatorVars.h"

#include <cmath>

namespace
{
// Checks two scripts, each with its own fixture on the shared bench: a rotator turned by lever
// messages and a platform that turns, topples and wobbles. The rotator's Init and Drive run the
// script's handlers directly, so no frame passes between a message and its result. The platform's
// moves take several frames on a track, so its tests queue messages and let Step and Frames carry
// them out. Limits and topple angles are given in degrees while the results are read in radians,
// hence the factor 0.017453 in the expectations.
class Rotator : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        m_Rotator = m_Bench->Object(0x0d000500, Rotator_Vars);
        m_Lever = m_Bench->Object(0x0d000501, iobench::NoVars);
        R<int32_t>("mi_DriveFactor") = 1;
    }
    template <class T> T& R(const char* name) { return Var<T>(m_Rotator, Rotator_Vars, name); }
    void Init() { Run(m_Rotator, Objects_C_Key_IO_DrivenRotator_Init); }
    // The message is queued first and the handler run at once, so the angle and the flags can be
    // read as soon as this returns.
    void Drive(int32_t id, float value)
    {
        Send(m_Rotator, m_Lever, Lever_C_MsgDrive, id, value);
        Run(m_Rotator, Objects_C_Key_IO_DrivenRotator_Messages);
    }

    OBJ_tdst_GameObject *m_Rotator = nullptr, *m_Lever = nullptr;
};
} // namespace

TEST_F(Rotator, DrivesFollowTheFactorAndTheLimitsSetTheirFlags)
{
    struct Case
    {
        float Upper, Lower;
        int32_t Factor, Id;
        float Value, Angle;
        int32_t Flags;
    } cases[] = {
        {0.0f, 0.0f, -1, Lever_C_DriveRelative, 0.5f, -0.5f, Rotator_C_Moving}, // the other way
        {0.0f, 0.0f, 2, Lever_C_DriveRelative, 5.0f, 10.0f, Rotator_C_Moving},  // no limits: never clamped
        {90.0f, -90.0f, 1, Lever_C_DriveRelative, 3.0f, 90.0f * 0.017453f, Rotator_C_AtUpper},
        {90.0f, -90.0f, 1, Lever_C_DriveAbsolute, 0.0f, -90.0f * 0.017453f, Rotator_C_AtLower},
        {90.0f, -90.0f, 1, Lever_C_DriveAbsolute, 0.5f, 0.0f, 0}, // no drive value: not moving
        {90.0f, -90.0f, 1, 7, 0.5f, 0.0f, 0},                     // an unknown id leaves it
    };
    // A relative drive adds value times factor: 0.5 * -1 = -0.5, and 5 * 2 = 10. With limits of 90
    // degrees, 3.0 is cut to about 1.571. An absolute drive picks a place between the limits: 0 is
    // the lower one, 0.5 the middle, -90 + 0.5 * 180 = 0.
    for (const Case& c : cases)
    {
        R<float>("mf_UpperLimit") = c.Upper;
        R<float>("mf_LowerLimit") = c.Lower;
        R<int32_t>("mi_DriveFactor") = c.Factor;
        // One rotator serves all cases. Without this reset a relative drive would add to the angle
        // the case before left behind.
        R<float>("mf_Angle") = 0.0f;
        R<int32_t>("mi_RotatorFlags") = 0;
        Init();
        Drive(c.Id, c.Value);
        EXPECT_NEAR(R<float>("mf_Angle"), c.Angle, 1e-5f) << c.Factor << " " << c.Value;
        EXPECT_EQ(R<int32_t>("mi_RotatorFlags"), c.Flags) << c.Factor << " " << c.Value;
    }
    // The sight is the rest sight turned by minus the angle.
    MATH_tdst_Vector sight;
    // The last case leaves the angle at 0, so the sight equals the rest sight and the product of
    // the two unit vectors is 1.
    AI_OBJGetSight(m_Rotator, &sight);
    const MATH_tdst_Vector& rest = R<MATH_tdst_Vector>("mv_RestSight");
    EXPECT_NEAR(sight.x * rest.x + sight.y * rest.y, 1.0f, 1e-5f);
}

TEST_F(Rotator, AReloadRestoresFlagsAndAngleButReadsNoAngleNeverWritten)
{
    R<int32_t>("mk_owner") = 0x7900;
    R<float>("mf_UpperLimit") = 90.0f;
    Init();
    // 3.0 is past 90 degrees, so the rotator stops at about 1.571 with its upper flag set, which
    // gives the record both an angle and a flag to bring back.
    Drive(Lever_C_DriveRelative, 3.0f);
    Send(m_Rotator, m_Lever, 7, 1);
    Run(m_Rotator, Objects_C_Key_IO_DrivenRotator_Messages);
    EXPECT_EQ(SavedWord(m_Rotator, 0x7900), Rotator_C_AtUpper);
    // Puts the variables back to what a fresh load would hold, the limit in degrees again, so that
    // the angle and the flag seen after Init come from the record.
    R<float>("mf_UpperLimit") = 90.0f;
    R<float>("mf_Angle") = 0.0f;
    R<int32_t>("mi_RotatorFlags") = 0;
    Init();
    EXPECT_NEAR(R<float>("mf_Angle"), 90.0f * 0.017453f, 1e-5f);
    EXPECT_EQ(R<int32_t>("mi_RotatorFlags"), Rotator_C_AtUpper);

    // A record holding only the integer (written by another model under the
    // same key) leaves the angle alone.
    R<int32_t>("mk_owner") = 0x7901;
    ASSERT_TRUE(AI_FACTCreate(m_Rotator, 0x7901));
    AI_FACTSetInteger(m_Rotator, Rotator_C_Moving);
    // 0.25 is neither 0 nor the angle in the first record, so a wrong read of either kind would
    // show.
    R<float>("mf_Angle") = 0.25f;
    Init();
    EXPECT_EQ(R<int32_t>("mi_RotatorFlags"), Rotator_C_Moving);
    EXPECT_EQ(R<float>("mf_Angle"), 0.25f);
}

namespace
{
// Fixture for the tilt platform. Init runs at the end of SetUp, after the topple angles are
// written, because it rearranges them.
class Tilt : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        m_Platform = m_Bench->Object(0x0d000600, Tilt_Vars);
        m_Actor = m_Bench->Plain(0x0d000601);
        // Four different angles, so the final tilt tells which element a topple used.
        const float angles[] = {10.0f, 20.0f, 30.0f, 40.0f};
        for (uint32_t i = 0; i < 4; i++)
            Var<float>(m_Platform, Tilt_Vars, "mf_ToppleAngles", i) = angles[i];
        Run(m_Platform, Objects_C_Key_IO_TiltPlatform_Init);
    }
    int32_t& T(const char* name) { return Var<int32_t>(m_Platform, Tilt_Vars, name); }
    // The tilt is the angle between the platform's up vector and the world's z axis, the arc
    // cosine of up.z. Rounding can put up.z slightly above 1, where acos would return NaN, hence
    // the fmin.
    float TiltNow()
    {
        MATH_tdst_Vector up;
        AI_OBJGetUp(m_Platform, &up);
        return std::acos(std::fmin(up.z, 1.0f));
    }

    OBJ_tdst_GameObject *m_Platform = nullptr, *m_Actor = nullptr;
};
} // namespace

TEST_F(Tilt, AToppleAfterAQuarterTurnUsesItsQuarterAngleOrTheOppositeWhenReversed)
{
    struct Case
    {
        bool Reversed;
        float Degrees;
    } cases[] = {{false, 20.0f}, {true, 30.0f}}; // element 3 after the init's swap holds 30
    // The turn takes the quarter from 0 to 1. Element 1 holds 20 degrees; reversed, the opposite
    // element 1 + 2 = 3 is used, which holds 30.
    for (const Case& c : cases)
    {
        // The second case uses the same platform, so the track, position, orientation and quarter
        // of the first are undone before it starts.
        fix::ScriptBench::SetTrack(m_Platform, 2, 0);
        OBJ_pst_GetGlobalMatrix(m_Platform)->st_T = {0.0f, 0.0f, 0.0f};
        const MATH_tdst_Vector y = {0.0f, 1.0f, 0.0f}, z = {0.0f, 0.0f, 1.0f};
        AI_OBJSetSightAndUp(m_Platform, &y, &z);
        T("mi_Quarter") = 0;
        T("mi_Reversed") = c.Reversed;
        // The box gives the most recent first: the turn, then the topple.
        Send(m_Platform, m_Actor, Tilt_C_MsgTopple, 0);
        Send(m_Platform, m_Actor, Tilt_C_MsgQuarter, 0);
        Step();
        EXPECT_EQ(T("mi_Quarter"), 1);
        EXPECT_EQ(T("mi_TiltState"), Tilt_C_Turned) << "the handler stops after the turn";
        // Long enough for the turn to finish and for the topple still waiting in the queue to be
        // taken and played to its end.
        Frames(3.0f);
        EXPECT_EQ(T("mi_TiltState"), Tilt_C_Idle);
        EXPECT_NEAR(TiltNow(), c.Degrees * 0.017453f, 1e-3f) << c.Reversed;
    }
}

TEST_F(Tilt, AnArrivalOnAnUprightPlatformLevelsInTheFirstFrameThenWobbles)
{
    // The actor's sight, -y, is opposite to the platform's, +y, which sets the reversed flag and
    // gives the wobble its negative sign.
    const MATH_tdst_Vector y = {0.0f, 1.0f, 0.0f}, back = {0.0f, -1.0f, 0.0f}, z = {0.0f, 0.0f, 1.0f};
    AI_OBJSetSightAndUp(m_Platform, &y, &z);
    AI_OBJSetSightAndUp(m_Actor, &back, &z);
    Send(m_Platform, m_Actor, Tilt_C_MsgArrive, 0);
    // The platform is upright already, so levelling needs no more than the first frame and the
    // wobble is on its track after the second.
    Step();
    Step();
    EXPECT_EQ(T("mi_Reversed"), 1) << "the actor faces against it";
    EXPECT_EQ(T("mi_WobbleSign"), -1);
    EXPECT_EQ(T("mi_TiltState"), Tilt_C_Wobbling);
    EXPECT_EQ(fix::ScriptBench::Instance(m_Platform)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(Objects_C_Key_IO_TiltPlatform_Wobble));
    // The wobble stays within 13 degrees.
    Frames(2.0f);
    // 13 degrees * 0.017453 = 0.2269; the extra 0.001 allows for rounding.
    EXPECT_LT(TiltNow(), 0.2269f + 1e-3f);
}
