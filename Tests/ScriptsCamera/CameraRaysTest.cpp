// The camera's ray tests and compass placement on the script bench, over a
// collision stand-in of axis-aligned wall planes: the tests see every cast
// and set what each wall reports.
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "CameraBench.h"
#include "CameraProcs.h"
#include "CollisionDouble.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

namespace
{
float Axis(const MATH_tdst_Vector& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
} // namespace

// The nearest wall of the pass crossed by the ray; a miss keeps the last hit.
OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject*, MATH_tdst_Vector* origin, MATH_tdst_Vector* ray, int32_t,
                                         int32_t, int32_t, int32_t type)
{
    // Logged before any wall is looked at, so the cast counts in the tests include rays that miss.
    Collision::Casts.push_back({*origin, *ray, type});
    const WallPlane* best = nullptr;
    // Any start value above 1 works, since a wall is accepted only with t from 0 to 1.
    float bestT = 2.0f;
    for (const WallPlane& w : Collision::Walls)
    {
        const float r = Axis(*ray, w.axis);
        // A ray parallel to the wall has no crossing, and the check also keeps the division below
        // from dividing by zero.
        if (w.pass != type || r == 0.0f)
            continue;
        // Share of the ray travelled at the crossing: a wall at 5 and a ray of 10 from the origin
        // give 0.5. Walls have no edges, so the other two axes do not matter.
        const float t = (w.at - Axis(*origin, w.axis)) / r;
        // The strict comparison with bestT lets the wall added first win when two are equally
        // near.
        if (t >= 0.0f && t <= 1.0f && t < bestT)
        {
            best = &w;
            bestT = t;
        }
    }
    if (!best)
        return nullptr;
    Collision::HitPoint = {origin->x + ray->x * bestT, origin->y + ray->y * bestT, origin->z + ray->z * bestT};
    Collision::HitMaterial = best->material;
    return best->object;
}

MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = Collision::HitPoint;
    return out;
}

int32_t AI_COLGetReportMaterialFlags(OBJ_tdst_GameObject*, int32_t selector)
{
    // Only the selector 0xFFFF gets the stored material; any other gets 0.
    return selector == 0xFFFF ? Collision::HitMaterial : 0;
}

int32_t AI_COLHasReport(OBJ_tdst_GameObject*, int32_t selector)
{
    // The object is ignored: a selector listed in Reports counts as reported for every object that
    // asks.
    return std::find(Collision::Reports.begin(), Collision::Reports.end(), selector) != Collision::Reports.end() ? 1 : 0;
}

uint32_t AI_COLMatchedSelectors(OBJ_tdst_GameObject* object, const int32_t* selectors, int32_t count)
{
    // Bit i answers for selectors[i], so count must not exceed 32, the width of the shifted value.
    uint32_t matched = 0;
    for (int32_t i = 0; i < count; i++)
        matched |= AI_COLHasReport(object, selectors[i]) ? 1u << i : 0u;
    return matched;
}

OBJ_tdst_GameObject* AI_COLGetReportObject(OBJ_tdst_GameObject* object, int32_t selector)
{
    // The asking object itself is returned as the reported one, which is enough for a caller that
    // tests for null.
    return AI_COLHasReport(object, selector) ? object : nullptr;
}

int32_t AI_COLGetFirstCobFlags(OBJ_tdst_GameObject* object)
{
    // Looked up with find, so asking about an object without flags gives 0 and adds no entry to
    // the map.
    const auto it = Collision::CobFlags.find(object);
    return it == Collision::CobFlags.end() ? 0 : it->second;
}

namespace
{
class CameraRays : public CameraBench
{
protected:
    void SetUp() override
    {
        CameraBench::SetUp();
        Collision::Clear();
        UncachedRays();
        m_Wall = m_Bench->Plain(0x71000001);
        m_Other = m_Bench->Plain(0x71000002);
    }
    void Wall(int axis, float at, OBJ_tdst_GameObject* object = nullptr, int32_t material = 0, int32_t pass = 1)
    {
        Collision::Walls.push_back({axis, at, object ? object : m_Wall, material, pass});
    }
    void TearDown() override
    {
        Collision::Clear();
        CameraBench::TearDown();
    }
    // The default flags 0x6f contain 2, 4 and 8 together, which switches the second pass off. An
    // uncached test therefore costs exactly one cast, and the cast counts below rely on that.
    int32_t Test(int32_t slot, MATH_tdst_Vector ray = {10, 0, 0}, int32_t flags = 0x6f, MATH_tdst_Vector from = {})
    {
        // Starts at -1 so that a procedure that writes no answer cannot pass for a hit or a miss.
        int32_t hit = -1;
        fn_bTestCameraRay(m_Camera, &hit, slot, &from, &ray, -1, 0, 0, flags);
        return hit;
    }
    OBJ_tdst_GameObject* m_Wall = nullptr;
    OBJ_tdst_GameObject* m_Other = nullptr;
};
} // namespace

TEST_F(CameraRays, ASlotWithoutIntervalOrMinimumAlternatesBetweenCastingAndItsCache)
{
    Wall(0, 5.0f);
    Collision::CobFlags[m_Wall] = 0x11;
    Collision::Walls.back().material = 0x41;
    EXPECT_EQ(Test(7), 1);
    EXPECT_EQ(Collision::Casts.size(), 1u);
    EXPECT_EQ(Cam<int32_t>("mi_RayCacheCobFlags", 7), 0x11);
    EXPECT_EQ(Cam<int32_t>("mi_RayCacheMaterialFlags", 7), 0x41);
    // A cast sets the slot's counter to 0 and each answer from the cache adds 1. With a minimum of
    // 0 the slot answers once from the cache and casts again when the counter stands at 1.
    EXPECT_EQ(Cam<float>("mf_RayCacheFrames", 7), 0.0f);

    // The wall goes: the next answer still comes from the cache, the one
    // after casts again and sees the miss.
    Collision::Walls.clear();
    EXPECT_EQ(Test(7), 1);
    EXPECT_EQ(Collision::Casts.size(), 1u);
    EXPECT_EQ(Cam<float>("mf_RayCacheFrames", 7), 1.0f);
    EXPECT_EQ(Test(7), 0);
    EXPECT_EQ(Collision::Casts.size(), 2u);
    EXPECT_EQ(Cam<int32_t>("mi_RayCacheHit", 7), 0);
    EXPECT_EQ(Cam<int32_t>("mi_RayCacheCobFlags", 7), 0);
}

TEST_F(CameraRays, AMinimumOfAnswersIsGivenFromTheCacheAndLeavesTheLastHitAlone)
{
    // A minimum of 2 gives three cached answers, at counter values 0, 1 and 2; at 3 the slot casts
    // again.
    Cam<float>("mf_RayCacheMinFrames", 5) = 2.0f;
    Wall(0, 5.0f);
    EXPECT_EQ(Test(5), 1);
    // Another slot's cast sets the last hit; slot 5's cached answers keep it.
    Collision::Walls.clear();
    Wall(0, 5.0f, m_Other, 0x40);
    EXPECT_EQ(Test(6), 1);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Test(5), 1);
    // A wall still stands at 5, so a fresh cast would also answer 1; only the count of two casts,
    // one for each slot, shows that the cache was used.
    EXPECT_EQ(Collision::Casts.size(), 2u);
    EXPECT_EQ(Cam<Ptr32<OBJ_tdst_GameObject>>("mg_RayHitObject").Get(), m_Other);
    EXPECT_EQ(Cam<int32_t>("mi_RayHitMaterialFlags"), 0x40);
    Collision::Walls.clear();
    EXPECT_EQ(Test(5), 0);
    EXPECT_EQ(Collision::Casts.size(), 3u);
    // A real cast that misses does clear the last hit, unlike the cached answers before it.
    EXPECT_EQ(Cam<Ptr32<OBJ_tdst_GameObject>>("mg_RayHitObject").Get(), nullptr);
    EXPECT_EQ(Cam<int32_t>("mi_RayHitMaterialFlags"), 0);
}

TEST_F(CameraRays, SlotsOutsideTheCacheCastEveryTimeAndTouchNoArray)
{
    // Copy of the camera's variables to compare with later. Its 2100 bytes must reach past the 84
    // compared bytes of each array, or std::equal would read beyond the copy.
    std::vector<char> before(fix::ScriptBench::Vars(m_Camera), fix::ScriptBench::Vars(m_Camera) + 2100);
    Wall(0, 5.0f);
    Collision::CobFlags[m_Wall] = 0x44;
    for (int32_t slot : {-1, 20, 25})
    {
        SCOPED_TRACE(slot);
        Collision::Casts.clear();
        EXPECT_EQ(Test(slot), 1);
        EXPECT_EQ(Test(slot), 1);
        EXPECT_EQ(Collision::Casts.size(), 2u);
        // The last hit is still recorded for these slots, so a caller without a cache entry can
        // read the flags from it.
        EXPECT_EQ(Cam<int32_t>("mi_RayHitCobFlags"), 0x44);
    }
    const char* after = fix::ScriptBench::Vars(m_Camera);
    for (const char* array :
         {"mi_RayCacheHit", "mi_RayCacheCobFlags", "mi_RayCacheMaterialFlags", "mf_RayCacheTime", "mf_RayCacheFrames"})
    {
        const uint32_t at = Camera_Var(array).ul_Offset;
        EXPECT_TRUE(std::equal(after + at, after + at + 84, before.begin() + at)) << array;
    }
    // A zero ray is no ray.
    Collision::Casts.clear();
    // Parts as small as 0.00005 count as zero: the answer is a miss and nothing is cast.
    EXPECT_EQ(Test(-1, {0.00005f, 0, -0.00005f}), 0);
    EXPECT_TRUE(Collision::Casts.empty());
}

TEST_F(CameraRays, TheFlagWordFiltersBothPasses)
{
    OBJ_tdst_GameObject* soft = m_Bench->Plain(0x71000003);
    Collision::CobFlags[soft] = 0x02;
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Target") = m_Other;
    OBJ_tdst_GameObject* framed = m_Bench->Plain(0x71000004);
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Targets", 3) = framed;
    struct Case
    {
        const char* name;
        OBJ_tdst_GameObject* object;
        int32_t material, pass, flags;
        bool hit;
        size_t casts;
    };
    // One cast means that pass 1 gave the answer or that only one pass ran. In the case of the
    // skipped soft cob, pass 1 finds the wall, flag 0x01 drops it, and pass 2 finds nothing
    // because the wall belongs to pass 1: a miss after two casts. Material 0x400 works in opposite
    // ways, refused on pass 1 and accepted on pass 2.
    const Case cases[] = {
        {"plain wall", nullptr, 0, 1, 0, true, 1},
        {"camera-blocking material on pass 1", nullptr, 0x400, 1, 0, false, 2},
        {"soft first cob kept", soft, 0, 1, 0, true, 1},
        {"soft first cob skipped", soft, 0, 1, 0x01, false, 2},
        {"target skipped", m_Other, 0, 1, 0x02, false, 2},
        {"framed target skipped", framed, 0, 1, 0x08, false, 2},
        {"camera-only material skipped", nullptr, 0x04, 1, 0x20, false, 2},
        {"no first pass", nullptr, 0, 1, 0x10, false, 1},
        {"no second pass when 2, 4 and 8 are set", nullptr, 0x400, 1, 0x0e, false, 1},
        {"pass 2 blocking material", nullptr, 0x400, 2, 0, true, 2},
        {"pass 2 blocking material with 0x40", nullptr, 0x400, 2, 0x40, false, 2},
        {"pass 2 plain material", nullptr, 0, 2, 0, false, 2},
        {"pass 2 see-through", nullptr, 0x20, 2, 0, true, 2},
        {"pass 2 see-through skipped by 0x04", nullptr, 0x20, 2, 0x04, false, 2},
        {"pass 2 see-through target", m_Other, 0x20, 2, 0x02, false, 2},
        {"pass 2 camera-only", nullptr, 0x08, 2, 0, true, 2},
        {"pass 2 camera-only skipped", nullptr, 0x08, 2, 0x20, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Collision::Walls.clear();
        Collision::Casts.clear();
        Wall(0, 5.0f, c.object, c.material, c.pass);
        // Preset to an object, so a miss has to write null to be seen as one.
        OBJ_tdst_GameObject* hit = m_Wall;
        const MATH_tdst_Vector origin{}, ray{10, 0, 0};
        fn_CastCameraRay(m_Camera, &hit, &origin, &ray, -1, 0, 0, c.flags);
        EXPECT_EQ(hit != nullptr, c.hit);
        EXPECT_EQ(Collision::Casts.size(), c.casts);
    }
}

TEST_F(CameraRays, TheWallProbeCastsFourAxesAroundTheHeroAndClearsItsFlags)
{
    Cam<MATH_tdst_Vector>("mv_HeroPos") = {1, 2, 3};
    Cam<float>("mf_MinDistance") = 4.0f;
    // All four flags start raised, so the three that end at 0 prove that the probe clears them.
    for (const char* flag : {"mb_WallPosX", "mb_WallNegY", "mb_WallNegX", "mb_WallPosY"})
        Cam<int32_t>(flag) = 1;
    Wall(0, 10.0f);
    fn_ProbeWallsAroundHero(m_Camera);
    ASSERT_EQ(Collision::Casts.size(), 4u);
    // The length is 8 + mf_MinDistance = 12, and the rays start 2 above the hero's position, at 3
    // + 2 = 5. The wall at x = 10 lies 9 along the first ray.
    const MATH_tdst_Vector rays[] = {{12, 0, 0}, {0, -12, 0}, {-12, 0, 0}, {0, 12, 0}};
    for (size_t i = 0; i < 4; i++)
    {
        EXPECT_EQ(Collision::Casts[i].origin.x, 1.0f);
        EXPECT_EQ(Collision::Casts[i].origin.y, 2.0f);
        EXPECT_EQ(Collision::Casts[i].origin.z, 5.0f);
        EXPECT_EQ(Collision::Casts[i].ray.x, rays[i].x);
        EXPECT_EQ(Collision::Casts[i].ray.y, rays[i].y);
    }
    EXPECT_EQ(Cam<int32_t>("mb_WallPosX"), 1);
    EXPECT_EQ(Cam<int32_t>("mb_WallNegY") + Cam<int32_t>("mb_WallNegX") + Cam<int32_t>("mb_WallPosY"), 0);
    // The slots, in the order 3, 2, 4, 1, were the ones that cast.
    for (uint32_t slot : {1u, 2u, 3u, 4u})
        EXPECT_EQ(Cam<float>("mf_RayCacheFrames", slot), 0.0f) << slot;
    // Slot 3 belongs to the first ray, along +x, the only one that meets the wall.
    EXPECT_EQ(Cam<int32_t>("mi_RayCacheHit", 3), 1);
    EXPECT_EQ(Cam<float>("mf_RayCacheFrames", 5), 9999.0f);
}

namespace
{
// Puts the hero in as the target, facing +y, so that behind him is -y. Compass points lie 8 plus a
// distance from him: source 1 starts from mf_MinDistance and gives 9, source 0 starts from
// mf_Distance and gives 10 with the values set here.
class CameraCompass : public CameraRays
{
protected:
    void SetUp() override
    {
        CameraRays::SetUp();
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Target") = m_Hero;
        HeroFacing({0, 1, 0});
        Cam<float>("mf_MinDistance") = 1.0f;
        Cam<float>("mf_Distance") = 2.0f;
        Cam<float>("mf_WallClearance") = 0.5f;
    }
    void HeroFacing(MATH_tdst_Vector sight)
    {
        const MATH_tdst_Vector up{0, 0, 1};
        AI_OBJSetSightAndUp(m_Hero, &sight, &up);
    }
    // Both placement procedures share one signature, so the flag only picks which of them is
    // called.
    int32_t Place(int32_t index, int32_t source = 1, bool clamped = false)
    {
        int32_t ok = -1;
        (clamped ? fn_PlaceAtCompassPointClamped : fn_bPlaceAtCompassPoint)(m_Camera, &ok, index, source, 1);
        return ok;
    }
    MATH_tdst_Vector& Wanted() { return Cam<MATH_tdst_Vector>("mv_WantedPos"); }
};
} // namespace

TEST_F(CameraCompass, TheEightDirectionsUseTheirExactAngles)
{
    // The angles are given as bit patterns and the wanted points compared for equality, so an
    // angle that is off by one float step is noticed.
    const uint32_t bits[] = {0x40490FDC, 0, 0x3FC90FD8, 0x4096CBE4, 0x407B53D2, 0x3F490FD8, 0x4016CBE2, 0x40AFEDDF};
    for (int32_t i = 0; i < 8; i++)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(Place(i), 1);
        // Hero along +y: the offset (0, 9, 0) turned about -z by the angle.
        const MATH_tdst_Vector radial{0, 9, 0};
        MATH_tdst_Vector axis{0, 0, -1}, want{};
        AI_MATHVecRotateAxis(&radial, &axis, std::bit_cast<float>(bits[i]), &want);
        EXPECT_EQ(Wanted().x, want.x);
        EXPECT_EQ(Wanted().y, want.y);
        EXPECT_EQ(Wanted().z, 0.0f);
    }
    // Index 0 is not the float nearest pi.
    const MATH_tdst_Vector radial{0, 9, 0};
    MATH_tdst_Vector axis{0, 0, -1}, nearestPi{};
    // This angle is one float step below the one used for index 0. So close to half a turn the
    // change shows in x, which is nearly 0, and hardly in y.
    AI_MATHVecRotateAxis(&radial, &axis, std::bit_cast<float>(0x40490FDBu), &nearestPi);
    ASSERT_EQ(Place(0), 1);
    EXPECT_NE(Wanted().x, nearestPi.x);
}

TEST_F(CameraCompass, BehindAndInFrontFollowTheHerosFacingOnBothSidesOfTheYAxis)
{
    struct Case
    {
        MATH_tdst_Vector sight, behind;
    };
    // Facing +x and facing -x make the same angle with the y axis and differ only in its sign, so
    // an angle without a sign would put the camera on the wrong side for one of them.
    for (const Case& c : {Case{{0, 1, 0}, {0, -9, 0}}, Case{{1, 0, 0}, {-9, 0, 0}}, Case{{-1, 0, 0}, {9, 0, 0}},
                          Case{{0, -1, 0}, {0, 9, 0}}})
    {
        SCOPED_TRACE(testing::Message() << c.sight.x << "," << c.sight.y);
        HeroFacing(c.sight);
        ASSERT_EQ(Place(0), 1);
        EXPECT_NEAR(Wanted().x, c.behind.x, 1e-4f);
        EXPECT_NEAR(Wanted().y, c.behind.y, 1e-4f);
        ASSERT_EQ(Place(1), 1);
        EXPECT_NEAR(Wanted().x, -c.behind.x, 1e-4f);
        EXPECT_NEAR(Wanted().y, -c.behind.y, 1e-4f);
    }
}

TEST_F(CameraCompass, AWallPullsTheCameraInOrRejectsTheDirection)
{
    struct Case
    {
        const char* name;
        float wallY;
        bool clamped;
        int32_t ok;
        float distance, wantedY;
    };
    // The point starts at 8 + 4 = 12 behind the hero. A wall at 10 leaves 10 - 0.5 - 8 = 1.5, so
    // the point moves to 9.5. A rejected direction leaves both mf_Distance and the 77 in
    // mv_WantedPos untouched. The clamped procedure accepts the wall at 5 and gets 5 - 0.5 - 8 =
    // -3.5, which puts the point at 4.5.
    const Case cases[] = {
        // Zone source without a zone: dmin 0, the limit 8 + 0.5 from the centre.
        {"wall in the way pulls in", -10.0f, false, 1, 1.5f, -9.5f},
        {"wall at the limit rejects", -8.5f, false, 0, 4.0f, 77.0f},
        {"near wall rejects", -5.0f, false, 0, 4.0f, 77.0f},
        {"clamped twin goes below zero", -5.0f, true, 1, -3.5f, -4.5f},
        {"wall beyond the camera", -12.5f, false, 1, 4.0f, -12.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Collision::Walls.clear();
        Wall(1, c.wallY);
        Wanted() = {77, 77, 77};
        Cam<float>("mf_Distance") = 4.0f;
        EXPECT_EQ(Place(0, 0, c.clamped), c.ok);
        EXPECT_FLOAT_EQ(Cam<float>("mf_Distance"), c.distance);
        EXPECT_NEAR(Wanted().y, c.wantedY, 1e-4f);
    }
    // The target source starts from the smallest distance.
    Collision::Walls.clear();
    ASSERT_EQ(Place(0), 1);
    EXPECT_FLOAT_EQ(Cam<float>("mf_Distance"), 1.0f);
    EXPECT_NEAR(Wanted().y, -9.0f, 1e-4f);
    // The visibility ray starts 0.1 out from the centre towards the point.
    Collision::Casts.clear();
    Collision::Walls.clear();
    ASSERT_EQ(Place(1), 1);
    ASSERT_EQ(Collision::Casts.size(), 2u);
    EXPECT_NEAR(Collision::Casts[0].origin.y, 0.1f, 1e-6f);
    // The ray is shorter by the same 0.1, so it ends on the compass point at 9.
    EXPECT_NEAR(Collision::Casts[0].ray.y, 8.9f, 1e-5f);
}

TEST_F(CameraCompass, TheNearestFreePointWinsAndTiesKeepTheLowerIndex)
{
    // Walls in front and behind leave only the sides (2 at +x, 3 at -x).
    Wall(1, 5.0f);
    Wall(1, -5.0f);
    struct Case
    {
        MATH_tdst_Vector camera;
        int32_t index;
        float x;
    };
    // The points lie at 8 + 2 = 10. From the origin both sides are equally far and index 2 wins;
    // from x = -20 index 3 is nearer. The diagonal points, 7.07 along y, are behind the walls as
    // well.
    for (const Case& c : {Case{{0, 0, 0}, 2, 10.0f}, Case{{-20, 0, 0}, 3, -10.0f}, Case{{20, 3, 0}, 2, 10.0f}})
    {
        SCOPED_TRACE(c.camera.x);
        AI_OBJSetPos(m_Camera, &c.camera);
        int32_t index = -1;
        fn_iPlaceAtNearestCompassPoint(m_Camera, &index);
        EXPECT_EQ(index, c.index);
        EXPECT_NEAR(Wanted().x, c.x, 1e-4f);
    }
    // Everything blocked: the clamped placement of index 0.
    Wall(0, 4.0f);
    Wall(0, -4.0f);
    int32_t index = -1;
    fn_iPlaceAtNearestCompassPoint(m_Camera, &index);
    EXPECT_EQ(index, 0);
    // The wall 5 behind the hero gives -3.5, and 8 - 3.5 leaves the point 4.5 behind him.
    EXPECT_FLOAT_EQ(Cam<float>("mf_Distance"), 5.0f - 0.5f - 8.0f);
    EXPECT_NEAR(Wanted().y, -4.5f, 1e-4f);
}

TEST_F(CameraCompass, PlacingBehindTheTargetSetsTheGoalAndItsSight)
{
    // The offset raises the goal by 1 but not the point looked at, which is lifted by the near
    // value instead. The sight therefore climbs 1.2 - 1 = 0.2 over 9 m.
    Cam<MATH_tdst_Vector>("mv_TargetOffset") = {0, 0, 1};
    Cam<float>("mf_MaxDistance") = 5.0f;
    Cam<float>("mf_Combat_FarValue") = 3.0f;
    Cam<float>("mf_Combat_NearValue") = 1.2f;
    const MATH_tdst_Vector cameraAt{0, -9, 0}, cameraSight{0, 1, 0}, up{0, 0, 1};
    AI_OBJSetPos(m_Camera, &cameraAt);
    AI_OBJSetSightAndUp(m_Camera, &cameraSight, &up);
    fn_PlaceBehindTarget(m_Camera, 1);
    const MATH_tdst_Vector goal = Cam<MATH_tdst_Vector>("mv_GoalPos");
    EXPECT_NEAR(goal.y, -9.0f, 1e-4f);
    EXPECT_FLOAT_EQ(goal.z, 1.0f);
    EXPECT_EQ(Cam<MATH_tdst_Vector>("mv_GoalPosNoShift").y, goal.y);
    // From the goal to the raw target point, lifted by the near value at 9 m.
    const MATH_tdst_Vector sight = Cam<MATH_tdst_Vector>("mv_GoalSight");
    const float n = std::sqrt(81.0f + 0.04f);
    EXPECT_NEAR(sight.y, 9.0f / n, 1e-5f);
    EXPECT_NEAR(sight.z, 0.2f / n, 1e-5f);

    // Facing the hero's front with keep-facing: in front of him; a wall
    // behind sends a plain placement there too.
    const MATH_tdst_Vector back{0, -1, 0};
    // The camera now looks against the hero's facing, so keeping its facing puts the goal at +9
    // instead of -9.
    AI_OBJSetSightAndUp(m_Camera, &back, &up);
    fn_PlaceBehindTarget(m_Camera, 1);
    EXPECT_NEAR(Cam<MATH_tdst_Vector>("mv_GoalPos").y, 9.0f, 1e-4f);
    Wall(1, -5.0f);
    // The 0 turns keep-facing off, so the camera's own sight no longer explains the goal in front;
    // the blocked direction behind does.
    fn_PlaceBehindTarget(m_Camera, 0);
    EXPECT_NEAR(Cam<MATH_tdst_Vector>("mv_GoalPos").y, 9.0f, 1e-4f);

    // Every direction blocked: whatever mv_WantedPos holds becomes the goal.
    Wall(1, 5.0f);
    Wall(0, 4.0f);
    Wall(0, -4.0f);
    // Rejected directions do not write mv_WantedPos, so a value that no compass point could give
    // shows where the goal came from.
    Wanted() = {7, 7, 7};
    fn_PlaceBehindTarget(m_Camera, 0);
    EXPECT_EQ(Cam<MATH_tdst_Vector>("mv_GoalPos").x, 7.0f);
    EXPECT_EQ(Cam<MATH_tdst_Vector>("mv_GoalPosNoShift").z, 7.0f);
}
