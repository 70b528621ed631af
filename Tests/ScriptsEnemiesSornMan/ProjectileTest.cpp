// The thrown projectile's launch messages and launch.
#include "AIfunctions_msg.h"
#include "SornManBench.h"
#include "ThrownProjectileVars.h"

#include <cmath>

namespace
{
// Each test sends a real launch message to a projectile, lets the bench run two frames and reads
// the variables the launch has filled. The first frame handles the message and the second runs the
// launch state, so values worked out by the launch, such as a default flight time, are there only
// after both. The three message kinds share the same fields but give them different meanings, and
// each sets its own flight mode.
class Projectile : public SornManBench
{
protected:
    OBJ_tdst_GameObject* Thrown(MATH_tdst_Vector at = {0, 0, 0})
    {
        // The message handler is attached by its key; it is what turns the sent message into a
        // launch on the next frame.
        OBJ_tdst_GameObject* p =
            m_Bench->Object(m_NextKey++, Projectile_Vars, {SornMan_C_Key_ThrownProjectile_Messages});
        AI_OBJSetPos(p, &at);
        return p;
    }
    static float& F(OBJ_tdst_GameObject* p, std::string_view name)
    {
        return *SCR_pVar<float>(fix::ScriptBench::Vars(p), SCR_Var(Projectile_Vars, name));
    }
    static MATH_tdst_Vector& Vp(OBJ_tdst_GameObject* p, std::string_view name)
    {
        return *SCR_pVar<MATH_tdst_Vector>(fix::ScriptBench::Vars(p), SCR_Var(Projectile_Vars, name));
    }
    static int32_t& I(OBJ_tdst_GameObject* p, std::string_view name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(p), SCR_Var(Projectile_Vars, name));
    }
    void Launch(OBJ_tdst_GameObject* p, AI_tdst_MessageKind kind, MATH_tdst_Vector a, MATH_tdst_Vector b, float fa,
                float fb, int32_t param = 1)
    {
        // The kind supplies both the type and the id, and the hero is the sender in all the tests.
        AI_MSGSendFull(p, kind.i_Type, m_Hero, nullptr, &a, &b, fa, fb, kind.i_Id, param);
        // The messages, then the launch on track 2.
        m_Bench->Frame(1.0f / 60.0f);
        m_Bench->Frame(1.0f / 60.0f);
    }
};
} // namespace

TEST_F(Projectile, CurveAimsAtLeastTenUnits)
{
    OBJ_tdst_GameObject* p = Thrown({1, 1, 0});
    // The target is only 4 from the start at (1, 1, 0). It is pushed out along the same direction
    // to a distance of 10, so y becomes 1 + 10 = 11 while x stays 1.
    Launch(p, Projectile_C_Msg_Curve, {0, 0, 0}, {1, 5, 0}, 9.8f, 0.0f);
    EXPECT_EQ(I(p, "mi_FlightMode"), 2);
    const MATH_tdst_Vector t = Vp(p, "mv_TargetPoint");
    EXPECT_NEAR(t.x, 1.0f, 1e-5f);
    EXPECT_NEAR(t.y, 11.0f, 1e-5f);
    // A flight time of 0 asks for a default, the square root of the distance times 0.2. It uses
    // the lengthened distance of 10, not the original 4, giving about 0.63 s.
    EXPECT_FLOAT_EQ(F(p, "mf_FlightTime"), std::sqrt(10.0f) * 0.2f);
    EXPECT_EQ(I(p, "mi_ThrownByFighter"), 0); // thrown by the hero
    EXPECT_EQ(I(p, "mi_LaunchFlags"), 1);
    EXPECT_EQ(F(p, "mf_MaxTravel"), 0.0f);

    // A target further than 10 stays where it is.
    OBJ_tdst_GameObject* far = Thrown();
    // At a distance of 20 the target is kept, and the given time of 2 s replaces the default. The
    // first vector is no position here: its x is the furthest travel and its y the speed.
    Launch(far, Projectile_C_Msg_Curve, {40, 8, 0}, {0, 20, 0}, 9.8f, 2.0f);
    EXPECT_EQ(Vp(far, "mv_TargetPoint").y, 20.0f);
    EXPECT_EQ(F(far, "mf_FlightTime"), 2.0f);
    EXPECT_EQ(F(far, "mf_MaxTravel"), 40.0f);
    EXPECT_EQ(F(far, "mf_Speed"), 8.0f);
}

TEST_F(Projectile, BallisticDefaultTimeIsDistanceOverTwenty)
{
    OBJ_tdst_GameObject* p = Thrown();
    // A time of -1 asks for the default here, as 0 does for the curve.
    Launch(p, Projectile_C_Msg_Ballistic, {0, 0, 0}, {0, 30, 0}, 9.8f, -1.0f);
    EXPECT_EQ(I(p, "mi_FlightMode"), 1);
    // The launch ran on track 2: 30 units at 20 per second.
    EXPECT_FLOAT_EQ(F(p, "mf_FlightTime"), 1.5f);
    EXPECT_EQ(Vp(p, "mv_StartPos").y, 0.0f);
}

TEST_F(Projectile, StraightLaunchTakesSpeedAndGravity)
{
    OBJ_tdst_GameObject* p = Thrown();
    // The first vector packs three numbers: the speed 12, the gravity 9.8 and the later gravity 3.
    // The second vector and both floats stay zero.
    Launch(p, Projectile_C_Msg_Straight, {12, 9.8f, 3}, {0, 0, 0}, 0, 0);
    EXPECT_EQ(I(p, "mi_FlightMode"), 0);
    EXPECT_EQ(F(p, "mf_StraightSpeed"), 12.0f);
    EXPECT_EQ(F(p, "mf_Gravity"), 9.8f);
    EXPECT_EQ(F(p, "mf_GravityAfter"), 3.0f);
    // Reads 1 although the hero is the sender, where the curve launch from the same sender gives
    // 0; the sender alone does not settle this value.
    EXPECT_EQ(I(p, "mi_ThrownByFighter"), 1);
}
