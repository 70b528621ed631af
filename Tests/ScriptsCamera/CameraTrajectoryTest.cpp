// The camera's place on its trajectory on the script bench: the fight's
// value by distance and the clamp of the place.
#include "AIalloc.h"
#include "AIfunctions_obj.h"
#include "CameraBench.h"
#include "CameraProcs.h"
#include "CameraZoneVars.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// A model of one word, far smaller than a zone's.
constexpr SCR_tdst_Var ZoneStandIn_Vars[] = {{"mi_Word", 0, SCR_C_Int}};

class CameraTrajectory : public CameraBench
{
protected:
    void SetUp() override
    {
        CameraBench::SetUp();
        Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CameraActor") = m_Hero;
        const MATH_tdst_Vector origin{};
        AI_OBJSetPos(m_Hero, &origin);
        Cam<float>("mf_CurrentTrajMin") = -4.0f;
        Cam<float>("mf_CurrentTrajMax") = 4.2f;
        Cam<float>("mf_Combat_NearValue") = 1.2f;
        Cam<float>("mf_Combat_FarValue") = 3.0f;
    }
    float Value(MATH_tdst_Vector point)
    {
        float value = -99.0f;
        fnf_GetTrajectoryValue(m_Camera, &value, &point);
        return value;
    }
};
} // namespace

// The near value at 8 + the near end, the far value 8 m further, and on
// beyond without a clamp; only the horizontal distance counts.
TEST_F(CameraTrajectory, TheValueRunsFromNearToFarByTheHorizontalDistance)
{
    struct Case
    {
        MATH_tdst_Vector point;
        float value;
    };
    for (const Case& c : {Case{{4.0f, 0.0f, 5.0f}, 1.2f}, Case{{0.0f, 12.0f, 0.0f}, 3.0f},
                          Case{{0.0f, 8.0f, 0.0f}, 2.1f}, Case{{0.0f, 16.0f, 0.0f}, 3.9f}})
    {
        SCOPED_TRACE(c.point.y);
        EXPECT_NEAR(Value(c.point), c.value, 1e-5f);
    }
    // (0, 0, 0) stands for the camera.
    const MATH_tdst_Vector camera{0.0f, 12.0f, 0.0f};
    AI_OBJSetPos(m_Camera, &camera);
    EXPECT_NEAR(Value({0.0f, 0.0f, 0.0f}), 3.0f, 1e-5f);
}

// Ends 0.2 apart or less leave no length to divide by: the near value.
TEST_F(CameraTrajectory, ATrajectoryWithNoLengthGivesTheNearValue)
{
    Cam<float>("mf_CurrentTrajMax") = -3.8f;
    EXPECT_EQ(Value({0.0f, 9.0f, 0.0f}), 1.2f);
}

TEST_F(CameraTrajectory, ThePlaceIsCappedAndRaisedOnlyWhenSnappingOrClamping)
{
    struct Case
    {
        const char* name;
        float position;
        int32_t snap, clampFlag;
        float after;
        int32_t clamped;
    };
    for (const Case& c :
         {Case{"above, free", 5.0f, 0, 0, 3.0f, 0}, Case{"below, free", -6.0f, 0, 0, -6.0f, 0},
          Case{"below, snapping", -6.0f, 1, 0, -2.0f, 1}, Case{"below, clamping", -6.0f, 0, 1, -2.0f, 1},
          Case{"inside, clamping", 1.0f, 0, 1, 1.0f, 1}})
    {
        SCOPED_TRACE(c.name);
        Cam<float>("mf_TrajPos") = c.position;
        Cam<int32_t>("mb_SnapPlacement") = c.snap;
        Cam<int32_t>("mb_ClampTrajectory") = c.clampFlag;
        int32_t clamped = -1;
        fn_ClampTrajPos(m_Camera, &clamped, -2.0f, 3.0f);
        EXPECT_EQ(Cam<float>("mf_TrajPos"), c.after);
        EXPECT_EQ(clamped, c.clamped);
    }
}

// The fight's height curve: nothing at or beyond either end, the curve's
// value between; the zone's curve needs a zone, other kinds give nothing.
TEST_F(CameraTrajectory, TheHeightShiftFollowsTheCurveAndIsZeroAtTheEnds)
{
    Cam<float>("mf_CurrentTrajMin") = -4.0f;
    Cam<float>("mf_CurrentTrajMax") = 4.0f;
    Cam<float>("mf_Combat_Offset") = 0.2f;
    Cam<float>("mf_Combat_Exponent") = 1.5f;
    struct Case
    {
        float position, shift;
    };
    const float middle = 1.5f + std::pow(1.0f / 4.2f, 1.5f) - std::pow(1.0f / 8.2f, 1.5f);
    for (const Case& c : {Case{-4.0f, 0.0f}, Case{4.0f, 0.0f}, Case{5.0f, 0.0f}, Case{0.0f, middle}})
    {
        SCOPED_TRACE(c.position);
        Cam<float>("mf_TrajPos") = c.position;
        float shift = -1.0f;
        fnf_ComputeZShift(m_Camera, &shift, 0.0f, 1);
        EXPECT_NEAR(shift, c.shift, 1e-5f);
    }
    // The same place on a changed curve, its exponent then its offset: the
    // new curve's value, not the last one's.
    for (const auto& [exponent, offset] : {std::pair{2.0f, 0.2f}, std::pair{2.0f, 0.5f}})
    {
        Cam<float>("mf_Combat_Exponent") = exponent;
        Cam<float>("mf_Combat_Offset") = offset;
        float shift = -1.0f;
        fnf_ComputeZShift(m_Camera, &shift, 0.0f, 1);
        EXPECT_NEAR(shift,
                    1.5f + std::pow(1.0f / (4.0f + offset), exponent) - std::pow(1.0f / (8.0f + offset), exponent),
                    1e-6f);
    }
    for (int32_t kind : {0, 2})
    {
        SCOPED_TRACE(kind);
        m_Bench->Log.clear();
        float shift = -1.0f;
        fnf_ComputeZShift(m_Camera, &shift, 0.0f, kind);
        EXPECT_EQ(shift, 0.0f);
        EXPECT_TRUE(Logged(kind == 0 ? "Cam Warning:fnf_ComputeZShift() No active zones, can't evaluate ZShift"
                                     : "Cam Error:fnf_ComputeZShift() Unknown ZShift type, trying to recuperate"));
    }
    // Tracing the curve leaves the place where it was.
    Cam<float>("mf_TrajPos") = 1.25f;
    m_Bench->Log.clear();
    fn_DrawTrajectory(m_Camera);
    EXPECT_EQ(Cam<float>("mf_TrajPos"), 1.25f);
    EXPECT_FALSE(m_Bench->Log.empty());
}

// In a free zone the camera rises along the zone's own curve (its top,
// bottom, offset and exponent), not the fight's.
TEST_F(CameraTrajectory, AZoneCurveLiftsTheCameraByTheZonesSettings)
{
    OBJ_tdst_GameObject* zone = m_Bench->Object(0x72000051, CameraZone_Vars);
    const auto zoneFloat = [zone](std::string_view name) -> float& {
        return *SCR_pVar<float>(fix::ScriptBench::Vars(zone), CameraZone_Var(name));
    };
    Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CurrentZone") = zone;
    Cam<float>("mf_Combat_Offset") = 0.2f;
    Cam<float>("mf_Combat_Exponent") = 1.5f;
    struct Case
    {
        float top, bottom, offset, exponent, position, shift;
        const char* report;
    };
    const float bent = 1.5f + std::pow(1.0f / 2.2f, 1.5f) - std::pow(1.0f / 4.2f, 1.5f);
    const char* firstPart = "ComputeZShift,fnf_ComputeZShift() Division by 0, first part of exponent";
    for (const Case& c : {Case{6.0f, 2.0f, 0.2f, 1.5f, 4.0f, bent, nullptr},
                          // The sample's zones: a straight 3 m rise over their range.
                          Case{-0.5f, -2.5f, 0.0f, 0.0f, -1.5f, 1.5f, nullptr},
                          Case{-0.5f, -2.5f, 0.0f, 0.0f, -0.7f, 2.7f, nullptr},
                          Case{-0.5f, -2.5f, 0.0f, 0.0f, -2.5f, 0.0f, nullptr},
                          Case{-0.5f, -2.5f, 0.0f, 0.0f, -0.5f, 0.0f, nullptr},
                          Case{2.0f, 0.0f, -0.5f, 1.0f, 1.9f, 0.0f, firstPart}})
    {
        SCOPED_TRACE(c.position);
        zoneFloat("mf_ZoneTrajTop") = c.top;
        zoneFloat("mf_ZoneTrajBottom") = c.bottom;
        zoneFloat("mf_ZoneTrajOffset") = c.offset;
        zoneFloat("mf_ZoneTrajExponent") = c.exponent;
        Cam<float>("mf_TrajPos") = c.position;
        m_Bench->Log.clear();
        float shift = -1.0f;
        fnf_ComputeZShift(m_Camera, &shift, 0.0f, 0);
        EXPECT_NEAR(shift, c.shift, 1e-5f);
        EXPECT_TRUE(!c.report || Logged(c.report));
    }
    // Level data may hand the camera an object of a smaller model as its
    // zone: the curve's words past its buffer read as none. Its buffer is
    // followed here by a zone's curve, which a read past the end would use.
    OBJ_tdst_GameObject* small = m_Bench->Object(0x72000052, ZoneStandIn_Vars);
    AI_tdst_Instance* instance = fix::ScriptBench::Instance(small);
    char* const own = instance->pc_VarsBuffer.Get();
    char* const wide = static_cast<char*>(AI_p_AllocZero(CameraZone_Var("mf_ZoneTrajOffset").ul_Offset + 4u));
    for (const auto& [name, value] : {std::pair{"mf_ZoneTrajTop", 6.0f}, std::pair{"mf_ZoneTrajBottom", 2.0f}})
        std::memcpy(wide + CameraZone_Var(name).ul_Offset, &value, sizeof value);
    instance->pc_VarsBuffer = wide;
    Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CurrentZone") = small;
    Cam<float>("mf_TrajPos") = 4.0f;
    float shift = -1.0f;
    fnf_ComputeZShift(m_Camera, &shift, 0.0f, 0);
    instance->pc_VarsBuffer = own;
    AI_Free(wide);
    EXPECT_EQ(shift, 0.0f);
}

// The Global's count of paths being played never goes below 0.
TEST_F(CameraTrajectory, ThePathCountNeverGoesBelowZero)
{
    OBJ_tdst_GameObject* global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
    int32_t& count = *SCR_pVar<int32_t>(fix::ScriptBench::Vars(global), SCR_Var(Global_Vars, "mi_ScriptedPathCount"));
    fn_LowerPathCount(global);
    EXPECT_EQ(count, 0);
    fn_RaisePathCount(global);
    fn_RaisePathCount(global);
    for (int i = 0; i < 3; i++)
        fn_LowerPathCount(global);
    EXPECT_EQ(count, 0);
}
