// The ground tests of a main actor's ring: walls, drops and unreachable
// places block a slot for the placeholder, open ground keeps it and brings
// its marker to the floor. The collision rays meet axis-aligned walls and a
// floor at height 0 with an optional hole; the navigation grid is one open
// grid with an optional blocked band.
#include "AIfunctions_col.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_obj.h"
#include "CombatBench.h"
#include "CombatPrivate.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
struct Wall
{
    float x; // the plane x = this
};

struct Cast
{
    MATH_tdst_Vector origin, ray;
};

struct Scene
{
    std::vector<Wall> walls;
    bool hole = false;     // no floor under slot 0's place
    float blockedX = 1e9f; // grid cells with x above this cost 32
    OBJ_tdst_GameObject* wall = nullptr;
    OBJ_tdst_GameObject* floor = nullptr;
    std::vector<Cast> casts;
    MATH_tdst_Vector hit{}, normal{};
} g_Scene;

// The hole lies under slot 0's place (x and y both above 1).
bool Floor(float x, float y)
{
    return !(g_Scene.hole && x > 1.0f && y > 1.0f);
}
} // namespace

OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject*, MATH_tdst_Vector* origin, MATH_tdst_Vector* ray, int32_t,
                                         int32_t, int32_t, int32_t)
{
    g_Scene.casts.push_back({*origin, *ray});
    float best = 2.0f;
    OBJ_tdst_GameObject* object = nullptr;
    MATH_tdst_Vector normal{};
    for (const Wall& w : g_Scene.walls)
    {
        const float t = ray->x != 0.0f ? (w.x - origin->x) / ray->x : -1.0f;
        if (t >= 0.0f && t <= 1.0f && t < best)
        {
            best = t;
            object = g_Scene.wall;
            normal = {ray->x > 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f};
        }
    }
    const float t = ray->z != 0.0f ? -origin->z / ray->z : -1.0f;
    if (t >= 0.0f && t <= 1.0f && t < best && Floor(origin->x + t * ray->x, origin->y + t * ray->y))
    {
        best = t;
        object = g_Scene.floor;
        normal = {0.0f, 0.0f, 1.0f};
    }
    if (object)
    {
        g_Scene.hit = {origin->x + best * ray->x, origin->y + best * ray->y, origin->z + best * ray->z};
        g_Scene.normal = normal;
    }
    return object;
}

MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_Scene.hit;
    return out;
}

MATH_tdst_Vector* AI_COLGetRayHitNormal(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_Scene.normal;
    return out;
}

int32_t AI_GRIDGetGridCount(OBJ_tdst_GameObject*)
{
    return 1;
}

int32_t AI_GRIDIsOnGrid(OBJ_tdst_GameObject*, const MATH_tdst_Vector*)
{
    return 1;
}

int32_t AI_GRIDGetCellCost(OBJ_tdst_GameObject*, const MATH_tdst_Vector* at)
{
    return at->x > g_Scene.blockedX ? 32 : 0;
}

namespace
{
constexpr float Radius = 2.0f, Depth = 4.0f; // slots 3 m out
constexpr int32_t Slots = 4;
constexpr float Now = 100.0f;

class CombatRing : public CombatBench
{
protected:
    void SetUp() override
    {
        CombatBench::SetUp();
        g_Scene = {};
        g_Scene.wall = Actor();
        g_Scene.floor = Actor();
        m_Placeholder = Actor();
        Obj("mo_SkipActor") = m_Placeholder;
        Int("mi_WaveSize") = Slots;
        const MATH_tdst_Vector origin{0, 0, 0};
        AI_OBJSetPos(m_Hero, &origin);
        ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Combat_C_KindTarget), 1);
        for (uint32_t j = 0; j < Combat_C_MarkersPerMainActor; j++)
            Obj("mo_DebugMarkers", j) = m_Markers[j] = Actor();
        SetClock(Now, 1.0f / 60.0f);
    }
    // Lays the ring out once in each frame of the 16-frame cycle (or its
    // first frames).
    void Cycle(int32_t frames = 16)
    {
        for (int32_t f = 0; f < frames; f++)
        {
            Int("mi_FrameCount16") = f;
            fn_LayoutFormation(m_Manager, 0, 0, Slots, Radius, Depth, 0.0f);
        }
    }
    // A first cycle lets every ray report and brings the markers onto the
    // floor; the slots it handed to the placeholder are freed again.
    void Warm()
    {
        Cycle();
        for (int32_t j = 0; j < Slots; j++)
            Obj("mo_Attacker", Combat_ul_Slot(j, 0)) = nullptr;
    }
    Ptr32<OBJ_tdst_GameObject>& Owner0() { return Obj("mo_Attacker", Combat_ul_Slot(0, 0)); }
    float& Taken0() { return Float("mt_SlotTime", Combat_ul_Slot(0, 0)); }
    MATH_tdst_Vector Marker0() const
    {
        MATH_tdst_Vector at{};
        AI_OBJGetPos(m_Markers[0], &at);
        return at;
    }

    OBJ_tdst_GameObject* m_Placeholder = nullptr;
    OBJ_tdst_GameObject* m_Markers[Combat_C_MarkersPerMainActor] = {};
};
} // namespace

TEST_F(CombatRing, OnOpenGroundEachSlotCastsBothRaysOnItsTurnAndItsMarkerStandsOnTheFloor)
{
    Warm();
    g_Scene.casts.clear();
    Cycle();
    // Slot j casts outward in frame 4j and down in frame 4j + 1.
    ASSERT_EQ(g_Scene.casts.size(), 2u * Slots);
    const float s = 3.0f * std::sqrt(0.5f);
    const Cast& out = g_Scene.casts[0];
    const Cast& down = g_Scene.casts[1];
    EXPECT_NEAR(out.origin.z, 1.0f, 1e-5f);
    EXPECT_NEAR(out.ray.x, s, 1e-4f);
    EXPECT_NEAR(out.ray.y, s, 1e-4f);
    EXPECT_NEAR(down.origin.x, s, 1e-4f);
    EXPECT_NEAR(down.origin.z, 1.0f, 1e-5f);
    EXPECT_EQ(down.ray.z, -2.0f);
    // The ring's directions start at angle 0: slot 1 points along +y.
    EXPECT_NEAR(Mgr<MATH_tdst_Vector>("mv_SlotDirection", Combat_ul_Slot(1, 0)).y, 1.0f, 1e-5f);
    const uint32_t ray1 = Combat_ul_SlotRay(Combat_C_RayDown, 0, 0);
    EXPECT_EQ(Obj("mo_SlotRayHit", ray1).Get(), g_Scene.floor);
    EXPECT_NEAR(Mgr<MATH_tdst_Vector>("mv_SlotRayNormal", ray1).z, 1.0f, 1e-6f);
    EXPECT_FALSE(Owner0());
    // The floor point seen from the chest, pulled half a metre in.
    const MATH_tdst_Vector m = Marker0();
    EXPECT_NEAR(std::hypot(m.x, m.y), std::sqrt(10.0f) - 0.5f, 1e-3f);
    EXPECT_NEAR(m.x, m.y, 1e-4f);
}

TEST_F(CombatRing, WallsDropsAndUnreachablePlacesBlockASlot)
{
    OBJ_tdst_GameObject* attacker = Actor();
    struct Case
    {
        const char* what;
        float wallX;          // 0: no wall
        bool hole;
        float blockedX;
        OBJ_tdst_GameObject* owner;
        float age;            // of the owner's claim
        OBJ_tdst_GameObject* expected;
        float markerReach;    // horizontal distance of marker 0 after, 0: not checked
        int32_t frames = 16;  // of the cycle after the claim is set
    };
    const float farWall = std::sqrt(1.293f * 1.293f * 2.0f + 1.0f) - 0.5f;
    for (const Case& c : {
             Case{"a wall within 2 m of the chest", 1.0f, false, 1e9f, nullptr, 0.0f, m_Placeholder, 0.0f},
             Case{"a wall farther off brings the marker before it", 2.0f, false, 1e9f, nullptr, 0.0f, nullptr,
                  farWall},
             Case{"a drop under an old claim", 0.0f, true, 1e9f, attacker, 6.0f, m_Placeholder, 0.0f},
             // Slot 0's down ray runs in frame 1.
             Case{"a drop under a fresh claim", 0.0f, true, 1e9f, attacker, 3.0f, attacker, 0.0f, 2},
             Case{"no way on the grid", 0.0f, false, 0.9f, attacker, 3.0f, m_Placeholder, 0.0f},
             Case{"a reachable claim of 10 s ends", 0.0f, false, 1e9f, attacker, 10.0f, nullptr, 0.0f},
             Case{"a reachable claim of 9 s stays", 0.0f, false, 1e9f, attacker, 9.0f, attacker, 0.0f},
         })
    {
        SCOPED_TRACE(c.what);
        g_Scene.walls.clear();
        g_Scene.hole = false;
        g_Scene.blockedX = 1e9f;
        Warm();
        if (c.wallX != 0.0f)
            g_Scene.walls.push_back({c.wallX});
        g_Scene.hole = c.hole;
        g_Scene.blockedX = c.blockedX;
        Owner0() = c.owner;
        Taken0() = Now - c.age;
        Cycle(c.frames);
        EXPECT_EQ(Owner0().Get(), c.expected);
        if (c.expected == m_Placeholder && c.age > 0.0f)
        {
            EXPECT_EQ(Taken0(), Now) << "a fresh claim for the placeholder";
        }
        if (c.markerReach != 0.0f)
        {
            EXPECT_NEAR(std::hypot(Marker0().x, Marker0().y), c.markerReach, 1e-2f);
        }
    }
}

TEST_F(CombatRing, WhereNobodyCanFollowTheRingIsHeldWithoutCasting)
{
    OBJ_tdst_GameObject* fresh = Actor();
    OBJ_tdst_GameObject* old = Actor();
    Warm();
    Int("mi_MainActorCellCost", 0) = 16;
    Obj("mo_Attacker", Combat_ul_Slot(1, 0)) = fresh;
    Float("mt_SlotTime", Combat_ul_Slot(1, 0)) = Now - 0.5f;
    Obj("mo_Attacker", Combat_ul_Slot(2, 0)) = old;
    Float("mt_SlotTime", Combat_ul_Slot(2, 0)) = Now - 1.0f;
    g_Scene.casts.clear();
    Int("mi_FrameCount16") = 0;
    fn_LayoutFormation(m_Manager, 0, 0, Slots, Radius, Depth, 0.0f);
    EXPECT_TRUE(g_Scene.casts.empty());
    EXPECT_EQ(Owner0().Get(), m_Placeholder) << "an empty slot";
    EXPECT_EQ(Obj("mo_Attacker", Combat_ul_Slot(1, 0)).Get(), fresh);
    EXPECT_EQ(Obj("mo_Attacker", Combat_ul_Slot(2, 0)).Get(), m_Placeholder);

    // A placeholder's claim is renewed while the main actor stays there, and
    // its marker floats along the slot's own direction (angle 0), not the
    // middle of its sector.
    SetClock(Now + 3.0f, 1.0f / 60.0f);
    fn_LayoutFormation(m_Manager, 0, 0, Slots, Radius, Depth, 0.0f);
    EXPECT_EQ(Taken0(), Now + 3.0f);
    EXPECT_NEAR(std::atan2(Marker0().y, Marker0().x), 0.0f, 1e-3f);
}

TEST_F(CombatRing, ARingWithoutDepthIsReported)
{
    m_Bench->Log.clear();
    fn_LayoutFormation(m_Manager, 0, 0, Slots, Radius, 0.0f, 0.0f);
    EXPECT_TRUE(Logged("Invalid Segment length"));
    EXPECT_EQ(Int("mi_NbAttackers", 0), Slots);
}
